// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/PeriodReport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "model/ArchiveFields.h"
#include "model/MeasuredValue.h"

#include "history/core/HistoryExport.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// Present members before empty ones, then by value.
template <typename Value> int compareOptional(const std::optional<Value> &a, const std::optional<Value> &b)
{
    // Negative puts `a` first, as the sign of a plain comparison would: 5 against an empty value
    // gives -1, an empty value against 5 gives 1.
    if (a.has_value() != b.has_value())
        return a.has_value() ? -1 : 1;
    // Both are present or both empty by now, so testing `a` alone is enough before the
    // dereferences here and below.
    if (!a || *a == *b)
        return 0;
    return *a < *b ? -1 : 1;
}

QString byWord(ReportGrouping grouping)
{
    switch (grouping) {
    case ReportGrouping::Group:
        return QStringLiteral("group");
    case ReportGrouping::Day:
        return QStringLiteral("day");
    case ReportGrouping::DayAndGroup:
        return QStringLiteral("day-group");
    case ReportGrouping::Instrument:
        return QStringLiteral("instrument");
    }
    return QString();
}

// The titles must match keyCells in number and order for each grouping: header and rows are built
// apart, and a difference would shift every cell after the key.
QStringList keyTitles(ReportGrouping grouping)
{
    switch (grouping) {
    case ReportGrouping::Group:
        return {QStringLiteral("group")};
    case ReportGrouping::Day:
        return {QStringLiteral("day")};
    case ReportGrouping::DayAndGroup:
        return {QStringLiteral("day"), QStringLiteral("group")};
    case ReportGrouping::Instrument:
        return {QStringLiteral("number")};
    }
    return {};
}

QString dayText(const std::optional<QDate> &day) { return day ? day->toString(Qt::ISODate) : QString(); }
QString groupText(const std::optional<int> &group) { return group ? QString::number(*group) : QString(); }

QStringList keyCells(const ReportKey &key, ReportGrouping grouping)
{
    switch (grouping) {
    case ReportGrouping::Group:
        return {groupText(key.group)};
    case ReportGrouping::Day:
        return {dayText(key.day)};
    case ReportGrouping::DayAndGroup:
        return {dayText(key.day), groupText(key.group)};
    case ReportGrouping::Instrument:
        // The id decides, not the number: the number is a plain integer whose default 0 would
        // otherwise show as a real instrument, in the totals row for one.
        return {key.instrumentId ? QString::number(key.instrumentNumber) : QString()};
    }
    return {};
}

QString shown(const std::optional<double> &value)
{
    // The C locale keeps '.' as the decimal sign whatever the user's settings, so files read the
    // same on every machine.
    return value ? FormatMeasuredValue(*value, QLocale::c()) : QString();
}

// One count, then four cells per quantity in the order of the titles that table() writes. With 3
// quantities that makes 13 cells, even for a group without values.
QStringList valueCells(const ReportGroup &group, int quantities)
{
    QStringList cells{QString::number(group.count)};
    for (int k = 0; k < quantities; ++k) {
        // value(k) gives empty sums past the end of the vector, so a group with fewer entries
        // still fills all its columns.
        const QuantitySums &sums = group.quantity.value(k);
        // Without values `min` and `max` still hold their initial 0, which would print as a
        // measured zero. The mean and deviation carry their own "nothing" instead.
        const bool any = sums.count > 0;
        cells << shown(sums.mean()) << (any ? shown(sums.min) : QString()) << (any ? shown(sums.max) : QString())
              << shown(sums.sd());
    }
    return cells;
}

QString sideWord(LimitSide side)
{
    switch (side) {
    case LimitSide::Below:
        return QStringLiteral("lower");
    case LimitSide::Above:
        return QStringLiteral("upper");
    }
    return QString();
}

QString timeText(const std::optional<QDateTime> &at) { return at ? at->toString(Qt::ISODate) : QString(); }

// The values outside the limits, group by group, as one table.
QStringList outsideTitles(ReportGrouping grouping)
{
    return keyTitles(grouping) + QStringList{QStringLiteral("instrument"), QStringLiteral("number"),
                                             QStringLiteral("time"),       QStringLiteral("quantity"),
                                             QStringLiteral("value"),      QStringLiteral("limit"),
                                             QStringLiteral("bound")};
}

