// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ArchiveChart.h"

#include "texts/Texts.h"

#include "model/ArchiveFields.h"
#include "model/ArchiveRecords.h"
#include "model/MeasuredValue.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace tamers2 {

namespace {

// Builds chart data from the text of the archive table rather than from the instrument's bytes.
// ChartableColumns offers the columns worth plotting, and ChartSeries turns one of them into
// points in time order by parsing the date, time and value cells of each row. DrawnPoints then
// thins a long series while keeping its peaks, and GapsWithin cuts gaps to a time window. Columns
// are found by title, so the table's titles must come from the same texts as those looked up here.
constexpr int kCenturyStart = 2000;

// The first column with this title, or 0.
int columnTitled(const StringGrid &archive, const QString &title)
{
    for (int col = 1; col < archive.colCount(); ++col) {
        if (archive.cell(col, 0) == title)
            return col;
    }
    return 0;
}

std::optional<double> numberIn(const QString &cell, const QLocale &locale)
{
    bool ok = false;
    // The cell must be written in this locale's number format; an empty cell fails to parse and so
    // counts as no number.
    const double value = locale.toDouble(cell, &ok);
    if (!ok)
        return std::nullopt;
    return value;
}

// Two-digit fields joined by `separator`, as the table shows packed BCD;
// false for anything else (a nibble above 9 shows as two digits of its own).
bool twoDigitFields(const QString &cell, QChar separator, int count, int *fields)
{
    const QStringList parts = cell.split(separator);
    if (parts.size() != count)
        return false;
    for (int i = 0; i < count; ++i) {
        bool ok = false;
        fields[i] = parts.at(i).toInt(&ok);
        if (!ok || parts.at(i).size() != 2)
            return false;
    }
    return true;
}

// "dd/mm/yy" as the table shows a date; invalid for anything else.
QDate dateIn(const QString &cell)
{
    int f[3] = {};
    if (!twoDigitFields(cell, QLatin1Char('/'), 3, f))
        return QDate();
    // The cell has day first, QDate wants year first: "05/03/24" becomes 2024-03-05. A day the
    // calendar lacks, such as "31/02/24", gives an invalid date.
    return QDate(kCenturyStart + f[2], f[1], f[0]);
}

// "hh:mm" as the table shows a time; invalid for anything else.
QTime timeIn(const QString &cell)
{
    int f[2] = {};
    if (!twoDigitFields(cell, QLatin1Char(':'), 2, f))
        return QTime();
    return QTime(f[0], f[1]);
}

} // namespace

QVector<ChartColumn> ChartableColumns(const StringGrid &archive, const QLocale &locale)
{
    const QStringList notMeasured{SourceText(TextId::DateTitle), SourceText(TextId::TimeTitle),
                                  SourceText(TextId::GroupNumberTitle)};
    QVector<ChartColumn> columns;
    for (int col = 1; col < archive.colCount(); ++col) {
        const QString title = archive.cell(col, 0);
        if (notMeasured.contains(title))
            continue;
        for (int row = 1; row < archive.rowCount(); ++row) {
            // One readable number is enough to offer the column, so erased records at the top
            // don't hide it.
            if (numberIn(archive.cell(col, row), locale)) {
                columns.append({col, title});
                break;
            }
        }
    }
    return columns;
}

QVector<ChartPoint> ChartSeries(const StringGrid &archive, int column, const QLocale &locale)
{
    QVector<ChartPoint> points;
    const int dateColumn = columnTitled(archive, SourceText(TextId::DateTitle));
    const int timeColumn = columnTitled(archive, SourceText(TextId::TimeTitle));
    if (dateColumn == 0 || column < 1 || column >= archive.colCount())
        return points;
    for (int row = 1; row < archive.rowCount(); ++row) {
        const std::optional<double> value = numberIn(archive.cell(column, row), locale);
        const QDate date = dateIn(archive.cell(dateColumn, row));
        // Without a time column each record counts as midnight, but an unreadable time in an
        // existing column drops the row.
        const QTime time = timeColumn ? timeIn(archive.cell(timeColumn, row)) : QTime(0, 0);
        if (value && date.isValid() && time.isValid())
            points.append({QDateTime(date, time), *value, row});
    }
    // Stable, so records of the same minute stay in table order.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint &a, const ChartPoint &b) { return a.time < b.time; });
    return points;
}

QVector<ChartGap> GapsWithin(const QVector<ChartGap> &gaps, const QDateTime &from, const QDateTime &to)
{
    QVector<ChartGap> within;
    for (const ChartGap &gap : gaps) {
        // A gap that only touches an edge of the window is kept, with no length after the cut.
        if (!gap.after.isValid() || !gap.before.isValid() || gap.before < from || gap.after > to)
            continue;
        // For a window from 10:00 to 12:00, a gap from 09:00 to 10:30 becomes 10:00 to 10:30.
        within.append({std::max(gap.after, from), std::min(gap.before, to)});
    }
    std::sort(within.begin(), within.end(), [](const ChartGap &a, const ChartGap &b) { return a.after < b.after; });
    return within;
}

QVector<ChartPoint> DrawnPoints(const QVector<ChartPoint> &points, int buckets)
{
    constexpr int kKeptPerRun = 4;
    const qsizetype count = points.size();
    // Each run yields up to four points, so with 100 buckets a series of 400 or fewer is returned
    // as it is.
    if (buckets < 1 || count <= qsizetype(buckets) * kKeptPerRun)
        return points;
    QVector<ChartPoint> drawn;
    drawn.reserve(buckets * kKeptPerRun);
    for (int run = 0; run < buckets; ++run) {
        // Multiplying before dividing makes the runs meet without overlap and differ by at most
        // one point: 11 points in 2 buckets split into 0 to 4 and 5 to 10.
        const qsizetype begin = count * run / buckets;
        const qsizetype end = count * (run + 1) / buckets;
        if (begin >= end)
            continue;
        qsizetype low = begin;
        qsizetype high = begin;
        for (qsizetype i = begin + 1; i < end; ++i) {
            if (points.at(i).value < points.at(low).value)
                low = i;
            if (points.at(i).value > points.at(high).value)
                high = i;
        }
        // First, extremes and last, in ascending order so that time never runs backwards. Equal
        // indices are therefore neighbours, and comparing with the previous one removes repeats:
        // 5, 5, 7, 9 draws 5, 7, 9.
        qsizetype kept[] = {begin, std::min(low, high), std::max(low, high), end - 1};
        qsizetype last = -1;
        for (const qsizetype i : kept) {
            if (i != last)
                drawn.append(points.at(i));
            last = i;
        }
    }
    return drawn;
}

QString ChartTimeText(const QDateTime &time) { return time.toString(QStringLiteral("dd/MM/yy HH:mm")); }

// A pattern for the axis to apply, not finished text; "MM" is the month and "mm" the minutes.
QString ChartAxisFormat() { return QStringLiteral("dd/MM/yy<br>HH:mm"); }

} // namespace tamers2
