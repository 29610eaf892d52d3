// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReceiptRowShade.h"

#include <QApplication>
#include <QPalette>
#include <QTableWidget>

#include "model/Pages.h"

namespace tamers2 {

// Greys the cells from the end mark on and takes away their editable flag, working from the row
// that ReceiptEndRow() finds. It runs once on construction and again whenever the grid's model
// reports changed data or inserted rows; as a child of the grid it goes when the grid does.
// update() writes into that same model, so m_updating drops the calls its own writes cause. The
// text colour set in column 0 is also the record that greyed() reads back.
ReceiptRowShade::ReceiptRowShade(QTableWidget *grid, const StringGrid &cells)
    : QObject(grid)
    , m_grid(grid)
    , m_cells(cells)
{
    connect(m_grid->model(), &QAbstractItemModel::dataChanged, this, &ReceiptRowShade::update);
    connect(m_grid->model(), &QAbstractItemModel::rowsInserted, this, &ReceiptRowShade::update);
    update();
}

bool ReceiptRowShade::greyed(int row) const
{
    const QTableWidgetItem *item = m_grid->item(row - 1, 0);
    return item && item->data(Qt::ForegroundRole).isValid();
}

namespace {

bool ReadOnlyBelow(int endRow, int col, int row)
{
    // With the end mark on row 10, rows from 11 on are locked in every column but 0, and on row 10
    // only the text cell is, so its parameter can still be changed. An end row of 0 locks nothing.
    return endRow > 0 && col > 0 && (row > endRow || (row == endRow && col == ReceiptCodec::kTextColumn));
}

} // namespace

bool ReceiptRowShade::readOnly(int col, int row) const { return ReadOnlyBelow(ReceiptEndRow(m_cells), col, row); }

void ReceiptRowShade::update()
{
    // Setting a colour changes the model too; that change needs no answer.
    if (m_updating)
        return;
    m_updating = true;
    const int endRow = ReceiptEndRow(m_cells);
    const QPalette palette = m_grid->palette();
    const QBrush greyText = palette.brush(QPalette::Disabled, QPalette::Text);
    const QBrush greyBase = palette.brush(QPalette::Window);
    for (int row = 1; row <= m_grid->rowCount(); ++row) {
        for (int col = 0; col < m_grid->columnCount(); ++col) {
            const bool locked = ReadOnlyBelow(endRow, col, row);
            // Column 0 is never locked, but its colour follows the parameter column: with the mark
            // on row 10 the row numbers turn grey from row 11.
            const bool grey = locked || (col == 0 && ReadOnlyBelow(endRow, ReceiptCodec::kParamColumn, row));
            QTableWidgetItem *item = m_grid->item(row - 1, col);
            if (!item) {
                // A cell without an item is already plain, so one is created only to carry the
                // grey.
                if (!grey)
                    continue;
                item = new QTableWidgetItem;
                m_grid->setItem(row - 1, col, item);
            }
            if (grey) {
                item->setForeground(greyText);
                item->setBackground(greyBase);
            } else if (item->data(Qt::ForegroundRole).isValid()) {
                // Empty values bring back the grid's own colours. Cells that carry no colour are
                // left alone, which spares the model needless changes.
                item->setData(Qt::ForegroundRole, QVariant());
                item->setData(Qt::BackgroundRole, QVariant());
            }
            if (col == 0)
                continue;
            const Qt::ItemFlags flags =
                locked ? item->flags() & ~Qt::ItemIsEditable : item->flags() | Qt::ItemIsEditable;
            // setFlags() reports a change even for equal flags, hence the comparison.
            if (flags != item->flags())
                item->setFlags(flags);
        }
    }
    m_updating = false;
}

} // namespace tamers2