// The name comes as a parameter, not from `value`, because the caller may have to clean it for the
// text format first.
QStringList outsideCells(const ReportGroup &group, const OutsideValue &value, ReportGrouping grouping,
                         const QString &name)
{
    return keyCells(group.key, grouping)
           + QStringList{name,
                         QString::number(value.instrumentNumber),
                         timeText(value.measuredAt),
                         ReportQuantityTitle(value.column),
                         shown(value.value),
                         sideWord(value.side),
                         shown(value.bound)};
}

// The separator also picks the dialect: a comma means quoted CSV lines through CsvLine, anything
// else a plain join ended by LF.
QByteArray table(const PeriodReport &report, QChar separator)
{
    const int quantities = int(report.quantities.size());
    QStringList titles = keyTitles(report.grouping);
    titles << QStringLiteral("name") << QStringLiteral("count");
    for (const ReportQuantity &quantity : report.quantities) {
        // This order is the one valueCells fills, so the two have to change together.
        for (const char *what : {"mean", "min", "max", "sd"})
            titles << quantity.title + QLatin1Char(' ') + QLatin1String(what);
    }
    const bool csv = separator == QLatin1Char(',');
    const auto line = [csv, separator](const QStringList &cells) {
        return csv ? CsvLine(cells, separator) : cells.join(separator) + QLatin1Char('\n');
    };
    // The plain join has no quoting, so a tab inside a name would start a new cell and a line
    // break a new row. The lambda takes a copy, and the report's own name stays unchanged.
    const auto oneLine = [](QString text) {
        return text.replace(QLatin1Char('\t'), QLatin1Char(' '))
            .replace(QLatin1Char('\n'), QLatin1Char(' '))
            .replace(QLatin1Char('\r'), QLatin1Char(' '));
    };
    const bool limits = !report.limits.isEmpty();
    if (limits)
        titles << QStringLiteral("outside");
    // An empty list adds no cell, so rows without limits keep the width of the header, which has
    // no "outside" title then either.
    const auto outsideCell = [limits](const ReportGroup &group) {
        return limits ? QStringList{QString::number(group.outside)} : QStringList();
    };
    const auto cleaned = [csv, &oneLine](const QString &name) { return csv ? name : oneLine(name); };
    QString text = line(titles);
    for (const ReportGroup &group : report.groups)
        text += line(keyCells(group.key, report.grouping) + QStringList{cleaned(group.key.name)}
                     + valueCells(group, quantities) + outsideCell(group));
    // An empty key gives as many blank cells as the grouping has key columns, and the first then
    // takes the word: by day and group the row starts with "total" and a blank cell.
    QStringList total = keyCells(ReportKey(), report.grouping);
    total[0] = QStringLiteral("total");
    text += line(total + QStringList{QString()} + valueCells(report.totals, quantities) + outsideCell(report.totals));
    // The blank line and the second header are written whenever limits are set, even if no value
    // lies outside them.
    if (limits) {
        text += csv ? QStringLiteral("\r\n") : QStringLiteral("\n");
        text += line(outsideTitles(report.grouping));
        // The totals are not walked here: they list no values of their own, and each value already
        // stands under its group.
        for (const ReportGroup &group : report.groups) {
            for (const OutsideValue &value : group.outsideValues)
                text += line(outsideCells(group, value, report.grouping, cleaned(value.instrumentName)));
        }
    }
    return text.toUtf8();
}

// A default QJsonValue is null, which keeps "no value" apart from a real 0.
QJsonValue number(const std::optional<double> &value) { return value ? QJsonValue(*value) : QJsonValue(); }

// With `totals` set, the members that name a group are left out, since the totals belong to none.
QJsonObject groupObject(const ReportGroup &group, const PeriodReport &report, bool totals)
{
    QJsonObject object;
    if (!totals) {
        const QString key = ReportKeyText(group.key, report.grouping);
        object[QStringLiteral("key")] = key.isEmpty() ? QJsonValue() : QJsonValue(key);
        object[QStringLiteral("name")] = group.key.name;
        // The joined key drops a missing half, so "3" alone does not show that the day is absent.
        // The separate members do, with null for the missing one.
        if (report.grouping == ReportGrouping::DayAndGroup) {
            object[QStringLiteral("day")] = group.key.day ? QJsonValue(dayText(group.key.day)) : QJsonValue();
            object[QStringLiteral("group")] = group.key.group ? QJsonValue(*group.key.group) : QJsonValue();
        }
    }
    object[QStringLiteral("count")] = group.count;
    object[QStringLiteral("outside")] = group.outside;
    QJsonObject quantities;
    for (int k = 0; k < report.quantities.size(); ++k) {
        const QuantitySums &sums = group.quantity.value(k);
        // This is the number of values, which can be lower than the group's record count, so a
        // group with records may still have null here.
        const bool any = sums.count > 0;
        QJsonObject values{
            {QStringLiteral("count"), sums.count},
            {QStringLiteral("mean"), number(sums.mean())},
            {QStringLiteral("min"), any ? QJsonValue(sums.min) : QJsonValue()},
            {QStringLiteral("max"), any ? QJsonValue(sums.max) : QJsonValue()},
            {QStringLiteral("sd"), number(sums.sd())},
        };
        // A quantity without a limit gets no "outside" member at all, which differs from a limit
        // that no record crossed, given as 0.
        if (LimitOfColumn(report.limits, report.quantities.at(k).column))
            values[QStringLiteral("outside")] = group.outsideByQuantity.value(k);
        // QJsonObject keeps its keys sorted, so the quantities come out by title, not by column.
        quantities[report.quantities.at(k).title] = values;
    }
    object[QStringLiteral("quantities")] = quantities;
    return object;
}

