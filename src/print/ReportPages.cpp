// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportPages.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QPolygonF>

#include "texts/Texts.h"

#include "model/MeasuredValue.h"

#include "print/PageFrame.h"
#include "print/PdfBytes.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// Lays out a period's report on A4 pages: the chart if it has points, a table for each quantity,
// then the values outside the limits. PaintPeriodReport drives it through Pages, which keeps the
// pen's height and turns pages; callers ask for room with need() before drawing rows, since row()
// and heading() don't check. PaintReportChart knows nothing of pages and works on any painter and
// rectangle. The key titles and key cells both follow the grouping, and have to agree in number
// and order.
const QString kDay = QStringLiteral("dd.MM.yyyy");

QString valueText(const std::optional<double> &value)
{
    // The C locale keeps the decimal point the same whatever the system's language; a missing
    // value becomes an empty cell.
    return value ? FormatMeasuredValue(*value, QLocale::c()) : QString();
}

QStringList rowCells(const QStringList &keys, const QString &name, const ReportGroup &group, int quantity, bool limited)
{
    const QuantitySums &sums = group.quantity.value(quantity);
    // With nothing counted, min and max hold no measurement, so their cells stay blank instead of
    // showing a number.
    const bool any = sums.count > 0;
    QStringList cells = keys
                        + QStringList{name,
                                      QString::number(group.count),
                                      valueText(sums.mean()),
                                      any ? valueText(sums.min) : QString(),
                                      any ? valueText(sums.max) : QString(),
                                      valueText(sums.sd())};
    // This cell pairs with the extra column PaintPeriodReport adds for a limited quantity; both
    // have to depend on the same condition.
    if (limited)
        cells << QString::number(group.outsideByQuantity.value(quantity));
    return cells;
}

// "не менее 1027.00, не более 1033.00", the bounds as the table shows them.
QString boundsText(const QualityLimit &limit)
{
    QStringList bounds;
    if (limit.lower)
        bounds << Text(TextId::HistoryLimitLower).arg(valueText(limit.lower));
    if (limit.upper)
        bounds << Text(TextId::HistoryLimitUpper).arg(valueText(limit.upper));
    return bounds.join(QStringLiteral(", "));
}

// Indexed by the line's place in the chart, for its axis labels, curve and legend alike. Two
// colours suffice because PaintReportChart takes only the first two lines.
const QColor kLineColours[] = {QColor(0, 90, 200), QColor(200, 70, 0)};
constexpr int kDrawnRuns = 1000;
constexpr int kTicks = 5;

// Where the pen is on the page, and what goes at the top of every page.
class Pages : public PageFrame
{
public:
    Pages(QPagedPaintDevice &device, QPainter &painter, const QString &period)
        : PageFrame(device, painter, period, 1)
    {
        top(Text(TextId::ReportTitle));
    }

    // Room for `lines` more lines, else the next page.
    void need(int lines)
    {
        // One line's height is kept free at the foot of the page. The check turns at most one
        // page, so a block taller than a page would still run over.
        if (m_y + lines * m_line <= m_device.height() - m_line)
            return;
        newPage();
    }

    void newPage()
    {
        m_device.newPage();
        // Counted before top() is called, since top() prints the number.
        ++m_pages;
        top(Text(TextId::ReportTitle));
    }

    // A band across the page `fraction` of its height tall at the pen, the
    // text font set for what is painted there.
    QRectF band(qreal fraction)
    {
        const qreal height = m_device.height() * fraction;
        // The room is checked before the rectangle is made, so after a page turn the band starts
        // under the new page's top.
        if (m_y + height > m_device.height() - m_line)
            newPage();
        const QRectF area(0, m_y, width(), height);
        m_y += height + m_line * 0.5;
        m_painter.setFont(m_text);
        return area;
    }

    void heading(const QString &text)
    {
        // A heading takes a line and a half in total, which callers have to count when they ask
        // for room.
        m_y += m_line * 0.5;
        m_painter.setFont(m_bold);
        m_painter.drawText(QRectF(0, m_y, width(), m_line), Qt::AlignLeft | Qt::AlignVCenter, text);
        m_y += m_line;
    }

