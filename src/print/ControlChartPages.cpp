// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ControlChartPages.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPainterPath>

#include "texts/Texts.h"

#include "model/MeasuredValue.h"

#include "print/PageFrame.h"
#include "print/PdfBytes.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// Paints control charts onto A4 pages: heading lines, a Levey-Jennings plot and a table of rule
// violations for each chart. ControlChartsPdf passes PaintControlCharts to PdfBytes, and
// PaintControlCharts runs paintChartPage once per chart. ChartPages carries the vertical position
// from one block to the next, while PaintLeveyJennings knows nothing of pages and draws into
// whatever rectangle it is given. Inside the plot, lines, dots and rule names all get their
// heights from rangeOf and yOf, so they share one scale.
QString shown(double value) { return FormatMeasuredValue(value, QLocale::c()); }

// The chart's y axis in SDs from the mean: at least ±3.5, and wide enough
// for the farthest values with room for the rules' names beside them.
std::pair<double, double> spanOf(const ControlChart &chart)
{
    // Needs a reference with a nonzero SD; rangeOf checks that there is a reference. A value 4.2
    // SD above the mean raises the top to 5.7, while one at 1 SD leaves it at 3.5.
    double low = -3.5;
    double high = 3.5;
    const ControlReference &reference = *chart.check.reference;
    for (const ControlPoint &point : chart.points) {
        const double z = (point.value - reference.mean) / reference.sd;
        low = std::min(low, z - 1.5);
        high = std::max(high, z + 1.5);
    }
    return {low, high};
}

// The value range drawn without a reference: the values' own, widened a little.
std::pair<double, double> plainRange(const ControlChart &chart)
{
    // Without points both ends start at 0, and the padding below turns that into -1..1.
    double low = chart.points.isEmpty() ? 0 : chart.points.constFirst().value;
    double high = low;
    for (const ControlPoint &point : chart.points) {
        low = std::min(low, point.value);
        high = std::max(high, point.value);
    }
    // Values from 3 to 4 give 2.9..4.1. Equal values get a fixed pad of 1, since an empty range
    // would make yOf divide by zero.
    const double pad = high > low ? (high - low) * 0.1 : 1;
    return {low - pad, high + pad};
}

std::pair<double, double> rangeOf(const ControlChart &chart)
{
    if (!chart.check.reference)
        return plainRange(chart);
    const ControlReference &reference = *chart.check.reference;
    const auto span = spanOf(chart);
    // Turns the span from SDs back into measured units, which yOf expects: mean 3.5 and SD 0.1
    // with a span of ±3.5 give 3.15..3.85.
    return {reference.mean + span.first * reference.sd, reference.mean + span.second * reference.sd};
}

qreal yOf(const QRectF &plot, const std::pair<double, double> &range, double value)
{
    // Painter coordinates grow downwards, so the low end of the range lies on the plot's bottom
    // edge and the high end on its top edge.
    return plot.bottom() - (value - range.first) / (range.second - range.first) * plot.height();
}

// Lines at the mean and ±1, 2, 3 SD, labelled left of the plot.
void paintLines(QPainter &painter, const QRectF &area, const QRectF &plot, const ControlChart &chart)
{
    // Reads the reference unchecked; PaintLeveyJennings calls this only when there is one.
    const ControlReference &reference = *chart.check.reference;
    const auto range = rangeOf(chart);
    const QFontMetricsF metrics(painter.font(), painter.device());
    for (int k = -3; k <= 3; ++k) {
        const double value = reference.mean + k * reference.sd;
        const qreal y = yOf(plot, range, value);
        QPen pen(k == 0             ? QColor(0x20, 0x60, 0x20)
                 : std::abs(k) == 3 ? QColor(0xc0, 0x20, 0x20)
                 : std::abs(k) == 2 ? QColor(0xd0, 0x80, 0x10)
                                    : QColor(0x90, 0x90, 0x90));
        pen.setWidthF(std::max<qreal>(1, plot.height() / 400));
        pen.setStyle(k == 0 ? Qt::SolidLine : Qt::DashLine);
        painter.setPen(pen);
        painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
        painter.setPen(Qt::black);
        const QString label =
            k == 0 ? QStringLiteral("x̄ %1").arg(shown(value))
                   : QStringLiteral("%1%2s %3").arg(k > 0 ? "+" : "−").arg(std::abs(k)).arg(shown(value));
        // The label is centred on its line's height and ends a third of a text height short of the
        // plot.
        painter.drawText(QRectF(area.left(), y - metrics.height() / 2, plot.left() - area.left() - metrics.height() / 3,
                                metrics.height()),
                         Qt::AlignRight | Qt::AlignVCenter, label);
    }
}

