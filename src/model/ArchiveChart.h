// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVector>

#include "model/StringGrid.h"

namespace tamers2 {

// The measurement table as chart data: one column's values against each
// record's date and time. Works on the decoded table, so a chart shows the
// numbers the table shows.

// A column of the measurement table that holds measured values.
struct ChartColumn
{
    int column = 0; // grid column, 1..colCount-1
    QString title;  // its title; empty where the table shows none
};

struct ChartPoint
{
    QDateTime time;
    double value = 0;
    int row = 0; // the archive grid's row the point comes from
    friend bool operator==(const ChartPoint &a, const ChartPoint &b) { return a.time == b.time && a.value == b.value; }
};

// The columns worth a chart: every column except the date, the time and the
// group number whose cells hold at least one number.
QVector<ChartColumn> ChartableColumns(const StringGrid &archive, const QLocale &locale = QLocale());

// The points of one column, oldest first (records of the same moment keep
// the table's order). A record is left out when its cell holds no number
// (empty, "?") or when it has no valid date, or a time column without a
// valid time; without a time column a record counts from midnight. The
// two-digit year is taken as 20yy. Empty when the table has no date column
// or the column does not exist. Reads the grid only.
QVector<ChartPoint> ChartSeries(const StringGrid &archive, int column, const QLocale &locale = QLocale());

// A span in which measurements may have been lost (a gap the history found
// between two reads: the newest record held before and the oldest of the
// read that found it), as a chart marks it; times as ChartPoint's.
struct ChartGap
{
    QDateTime after;
    QDateTime before;
};

// The gaps that meet [from, to], cut to it, oldest first; a gap with a time
// unknown is left out (it has no place on a time axis).
QVector<ChartGap> GapsWithin(const QVector<ChartGap> &gaps, const QDateTime &from, const QDateTime &to);

// The points to draw of a series (oldest first) in at most `buckets` equal
// runs: a series that short is drawn whole; a longer one keeps of each run its
// first, lowest, highest and last point, in their order, so the line keeps
// every peak and dip a pixel column can show. For drawing only: the series
// itself, its count and its values stay whole.
QVector<ChartPoint> DrawnPoints(const QVector<ChartPoint> &points, int buckets);

// A record's moment as the measurement table writes it, date then time:
// "05/03/24 09:07". The chart shows its points so, to read the same as the
// table beside it.
QString ChartTimeText(const QDateTime &time);

// The same for a QDateTimeAxis label, the time under the date.
QString ChartAxisFormat();

} // namespace tamers2
