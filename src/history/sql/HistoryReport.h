// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QVector>

#include "history/core/HistoryStore.h"
#include "history/core/PeriodReport.h"
#include "history/core/QualityLimits.h"
#include "model/ArchiveChart.h"


#include <functional>
#include <optional>

class QSqlQuery;

namespace tamers2 {

class SqlHistoryStore;

// One measured quantity of a control milk on one instrument: its values in
// time order (the order of the instrument's ring, as HistoryStore::rows).
struct ControlValue
{
    qint64 recordId = 0;
    std::optional<QDateTime> measuredAt; // as HistoryRow::measuredAt
    double value = 0;
};

struct ControlSeries
{
    qint64 instrumentId = 0;
    QString instrumentName;
    quint16 instrumentNumber = 0;
    ReportQuantity quantity;
    QVector<ControlValue> values;
};

// The period report and the control series, computed by the history's
// database (SQLite or the lab's PostgreSQL server, the same statements for
// both): aggregates over the records, never every record loaded.
//
// What a record counts as, the same as the history table shows it:
// - the filter is HistoryStore::rows' own: with a time bound, records without
//   a valid date or time are left out; without one they count, in the group
//   of no day when grouped by day;
// - a measured quantity is a column of F fields (ReportQuantity), across
//   instruments and field codes by position, as the table fills its columns;
//   a field that shows "?" brings no value to it (the record still counts);
// - a record imported from text counts with the values the text showed, a
//   record the instrument also delivered once (the history keeps it once);
// - the group number is the first field when it is a B field
//   (RecordGroupNumber); records without one are the group of no number.
// Means, extremes and sums come from SQL aggregates (COUNT, SUM, MIN, MAX);
// the standard deviation from the sum and sum of squares (SQLite has no
// STDDEV), the totals from the groups' sums. With quality limits set, the
// records outside them are counted per group and quantity by SQL counts
// with the limits' thresholds as bound values (LeastInside,
// GreatestInside: outside as the table shows it), and listed.
//
// A failed call gives nothing, with the failure in lastFailure().
class HistoryReport
{
public:
    explicit HistoryReport(SqlHistoryStore &store);

    HistoryFailure lastFailure() const { return m_failure; }

    std::optional<PeriodReport> report(const HistoryFilter &filter, ReportGrouping grouping);

    // The records of group `group` (a control milk) within the filter, per
    // instrument and quantity (in that order), each series' values "?"
    // left out.
    std::optional<QVector<ControlSeries>> controlSeries(const HistoryFilter &filter, int group);

private:
    // Keeps the query's failure.
    std::nullopt_t fail(const QSqlQuery &query);
    // The records and values outside report.limits (set, not empty), per
    // group of the report (`groupOf` gives it by key, making it when the
    // report has none yet); false with the failure kept.
    bool tallyOutside(const HistoryFilter &filter, ReportGrouping grouping, PeriodReport &report,
                      const std::function<ReportGroup &(const ReportKey &)> &groupOf);

    SqlHistoryStore &m_store;
    HistoryFailure m_failure = HistoryFailure::None;
};

// The report of the SQLite history in `file`, opened only to read; nothing
// with *failure set when it cannot be opened or read.
std::optional<PeriodReport> ReportOfHistoryFile(const QString &file, const HistoryFilter &filter,
                                                ReportGrouping grouping, HistoryFailure *failure);

// The quality limits kept in the SQLite history in `file`, opened only to
// read; nothing with *failure set when they cannot be read.
std::optional<QVector<QualityLimit>> QualityLimitsOfHistoryFile(const QString &file, HistoryFailure *failure);

// The gaps as a chart marks them (HistoryGap's after and before on the
// instrument's wall clock, as ChartPoint's times).
QVector<ChartGap> ChartGapsOf(const QVector<HistoryGap> &gaps);

// The two statements report() runs, the records' count per group and the
// sums per group and column, with the values to bind to them in order
// (appended to `values`); for a benchmark that runs them on its own.
QString HistoryReportCountSql(ReportGrouping grouping, const HistoryFilter &filter, QVariantList &values);
QString HistoryReportValuesSql(ReportGrouping grouping, const HistoryFilter &filter, QVariantList &values);

} // namespace tamers2