// Each violation's rule beside its first value, clear of its dot (`radius`).
void paintRuleNames(QPainter &painter, const QRectF &plot, const ControlChart &chart, qreal radius)
{
    // The boxes come back in the order of the violations, so one index serves both lists. They are
    // measured with the painter's current font, which must therefore be set before this call and
    // stay the same until the names are drawn.
    const QVector<QRectF> boxes =
        ControlRuleNameBoxes(plot, chart, radius, QFontMetricsF(painter.font(), painter.device()));
    for (int v = 0; v < chart.check.violations.size(); ++v) {
        const WestgardRule rule = chart.check.violations.at(v).rule;
        painter.setPen(ControlMarkColour(IsRejection(rule) ? PointMark::Rejection : PointMark::Warning));
        painter.drawText(boxes.at(v), Qt::AlignCenter, WestgardRuleName(rule));
    }
}

// Where the pen is on a page of charts, and the top of each page.
class ChartPages : public PageFrame
{
public:
    ChartPages(QPagedPaintDevice &device, QPainter &painter, const QString &period)
        : PageFrame(device, painter, period, 0)
    {
    }

    void skip(qreal height) { m_y += height; }

    // The next page, topped by the title, the page number and the period.
    void newPage()
    {
        // The device already has its first page open when painting begins, so only later pages are
        // requested; otherwise the document would start with a blank one.
        if (m_pages > 0)
            m_device.newPage();
        ++m_pages;
        top(Text(TextId::ControlTitle));
    }

    // Room for `lines` more lines, else a new page.
    bool need(int lines)
    {
        // One line at the bottom always stays free: need(2) requires space for three. The result
        // tells the caller that a new page was begun, so that it can repeat a table's titles.
        if (m_y + lines * m_line <= m_device.height() - m_line)
            return false;
        newPage();
        return true;
    }

    void say(const QString &text, bool bold)
    {
        m_painter.setFont(bold ? m_bold : m_text);
        m_painter.setPen(Qt::black);
        // The text gets exactly one line; what is too wide ends in an ellipsis instead of
        // wrapping, so the position always moves on by one line.
        const QRectF room(0, m_y, width(), m_line);
        m_painter.drawText(room, Qt::AlignLeft | Qt::AlignVCenter,
                           QFontMetricsF(m_painter.font(), &m_device).elidedText(text, Qt::ElideRight, room.width()));
        m_y += m_line;
    }

    // A row of the violations' table: the rule, its kind, its records
    // (wrapped over as many lines as they need).
    void violation(const QStringList &cells, bool bold)
    {
        m_painter.setFont(bold ? m_bold : m_text);
        m_painter.setPen(Qt::black);
        const qreal pad = m_line * 0.2;
        // The rule takes 12 % of the width, its kind 20 % and the records the remaining 68 %.
        const qreal first = width() * 0.12;
        const qreal second = width() * 0.2;
        // The height here is only generous room for measuring; the wrapped text's real height
        // comes from boundingRect.
        const QRectF records(first + second + pad, m_y, width() - first - second - 2 * pad, m_device.height());
        const QRectF needed = m_painter.boundingRect(records, Qt::AlignLeft | Qt::TextWordWrap, cells.at(2));
        // Adds to the wrapped text the same slack a single line has. With a line of 100 and a font
        // height of 80, text 240 high makes a row of 260, and text of one line makes a row of 100.
        const qreal height =
            std::max(m_line, needed.height() + m_line - QFontMetricsF(m_painter.font(), &m_device).height());
        m_painter.drawText(QRectF(pad, m_y, first - 2 * pad, m_line), Qt::AlignLeft | Qt::AlignVCenter, cells.at(0));
        m_painter.drawText(QRectF(first + pad, m_y, second - 2 * pad, m_line), Qt::AlignLeft | Qt::AlignVCenter,
                           cells.at(1));
        // Half the slack is added at the top, so the first line of records stands level with the
        // two cells to its left, which are centred in one line.
        m_painter.drawText(QRectF(records.left(),
                                  m_y + (m_line - QFontMetricsF(m_painter.font(), &m_device).height()) / 2,
                                  records.width(), height),
                           Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, cells.at(2));
        m_y += height;
        // Bold marks the title row, which gets a rule beneath it.
        if (bold)
            m_painter.drawLine(QPointF(0, m_y), QPointF(width(), m_y));
    }

