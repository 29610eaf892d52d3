// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QString>
#include <QStringList>

#include "model/ArchiveChart.h"

#include "history/core/PeriodReport.h"

#include <optional>

class QPagedPaintDevice;
class QPainter;
class QRectF;

namespace tamers2 {

// The period report laid out on paper, for a printer or a PDF file: the
// title and the period on every page; the period's chart, when given; then
// per measured quantity a table of the groups (key, name, records, mean,
// minimum, maximum, SD, values as the measurement table shows them; with a
// quality limit for the quantity, its bounds by the title and the records
// outside it in a column of their own) with the totals last; with limits
// set, the values outside them from a new page, group by group. A table
// longer than a page goes on, its titles again, on the next. Needs a
// QGuiApplication (fonts); no widgets.

// The period's chart as the history page draws it: one or two columns'
// points (the first on the left axis, the second on the right) against
// time, the gaps in the measurements marked where they fall in the period.
struct ReportChart
{
    struct Line
    {
        QString title;
        QVector<ChartPoint> points; // oldest first, as ChartSeries or RecordSeries give them
    };
    QVector<Line> lines;
    QVector<ChartGap> gaps; // any; those within the points' period are marked

    bool isEmpty() const;
};

// The colour of a gap's band on the chart.
QColor ReportChartGapColour();

// Paints the chart into `area` of the painter's device.
void PaintReportChart(QPainter &painter, const QRectF &area, const ReportChart &chart);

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
int PaintPeriodReport(QPagedPaintDevice &device, const PeriodReport &report, const QString &period,
                      const ReportChart &chart = {});

// The report as a PDF file's bytes; empty when it could not be made.
QByteArray PeriodReportPdf(const PeriodReport &report, const QString &period, const ReportChart &chart = {});

} // namespace tamers2
