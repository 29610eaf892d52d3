// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PageFrame.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPainter>

#include "texts/Texts.h"

namespace tamers2 {

// Sets up the fonts and line height shared by the printed pages and draws the top of a page.
// BeginA4 has to succeed first, because the line height is measured against the device and top()
// draws through the painter at once. top() leaves m_y at the first free position, from which
// derived classes go on.
PageFrame::PageFrame(QPagedPaintDevice &device, QPainter &painter, const QString &period, int pages)
    : m_device(device)
    , m_painter(painter)
    , m_period(period)
    , m_text(QStringLiteral("DejaVu Sans"), 9)
    , m_pages(pages)
{
    m_bold = m_text;
    m_bold.setBold(true);
    m_title = m_bold;
    m_title.setPointSize(14);
    m_line = QFontMetricsF(m_text, &device).height() * 1.5;
}

bool PageFrame::BeginA4(QPagedPaintDevice &device, QPainter &painter)
{
    // The layout is set before begin(), so that the first page already has it.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(15, 15, 15, 15),
                                     QPageLayout::Millimeter));
    return painter.begin(&device);
}

qreal PageFrame::width() const { return m_device.width(); }

void PageFrame::top(const QString &title)
{
    m_painter.setPen(Qt::black);
    m_painter.setFont(m_title);
    const qreal titleLine = QFontMetricsF(m_title, &m_device).height() * 1.3;
    m_painter.drawText(QRectF(0, 0, width(), titleLine), Qt::AlignLeft | Qt::AlignVCenter, title);
    m_painter.setFont(m_text);
    m_painter.drawText(QRectF(0, 0, width(), titleLine), Qt::AlignRight | Qt::AlignVCenter,
                       QStringLiteral("%1 %2").arg(Text(TextId::ReportPageLabel)).arg(m_pages));
    // The title's line is taller than m_line, so the period starts from its measured height.
    m_y = titleLine;
    m_painter.drawText(QRectF(0, m_y, width(), m_line), Qt::AlignLeft | Qt::AlignVCenter,
                       QStringLiteral("%1: %2").arg(Text(TextId::ReportPeriodLabel), m_period));
    m_y += m_line * 1.5;
}

} // namespace tamers2
