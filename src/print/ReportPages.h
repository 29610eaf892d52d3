// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QString>
#include <QStringList>

#include "history/core/PeriodReport.h"

#include <optional>

class QPagedPaintDevice;

namespace tamers2 {

// The period report laid out on paper, for a printer or a PDF file: the
// title and the period on every page, then per measured quantity a table of
// the groups (key, name, records, mean, minimum, maximum, SD, values as the
// measurement table shows them) with the totals last. A table longer than a
// page goes on, its titles again, on the next. Needs a QGuiApplication
// (fonts); no widgets.

// The period as the report's pages name it: "01.03.2024 – 31.03.2024",
// "с 01.03.2024", "по 31.03.2024", or "вся история".
QString ReportPeriodText(const std::optional<QDate> &from, const std::optional<QDate> &to);

// The titles of a grouping's key columns, and a group's cells under them
// ("без номера" where the records have none), as the pages and the
// window's table show them.
QStringList ReportKeyTitles(ReportGrouping grouping);
QStringList ReportKeyCells(const ReportKey &key, ReportGrouping grouping);

// Paints the report on `device` (a QPrinter or a QPdfWriter), A4 portrait,
// starting on its current page. Returns the number of pages painted; 0 when
// the device could not be painted on.
int PaintPeriodReport(QPagedPaintDevice &device, const PeriodReport &report, const QString &period);

// The report as a PDF file's bytes; empty when it could not be made.
QByteArray PeriodReportPdf(const PeriodReport &report, const QString &period);

} // namespace tamers2
