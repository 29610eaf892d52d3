// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

#include "history/core/HistoryRows.h"
#include "history/core/PeriodReport.h"
#include "history/core/QualityLimit.h"

#include <optional>

namespace tamers2 {

// The columns of a record whose value lies outside their limits, in column
// order. A value is compared as the measurement table shows it (two
// decimals): one on a bound is inside, as is one that shows the bound. A
// field that shows "?" or is no F field is outside no limit.
QVector<int> ColumnsOutsideLimits(const ArchiveRecord &record, const QVector<QualityLimit> &limits);

// A record outside a limit: its index among the rows and the columns.
struct OutsideRecord
{
    int row = 0;
    QVector<int> columns;
};

// Per group of the report: how many records lie outside a limit, in all
// and per column, and which.
struct LimitTally
{
    ReportKey key;
    int records = 0;
    QVector<int> perLimit; // by index in the limits
    QVector<OutsideRecord> outside;
};

// The tallies of the rows' groups that hold a record outside a limit, in
// ReportKeyBefore order.
QVector<LimitTally> TallyOutsideLimits(const QVector<HistoryRow> &rows, const QVector<QualityLimit> &limits,
                                       ReportGrouping grouping);

} // namespace tamers2
