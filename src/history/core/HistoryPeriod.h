// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QDateTime>
#include <QVector>

#include "history/core/HistoryRows.h"

#include <optional>

namespace tamers2 {

// Which records of the history are shown, by when they were measured.
enum class HistoryPeriod { Today, Week, Month, All, Between };

// The times a period holds, as the history's filter takes them: `from`
// inclusive, `to` exclusive, both midnight in UTC (the instrument's wall clock
// kept as UTC, see RecordMoment). Today is the day of `today`; a week and a
// month end with it (7 days; from the same day of the month before, the day
// after it). Between runs from `first` to `last`, both days included, either
// end open when not given (ends in the wrong order hold nothing). All has
// no bounds: it alone shows records without a valid time.
struct PeriodBounds
{
    std::optional<QDateTime> from;
    std::optional<QDateTime> to;
};
PeriodBounds HistoryPeriodBounds(HistoryPeriod period, const QDate &today, std::optional<QDate> first = std::nullopt,
                                 std::optional<QDate> last = std::nullopt);

// What the shown records span: how many, the first and last time of
// measurement among those that have one, and how many have none.
struct HistorySpan
{
    int count = 0;
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    int undated = 0;
};
HistorySpan SpanOf(const QVector<HistoryRow> &rows);

} // namespace tamers2
