// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/GapsAndHealth.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "texts/Quoting.h"

#include <optional>

namespace tamers2::cli {

namespace {

// Formats gaps between measurements and the reading state of instruments as TAB-separated lines, a
// sentence or JSON. The small helpers decide how an unknown value looks: an empty string in a
// line, which jsonText turns into null for JSON. Instrument times go through measured and keep
// their wall clock, while the computer's times go through utc. The functions only build text;
// printing is left to the caller.
QString measured(const std::optional<QDateTime> &moment)
{
    return moment ? moment->toString(QStringLiteral("yyyy-MM-ddTHH:mm")) : QString();
}

QString utc(const std::optional<QDateTime> &moment)
{
    // toUTC must come first: the Z in the format is plain text and converts nothing.
    return moment ? moment->toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ")) : QString();
}

// One decimal: a rate is an average, not a count.
QString rate(const std::optional<double> &value) { return value ? QString::number(*value, 'f', 1) : QString(); }

// An empty QJsonValue is null, so an unknown time or failure is told apart from a text.
QJsonValue jsonText(const QString &text) { return text.isEmpty() ? QJsonValue() : QJsonValue(text); }

} // namespace

QString GapLine(const HistoryGap &gap)
{
    // An unknown time leaves an empty cell, so the later columns keep their places.
    return QStringList{EscapeControls(gap.instrumentName), QString::number(gap.number), measured(gap.after),
                       measured(gap.before), QString::number(gap.atLeast)}
        .join(QLatin1Char('\t'));
}

QString GapSentence(const HistoryGap &gap)
{
    // An empty time would leave a hole in the sentence, so words stand in for it, unlike in
    // GapLine.
    const QString after = gap.after ? measured(gap.after) : QStringLiteral("a record without time");
    const QString before = gap.before ? measured(gap.before) : QStringLiteral("a record without time");
    return QStringLiteral("measurements may have been lost: %1 (instrument %2) between %3 and %4, at least %5 %6")
        .arg(EscapeControls(gap.instrumentName))
        .arg(gap.number)
        .arg(after, before)
        .arg(gap.atLeast)
        .arg(gap.atLeast == 1 ? QStringLiteral("record") : QStringLiteral("records"));
}

QString HealthLine(const InstrumentHealth &health)
{
    // Ten cells come out whatever is known; the order is what a script reading the line relies on.
    return QStringList{EscapeControls(health.name),
                       QString::number(health.number),
                       EscapeControls(health.lastPort),
                       QString::number(health.records),
                       utc(health.lastRead),
                       utc(health.lastFailureAt),
                       health.lastFailure,
                       health.clockOffsetS ? QString::number(*health.clockOffsetS) : QString(),
                       rate(health.perDay),
                       rate(health.perHour)}
        .join(QLatin1Char('\t'));
}

QByteArray HealthJson(const QVector<InstrumentHealth> &health)
{
    QJsonArray all;
    for (const InstrumentHealth &one : health) {
        QJsonObject object;
        object[QStringLiteral("name")] = one.name;
        object[QStringLiteral("number")] = int(one.number);
        object[QStringLiteral("last_port")] = one.lastPort;
        object[QStringLiteral("records")] = one.records;
        object[QStringLiteral("last_read")] = jsonText(utc(one.lastRead));
        object[QStringLiteral("last_failure_at")] = jsonText(utc(one.lastFailureAt));
        object[QStringLiteral("last_failure")] = jsonText(one.lastFailure);
        object[QStringLiteral("clock_offset_s")] = one.clockOffsetS ? QJsonValue(*one.clockOffsetS) : QJsonValue();
        // The rates go out unrounded here, while HealthLine cuts them to one decimal: 2.345 stays
        // 2.345 in JSON but is shown as 2.3 in the line.
        object[QStringLiteral("per_day")] = one.perDay ? QJsonValue(*one.perDay) : QJsonValue();
        object[QStringLiteral("per_hour")] = one.perHour ? QJsonValue(*one.perHour) : QJsonValue();
        all << object;
    }
    return QJsonDocument(all).toJson(QJsonDocument::Indented);
}

} // namespace tamers2::cli
