// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TransferReport.h"

#include "texts/Texts.h"

#include "model/PageSpecs.h"

#include "link/TEEP.h"

#include "ui/TransferTexts.h"

namespace tamers2 {

// Turns what the link remembers of its last transfer into one message and chooses where that goes:
// the status line, a box or a question. Both outcomes read the link through the reference taken
// here, so it must outlive the report, and a report belongs before the next transfer starts.
TransferReport::TransferReport(WindowMessages messages, const TEEP &eep)
    : m_messages(messages)
    , m_eep(eep)
{
}

bool TransferReport::failed(const TransferKind &kind) const
{
    const LinkFailure failure = m_eep.LastFailure();
    FailurePlace place = PlaceOf(m_eep);
    place.mismatch = m_eep.LastMismatch();
    // An unknown extent stays an empty text, which TransferFailureMessage drops, so the message
    // has no blank line.
    const QString extent =
        m_eep.LastTransferExtentKnown()
            ? TransferExtent(m_eep.LastTransferMoved(), m_eep.LastTransferTotal(), m_eep.LastTransferStopAddress())
            : QString();
    const QString leftBehind = m_eep.LastWriteLeftPartly() ? PartlyWrittenText(kind) : QString();
    const QString message = TransferFailureMessage(failure, place, extent, leftBehind);
    if (failure == LinkFailure::Stopped) {
        m_messages.say(message);
        return false;
    }
    if (failure == LinkFailure::VerifyMismatch) {
        m_messages.say(message);
        // The question repeats the message, so the box can be understood without looking at the
        // status line.
        return m_messages.ask(message + QLatin1Char('\n') + Text(TextId::WriteAgainQuestion));
    }
    m_messages.report(message);
    return false;
}

void TransferReport::done(const TransferKind &kind, int bytes, qint64 elapsedMs, const QString &note) const
{
    QString line =
        TransferDoneMessage(kind, PlaceOf(m_eep), bytes, elapsedMs, m_eep.LastRetries(), m_eep.LastWriteVerified());
    if (!note.isEmpty())
        line += QStringLiteral("; ") + note;
    m_messages.say(line);
}

} // namespace tamers2
