// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QPageLayout>
#include <QtGlobal>

#include "model/ReceiptPreview.h"

class QPagedPaintDevice;

namespace tamers2 {

// The receipt's preview printed as a test receipt, on roll paper as the
// instrument's printer has it: 32 characters to a line on 58 mm paper, 42 or
// 48 on 80 mm paper. The characters fill the printer's printable width (48
// mm and 72 mm: the print heads of 384 and 576 dots at 203 dpi that such
// printers carry), a fixed width each, and the lines lie 1/6 inch apart,
// ESC/POS's default spacing, so the test receipt shows where a line breaks
// and how long the receipt runs. Needs a QGuiApplication (fonts); no widgets.

struct ReceiptRoll
{
    qreal paperMm = 0;     // the roll's width
    qreal printableMm = 0; // what the print head covers, centred on it
};

// The paper of a receipt `width` characters wide (kPaperWidths; any other
// width as the narrowest paper's).
ReceiptRoll ReceiptRollOf(int width);

// The spacing of the lines, in millimetres.
constexpr qreal kReceiptLineMm = 25.4 / 6;

// That paper, as long as the receipt's lines (and its copies line, printed
// once under them) with a margin of a line above and below.
QPageLayout TestReceiptPageLayout(const ReceiptPreview &preview, int width);

// Sets the device's page to TestReceiptPageLayout and paints the lines. Returns the pages painted (1), or 0
// when the device could not be painted on.
int PaintTestReceipt(QPagedPaintDevice &device, const ReceiptPreview &preview, int width);

// The test receipt as a PDF file's bytes; empty when it could not be made.
QByteArray TestReceiptPdf(const ReceiptPreview &preview, int width);

} // namespace tamers2