    qreal room() const { return m_device.height() - m_y; }
};

void paintChartPage(ChartPages &pages, QPainter &painter, const ControlChart &chart)
{
    pages.newPage();
    pages.say(QStringLiteral("%1: %2").arg(Text(TextId::ReportInstrumentColumn),
                                           ControlInstrumentText(chart.instrumentNumber, chart.instrumentName)),
              true);
    pages.say(QStringLiteral("%1: %2").arg(Text(TextId::ControlQuantityLabel), ShownText(chart.quantity)), true);
    pages.say(QStringLiteral("%1: %2").arg(Text(TextId::ControlMilkLabel), ControlGroupText(chart)), false);
    pages.say(ControlReferenceText(chart), false);
    // The last control can be judged only against a reference, and constLast needs at least one
    // point.
    if (chart.check.reference && !chart.points.isEmpty()) {
        const std::optional<QDateTime> &last = chart.points.constLast().measuredAt;
        // LastControls is given this chart alone, so its first entry holds the rules broken here.
        const QString outcome = chart.check.lastPassed
                                    ? Text(TextId::ControlPassed)
                                    : Text(TextId::ControlFailed)
                                          .arg(LastControls({chart}).value(0).brokenRules.join(QStringLiteral(", ")));
        pages.say(QStringLiteral("%1: %2, %3")
                      .arg(Text(TextId::ControlLastLabel), last ? ControlTimeText(*last) : Text(TextId::ControlNoTime),
                           outcome),
                  false);
    }
    pages.skip(pages.line() * 0.5);
    // The plot takes 55 % of the page width in height, but at most 60 % of what is left of the
    // page, which leaves space for the violations below.
    const QRectF area(0, pages.y(), pages.width(), std::min(pages.width() * 0.55, pages.room() * 0.6));
    // The plot changes the painter's font, pen, brush and antialiasing; restoring them keeps that
    // out of the text that follows.
    painter.save();
    PaintLeveyJennings(painter, area, chart);
    painter.restore();
    // Painting the plot does not move the page position, so its height is added here, with one
    // line of space.
    pages.skip(area.height() + pages.line());
    // No rules are listed without a reference; the reference line above the plot has already told
    // the reader why.
    if (!chart.check.reference)
        return;
    const QStringList titles{Text(TextId::ControlRuleColumn), Text(TextId::ControlKindColumn),
                             Text(TextId::ControlRecordsColumn)};
    // Keeps the heading, the titles and the first row together. The result can be ignored because
    // no titles have been printed yet.
    pages.need(3);
    pages.say(Text(TextId::ControlViolationsHeading), true);
    const QVector<QStringList> rows = ControlViolationRows(chart);
    if (rows.isEmpty()) {
        pages.say(Text(TextId::ControlNoViolations), false);
        return;
    }
    pages.violation(titles, true);
    for (const QStringList &row : rows) {
        // A table that goes on to a new page gets its titles again before the next row.
        if (pages.need(2))
            pages.violation(titles, true);
        pages.violation(row, false);
    }
}

} // namespace

QString ControlTimeText(const QDateTime &time) { return time.toString(QStringLiteral("dd.MM.yyyy HH:mm")); }

QString ControlReferenceText(const ControlChart &chart)
{
    // Enough values and still no reference is reported as values without spread. This test must
    // come before the next one, which would otherwise report too few values for any missing
    // reference.
    if (!chart.check.reference && chart.points.size() >= kReferenceValues)
        return Text(TextId::ControlNoSpread).arg(kReferenceValues);
    if (!chart.check.reference)
        return Text(TextId::ControlTooFew).arg(chart.points.size()).arg(kReferenceValues);
    const ControlReference &reference = *chart.check.reference;
    // The mean and SD fill the first two places in one call, and the number of reference values
    // then takes the next one.
    if (reference.computed)
        return Text(TextId::ControlReferenceComputed)
            .arg(shown(reference.mean), shown(reference.sd))
            .arg(kReferenceValues);
    return Text(TextId::ControlReferenceGiven).arg(shown(reference.mean), shown(reference.sd));
}

QString ControlInstrumentText(quint16 number, const QString &name)
{
    // The history names an instrument "Прибор № 12 (COM1)" until the lab renames it: no number twice.
    return name.isEmpty() ? QStringLiteral("№%1").arg(number) : ShownInstrumentName(name);
}

