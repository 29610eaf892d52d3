// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/LinkEnglish.h"

#include "link/TEEP.h"

namespace tamers2 {

// Copies what the link says of its last failed query or transfer into plain values, then words
// those values as one English line each. The sentence builders read only that copy, so a later
// transfer on the same TEEP does not change what they say. Queries and transfers have separate
// builders; both add the link's own reason and the extent only where the facts hold them. Stopping
// is worded in one place, so a stopped transfer starts with the same words as any other stopped
// command.
LinkFailureFacts LinkFailureFacts::of(const TEEP &eep)
{
    LinkFailureFacts facts;
    facts.kind = eep.LastFailure();
    facts.place = {eep.Port(), eep.DeviceNumber(), eep.EchoedDeviceNumber(), eep.LastMismatch()};
    facts.reason = eep.LastError();
    facts.extentKnown = eep.LastTransferExtentKnown();
    facts.moved = eep.LastTransferMoved();
    facts.total = eep.LastTransferTotal();
    facts.stopAddress = eep.LastTransferStopAddress();
    facts.leftPartly = eep.LastWriteLeftPartly();
    return facts;
}

// One retry gives "1 step was asked again", three give "3 steps were asked again".
QString RetriesEnglish(int retries)
{
    return QStringLiteral("%1 %2 asked again after no whole reply")
        .arg(retries)
        .arg(retries == 1 ? QStringLiteral("step was") : QStringLiteral("steps were"));
}

QString StoppedEnglish() { return QStringLiteral("stopped by the user"); }

QString QueryFailureEnglish(const LinkFailureFacts &facts, const QString &what)
{
    const QString &port = facts.place.port;
    if (IsPortOpenFailure(facts.kind)) {
        // The system's reason follows the kind: a lock held by another
        // program must read as busy, whatever the system called it.
        QString english = FailureSentence(facts.kind, facts.place);
        if (!facts.reason.isEmpty() && facts.kind != LinkFailure::PortBusy)
            english += QStringLiteral(" (%1)").arg(facts.reason);
        return english;
    }
    if (facts.kind == LinkFailure::NoAnswer) {
        // A forgotten number is the usual cause: say how to find it.
        return QStringLiteral("%1 (%2); tamers2ctl --port %3 scan lists the numbers that answer")
            .arg(FailureSentence(facts.kind, facts.place), what, port);
    }
    if (facts.kind == LinkFailure::WrongDevice)
        return QStringLiteral("%1 failed: %2").arg(what, FailureSentence(facts.kind, facts.place));
    // Port and reason go in through a single arg call, which fills both markers in one pass, so a
    // reason that itself holds text like %4 is not substituted again.
    return QStringLiteral("%1 failed: no valid answer from instrument %2 on port %3%4")
        .arg(what)
        .arg(facts.place.device)
        .arg(port, facts.reason.isEmpty() ? QString() : QStringLiteral(": ") + facts.reason);
}

QString TransferFailureEnglish(const LinkFailureFacts &facts, TransferDirection direction, const AddressRange &range,
                               bool stopped, const QString &leftBehind)
{
    // How far it got: a script can tell a line lost at once from one lost near the end.
    const QString howFar = !facts.extentKnown ? QString()
                                              : QStringLiteral(" after %1 of %2 bytes, at address %3")
                                                    .arg(facts.moved)
                                                    .arg(facts.total)
                                                    .arg(facts.stopAddress);
    QString what = direction == TransferDirection::Read ? QStringLiteral("reading") : QStringLiteral("writing");
    // The sentence goes on with "bytes", so this reads "verifying the written bytes 10..20 of
    // instrument 3".
    if (facts.kind == LinkFailure::VerifyMismatch)
        what = QStringLiteral("verifying the written");
    // A stop names neither range, instrument nor reason, just the extent: "stopped by the user
    // after 64 of 128 bytes, at address 64".
    QString english = stopped ? StoppedEnglish() + howFar
                              : QStringLiteral("%1 bytes %2..%3 of instrument %4 on port %5 failed%6%7")
                                    .arg(what)
                                    .arg(range.first)
                                    .arg(range.last)
                                    .arg(facts.place.device)
                                    .arg(facts.place.port, howFar,
                                         facts.reason.isEmpty() ? QString() : QStringLiteral(": ") + facts.reason);
    // Added to stopped writes as well as failed ones, since either can end between two steps.
    if (direction == TransferDirection::Write && facts.leftPartly && !leftBehind.isEmpty())
        english += QStringLiteral("; ") + leftBehind;
    return english;
}

} // namespace tamers2
