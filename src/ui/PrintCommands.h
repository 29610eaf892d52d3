// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/core/HistoryStore.h"

#include <functional>

class QPrinter;
class QWidget;

namespace tamers2 {

class OperatorDialogs;
struct FileFailure;

// "Печать…" and "Сохранить PDF…" of the window's report dialogs.

// A print preview of what `paint` lays out, then any printer the operator chooses.
void PreviewAndPrint(QWidget *parent, const std::function<void(QPrinter &printer)> &paint);

// Asks for a PDF file (proposing `proposedName`) and has `save` write it;
// its failure is shown. Nothing when the operator cancels.
void SavePdfAs(QWidget *parent, OperatorDialogs *dialogs, const QString &proposedName,
               const std::function<bool(const QString &file, FileFailure *failure)> &save);

// The period of a history page's filter as the pages name it (ReportPeriodText):
// its bound `to` is the start of the day after the last.
QString FilterPeriodText(const HistoryFilter &filter);

} // namespace tamers2
