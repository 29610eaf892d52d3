// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/WriteConfirmation.h"

#include "texts/Texts.h"

#include "model/PageSpecs.h"

namespace tamers2 {

// Looks up both operator questions in the page's spec, where a missing write entry yields an empty
// string.
QString WriteQuestion(Page page, quint16 device, const QString &port)
{
    const std::optional<PageWrite> &write = SpecOf(page).write;
    return write ? Text(write->question).arg(QString::number(device), port) : QString();
}

QString StopWriteQuestion(const TransferKind &kind)
{
    // Before the write itself nothing of the page has gone out.
    if (kind.snapshot || !kind.isWrite() || kind.backupRead)
        return {};
    const std::optional<PageWrite> &write = SpecOf(kind.page).write;
    return write ? Text(write->stopQuestion) : QString();
}

} // namespace tamers2
