// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/ReceiptPages.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>

#include "texts/Texts.h"

#include <algorithm>

namespace tamers2 {

namespace {

// Paints a receipt's lines on one page of roll paper cut to their length. The character width
// picks the roll, the roll and the line count give the page layout, and painting then fits a
// monospaced font to the printable width. TestReceiptPdf runs the same painting into a memory
// buffer.
constexpr qreal kMmPerInch = 25.4;
// A monospaced font's advance, as a share of its size: about DejaVu Sans
// Mono's; the exact width comes from scaling.
constexpr qreal kAdvancePerEm = 0.6;

} // namespace

ReceiptRoll ReceiptRollOf(int width)
{
    if (width > kPaperWidths.front())
        return {80, 72};
    return {58, 48};
}

QPageLayout TestReceiptPageLayout(const ReceiptPreview &preview, int width)
{
    const ReceiptRoll paper = ReceiptRollOf(width);
    const int lines = int(preview.lines.size()) + (preview.copiesLine.isEmpty() ? 0 : 1);
    const qreal lengthMm = (lines + 2) * kReceiptLineMm;
    // The print head is centred on the roll, so the rest is split evenly: 58 mm paper with 48 mm
    // printable leaves 5 mm a side.
    const qreal side = (paper.paperMm - paper.printableMm) / 2;
    const QPageSize size(QSizeF(paper.paperMm, lengthMm), QPageSize::Millimeter, Text(TextId::TestReceiptTitle),
                         QPageSize::ExactMatch);
    return QPageLayout(size, QPageLayout::Portrait, QMarginsF(side, kReceiptLineMm, side, kReceiptLineMm),
                       QPageLayout::Millimeter);
}

int PaintTestReceipt(QPagedPaintDevice &device, const ReceiptPreview &preview, int width)
{
    const int characters = std::max(width, 1);
    const ReceiptRoll paper = ReceiptRollOf(characters);
    device.setPageLayout(TestReceiptPageLayout(preview, characters));
    QPainter painter;
    if (!painter.begin(&device))
        return 0;
    // A monospaced font, its characters stretched to fill the printable
    // width exactly, as the printer's fixed cells do.
    const qreal cell = paper.printableMm * device.logicalDpiX() / kMmPerInch / characters;
    QFont font(QStringLiteral("DejaVu Sans Mono"));
    font.setStyleHint(QFont::Monospace);
    font.setHintingPreference(QFont::PreferNoHinting);
    // At 300 dpi, 32 characters over 48 mm give a cell of about 17.7 pixels and a font of 30; the
    // rounding is made good by the scale below.
    font.setPixelSize(std::max(1, qRound(cell / kAdvancePerEm)));
    painter.setFont(font);
    // Only the horizontal axis is scaled, so the line spacing stays as computed.
    painter.scale(cell / QFontMetricsF(font, &device).horizontalAdvance(QLatin1Char('M')), 1);
    const qreal step = kReceiptLineMm * device.logicalDpiY() / kMmPerInch;
    const QFontMetricsF metrics(font, &device);
    // drawText takes the baseline, so the text is centred in its step and then lowered by the
    // ascent.
    qreal y = (step - metrics.height()) / 2 + metrics.ascent();
    for (const QString &line : preview.lines) {
        painter.drawText(QPointF(0, y), line);
        y += step;
    }
    if (!preview.copiesLine.isEmpty())
        painter.drawText(QPointF(0, y), preview.copiesLine);
    painter.end();
    return 1;
}

QByteArray TestReceiptPdf(const ReceiptPreview &preview, int width)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("tamers2"));
        writer.setTitle(Text(TextId::TestReceiptTitle));
        if (PaintTestReceipt(writer, preview, width) == 0)
            return {};
    }
    return buffer.data();
}

} // namespace tamers2