    // One row of cells in columns of the given widths (a fraction of the
    // page's width each); the first columns left, numbers right.
    void row(const QStringList &cells, const QVector<qreal> &widths, int leftColumns, bool bold)
    {
        m_painter.setFont(bold ? m_bold : m_text);
        const QFontMetricsF metrics(m_painter.font(), &m_device);
        qreal x = 0;
        const qreal pad = m_line * 0.2;
        // The widths need at least as many entries as there are cells, as at() doesn't accept an
        // index past the end.
        for (int k = 0; k < cells.size(); ++k) {
            const qreal w = widths.at(k) * width();
            const QRectF cell(x + pad, m_y, w - 2 * pad, m_line);
            const Qt::Alignment align = (k < leftColumns ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            // Text too long for its column is cut with an ellipsis, so it can't run into the next
            // cell.
            m_painter.drawText(cell, align, metrics.elidedText(cells.at(k), Qt::ElideRight, cell.width()));
            x += w;
        }
        // The pen moves first, so the rule of a bold row falls along its lower edge.
        m_y += m_line;
        if (bold)
            m_painter.drawLine(QPointF(0, m_y), QPointF(width(), m_y));
    }

private:
};

// The values outside the limits from a new page: each group that has
// some under its key, name and count of records outside, one row a value.
void paintOutside(Pages &pages, const PeriodReport &report)
{
    pages.newPage();
    pages.heading(Text(TextId::ReportOutsideTitle));
    const QVector<qreal> widths{0.30, 0.18, 0.18, 0.12, 0.22};
    const QStringList titles{Text(TextId::ReportInstrumentColumn), Text(TextId::ReportTimeColumn),
                             Text(TextId::ReportQuantityColumn), Text(TextId::ReportValueColumn),
                             Text(TextId::ReportBoundColumn)};
    // Limits were set but nothing broke them: one cell across the full width says so, in place of
    // an empty page.
    if (report.totals.outside == 0) {
        pages.row({Text(TextId::ReportNoneOutside)}, {1.0}, 1, false);
        return;
    }
    for (const ReportGroup &group : report.groups) {
        if (group.outsideValues.isEmpty())
            continue;
        // "Группа 2 Ферма Заря", "Дата 05.03.2024, Группа 1": the key told by its columns' titles.
        const QStringList keyTitles = ReportKeyTitles(report.grouping);
        const QStringList keyCells = ReportKeyCells(group.key, report.grouping);
        QStringList key;
        // Titles and cells are paired by index; value() gives an empty string should a cell be
        // lacking.
        for (int k = 0; k < keyTitles.size(); ++k)
            key << keyTitles.at(k) + QLatin1Char(' ') + keyCells.value(k);
        QString named = key.join(QStringLiteral(", "));
        if (!group.key.name.isEmpty())
            named += QLatin1Char(' ') + group.key.name;
        const QString heading =
            QStringLiteral("%1 — %2").arg(named, Text(TextId::ReportOutsideRecords).arg(group.outside));
        // The heading (1.5 lines), the column titles and one value take 3.5 lines, so asking for 4
        // keeps a heading from being stranded at the foot of a page.
        pages.need(4);
        pages.heading(heading);
        pages.row(titles, widths, 3, true);
        for (const OutsideValue &value : group.outsideValues) {
            // need() doesn't report a page turn, so the page number is compared before and after;
            // on a change the heading and column titles are repeated above the remaining values.
            const int before = pages.pages();
            pages.need(1);
            if (pages.pages() != before) {
                pages.heading(heading);
                pages.row(titles, widths, 3, true);
            }
            const QString bound =
                Text(value.side == LimitSide::Below ? TextId::HistoryLimitLower : TextId::HistoryLimitUpper)
                    .arg(valueText(value.bound));
            pages.row({value.instrumentName,
                       value.measuredAt ? value.measuredAt->toString(QStringLiteral("dd.MM.yyyy HH:mm"))
                                        : Text(TextId::HistoryGapTimeUnknown),
                       ReportQuantityTitle(value.column), valueText(value.value), bound},
                      widths, 3, false);
        }
    }
}

} // namespace

QStringList ReportKeyTitles(ReportGrouping grouping)
{
    switch (grouping) {
    case ReportGrouping::Group:
        return {Text(TextId::ReportGroupColumn)};
    case ReportGrouping::Day:
        return {Text(TextId::ReportDayColumn)};
    case ReportGrouping::DayAndGroup:
        return {Text(TextId::ReportDayColumn), Text(TextId::ReportGroupColumn)};
    case ReportGrouping::Instrument:
        return {Text(TextId::ReportInstrumentColumn)};
    }
    // Reached only by a value that is none of the enumerators; the switch has no default, so a
    // compiler can warn when a new grouping is left out.
    return {};
}

