// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ReceiptRowEdits.h"

#include <QStringList>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"

#include "model/Pages.h"
#include "model/Receipt.h"

namespace tamers2 {

namespace {

// Edits the rows of a receipt grid as whole rows and converts rows to and from tab-separated text.
// The insert, delete and move commands check the request first and return false before writing
// anything. They then copy the affected rows out of the grid and write them back at their new
// places, so overlapping ranges do no harm. The end mark is looked up anew for each check and
// travels as an ordinary row.
constexpr int kRows = ReceiptCodec::kRowCount;

ReceiptRow RowAt(const StringGrid &grid, int row)
{
    return {grid.cell(ReceiptCodec::kTextColumn, row), grid.cell(ReceiptCodec::kParamColumn, row)};
}

void SetRow(StringGrid &grid, int row, const ReceiptRow &line)
{
    grid.setCell(ReceiptCodec::kTextColumn, row, line.text);
    grid.setCell(ReceiptCodec::kParamColumn, row, line.param);
}

bool IsEmpty(const ReceiptRow &row) { return row.text.isEmpty() && row.param.isEmpty(); }

// The rows from `row` to the bottom, as they are.
QVector<ReceiptRow> RowsFrom(const StringGrid &grid, int row)
{
    QVector<ReceiptRow> rows;
    for (int r = row; r <= kRows; ++r)
        rows << RowAt(grid, r);
    return rows;
}

// `rows` from `row` on, empty rows after them to the bottom.
void FillFrom(StringGrid &grid, int row, const QVector<ReceiptRow> &rows)
{
    for (int r = row; r <= kRows; ++r)
        SetRow(grid, r, r - row < rows.size() ? rows.at(r - row) : ReceiptRow{});
}

// The first character a receipt line cannot carry; empty when none.
QString UnfitCharacter(const QString &text)
{
    // Walks code points rather than UTF-16 units, so a character made of a surrogate pair is
    // tested and returned whole.
    for (const char32_t codePoint : text.toUcs4()) {
        const QString character = QString::fromUcs4(&codePoint, 1);
        if (!FitsOem(character) || (character.size() == 1 && BreaksReceiptTemplate(character.front())))
            return character;
    }
    return {};
}

} // namespace

int LastReceiptLine(const StringGrid &grid)
{
    const int endRow = ReceiptEndRow(grid);
    // With the end mark in row 1 this gives 0, so no span passes IsReceiptLineSpan.
    return endRow > 0 ? endRow - 1 : kRows;
}

bool IsReceiptLineSpan(const StringGrid &grid, const ReceiptRowSpan &span)
{
    return span.first >= 1 && span.first <= span.last && span.last <= LastReceiptLine(grid);
}

bool CanInsertReceiptRows(const StringGrid &grid, int row, int count)
{
    const int endRow = ReceiptEndRow(grid);
    if (count < 1 || row < 1 || row > (endRow > 0 ? endRow : kRows))
        return false;
    // The rows pushed out at the bottom must lie below the end mark, or be
    // empty rows of a grid without one.
    if (endRow > 0)
        return endRow + count <= kRows;
    // If `count` exceeds the rows from `row` down, the first r lies above `row` and the answer is
    // no before any cell is read: row 48 with count 3 starts at r = 47.
    for (int r = kRows - count + 1; r <= kRows; ++r) {
        if (r < row || !IsEmpty(RowAt(grid, r)))
            return false;
    }
    return true;
}

bool InsertReceiptRows(StringGrid &grid, int row, const QVector<ReceiptRow> &lines)
{
    if (!CanInsertReceiptRows(grid, row, int(lines.size())))
        return false;
    // The tail is copied before FillFrom writes. Two lines inserted at row 10 give 2 + 40 rows for
    // 40 places, and FillFrom drops the last two.
    FillFrom(grid, row, lines + RowsFrom(grid, row));
    return true;
}

bool DeleteReceiptRows(StringGrid &grid, const ReceiptRowSpan &span)
{
    if (!IsReceiptLineSpan(grid, span))
        return false;
    // A span ending in the last row leaves no tail, so FillFrom only writes empty rows.
    FillFrom(grid, span.first, RowsFrom(grid, span.last + 1));
    return true;
}

bool CanMoveReceiptRows(const StringGrid &grid, const ReceiptRowSpan &span, int by)
{
    if (by != -1 && by != 1)
        return false;
    // The shifted span must also consist of lines: with the end mark in row 10, rows 8..9 cannot
    // move down.
    return IsReceiptLineSpan(grid, span) && IsReceiptLineSpan(grid, {span.first + by, span.last + by});
}

bool MoveReceiptRows(StringGrid &grid, const ReceiptRowSpan &span, int by)
{
    if (!CanMoveReceiptRows(grid, span, by))
        return false;
    // The row passed over takes the place the block leaves.
    const int passed = by < 0 ? span.first - 1 : span.last + 1;
    const ReceiptRow passedRow = RowAt(grid, passed);
    // Moving rows 3..5 up writes them to 2..4 and puts old row 2 into row 5; both copies are taken
    // before the first write.
    QVector<ReceiptRow> block;
    for (int r = span.first; r <= span.last; ++r)
        block << RowAt(grid, r);
    for (int i = 0; i < block.size(); ++i)
        SetRow(grid, span.first + by + i, block.at(i));
    SetRow(grid, by < 0 ? span.last : span.first, passedRow);
    return true;
}

QString ReceiptRowsText(const QVector<ReceiptRow> &rows)
{
    QStringList lines;
    for (const ReceiptRow &row : rows)
        lines << (row.param.isEmpty() ? row.text : row.text + QLatin1Char('\t') + row.param);
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<QVector<ReceiptRow>> ReceiptRowsFromText(const QString &text, QString *refused)
{
    QString plain = text;
    plain.remove(QLatin1Char('\r'));
    // Only one final line break goes, the one ReceiptRowsText adds, so an empty last row survives
    // the round trip.
    if (plain.endsWith(QLatin1Char('\n')))
        plain.chop(1);
    const QStringList lines = plain.split(QLatin1Char('\n'));
    if (lines.size() > kRows)
        return std::nullopt;
    const int endMark = int(PrintParams().size()) - 1;
    QVector<ReceiptRow> rows;
    for (const QString &line : lines) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        ReceiptRow row{tab < 0 ? line : line.left(tab), tab < 0 ? QString() : line.mid(tab + 1)};
        const QString unfit = UnfitCharacter(row.text);
        if (!unfit.isEmpty()) {
            if (refused)
                *refused = unfit;
            return std::nullopt;
        }
        const int param = PrintParamIndex(row.param.trimmed());
        // Takes the list's own spelling; index 0 and the end mark, the last entry, become no
        // parameter.
        row.param = param > 0 && param < endMark ? PrintParams().at(param) : QString();
        rows << row;
    }
    return rows;
}

} // namespace tamers2
