// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

#include "model/ArchiveChart.h"

#include "history/core/HistoryRows.h"

namespace tamers2 {

// The same points of the history's records (HistoryRow, oldest first) at
// one field position, as ChartSeries gives them from the history table's
// column of that position: every field with a value but a date or a time,
// as the table shows it (two decimals), of records with a time, on the instrument's wall clock
// (local times, as the table's cells read); `row` is the index in `rows`.
// For a chart made without the table, as the report's.
QVector<ChartPoint> RecordSeries(const QVector<HistoryRow> &rows, int position);

} // namespace tamers2
