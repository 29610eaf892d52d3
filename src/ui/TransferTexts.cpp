// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TransferTexts.h"

#include <QLocale>

#include "model/PageSpecs.h"

#include "link/TEEP.h"

namespace tamers2 {

namespace {

// Builds the texts for a command's end out of parts that may be empty. Failure texts are stacked
// one part per line through this helper, which drops the empty ones, so callers pass each optional
// part without testing it; a completed transfer gets a single line that grows by its optional
// remarks.
QString Lines(const QStringList &lines)
{
    QStringList present;
    for (const QString &line : lines) {
        if (!line.isEmpty())
            present << line;
    }
    return present.join(QLatin1Char('\n'));
}

} // namespace

// The mismatch is left empty here; TransferReport::failed fills it in before asking for the text.
FailurePlace PlaceOf(const TEEP &eep) { return {eep.Port(), eep.DeviceNumber(), eep.EchoedDeviceNumber(), {}}; }

QString FailureMessage(TextId firstLine, LinkFailure failure, const FailurePlace &place)
{
    // A forgotten instrument number is the usual cause of silence: say how to find it.
    const QString hint = failure == LinkFailure::NoAnswer ? Text(TextId::ScanHint) : QString();
    return Lines({Text(firstLine), FailureDetail(failure, place), hint});
}

QString TransferExtent(int moved, int total, int stopAddress)
{
    // A negative address means that no step was reached; 0 is a real address and still gives a
    // text.
    if (stopAddress < 0)
        return {};
    return Text(TextId::BytesMovedDetail)
        .arg(QString::number(moved), QString::number(total), QString::number(stopAddress));
}

QString TransferFailureMessage(LinkFailure failure, const FailurePlace &place, const QString &extent,
                               const QString &leftBehind)
{
    const TextId first = failure == LinkFailure::Stopped ? TextId::StoppedByOperator : TextId::ActionNotCompleted;
    QString where;
    // The instrument and port get a line of their own when the operator stopped the transfer or
    // the failure has no detail to show.
    if (failure == LinkFailure::Stopped || FailureDetail(failure, place).isEmpty())
        where = Text(TextId::DeviceAndPort).arg(QString::number(place.device), place.port);
    return Lines({Text(first), FailureDetail(failure, place), where, extent, leftBehind});
}

QString TransferDoneMessage(const TransferKind &kind, const FailurePlace &place, int bytes, qint64 elapsedMs,
                            int retries, bool verified)
{
    // Dividing by 1000.0 keeps the fraction: 15449 ms becomes 15.449 and is shown with one decimal
    // as 15.4, with the locale's own decimal sign.
    const QString seconds = QLocale().toString(double(elapsedMs) / 1000.0, 'f', 1);
    QString line = Text(TransferDoneText(kind)).arg(QString::number(place.device), place.port) + QStringLiteral(": ")
                   + Text(TextId::BytesInTime).arg(Counted(bytes, CountedNoun::Byte), seconds);
    if (retries > 0)
        line += QStringLiteral(", ") + Text(TextId::RetriesCount).arg(Counted(retries, CountedNoun::Step));
    if (verified)
        line += QStringLiteral("; ") + Text(TextId::WrittenAndVerified);
    return line;
}

} // namespace tamers2
