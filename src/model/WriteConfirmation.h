// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/Page.h"
#include "model/TransferKind.h"

namespace tamers2 {

// When a write to the instrument must first be confirmed by the operator:
// always, unless an experienced operator turned the question off, and even
// then for the first write of a session.
class WriteConfirmation
{
public:
    void setAskEveryWrite(bool ask) { m_askEveryWrite = ask; }
    bool askEveryWrite() const { return m_askEveryWrite; }
    bool mustAsk() const { return m_askEveryWrite || !m_confirmedOnce; }
    // The operator agreed to a write.
    void confirmed() { m_confirmedOnce = true; }

private:
    bool m_askEveryWrite = true;
    bool m_confirmedOnce = false;
};

// The question before a write of the page: what is written, to which
// instrument on which port, and that what it holds now is replaced. Empty for
// a page that writes nothing.
QString WriteQuestion(Page page, quint16 device, const QString &port);

// The question before the operator stops a write that has begun: the
// instrument would keep a partly written page. Empty for a read or a snapshot.
QString StopWriteQuestion(const TransferKind &kind);

} // namespace tamers2
