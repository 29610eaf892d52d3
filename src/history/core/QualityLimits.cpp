// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/QualityLimits.h"

#include "model/ArchiveFields.h"
#include "model/MeasuredValue.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// The value as the table shows it, read back: what the operator compares.
double shownValue(double value) { return FormatMeasuredValue(value, QLocale::c()).toDouble(); }

// The least double of [below, above] shown at least as `shownBound`, by
// bisection: the table's rounding only ever grows with the value. `below`
// must show less, `above` at least the bound.
double leastShownAtLeast(double shownBound, double below, double above)
{
    for (int step = 0; step < 200; ++step) {
        const double middle = below + (above - below) / 2;
        if (middle <= below || middle >= above)
            break;
        (shownValue(middle) >= shownBound ? above : below) = middle;
    }
    return above;
}

// Both as shown: a bound of more decimals than the table shows must not put
// a value outside "не менее 1027.85" that the table shows as 1027.85.
bool outside(double value, const QualityLimit &limit)
{
    const double shown = shownValue(value);
    return (limit.lower && shown < shownValue(*limit.lower)) || (limit.upper && shown > shownValue(*limit.upper));
}

// For each limit, whether the record's value in its column lies outside it.
QVector<bool> limitsBroken(const ArchiveRecord &record, const QVector<QualityLimit> &limits)
{
    const QVector<RecordField> fields = DecodeRecord(record);
    QVector<bool> broken(limits.size(), false);
    for (int l = 0; l < limits.size(); ++l) {
        const int column = limits.at(l).column;
        if (column < 1 || column > fields.size())
            continue;
        const RecordField &field = fields.at(column - 1);
        broken[l] = quint8(field.code) == kArchiveRealCode && field.number && outside(*field.number, limits.at(l));
    }
    return broken;
}

QVector<int> columnsOf(const QVector<bool> &broken, const QVector<QualityLimit> &limits)
{
    QVector<int> columns;
    for (int l = 0; l < limits.size(); ++l) {
        if (broken.at(l) && !columns.contains(limits.at(l).column))
            columns << limits.at(l).column;
    }
    std::sort(columns.begin(), columns.end());
    return columns;
}

} // namespace

double LeastInside(double lower)
{
    const double bound = shownValue(lower);
    return leastShownAtLeast(bound, bound - 1, bound);
}

double GreatestInside(double upper)
{
    // Just below the least double shown as the next hundredth.
    const double bound = shownValue(upper);
    const double next = shownValue(bound + 0.01);
    if (next <= bound)
        return bound; // too large to show hundredths
    return std::nextafter(leastShownAtLeast(next, bound, next), bound);
}

QVector<int> ColumnsOutsideLimits(const ArchiveRecord &record, const QVector<QualityLimit> &limits)
{
    return columnsOf(limitsBroken(record, limits), limits);
}

QVector<LimitTally> TallyOutsideLimits(const QVector<HistoryRow> &rows, const QVector<QualityLimit> &limits,
                                       ReportGrouping grouping)
{
    QVector<LimitTally> tallies;
    for (int k = 0; k < rows.size(); ++k) {
        const QVector<bool> broken = limitsBroken(rows.at(k).record, limits);
        const QVector<int> columns = columnsOf(broken, limits);
        if (columns.isEmpty())
            continue;
        const ReportKey key = ReportKeyOf(rows.at(k), grouping);
        auto tally = std::find_if(tallies.begin(), tallies.end(), [&key](const LimitTally &t) { return t.key == key; });
        if (tally == tallies.end()) {
            tallies << LimitTally{key, 0, QVector<int>(limits.size()), {}};
            tally = tallies.end() - 1;
        }
        ++tally->records;
        for (int l = 0; l < limits.size(); ++l)
            tally->perLimit[l] += broken.at(l) ? 1 : 0;
        tally->outside << OutsideRecord{k, columns};
    }
    std::sort(tallies.begin(), tallies.end(),
              [](const LimitTally &a, const LimitTally &b) { return ReportKeyBefore(a.key, b.key); });
    return tallies;
}

} // namespace tamers2