QByteArray json(const PeriodReport &report)
{
    QJsonArray groups;
    for (const ReportGroup &group : report.groups)
        groups.append(groupObject(group, report, false));
    QJsonObject limits;
    for (const QualityLimit &limit : report.limits)
        limits[ReportQuantityTitle(limit.column)] =
            QJsonObject{{QStringLiteral("lower"), number(limit.lower)}, {QStringLiteral("upper"), number(limit.upper)}};
    // One flat list for the whole report: each entry repeats its group's key, and also carries the
    // record's own group number whatever the grouping.
    QJsonArray outside;
    for (const ReportGroup &group : report.groups) {
        const QString key = ReportKeyText(group.key, report.grouping);
        for (const OutsideValue &value : group.outsideValues)
            outside.append(QJsonObject{
                {QStringLiteral("key"), key.isEmpty() ? QJsonValue() : QJsonValue(key)},
                {QStringLiteral("instrument"), value.instrumentName},
                {QStringLiteral("number"), value.instrumentNumber},
                {QStringLiteral("time"), value.measuredAt ? QJsonValue(timeText(value.measuredAt)) : QJsonValue()},
                {QStringLiteral("group"), value.group ? QJsonValue(*value.group) : QJsonValue()},
                {QStringLiteral("quantity"), ReportQuantityTitle(value.column)},
                {QStringLiteral("value"), value.value},
                {QStringLiteral("limit"), sideWord(value.side)},
                {QStringLiteral("bound"), value.bound},
            });
    }
    const QJsonObject root{
        {QStringLiteral("by"), byWord(report.grouping)},
        {QStringLiteral("groups"), groups},
        {QStringLiteral("totals"), groupObject(report.totals, report, true)},
        {QStringLiteral("limits"), limits},
        {QStringLiteral("outside"), outside},
    };
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

} // namespace

std::optional<int> RecordGroupNumber(const ArchiveRecord &record)
{
    // Both arrays are tested for emptiness before their first element is read. The cast matters
    // because plain char may be signed, and a code above 0x7F would then compare as negative.
    if (record.fieldCodes.isEmpty() || quint8(record.fieldCodes.at(0)) != kArchiveByteCode || record.bytes.isEmpty())
        return std::nullopt;
    // Without the unsigned cast a byte of 0xC8 could come out as -56 instead of 200. A byte of 0
    // is group 0, not a missing group.
    return int(quint8(record.bytes.at(0)));
}

ReportKey ReportKeyOf(const HistoryRow &row, ReportGrouping grouping)
{
    ReportKey key;
    const auto day = [&row]() { return row.measuredAt ? std::optional<QDate>(row.measuredAt->date()) : std::nullopt; };
    switch (grouping) {
    // The name stays empty here. Key equality ignores names, so this key still equals one for the
    // same group that has been given a name.
    case ReportGrouping::Group:
        key.group = RecordGroupNumber(row.record);
        break;
    case ReportGrouping::Day:
        key.day = day();
        break;
    case ReportGrouping::DayAndGroup:
        key.day = day();
        key.group = RecordGroupNumber(row.record);
        break;
    case ReportGrouping::Instrument:
        key.instrumentId = row.instrumentId;
        key.instrumentNumber = row.instrumentNumber;
        key.name = row.instrumentName;
        break;
    }
    return key;
}

