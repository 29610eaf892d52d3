// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/HistoryNotes.h"

#include <QDir>
#include <QLocale>
#include <QStringList>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveChart.h"

#include "link/LinkFailureText.h"

#include "history/server/HistoryFailureText.h"

namespace tamers2 {

namespace {

// Either end of a gap may have no known time; words then stand in its place.
QString momentText(const std::optional<QDateTime> &moment)
{
    return moment ? ChartTimeText(*moment) : Text(TextId::HistoryGapTimeUnknown);
}

// The computer's UTC time as its wall clock shows it.
QString localText(const QDateTime &utc)
{
    // The local digits are relabelled as UTC without shifting them: at UTC+3, 09:00 UTC becomes
    // 12:00 local and goes to ChartTimeText() as 12:00 marked UTC.
    const QDateTime local = utc.toLocalTime();
    return ChartTimeText(QDateTime(local.date(), local.time(), Qt::UTC));
}

} // namespace

QString HistoryGapText(const HistoryGap &gap)
{
    // The two-text arg() fills both places in one pass, then the count takes the next. The
    // instrument's name is joined on afterwards, so a percent sign in it is not read as a
    // placeholder here.
    QString text = Text(TextId::HistoryGapSpan).arg(momentText(gap.after), momentText(gap.before)).arg(gap.atLeast);
    return EscapeControls(gap.instrumentName) + QStringLiteral(": ") + text;
}

QString HistoryGapsText(const QVector<HistoryGap> &gaps)
{
    QStringList shown;
    for (const HistoryGap &gap : gaps)
        shown << HistoryGapText(gap);
    // Without gaps the heading is left out too, so the caller's line is empty.
    return shown.isEmpty() ? QString() : Text(TextId::HistoryGaps).arg(shown.join(QStringLiteral("; ")));
}

QString HistoryHealthText(const InstrumentHealth &health)
{
    // The list starts with the last read or the words for none, so the result always has this
    // part; the others join only when their value is known.
    QStringList parts{health.lastRead ? Text(TextId::HistoryHealthRead).arg(localText(*health.lastRead))
                                      : Text(TextId::HistoryHealthNeverRead)};
    const LinkFailure failure = LinkFailureNamed(health.lastFailure);
    // Needs both a time and a failure name that is recognised as something other than None.
    if (health.lastFailureAt && failure != LinkFailure::None) {
        const QString why = FailureDetail(failure, FailurePlace{health.lastPort, health.number, 0, {}});
        parts << Text(TextId::HistoryHealthFailure).arg(localText(*health.lastFailureAt), why);
    }
    // QString::number() writes a minus but no plus, so the plus is added by hand: 12 gives +12, -5
    // stays -5, and 0 has no sign.
    if (health.clockOffsetS)
        parts << Text(TextId::HistoryHealthClock)
                     .arg((*health.clockOffsetS > 0 ? QStringLiteral("+") : QString())
                          + QString::number(*health.clockOffsetS));
    if (health.perDay)
        parts << Text(TextId::HistoryHealthPerDay).arg(QLocale().toString(*health.perDay, 'f', 1));
    return parts.join(QStringLiteral("; "));
}

QString SyncEndText(const SyncEnd &end)
{
    // Decided first: without an archive, the count and the gap in the result are not looked at.
    if (end.noArchive)
        return Text(TextId::HistoryNoArchive).arg(QString::number(end.seen.number), end.seen.port);
    QString said = Text(TextId::HistoryNewRecords).arg(end.result.added);
    if (end.result.gap)
        said += QStringLiteral("; ") + Text(TextId::HistoryGapFound).arg(HistoryGapText(*end.result.gap));
    return said;
}

QString ImportedText(const ImportedFile &file, const MergeResult &merged)
{
    const QVector<quint16> numbers = FiledNumbers(file);
    // Just one number takes the singular wording; none or several take the other.
    return Text(numbers.size() == 1 ? TextId::HistoryImportedStatus : TextId::HistoryImportedMany)
        .arg(QDir::toNativeSeparators(file.fileName))
        .arg(merged.added)
        .arg(NumberList(numbers));
}

QString NewHistoryText(const NewHistory &started, const HistoryLocation &location)
{
    // An empty movedTo means the old file is still in its place, and what the check found decides
    // the reason told.
    if (started.movedTo.isEmpty()) {
        // Moved only when the full check finds it damaged.
        const QString shown = QDir::toNativeSeparators(location.file());
        return started.found == HistoryFailure::Damaged ? Text(TextId::HistoryNotMovedAside).arg(shown)
               : started.found == HistoryFailure::None  ? Text(TextId::HistoryNotDamaged).arg(shown)
                                                        : HistoryFailureDetail(started.found, location);
    }
    QString said = Text(TextId::HistoryMovedAside).arg(QDir::toNativeSeparators(started.movedTo));
    // The old file can be moved and the new one still fail to start; both are then said.
    if (!started.ok())
        said += QStringLiteral(". ") + HistoryFailureDetail(started.started, location);
    return said;
}

QStringList ServerNotes(bool serversReachable, const QString &pushNote, const QString &readNote)
{
    QStringList notes;
    if (!serversReachable)
        notes << Text(TextId::HistoryServerLocalOnly);
    const QString colon = QStringLiteral(": ");
    // The same non-empty reason for both is told once under a joint heading; different reasons get
    // a note each, and an empty one gets none.
    if (!pushNote.isEmpty() && pushNote == readNote) {
        notes << Text(TextId::HistoryServerNotPushedShownLocal) + colon + pushNote;
    } else {
        if (!pushNote.isEmpty())
            notes << Text(TextId::HistoryServerNotPushed) + colon + pushNote;
        if (!readNote.isEmpty())
            notes << Text(TextId::HistoryServerShownLocal) + colon + readNote;
    }
    return notes;
}

} // namespace tamers2
