// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GridTableModel.h"

#include "model/StringGrid.h"

#include <algorithm>

namespace tamers2 {

// Serves views straight from the referenced grid without copying it, so after the grid changes
// reset() must run to make them ask again for sizes and texts.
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
    // A valid parent is a cell, which has no children; a grid without rows gives 0, not -1.
    return parent.isValid() ? 0 : std::max(m_grid.rowCount() - 1, 0);
}

int GridTableModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : m_grid.colCount(); }

QVariant GridTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    // Column comes first here, and model row 0 reads grid row 1.
    return m_grid.cell(index.column(), index.row() + 1);
}

QVariant GridTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return {};
    if (orientation == Qt::Horizontal)
        return m_grid.cell(section, 0);
    return {};
}

} // namespace tamers2
