// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/HistoryPageDialogs.h"

#include "model/ArchiveChart.h"

#include "history/server/HistoryFailureText.h"
#include "history/sql/HistoryReport.h"
#include "history/sql/SqlHistoryStore.h"

#include "ui/GroupsDialog.h"
#include "ui/HistoryGrid.h"
#include "ui/LimitsDialog.h"
#include "ui/OperatorDialogs.h"
#include "ui/ReportDialog.h"

#include "print/ReportPages.h"

namespace tamers2 {

// Runs the modal dialogs that work on this computer's history file: a report over it, the group
// names and the quality limits. The two editors share one path: open the SQLite store, read the
// current values, let the dialog change them, write them back through the same open store, and
// return true only when that write succeeded. The report keeps no store open here; it hands its
// dialog a function that reads the file by its name on each call.
void OpenHistoryReport(const HistoryLocation &local, const HistoryFilter &chosen, const ReportChart &chart,
                       OperatorDialogs *dialogs, QWidget *parent)
{
    // The filter and the location are captured by value, so the function holds its own copies. On
    // failure it returns an empty result and leaves the reason in `why`.
    auto make = [chosen, local](ReportGrouping grouping, QString *why) {
        HistoryFailure failure = HistoryFailure::None;
        auto made = ReportOfHistoryFile(local.file(), chosen, grouping, &failure);
        if (!made)
            *why = HistoryFailureDetail(failure, local);
        return made;
    };
    // The filter's end is exclusive, so a second is taken off to name the last day covered: an end
    // at the midnight that opens the 8th gives the 7th.
    std::optional<QDate> last;
    if (chosen.to)
        last = chosen.to->addSecs(-1).date();
    ReportDialog dialog(make,
                        ReportPeriodText(chosen.from ? std::optional<QDate>(chosen.from->date()) : std::nullopt, last),
                        chart, dialogs, parent);
    dialog.exec();
}

bool EditHistoryGroups(const HistoryLocation &local, OperatorDialogs *dialogs, QWidget *parent)
{
    HistoryFailure failure = HistoryFailure::None;
    const auto history = SqlHistoryStore::OpenSqlite(local.file(), &failure);
    const auto groups = history ? history->groups() : std::nullopt;
    if (!groups) {
        // With no store the failure came from opening the file, with one from reading the groups.
        dialogs->showError(parent, HistoryFailureDetail(history ? history->lastFailure() : failure, local));
        return false;
    }
    GroupsDialog dialog(*groups, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (history->setGroups(dialog.groups()))
        return true;
    dialogs->showError(parent, HistoryFailureDetail(history->lastFailure(), local));
    return false;
}

// `grid` is touched only after the save, so a cancel or a failure leaves its marks as they were.
bool EditHistoryLimits(const HistoryLocation &local, HistoryGrid &grid, OperatorDialogs *dialogs, QWidget *parent)
{
    HistoryFailure failure = HistoryFailure::None;
    const auto history = SqlHistoryStore::OpenSqlite(local.file(), &failure);
    const auto limits = history ? history->qualityLimits() : std::nullopt;
    if (!limits) {
        dialogs->showError(parent, HistoryFailureDetail(history ? history->lastFailure() : failure, local));
        return false;
    }
    // The columns of the table, a field position one below its column.
    QVector<ReportQuantity> shown;
    for (const ChartColumn &column : ChartableColumns(grid))
        shown << ReportQuantity{column.column - 1, column.title};
    LimitsDialog dialog(LimitQuantities(shown, *limits), *limits, parent);
    QString why;
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (!history->setQualityLimits(dialog.limits(&why).value_or(*limits))) {
        dialogs->showError(parent, HistoryFailureDetail(history->lastFailure(), local));
        return false;
    }
    grid.setLimits(*history->qualityLimits());
    return true;
}

} // namespace tamers2
