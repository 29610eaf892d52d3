// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include "model/ReceiptPreview.h"
#include "model/StringGrid.h"

#include <optional>

namespace tamers2 {

// Whole-row commands of the receipt grid (rows 1..49: text and parameter).
// They act on the lines of the receipt, the rows above the end mark (all 49
// when no row holds it), and the end mark moves with what is inserted or
// removed above it. The rows below the end mark are not part of the receipt:
// the rows inserted push them down, and those pushed past row 49 go. Each
// command changes nothing and answers false where it cannot act whole.

// Rows first..last, both included.
struct ReceiptRowSpan
{
    int first = 0;
    int last = -1;
    int count() const { return last - first + 1; }
};

// The last row a command may take: the one above the end mark, or 49.
int LastReceiptLine(const StringGrid &grid);
// True when every row of `span` is a line of the receipt.
bool IsReceiptLineSpan(const StringGrid &grid, const ReceiptRowSpan &span);

// `lines` go in above row `row`, which is a line of the receipt or the end
// mark (or, without one, any row); there must be room for them: rows of the
// receipt are never pushed out of the grid.
bool CanInsertReceiptRows(const StringGrid &grid, int row, int count);
bool InsertReceiptRows(StringGrid &grid, int row, const QVector<ReceiptRow> &lines);
// The rows go, the rows below move up, empty rows fill the bottom.
bool DeleteReceiptRows(StringGrid &grid, const ReceiptRowSpan &span);
// The rows move one row up (by = -1) or down (+1) among the lines; they do not
// pass the end mark.
bool CanMoveReceiptRows(const StringGrid &grid, const ReceiptRowSpan &span, int by);
bool MoveReceiptRows(StringGrid &grid, const ReceiptRowSpan &span, int by);

// Rows as text for the clipboard: a line each, text and parameter separated
// by a tab.
QString ReceiptRowsText(const QVector<ReceiptRow> &rows);
// Such text back as rows (a line without a tab is a text without parameter;
// a parameter that is no parameter of the list, the end mark included, is
// dropped). Nothing when a line holds a character the receipt cannot carry,
// named in *refused, or when there are more lines than the grid has rows.
std::optional<QVector<ReceiptRow>> ReceiptRowsFromText(const QString &text, QString *refused);

} // namespace tamers2
