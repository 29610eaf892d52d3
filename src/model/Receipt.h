// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include "model/EncodeResult.h"
#include "model/MemoryImage.h"
#include "model/StringGrid.h"

#include <array>

namespace tamers2 {

// True for a character whose byte would end a line (CR, LF), start a
// parameter marker (NUL) or end the template (ESC, GS) inside a line's text.
// Other control bytes are printer commands a template may carry (SO for
// wide print, TAB, FF).
bool BreaksReceiptTemplate(QChar c);

// The range of each of the receipt page's three counts.
constexpr int kReceiptCountMin = 1;
constexpr int kReceiptCountMax = 15;

// Position of a parameter name in PrintParams, compared without regard to
// letter case as the encoder compares; an empty name is entry 0; -1 for none.
int PrintParamIndex(const QString &name);

// The receipt page's three whole numbers, each kReceiptCountMin..kReceiptCountMax as the spin edits hold them.
struct ReceiptCounts
{
    int blankLinesStart = 1; // SpinEdit1: n of the prologue's ESC d n
    int blankLinesEnd = 1;   // SpinEdit2: n of the epilogue's ESC d n
    int copies = 1;          // SpinEdit3: image byte 192
    friend bool operator==(const ReceiptCounts &a, const ReceiptCounts &b)
    {
        return a.blankLinesStart == b.blankLinesStart && a.blankLinesEnd == b.blankLinesEnd && a.copies == b.copies;
    }
};

// Converts between the receipt template in the memory image and the receipt
// grid (rows 1..49: column 1 the line's text, column 2 its parameter, an entry
// of PrintParams) with its three counts. One codec lives for the whole run:
// it keeps the printer prologue and epilogue, whose count bytes follow the
// last decode or encode.
class ReceiptCodec
{
public:
    using PrinterBytes = std::array<quint8, 8>;

    // The grid rows the template occupies.
    static constexpr int kRowCount = 49;
    // The grid columns of a row: the line's text and its parameter.
    static constexpr int kTextColumn = 1;
    static constexpr int kParamColumn = 2;

    const PrinterBytes &printHeader() const { return m_printHeader; }
    const PrinterBytes &printTrailer() const { return m_printTrailer; }

    // Refills columns 1 and 2 of rows 1..49 and the counts from the image. A
    // template of 49 lines fills all 49 rows and shows no end mark, so what
    // the encoder wrote reads back as it was.
    void ShowPrintTemplate(const MemoryImage &image, StringGrid &grid, ReceiptCounts &counts);

    // Builds the template from the grid and the counts into the image. Refuses
    // (after encoding the rows up to the refused one) a parameter that the
    // version code does not know, a text holding a byte that would break the
    // template (BreaksReceiptTemplate), and a template that does not fit its area;
    // the result then names the row and column to move to and the message.
    EncodeResult StorePrintTemplate(MemoryImage &image, const StringGrid &grid, const ReceiptCounts &counts,
                                    quint8 versionCode);

private:
    PrinterBytes m_printHeader{0x1B, 0x74, 0x11, 0x1B, 0x64, 0x03, 0x00, 0x01};
    PrinterBytes m_printTrailer{0x1B, 0x64, 0x03, 0x1D, 0x56, 0x01, 0x00, 0x00};
};

} // namespace tamers2
