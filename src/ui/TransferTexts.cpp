#include "ui/TransferTexts.h"

#include "model/PageSpecs.h"

#include <QLocale>

namespace tamers2 {

namespace {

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

QString FailureMessage(TextId firstLine, LinkFailure failure, const FailurePlace &place)
{
    // A forgotten instrument number is the usual cause of silence: say how to find it.
    const QString hint = failure == LinkFailure::NoAnswer ? Text(TextId::ScanHint) : QString();
    return Lines({Text(firstLine), FailureDetail(failure, place), hint});
}

QString TransferFailureMessage(LinkFailure failure, const FailurePlace &place, const QString &leftBehind)
{
    const TextId first = failure == LinkFailure::Stopped ? TextId::StoppedByOperator : TextId::ActionNotCompleted;
    QString where;
    if (failure == LinkFailure::Stopped || FailureDetail(failure, place).isEmpty())
        where = Text(TextId::DeviceAndPort).arg(QString::number(place.device), place.port);
    return Lines({Text(first), FailureDetail(failure, place), where, leftBehind});
}

QString TransferDoneMessage(const TransferKind &kind, const FailurePlace &place, int bytes, qint64 elapsedMs)
{
    const QString seconds = QLocale().toString(double(elapsedMs) / 1000.0, 'f', 1);
    return Text(TransferDoneText(kind)).arg(QString::number(place.device), place.port) + QStringLiteral(": ")
           + Text(TextId::BytesInTime).arg(QString::number(bytes), seconds);
}

} // namespace tamers2