QStringList ReportKeyCells(const ReportKey &key, ReportGrouping grouping)
{
    // A key part that is absent prints this text, so records without a group or a day still get a
    // labelled row.
    const QString none = Text(TextId::ReportNoGroup);
    const QString group = key.group ? QString::number(*key.group) : none;
    const QString day = key.day ? key.day->toString(kDay) : none;
    switch (grouping) {
    case ReportGrouping::Group:
        return {group};
    case ReportGrouping::Day:
        return {day};
    case ReportGrouping::DayAndGroup:
        return {day, group};
    case ReportGrouping::Instrument:
        // The id decides whether there is an instrument at all, while the number is what gets
        // printed.
        return {key.instrumentId ? QString::number(key.instrumentNumber) : none};
    }
    return {};
}

QString ReportPeriodText(const std::optional<QDate> &from, const std::optional<QDate> &to)
{
    if (from && to)
        return QStringLiteral("%1 – %2").arg(from->toString(kDay), to->toString(kDay));
    if (from)
        return Text(TextId::ReportFromDay).arg(from->toString(kDay));
    if (to)
        return Text(TextId::ReportToDay).arg(to->toString(kDay));
    return Text(TextId::ReportWholeHistory);
}

bool ReportChart::isEmpty() const
{
    // all_of is true for an empty list, so a chart without lines counts as empty just like one
    // whose lines have no points.
    return std::all_of(lines.cbegin(), lines.cend(), [](const Line &line) { return line.points.isEmpty(); });
}

QColor ReportChartGapColour() { return QColor(255, 200, 140); }