QString ControlGroupText(const ControlChart &chart)
{
    const QString group = Text(TextId::ControlGroupText).arg(chart.group);
    return chart.groupName.isEmpty() ? group : QStringLiteral("%1 «%2»").arg(group, chart.groupName);
}

QVector<QStringList> ControlViolationRows(const ControlChart &chart)
{
    QVector<QStringList> rows;
    for (const WestgardViolation &violation : chart.check.violations) {
        // The order of the cells is fixed: ChartPages::violation takes the rule, the kind and the
        // records by position, and the titles in paintChartPage follow the same order.
        rows << QStringList{WestgardRuleName(violation.rule),
                            Text(IsRejection(violation.rule) ? TextId::ControlRejection : TextId::ControlWarning),
                            ViolationTimes(chart, violation, &ControlTimeText).join(QStringLiteral(", "))};
    }
    return rows;
}

QRectF ControlPlotArea(const QRectF &area)
{
    // Labels such as "+3s 1028.75" on the left; room for the rules' names above and below.
    const qreal left = std::min(area.width() * 0.2, area.height() * 0.45);
    const qreal edge = area.height() * 0.08;
    // An area of 1000 by 550 gives a left margin of 200 and edges of 44, so the plot runs from 200
    // to 980 across and from 44 to 506 down. The bottom edge also holds the times of the first and
    // last values.
    return area.adjusted(left, edge, -area.width() * 0.02, -edge);
}

QVector<QRectF> ControlRuleNameBoxes(const QRectF &plot, const ControlChart &chart, qreal radius,
                                     const QFontMetricsF &metrics)
{
    // The names of each value's violations, stacked in the order found.
    QVector<QVector<int>> byValue(chart.points.size());
    // Each violation is filed under the first of its values, so its index list must not be empty
    // and must point into the chart's points.
    for (int v = 0; v < chart.check.violations.size(); ++v)
        byValue[chart.check.violations.at(v).indices.constFirst()] << v;
    // Filled by violation number, not by value, so the result lines up with the chart's violations
    // although the loop goes through the points.
    QVector<QRectF> boxes(chart.check.violations.size());
    const qreal height = metrics.height();
    for (int index = 0; index < byValue.size(); ++index) {
        const QVector<int> &names = byValue.at(index);
        if (names.isEmpty())
            continue;
        // The widest name sets the width of the whole stack, and the narrower ones are later
        // centred in it.
        qreal width = 0;
        for (const int v : names)
            width = std::max(width, metrics.horizontalAdvance(WestgardRuleName(chart.check.violations.at(v).rule)));
        const QPointF at = ControlPointAt(plot, chart, index);
        const qreal stack = height * names.size();
        // Above a value over the mean, below one under it, so the names keep
        // off the lines; beside the dot where the plot's edge leaves no room.
        const bool overMean = chart.check.reference && chart.points.at(index).value >= chart.check.reference->mean;
        // A value equal to the mean counts as over it; without a reference the names go below.
        QPointF topLeft(at.x() - width / 2, overMean ? at.y() - radius - stack : at.y() + radius);
        // With the dot at 30, a radius of 10 and a stack of 40, the names would start at -20; if
        // the plot's top is 0, they move beside the dot.
        if (topLeft.y() < plot.top() || topLeft.y() + stack > plot.bottom()) {
            const qreal clear = radius * 1.25;
            // The right side is preferred; the left is taken when the widest name would cross the
            // plot's right edge.
            const bool right = at.x() + clear + width <= plot.right();
            topLeft = QPointF(right ? at.x() + clear : at.x() - clear - width, at.y() - stack / 2);
        }
        // Kept inside the plot: a value at either end or edge would cut them.
        topLeft.setX(std::clamp(topLeft.x(), plot.left(), std::max(plot.left(), plot.right() - width)));
        // std::clamp needs an upper bound no lower than the lower one, which the inner max ensures
        // when the names are larger than the plot; they then start at its top or left edge.
        topLeft.setY(std::clamp(topLeft.y(), plot.top(), std::max(plot.top(), plot.bottom() - stack)));
        for (int row = 0; row < names.size(); ++row)
            boxes[names.at(row)] = QRectF(topLeft.x(), topLeft.y() + height * row, width, height);
    }
    return boxes;
}

