// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QVector>

#include "model/Receipt.h"
#include "model/StringGrid.h"

#include <array>

namespace tamers2 {

// One row of the receipt editor: the line's text and the name of its
// parameter (an entry of PrintParams, compared as the encoder compares it).
struct ReceiptRow
{
    QString text;
    QString param;
};

// Characters per line of the receipt printers the instrument drives: 58 mm
// paper takes 32, 80 mm paper 42 or 48.
constexpr std::array<int, 3> kPaperWidths{32, 42, 48};

// The values printed for the receipt's parameters, indexed by position in
// PrintParams (entry 0 and the end mark stay empty). example[i] is true where
// the value is made up rather than taken from a measurement.
struct ReceiptValues
{
    QStringList texts;
    QVector<bool> example;
};

// A fixed, plausible value for every parameter, formatted as the measurement
// table formats a measured value; every entry is marked as an example.
ReceiptValues ExampleReceiptValues(const QLocale &locale = QLocale());

// The values of the newest record (the last row) of a decoded measurement
// table: a parameter takes the text of the column titled with the quantity it
// prints ("<Жир>" the column "Жир"), the measurement number "<Измерение>" the
// record's row number. A parameter without such a column, or whose cell in
// that row is empty (no records, an erased record, a field the table does
// not show), keeps the example value and its example mark. Reads the grid
// only.
ReceiptValues ReceiptValuesFromArchive(const StringGrid &archive, const QLocale &locale = QLocale());

// One printed receipt as the printer receives it.
struct ReceiptPreview
{
    // The paper lines, top to bottom: the blank lines at the start, every
    // printed line broken into pieces of at most the paper width, the blank
    // lines at the end. Characters code page 866 cannot hold show as the '?'
    // the printer gets; printer control bytes inside a line show as their
    // control pictures (U+2400 + byte), one column each.
    QStringList lines;
    // "× N копий": the copies count, said beside the paper rather than
    // printed N times.
    QString copiesLine;
    // One entry per given row: the characters of its printed line (text and
    // value) before wrapping, or -1 for a row the template leaves out (the
    // end-mark row, every row below it, and rows that do not fit).
    QVector<int> printedLengths;
    // The first row (1-based) that does not fit the instrument's template
    // area, or 0 when every row up to the end mark fits.
    int firstRowNotFitting = 0;
    // True when some printed parameter shows an example value.
    bool showsExample = false;
};

// Builds the receipt that the instrument would print for these rows (row 1
// first; rows past ReceiptCodec::kRowCount are ignored), counts and values on
// paper `width` characters wide (a width below 1 counts as 1). The template
// is encoded exactly as a save would encode it and then read the way the
// instrument sends it to the printer, so the end mark and the fit limit
// leave out exactly the rows the encoder leaves out. Never fails.
ReceiptPreview BuildReceiptPreview(const QVector<ReceiptRow> &rows, const ReceiptCounts &counts,
                                   const ReceiptValues &values, int width);

// Rows 1..49 of a receipt grid (text column, parameter column) as plain rows.
QVector<ReceiptRow> ReceiptRowsFromGrid(const StringGrid &grid);

} // namespace tamers2