void PaintReportChart(QPainter &painter, const QRectF &area, const ReportChart &chart)
{
    // Pens and brushes change throughout, so the caller's state is saved here and restored on both
    // ways out. Sizes below are multiples of the current font's height, which lets the same code
    // serve devices of different resolution.
    painter.save();
    const QFontMetricsF metrics(painter.font(), painter.device());
    const qreal line = metrics.height();
    QDateTime from;
    QDateTime to;
    struct Range
    {
        double low = 0;
        double high = 0;
    };
    QVector<Range> ranges;
    for (const ReportChart::Line &one : chart.lines.mid(0, 2)) {
        Range range;
        // Starting from the first value rather than zero keeps zero out of the range: values of
        // 1027 to 1033 would otherwise be squeezed into the top of the plot.
        if (!one.points.isEmpty())
            range = {one.points.constFirst().value, one.points.constFirst().value};
        for (const ChartPoint &point : one.points) {
            range.low = std::min(range.low, point.value);
            range.high = std::max(range.high, point.value);
            // The time range is shared by both lines, so they have one horizontal axis, while each
            // has its own range of values.
            from = from.isValid() ? std::min(from, point.time) : point.time;
            to = to.isValid() ? std::max(to, point.time) : point.time;
        }
        // Some room above and below, as the window's chart leaves.
        const double pad =
            range.high > range.low ? (range.high - range.low) * 0.1 : std::max(1.0, std::abs(range.high) * 0.1);
        // Values of 1027 to 1033 get a range of 1026.4 to 1033.6, and a flat line at 1030 gets 927
        // to 1133. The padding is positive even then, so yOf doesn't divide by zero. A line
        // without points still adds a range, which keeps the indexes of ranges and chart.lines in
        // step.
        ranges << Range{range.low - pad, range.high + pad};
    }
    if (!from.isValid()) {
        painter.drawText(area, Qt::AlignCenter, Text(TextId::NothingToChart));
        painter.restore();
        return;
    }
    // A single moment still gets an axis an hour wide.
    if (from == to) {
        // Without the widening the span would be zero and xOf would divide by it.
        from = from.addSecs(-1800);
        to = to.addSecs(1800);
    }
    // The size is tested first, because at(1) needs a second line to exist.
    const bool right = ranges.size() > 1 && !chart.lines.at(1).points.isEmpty();
    const qreal labels = metrics.horizontalAdvance(QStringLiteral("-00000.00")) + line * 0.5;
    // The legend goes in the 1.5 lines above the plot, the two-line time labels in the 2.4 below.
    // The right side has a label column only when there is a second axis.
    const QRectF plot = area.adjusted(labels, line * 1.5, right ? -labels : -line, -line * 2.4);
    const double span = double(from.msecsTo(to));
    const auto xOf = [&](const QDateTime &time) {
        return plot.left() + plot.width() * double(from.msecsTo(time)) / span;
    };
    const auto yOf = [&](double value, const Range &range) {
        // Device y grows downwards, so the lowest value lies at the plot's bottom edge.
        return plot.bottom() - plot.height() * (value - range.low) / (range.high - range.low);
    };

    // The gaps first, under the lines.
    const QVector<ChartGap> gaps = GapsWithin(chart.gaps, from, to);
    for (const ChartGap &gap : gaps) {
        const qreal left = xOf(gap.after);
        // A short gap in a long period could be thinner than a pixel; the minimum width keeps it
        // visible.
        const qreal width = std::max(xOf(gap.before) - left, line * 0.15);
        painter.fillRect(QRectF(left, plot.top(), width, plot.height()), ReportChartGapColour());
    }
    painter.setPen(QPen(Qt::black, std::max(1.0, line * 0.04)));
    painter.drawRect(plot);
    // Both ends are included, so five intervals make six marks: over ten hours, one every two
    // hours.
    for (int tick = 0; tick <= kTicks; ++tick) {
        const QDateTime at = from.addMSecs(qint64(span * tick / kTicks));
        const qreal x = xOf(at);
        painter.setPen(QPen(Qt::lightGray, line * 0.03));
        painter.drawLine(QPointF(x, plot.top()), QPointF(x, plot.bottom()));
        painter.setPen(Qt::black);
        // Kept within the chart's area at its two ends.
        QRectF label(x - labels, plot.bottom() + line * 0.2, 2 * labels, line * 2);
        // std::clamp needs its bounds in order, so the area has to be at least as wide as one
        // label.
        label.moveLeft(std::clamp(label.left(), area.left(), area.right() - label.width()));
        painter.drawText(label, Qt::AlignHCenter | Qt::AlignTop,
                         at.toString(QStringLiteral("dd.MM.yy")) + QLatin1Char('\n')
                             + at.toString(QStringLiteral("HH:mm")));
    }
    for (int axis = 0; axis < (right ? 2 : 1); ++axis) {
        const Range &range = ranges.at(axis);
        for (int tick = 0; tick <= kTicks; ++tick) {
            const double value = range.low + (range.high - range.low) * tick / kTicks;
            const qreal y = yOf(value, range);
            // Only the left axis draws grid lines. The right one divides its range into the same
            // number of steps, so its labels fall at the same heights.
            if (axis == 0) {
                painter.setPen(QPen(Qt::lightGray, line * 0.03));
                painter.drawLine(QPointF(plot.left(), y), QPointF(plot.right(), y));
            }
            painter.setPen(kLineColours[axis]);
            const QRectF label = axis == 0 ? QRectF(area.left(), y - line / 2, labels - line * 0.3, line)
                                           : QRectF(plot.right() + line * 0.3, y - line / 2, labels, line);
            painter.drawText(label, (axis == 0 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter, valueText(value));
        }
    }
    // The lines, thinned for drawing only as the window thins them.
    qreal legend = area.left() + labels;
    for (int k = 0; k < ranges.size(); ++k) {
        const ReportChart::Line &one = chart.lines.at(k);
        if (one.points.isEmpty())
            continue;
        QPolygonF polyline;
        // The thinning affects just the curve; the ranges above were taken from the full set of
        // points, so the axes don't depend on it.
        for (const ChartPoint &point : DrawnPoints(one.points, kDrawnRuns))
            polyline << QPointF(xOf(point.time), yOf(point.value, ranges.at(k)));
        painter.setPen(QPen(kLineColours[k], line * 0.08));
        painter.setBrush(kLineColours[k]);
        // A polyline of one point has no segment to draw, so a lone value is shown as a dot.
        if (polyline.size() == 1)
            painter.drawEllipse(polyline.constFirst(), line * 0.15, line * 0.15);
        painter.drawPolyline(polyline);
        painter.setBrush(Qt::NoBrush);
        painter.fillRect(QRectF(legend, area.top() + line * 0.35, line, line * 0.3), kLineColours[k]);
        painter.setPen(Qt::black);
        // The column's title as the table heads it, in the window's language.
        const QString title = ShownText(one.title);
        painter.drawText(QPointF(legend + line * 1.3, area.top() + metrics.ascent() * 0.9), title);
        // The swatch and its spacing take 1.3 line heights before the title, which leaves 1.2
        // after it. A line without points was skipped and takes no room here.
        legend += line * 2.5 + metrics.horizontalAdvance(title);
    }
    if (!gaps.isEmpty()) {
        painter.fillRect(QRectF(legend, area.top() + line * 0.1, line, line * 0.8), ReportChartGapColour());
        painter.setPen(Qt::black);
        painter.drawText(QPointF(legend + line * 1.3, area.top() + metrics.ascent() * 0.9),
                         Text(TextId::ReportChartGap));
    }
    painter.restore();
}

int PaintPeriodReport(QPagedPaintDevice &device, const PeriodReport &report, const QString &period,
                      const ReportChart &chart)
{
    QPainter painter;
    if (!PageFrame::BeginA4(device, painter))
        return 0;
    // Constructing Pages already draws the first page's top, so the painter has to be active by
    // now.
    Pages pages(device, painter, period);
    if (!chart.isEmpty())
        PaintReportChart(painter, pages.band(0.3), chart);
    const QStringList keys = ReportKeyTitles(report.grouping);
    const QStringList titles = keys + QStringList{Text(TextId::ReportNameColumn), Text(TextId::ReportCountColumn),
                                                  Text(TextId::ReportMeanColumn), Text(TextId::ReportMinColumn),
                                                  Text(TextId::ReportMaxColumn),  Text(TextId::ReportSdColumn)};
    // The key columns and the name are aligned left, the numbers after them right.
    const int left = int(keys.size()) + 1;
    for (int q = 0; q < report.quantities.size(); ++q) {
        const auto limit = LimitOfColumn(report.limits, report.quantities.at(q).column);
        // Key columns, the name, the records, four values, and the records
        // outside the quantity's limit where it has one.
        const qreal outsideWidth = limit ? 0.13 : 0;
        // The widths add up to 1, the name taking what the others leave: with one key column it
        // gets 0.32, or 0.19 beside a limit's column; with two keys, 0.18 or 0.05.
        QVector<qreal> widths(keys.size(), 0.14);
        // The count's column wide enough for its English title ("Samples").
        widths << 0.46 - 0.14 * keys.size() - outsideWidth << 0.10 << 0.11 << 0.11 << 0.11 << 0.11;
        QStringList columns = titles;
        if (limit) {
            widths << outsideWidth;
            columns << Text(TextId::ReportOutsideColumn);
        }
        // Room for the heading, the column titles and a first row together.
        pages.need(4);
        const QString quantity = ShownText(report.quantities.at(q).title)
                                 + (limit ? QStringLiteral(" (%1)").arg(boundsText(*limit)) : QString());
        pages.heading(quantity);
        pages.row(columns, widths, left, true);
        // Called before each row, the total included, so that a table going on to another page
        // repeats its heading and column titles there.
        auto more = [&]() {
            const int before = pages.pages();
            pages.need(1);
            if (pages.pages() != before) {
                pages.heading(quantity);
                pages.row(columns, widths, left, true);
            }
        };
        for (const ReportGroup &group : report.groups) {
            more();
            pages.row(rowCells(ReportKeyCells(group.key, report.grouping), group.key.name, group, q, limit.has_value()),
                      widths, left, false);
        }
        more();
        // Blank key cells keep the total's numbers under their columns. Writing to the first one
        // relies on there being a key column, which each of the four groupings provides.
        QStringList total(keys.size());
        total[0] = Text(TextId::ReportTotalRow);
        pages.row(rowCells(total, QString(), report.totals, q, limit.has_value()), widths, left, true);
    }
    // The list is left out only when no limits are set; with limits and nothing outside them, its
    // page says so.
    if (!report.limits.isEmpty())
        paintOutside(pages, report);
    painter.end();
    // The numbering starts at 1 and rises with each new page, so the last page's number is also
    // the count.
    return pages.pages();
}

QByteArray PeriodReportPdf(const PeriodReport &report, const QString &period, const ReportChart &chart)
{
    // Capturing by reference is enough, because PdfBytes calls the function before it returns.
    return PdfBytes(Text(TextId::ReportTitle),
                    [&](QPagedPaintDevice &device) { return PaintPeriodReport(device, report, period, chart); });
}

} // namespace tamers2
