// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GridTableModel.h"

#include <QColor>

#include "texts/Texts.h"

#include "model/StringGrid.h"

#include <algorithm>
#include <utility>

namespace tamers2 {

// Presents a string grid as a table by asking the grid for a cell each time a view wants it. No
// cells are copied, so after the grid changes reset() must be called to make views count and read
// anew. The grid's first row serves as the header, which is why data() adds 1 to the row.
GridTableModel::GridTableModel(const StringGrid &grid, QObject *parent)
    : QAbstractTableModel(parent)
    , m_grid(grid)
{
}

void GridTableModel::reset()
{
    beginResetModel();
    endResetModel();
}

int GridTableModel::rowCount(const QModelIndex &parent) const
{
    // A grid without rows would give -1, hence the lower bound. A valid parent has no children in
    // a flat table.
    return parent.isValid() ? 0 : std::max(m_grid.rowCount() - 1, 0);
}

int GridTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid.colCount(); }

QVariant GridTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    if (role == Qt::DisplayRole) {
        const QString cell = m_grid.cell(index.column(), index.row() + 1);
        return index.column() == m_shownColumn ? m_shown(cell) : cell;
    }
    if (role != Qt::ToolTipRole && role != Qt::BackgroundRole)
        return {};
    const QString note = m_grid.cellNote(index.column(), index.row() + 1);
    if (note.isEmpty())
        return {};
    // A light red that dark text stays readable on.
    return role == Qt::ToolTipRole ? QVariant(note) : QVariant(QColor(255, 205, 205));
}

void GridTableModel::showColumnAs(int col, std::function<QString(const QString &)> shown)
{
    // An empty function switches the special display off, as no valid column is -1. It is tested
    // before the move empties it.
    m_shownColumn = shown ? col : -1;
    m_shown = std::move(shown);
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return ShownText(m_grid.cell(section, 0));
    return {};
}

} // namespace tamers2
