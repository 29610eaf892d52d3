// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include "history/core/ControlChart.h"
#include "history/core/HistoryStore.h"

#include <optional>

namespace tamers2 {

class HistoryReport;
class SqlHistoryStore;

// Which charts of a control milk, checked against what.
struct ControlChoice
{
    QString quantity;                      // a column title; empty: every quantity
    std::optional<ControlReference> given; // the lab's reference for `quantity`; else computed per chart
};

// The control series of `group` within the filter (HistoryReport::
// controlSeries), one chart per instrument and quantity, each checked by
// CheckedChart. The one path by which the tool and the window chart and
// check a control milk. Nothing when the history fails (report.lastFailure()).
std::optional<QVector<ControlChart>> ControlCharts(HistoryReport &report, const HistoryFilter &filter,
                                                   const RecordGroup &group, const ControlChoice &choice);

// The charts of every group the lab marked as its control milk, in the
// order of the group numbers, from `store`; nothing with *failure set when
// it cannot be read.
std::optional<QVector<ControlChart>> ControlChartsOfStore(SqlHistoryStore &store, const HistoryFilter &filter,
                                                          const ControlChoice &choice, HistoryFailure *failure);

// The same from the SQLite history in `file` opened only to read; nothing
// with *failure set when it cannot be opened or read.
std::optional<QVector<ControlChart>> ControlChartsOfHistoryFile(const QString &file, const HistoryFilter &filter,
                                                                const ControlChoice &choice, HistoryFailure *failure);

} // namespace tamers2
