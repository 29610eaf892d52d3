// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/core/HistoryLocation.h"
#include "history/core/HistoryStore.h"

#include "print/ReportPages.h"

class QWidget;

namespace tamers2 {

class HistoryGrid;
class OperatorDialogs;

// "Отчёт…": the report of the chosen instrument and period, from the
// history file of this computer.
// `chart` is the page's chart as it stands, printed with the report.
void OpenHistoryReport(const HistoryLocation &local, const HistoryFilter &chosen, const ReportChart &chart,
                       OperatorDialogs *dialogs, QWidget *parent);
// "Группы…": the lab's group names, kept in this computer's history (and
// pushed to the server with the records).
// True when the lab's groups were changed and saved.
bool EditHistoryGroups(const HistoryLocation &local, OperatorDialogs *dialogs, QWidget *parent);
// "Пределы…": the lab's quality limits for the columns of `grid`, kept and
// pushed as the groups; saved, they mark `grid` (true).
bool EditHistoryLimits(const HistoryLocation &local, HistoryGrid &grid, OperatorDialogs *dialogs, QWidget *parent);

} // namespace tamers2
