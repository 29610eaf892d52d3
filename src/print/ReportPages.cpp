// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReportPages.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>

#include "texts/Texts.h"

#include "model/MeasuredValue.h"

#include "print/PdfBytes.h"

namespace tamers2 {

namespace {

const QString kDay = QStringLiteral("dd.MM.yyyy");

QString valueText(const std::optional<double> &value)
{
    return value ? FormatMeasuredValue(*value, QLocale::c()) : QString();
}

QStringList rowCells(const QStringList &keys, const QString &name, const ReportGroup &group, int quantity)
{
    const QuantitySums &sums = group.quantity.value(quantity);
    const bool any = sums.count > 0;
    return keys
           + QStringList{name,
                         QString::number(group.count),
                         valueText(sums.mean()),
                         any ? valueText(sums.min) : QString(),
                         any ? valueText(sums.max) : QString(),
                         valueText(sums.sd())};
}

// Where the pen is on the page, and what goes at the top of every page.
class Pages
{
public:
    Pages(QPagedPaintDevice &device, QPainter &painter, const QString &period)
        : m_device(device)
        , m_painter(painter)
        , m_period(period)
    {
        m_text = QFont(QStringLiteral("DejaVu Sans"), 9);
        m_bold = m_text;
        m_bold.setBold(true);
        m_title = m_bold;
        m_title.setPointSize(14);
        m_line = QFontMetricsF(m_text, &device).height() * 1.5;
        top();
    }

    int pages() const { return m_pages; }
    qreal width() const { return m_device.width(); }

    // Room for `lines` more lines, else the next page.
    void need(int lines)
    {
        if (m_y + lines * m_line <= m_device.height() - m_line)
            return;
        m_device.newPage();
        ++m_pages;
        top();
    }

    void heading(const QString &text)
    {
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
        for (int k = 0; k < cells.size(); ++k) {
            const qreal w = widths.at(k) * width();
            const QRectF cell(x + pad, m_y, w - 2 * pad, m_line);
            const Qt::Alignment align = (k < leftColumns ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignVCenter;
            m_painter.drawText(cell, align, metrics.elidedText(cells.at(k), Qt::ElideRight, cell.width()));
            x += w;
        }
        m_y += m_line;
        if (bold)
            m_painter.drawLine(QPointF(0, m_y), QPointF(width(), m_y));
    }

private:
    void top()
    {
        m_y = 0;
        m_painter.setFont(m_title);
        const qreal titleLine = QFontMetricsF(m_title, &m_device).height() * 1.3;
        m_painter.drawText(QRectF(0, 0, width(), titleLine), Qt::AlignLeft | Qt::AlignVCenter,
                           Text(TextId::ReportTitle));
        m_painter.setFont(m_text);
        m_painter.drawText(QRectF(0, 0, width(), titleLine), Qt::AlignRight | Qt::AlignVCenter,
                           QStringLiteral("%1 %2").arg(Text(TextId::ReportPageLabel)).arg(m_pages));
        m_y = titleLine;
        m_painter.drawText(QRectF(0, m_y, width(), m_line), Qt::AlignLeft | Qt::AlignVCenter,
                           QStringLiteral("%1: %2").arg(Text(TextId::ReportPeriodLabel), m_period));
        m_y += m_line * 1.5;
    }

    QPagedPaintDevice &m_device;
    QPainter &m_painter;
    QString m_period;
    QFont m_text;
    QFont m_bold;
    QFont m_title;
    qreal m_line = 0;
    qreal m_y = 0;
    int m_pages = 1;
};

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
    return {};
}

QStringList ReportKeyCells(const ReportKey &key, ReportGrouping grouping)
{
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

int PaintPeriodReport(QPagedPaintDevice &device, const PeriodReport &report, const QString &period)
{
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    Pages pages(device, painter, period);
    const QStringList keys = ReportKeyTitles(report.grouping);
    // Key columns, the name, the records, four values.
    QVector<qreal> widths(keys.size(), 0.14);
    widths << 0.48 - 0.14 * keys.size() << 0.08 << 0.11 << 0.11 << 0.11 << 0.11;
    const QStringList titles = keys + QStringList{Text(TextId::ReportNameColumn), Text(TextId::ReportCountColumn),
                                                  Text(TextId::ReportMeanColumn), Text(TextId::ReportMinColumn),
                                                  Text(TextId::ReportMaxColumn),  Text(TextId::ReportSdColumn)};
    const int left = int(keys.size()) + 1;
    for (int q = 0; q < report.quantities.size(); ++q) {
        pages.need(4);
        const QString quantity = ShownText(report.quantities.at(q).title);
        pages.heading(quantity);
        pages.row(titles, widths, left, true);
        auto more = [&]() {
            const int before = pages.pages();
            pages.need(1);
            if (pages.pages() != before) {
                pages.heading(quantity);
                pages.row(titles, widths, left, true);
            }
        };
        for (const ReportGroup &group : report.groups) {
            more();
            pages.row(rowCells(ReportKeyCells(group.key, report.grouping), group.key.name, group, q), widths, left,
                      false);
        }
        more();
        QStringList total(keys.size());
        total[0] = Text(TextId::ReportTotalRow);
        pages.row(rowCells(total, QString(), report.totals, q), widths, left, true);
    }
    painter.end();
    return pages.pages();
}

QByteArray PeriodReportPdf(const PeriodReport &report, const QString &period)
{
    return PdfBytes(Text(TextId::ReportTitle),
                    [&](QPagedPaintDevice &device) { return PaintPeriodReport(device, report, period); });
}

} // namespace tamers2
