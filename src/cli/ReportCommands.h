// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QCommandLineOption>
#include <QList>
#include <QString>

#include "history/core/HistoryStore.h"
#include "history/core/PeriodReport.h"
#include "history/core/QualityLimit.h"


#include "cli/Outcome.h"

#include <optional>

class QCommandLineParser;

namespace tamers2 {
class SqlHistoryStore;
}

namespace tamers2::cli {

// history report and history qc: the period report and the control milk's
// Westgard check, both computed by the history's database (HistoryReport).

struct ReportOptions
{
    ReportGrouping by = ReportGrouping::Group; // report --by group|day|day-group|instrument
    std::optional<int> group;                  // qc --group: the control milk's group number
    QString quantity;                          // qc --quantity: one quantity by its column title
    std::optional<double> mean;                // qc --mean and --sd: the reference; else from the first 20
    std::optional<double> sd;
    QVector<QualityLimit> setLimits; // limits --limit TITLE=LOW:HIGH, in the order given
    QVector<int> clearLimits;        // limits --clear TITLE: the columns
    QVector<int> chart;              // report --chart TITLE (one or two): the columns; none: the first quantity
};

// The options of these commands, for the tool's parser.
QList<QCommandLineOption> ReportCommandOptions();

// Reads them from the parsed command line; `report`, `qc` and `limits` say
// which command was given (none: any of them is a usage error). Empty on
// success, else the usage error.
QString ParseReportOptions(const QCommandLineParser &parser, bool report, bool qc, bool limits, ReportOptions &options);

// Writes the report of the filter's records to `file` (left as it was on failure).
Outcome WriteReport(SqlHistoryStore &store, const HistoryFilter &filter, ReportGrouping by, ReportFormat format,
                    const QString &file);
// The same report laid out on A4 pages as a PDF file (ReportPages), the
// period named as `period`, with the chart of the records' `chart` columns
// (the report's first quantity when empty) and the gaps in the period.
Outcome WriteReportPdf(SqlHistoryStore &store, const HistoryFilter &filter, ReportGrouping by, const QString &period,
                       const QVector<int> &chart, const QString &file);

// history limits: sets and clears the limits of options.setLimits and
// clearLimits (a column both limited and cleared is cleared), then prints the
// limits in force, one TAB-separated line each: the quantity's title, its
// column, the lower and the upper bound ('.' decimals, empty where open).
Outcome EditLimits(SqlHistoryStore &store, const ReportOptions &options);

// Checks every instrument's series of the control milk (one quantity, or
// each) and prints one TAB-separated line per violation: instrument name,
// number, quantity, rule, "warning" or "rejection", then the records' times
// of measurement (ISO 8601; "#N", the value's place in the series, for one
// without). Standard error gets each series' reference and its last
// control's result. With `pdfFile`, the charts with their violations are
// laid out on A4 pages into it as well (ControlChartPages), the period named
// as `period`. Fails (status 1) when a rejection rule fired, and when no
// series could be checked (then no PDF is written).
Outcome CheckControlMilk(SqlHistoryStore &store, const HistoryFilter &filter, const ReportOptions &options,
                         const QString &pdfFile, const QString &period);

} // namespace tamers2::cli
