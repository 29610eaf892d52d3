// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QAbstractTableModel>

#include <functional>

namespace tamers2 {

class StringGrid;

// A read-only table model over a string grid: grid row 0 are the titles,
// grid row r is model row r - 1. Only the cells a view asks for are read, so
// a view over a month of history records stays quick.
class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // `grid` outlives the model.
    explicit GridTableModel(const StringGrid &grid, QObject *parent = nullptr);

    // The grid changed as a whole.
    void reset();
    // How a cell of column `col` is shown, for cells that keep data in a
    // form of their own (the history's default instrument names); by
    // default as the grid holds it.
    void showColumnAs(int col, std::function<QString(const QString &cell)> shown);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    const StringGrid &m_grid;
    int m_shownColumn = -1;
    std::function<QString(const QString &)> m_shown;
};

} // namespace tamers2
