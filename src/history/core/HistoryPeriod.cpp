// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/HistoryPeriod.h"

namespace tamers2 {

namespace {

// Turns a chosen period into bounds for the history's filter and sums up the rows shown. Neither
// reads a clock: the current day comes in as `today`.
QDateTime Midnight(const QDate &day) { return QDateTime(day, QTime(0, 0), Qt::UTC); }

} // namespace

PeriodBounds HistoryPeriodBounds(HistoryPeriod period, const QDate &today, std::optional<QDate> first,
                                 std::optional<QDate> last)
{
    const QDateTime tomorrow = Midnight(today.addDays(1));
    switch (period) {
    case HistoryPeriod::Today:
        return {Midnight(today), tomorrow};
    case HistoryPeriod::Week:
        // Today is the seventh day: on 10 March the week starts on 4 March.
        return {Midnight(today.addDays(-6)), tomorrow};
    case HistoryPeriod::Month:
        // addMonths stops at a shorter month's last day: 31 March gives the end of February, and
        // the day added makes it 1 March.
        return {Midnight(today.addMonths(-1).addDays(1)), tomorrow};
    case HistoryPeriod::All:
        return {};
    case HistoryPeriod::Between:
        break;
    }
    PeriodBounds bounds;
    if (first)
        bounds.from = Midnight(*first);
    if (last)
        bounds.to = Midnight(last->addDays(1));
    return bounds;
}

HistorySpan SpanOf(const QVector<HistoryRow> &rows)
{
    HistorySpan span;
    span.count = int(rows.size());
    for (const HistoryRow &row : rows) {
        if (!row.measuredAt) {
            // Undated rows stay in `count` but never touch first or last.
            ++span.undated;
            continue;
        }
        if (!span.first || *row.measuredAt < *span.first)
            span.first = row.measuredAt;
        if (!span.last || *row.measuredAt > *span.last)
            span.last = row.measuredAt;
    }
    return span;
}

} // namespace tamers2