// No grouping is needed: members it does not use are empty on both sides, compare equal and fall
// through. By day and group, 2024-03-05 with 3 comes before 2024-03-05 without a group, and that
// before no day with 1.
bool ReportKeyBefore(const ReportKey &a, const ReportKey &b)
{
    if (const int day = compareOptional(a.day, b.day))
        return day < 0;
    if (const int group = compareOptional(a.group, b.group))
        return group < 0;
    if (a.name != b.name)
        return a.name < b.name;
    // The id separates two instruments of the same name. Equal keys give false both ways, as a
    // sort's ordering requires.
    return compareOptional(a.instrumentId, b.instrumentId) < 0;
}

void QuantitySums::add(const QuantitySums &other)
{
    // The zeros in empty sums are no measurements; merging them would pull the minimum or maximum
    // towards 0.
    if (other.count == 0)
        return;
    // Both lines test the old `count`, so they must run before it is raised. Empty sums joined
    // with values from 3 to 5 take 3 as minimum, not 0.
    min = count == 0 ? other.min : std::min(min, other.min);
    max = count == 0 ? other.max : std::max(max, other.max);
    count += other.count;
    sum += other.sum;
    sumOfSquares += other.sumOfSquares;
}

std::optional<double> QuantitySums::mean() const
{
    if (count == 0)
        return std::nullopt;
    return sum / double(count);
}

std::optional<double> QuantitySums::sd() const
{
    if (count < 2)
        return std::nullopt;
    const double n = double(count);
    // For 2, 4 and 6 the sum is 12 and the squares add to 56: (56 - 144 / 3) / 2 = 4, so the
    // deviation is 2.
    const double variance = (sumOfSquares - sum * sum / n) / (n - 1);
    return variance > 0 ? std::sqrt(variance) : 0.0;
}

QString ReportQuantityTitle(int column)
{
    // An F field's column takes no title of its code: only the column's own.
    const QString title = ArchiveTitles(QByteArray(column, char(kArchiveRealCode))).value(column - 1);
    // The code string above is as long as the column number, so its last title is the one wanted:
    // column 3 asks for three titles and takes index 2.
    return title.isEmpty() ? QString::number(column) : title;
}

std::optional<int> ReportQuantityColumn(const QString &title)
{
    // Far beyond the widest record the archive's descriptor allows.
    constexpr int kWidest = 64;
    // Trying each column through ReportQuantityTitle keeps the two functions in step. The lowest
    // match wins, and "14" is found only if a column's title is that number, so a titled column is
    // not found by its number.
    for (int column = 1; column <= kWidest; ++column) {
        if (ReportQuantityTitle(column) == title)
            return column;
    }
    return std::nullopt;
}

ReportGroup ReportTotals(const QVector<ReportGroup> &groups, int quantities)
{
    ReportGroup totals;
    totals.quantity = QVector<QuantitySums>(quantities);
    totals.outsideByQuantity = QVector<qint64>(quantities);
    for (const ReportGroup &group : groups) {
        totals.count += group.count;
        // This adds up records, not quantities: a record outside two limits counts once here but
        // once under each quantity below.
        totals.outside += group.outside;
        // Merging sums, not means, weights each group by its values: one value of 10 and three of
        // 2 give 16 / 4 = 4, where averaging the two means would give 6.
        for (int k = 0; k < quantities && k < group.quantity.size(); ++k)
            totals.quantity[k].add(group.quantity.at(k));
        for (int k = 0; k < quantities && k < group.outsideByQuantity.size(); ++k)
            totals.outsideByQuantity[k] += group.outsideByQuantity.at(k);
    }
    return totals;
}

std::optional<QualityLimit> LimitOfColumn(const QVector<QualityLimit> &limits, int column)
{
    for (const QualityLimit &limit : limits) {
        // An entry with neither bound set counts as no limit, and the search goes on past it.
        if (limit.column == column && (limit.lower || limit.upper))
            return limit;
    }
    return std::nullopt;
}

QString ReportKeyText(const ReportKey &key, ReportGrouping grouping)
{
    QStringList cells = keyCells(key, grouping);
    // Removing the blanks before joining avoids a stray space: no day with group 3 gives "3", and
    // a key with nothing set gives an empty string, which the JSON turns into null.
    cells.removeAll(QString());
    return cells.join(QLatin1Char(' '));
}

QByteArray PeriodReportBytes(const PeriodReport &report, ReportFormat format)
{
    switch (format) {
    case ReportFormat::Csv:
        return table(report, QLatin1Char(','));
    case ReportFormat::Text:
        return table(report, QLatin1Char('\t'));
    case ReportFormat::Json:
        return json(report);
    }
    return {};
}

} // namespace tamers2
