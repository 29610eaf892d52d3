// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QStringList>
#include <QVector>

#include "history/core/ControlChart.h"

class QPagedPaintDevice;
class QFontMetricsF;
class QPainter;

namespace tamers2 {

// The control milk's Levey–Jennings chart, on the window's screen and on
// paper alike: the values in the order measured against lines at the
// reference mean and ±1, 2 and 3 SD, each value of a Westgard violation
// marked (rejection red, warning orange) and the rule named at its first
// value. Qt Gui only.

// A time as the chart and its list show it: "02.01.2027 10:15".
QString ControlTimeText(const QDateTime &time);
// How the chart's reference was come by ("Опорное значение 3.50, СКО 0.10:
// заданы лабораторией"), or why there is none.
QString ControlReferenceText(const ControlChart &chart);
// The instrument's name, or "№12" when it has none.
QString ControlInstrumentText(quint16 number, const QString &name);
// "группа 9 «Контроль»".
QString ControlGroupText(const ControlChart &chart);
// One row per violation, in the check's order: its rule, "предупреждение" or
// "отбраковка", its records' times joined by ", ".
QVector<QStringList> ControlViolationRows(const ControlChart &chart);

// The plot inside `area`, room left for the lines' labels and the rules.
QRectF ControlPlotArea(const QRectF &area);
// Where the value at `index` is drawn in `plot`.
QPointF ControlPointAt(const QRectF &plot, const ControlChart &chart, int index);
// Where each of the chart's violations (in its order) has its rule's name
// written in `plot`: by its first value, clear of that value's dot of
// `radius`, of the other names there and of the plot's edges.
QVector<QRectF> ControlRuleNameBoxes(const QRectF &plot, const ControlChart &chart, qreal radius,
                                     const QFontMetricsF &metrics);
// The colour of a value's dot: marked or not.
QColor ControlMarkColour(PointMark mark);
// Paints the chart into `area`.
void PaintLeveyJennings(QPainter &painter, const QRectF &area, const ControlChart &chart);

// Paints the charts on `device` (a QPrinter or a QPdfWriter), A4 portrait,
// one chart a page from its current page: the title, the period and the
// page number, the instrument, quantity, control milk, reference and last
// control, the chart, then its violations (going on to the next page when
// they are many). Returns the pages painted; 0 when the device could not
// be painted on or there is no chart.
int PaintControlCharts(QPagedPaintDevice &device, const QVector<ControlChart> &charts, const QString &period);

// The charts as a PDF file's bytes; empty when they could not be made.
QByteArray ControlChartsPdf(const QVector<ControlChart> &charts, const QString &period);

} // namespace tamers2