QPointF ControlPointAt(const QRectF &plot, const ControlChart &chart, int index)
{
    // Each value gets an equal slot and sits in its middle, whatever time passed between
    // measurements: 4 values over a width of 800 lie at 100, 300, 500 and 700. The max avoids
    // dividing by zero.
    const qreal step = plot.width() / std::max<qsizetype>(1, chart.points.size());
    return QPointF(plot.left() + (index + 0.5) * step, yOf(plot, rangeOf(chart), chart.points.at(index).value));
}

QColor ControlMarkColour(PointMark mark)
{
    switch (mark) {
    case PointMark::None:
        return QColor(0x20, 0x40, 0x90);
    case PointMark::Warning:
        return QColor(0xe0, 0x80, 0x00);
    case PointMark::Rejection:
        return QColor(0xd0, 0x00, 0x00);
    }
    // Reached only by a value that has no case above.
    return Qt::black;
}

void PaintLeveyJennings(QPainter &painter, const QRectF &area, const ControlChart &chart)
{
    const QRectF plot = ControlPlotArea(area);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, std::max<qreal>(1, plot.height() / 400)));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(plot);
    // An empty chart shows just its frame; everything below needs at least one point.
    if (chart.points.isEmpty())
        return;
    // Set before any text, because the line labels, the rule names and the times all use the
    // painter's current font.
    QFont font(QStringLiteral("DejaVu Sans"));
    // An area 560 high gets 20 pixel text; small areas stop at 8.
    font.setPixelSize(std::max(8, int(area.height() / 28)));
    painter.setFont(font);
    if (chart.check.reference)
        paintLines(painter, area, plot, chart);
    // The values joined in the order measured, then each dot coloured by its mark.
    QPainterPath path(ControlPointAt(plot, chart, 0));
    for (int k = 1; k < chart.points.size(); ++k)
        path.lineTo(ControlPointAt(plot, chart, k));
    painter.setPen(QPen(QColor(0x60, 0x60, 0x60), std::max<qreal>(1, plot.height() / 500)));
    // The brush is still empty from above, so the path is drawn as an open line and not filled.
    painter.drawPath(path);
    const qreal step = plot.width() / chart.points.size();
    // Dots shrink as values crowd together, within limits set by the plot. At a height of 600 the
    // radius stays between 4 and 10, and a step of 20 gives 6.
    const qreal radius = std::clamp(step * 0.3, plot.height() / 150, plot.height() / 60);
    for (int k = 0; k < chart.points.size(); ++k) {
        const PointMark mark = MarkOf(chart, k);
        const QColor colour = ControlMarkColour(mark);
        // Marked values get dots 1.8 times as large, so they stand out by size as well as colour.
        const qreal r = mark == PointMark::None ? radius : radius * 1.8;
        painter.setPen(QPen(colour, 1));
        painter.setBrush(colour);
        painter.drawEllipse(ControlPointAt(plot, chart, k), r, r);
    }
    painter.setBrush(Qt::NoBrush);
    // Passes the radius of a marked dot, the largest drawn, so the names keep clear of it.
    paintRuleNames(painter, plot, chart, radius * 1.8);
    // The first and the last value's times under the plot.
    painter.setPen(Qt::black);
    const QRectF times(plot.left(), plot.bottom(), plot.width(), area.bottom() - plot.bottom());
    if (const auto &first = chart.points.constFirst().measuredAt)
        painter.drawText(times, Qt::AlignLeft | Qt::AlignVCenter, ControlTimeText(*first));
    // A single value has its time at the left already, so it is not repeated at the right.
    if (const auto &last = chart.points.constLast().measuredAt; last && chart.points.size() > 1)
        painter.drawText(times, Qt::AlignRight | Qt::AlignVCenter, ControlTimeText(*last));
}

int PaintControlCharts(QPagedPaintDevice &device, const QVector<ControlChart> &charts, const QString &period)
{
    // Returns before the painter is started, so the device stays untouched when there is nothing
    // to print. A result of 0 also stands for a device on which painting could not begin.
    if (charts.isEmpty())
        return 0;
    QPainter painter;
    if (!PageFrame::BeginA4(device, painter))
        return 0;
    ChartPages pages(device, painter, period);
    for (const ControlChart &chart : charts)
        paintChartPage(pages, painter, chart);
    painter.end();
    return pages.pages();
}

QByteArray ControlChartsPdf(const QVector<ControlChart> &charts, const QString &period)
{
    // The lambda refers to the caller's charts and period without copying them, so it must not be
    // kept beyond this call.
    return PdfBytes(Text(TextId::ControlTitle),
                    [&](QPagedPaintDevice &device) { return PaintControlCharts(device, charts, period); });
}

} // namespace tamers2
