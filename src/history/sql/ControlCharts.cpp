// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/ControlCharts.h"

#include "history/sql/HistoryReport.h"
#include "history/sql/SqlHistoryStore.h"

namespace tamers2 {

// Builds control charts from a store's control groups, one for each series that fits the choice.
// ControlChartsOfHistoryFile opens a SQLite file read-only and passes it to ControlChartsOfStore,
// which calls ControlCharts for each group marked as control and joins the results. Null means a
// failure, its reason in *failure or, from ControlCharts, in the report; an empty list means that
// nothing matched.
std::optional<QVector<ControlChart>> ControlCharts(HistoryReport &report, const HistoryFilter &filter,
                                                   const RecordGroup &group, const ControlChoice &choice)
{
    const auto series = report.controlSeries(filter, group.number);
    if (!series)
        return std::nullopt;
    QVector<ControlChart> charts;
    for (const ControlSeries &one : *series) {
        if (!choice.quantity.isEmpty() && one.quantity.title != choice.quantity)
            continue;
        ControlChart chart;
        chart.group = group.number;
        chart.groupName = group.name;
        chart.instrumentId = one.instrumentId;
        chart.instrumentName = one.instrumentName;
        chart.instrumentNumber = one.instrumentNumber;
        chart.quantity = one.quantity.title;
        for (const ControlValue &value : one.values)
            chart.points << ControlPoint{value.measuredAt, value.value};
        // choice.given goes along only when a quantity was named; without one the charts may cover
        // several quantities, and each is checked with nullopt instead.
        charts << CheckedChart(std::move(chart), choice.quantity.isEmpty() ? std::nullopt : choice.given);
    }
    return charts;
}

std::optional<QVector<ControlChart>> ControlChartsOfHistoryFile(const QString &file, const HistoryFilter &filter,
                                                                const ControlChoice &choice, HistoryFailure *failure)
{
    SqlHistoryStore::Options options;
    options.access = SqlHistoryStore::Access::ReadOnly;
    const auto store = SqlHistoryStore::OpenSqlite(file, failure, options);
    if (!store)
        return std::nullopt;
    return ControlChartsOfStore(*store, filter, choice, failure);
}

std::optional<QVector<ControlChart>> ControlChartsOfStore(SqlHistoryStore &store, const HistoryFilter &filter,
                                                          const ControlChoice &choice, HistoryFailure *failure)
{
    const auto groups = store.groups();
    if (!groups) {
        *failure = store.lastFailure();
        return std::nullopt;
    }
    HistoryReport report(store);
    QVector<ControlChart> charts;
    for (const RecordGroup &group : *groups) {
        if (!group.control)
            continue;
        const auto some = ControlCharts(report, filter, group, choice);
        // One failing group ends the whole call and drops the charts gathered so far, so a partial
        // list is not taken for a full one. The reason is read from the report, which was asked
        // for the series.
        if (!some) {
            *failure = report.lastFailure();
            return std::nullopt;
        }
        charts += *some;
    }
    *failure = HistoryFailure::None;
    return charts;
}

} // namespace tamers2
