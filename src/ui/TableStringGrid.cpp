// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TableStringGrid.h"

#include <QHeaderView>
#include <QTableWidget>

#include "texts/Texts.h"

namespace tamers2 {

namespace {

// Where a cell shown in translation keeps the text it was given.
constexpr int kSourceRole = Qt::UserRole + 1;

} // namespace

// Takes the titles already in the header into m_titles first, because showTitle() rewrites a
// header from that map and would blank a title not yet stored there.
TableStringGrid::TableStringGrid(QTableWidget *table)
    : m_table(table)
{
    for (int col = 0; col < m_table->columnCount(); ++col) {
        if (const QTableWidgetItem *item = m_table->horizontalHeaderItem(col))
            m_titles.insert(col, item->text());
        // A column without a title would show the view's own number.
        showTitle(col);
    }
}

int TableStringGrid::colCount() const { return m_table->columnCount(); }

// Counts the title row too: a table of 5 rows gives 6, and its last table row is grid row 5.
int TableStringGrid::rowCount() const { return m_table->rowCount() + 1; }

void TableStringGrid::setColCount(int count)
{
    // Only columns past the old count get a title and the default width, so widths set on earlier
    // columns stay; when the count shrinks, the loop does not run.
    const int before = m_table->columnCount();
    m_table->setColumnCount(qMax(count, 1));
    for (int col = before; col < m_table->columnCount(); ++col) {
        showTitle(col);
        m_table->setColumnWidth(col, defaultColWidth());
    }
    // Comes after the new count is set, since inside() tests the kept cells against the table's
    // present size.
    placeKeptCells();
}

// The count includes the title row: 6 leaves 5 table rows, while 0 or 1 leaves none.
void TableStringGrid::setRowCount(int count)
{
    m_table->setRowCount(qMax(count - 1, 0));
    placeKeptCells();
}

bool TableStringGrid::inside(int col, int row) const
{
    // Row 0 fails this test, so cell() and setCell() handle titles before they ask.
    return col >= 0 && row >= 1 && col < colCount() && row < rowCount();
}

QString TableStringGrid::cell(int col, int row) const
{
    if (row == 0)
        return m_titles.value(col);
    if (!inside(col, row))
        return m_keptCells.value({col, row});
    const QTableWidgetItem *item = m_table->item(row - 1, col);
    if (!item)
        return {};
    // A table text shown translated keeps its own; an edit since shows in the item's text.
    const QVariant source = item->data(kSourceRole);
    if (source.isValid() && item->text() == ShownText(source.toString()))
        return source.toString();
    return item->text();
}

void TableStringGrid::setCell(int col, int row, const QString &text)
{
    if (row == 0) {
        // Stored even for a column not there yet; setColCount() shows it once the column exists.
        m_titles.insert(col, text);
        if (col >= 0 && col < colCount())
            showTitle(col);
        return;
    }
    if (!inside(col, row)) {
        if (text.isEmpty())
            m_keptCells.remove({col, row});
        else
            m_keptCells.insert({col, row}, text);
        return;
    }
    QTableWidgetItem *item = m_table->item(row - 1, col);
    if (!item) {
        // No item is made for an empty text, as cell() reads a missing item as empty anyway.
        if (text.isEmpty())
            return;
        item = new QTableWidgetItem;
        if (col == 0) {
            // The row-number column is fixed: not editable, shaded like the titles.
            item->setFlags(Qt::ItemIsEnabled);
            item->setBackground(m_table->palette().button());
        }
        m_table->setItem(row - 1, col, item);
    }
    const QString shown = ShownText(text);
    // The source is kept only when translation changes the text. Otherwise the invalid QVariant
    // clears what an earlier text left, and cell() returns the item's own text.
    item->setData(kSourceRole, shown == text ? QVariant() : QVariant(text));
    item->setText(shown);
}

void TableStringGrid::showTitle(int col)
{
    QTableWidgetItem *item = m_table->horizontalHeaderItem(col);
    if (!item) {
        item = new QTableWidgetItem;
        m_table->setHorizontalHeaderItem(col, item);
    }
    item->setText(ShownText(m_titles.value(col)));
}

void TableStringGrid::placeKeptCells()
{
    for (auto it = m_keptCells.begin(); it != m_keptCells.end();) {
        const auto [col, row] = it.key();
        if (inside(col, row)) {
            const QString text = it.value();
            // erase() gives the next entry, and setCell() for a cell inside the table leaves
            // m_keptCells alone, so the iterator stays valid.
            it = m_keptCells.erase(it);
            setCell(col, row, text);
        } else {
            ++it;
        }
    }
}

int TableStringGrid::defaultColWidth() const { return m_table->horizontalHeader()->defaultSectionSize(); }

void TableStringGrid::setDefaultColWidth(int width)
{
    QHeaderView *header = m_table->horizontalHeader();
    // The minimum is lowered before the width is applied and never raised: with a minimum of 30,
    // width 20 makes it 20, width 50 leaves it.
    header->setMinimumSectionSize(qMin(header->minimumSectionSize(), qMax(width, 1)));
    header->setDefaultSectionSize(qMax(width, 1));
    for (int col = 0; col < m_table->columnCount(); ++col)
        m_table->setColumnWidth(col, qMax(width, 1));
}

int TableStringGrid::clientWidth() const { return m_table->viewport()->width(); }

} // namespace tamers2
