// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/core/HistoryLocation.h"
#include "history/core/HistoryStore.h"

class QWidget;

namespace tamers2 {

class OperatorDialogs;

// "Отчёт…": the report of the chosen instrument and period, from the
// history file of this computer.
void OpenHistoryReport(const HistoryLocation &local, const HistoryFilter &chosen, OperatorDialogs *dialogs,
                       QWidget *parent);
// "Группы…": the lab's group names, kept in this computer's history (and
// pushed to the server with the records).
// True when the lab's groups were changed and saved.
bool EditHistoryGroups(const HistoryLocation &local, OperatorDialogs *dialogs, QWidget *parent);

} // namespace tamers2
