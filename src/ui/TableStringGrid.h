// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPair>

#include "model/StringGrid.h"

class QTableWidget;

namespace tamers2 {

// A string grid over a QTableWidget whose horizontal header is row 0 (the
// titles) and whose first column is column 0 (the row numbers, shown like a
// header). Grid row r is table row r - 1. Titles and cells beyond the counts
// are kept aside and shown once the counts grow over them.
class TableStringGrid : public StringGrid
{
public:
    explicit TableStringGrid(QTableWidget *table);

    int colCount() const override;
    int rowCount() const override;
    void setColCount(int count) override;
    void setRowCount(int count) override;

    QString cell(int col, int row) const override;
    void setCell(int col, int row, const QString &text) override;

    int defaultColWidth() const override;
    void setDefaultColWidth(int width) override;
    int clientWidth() const override;

    QTableWidget *table() const { return m_table; }

private:
    bool inside(int col, int row) const;
    void showTitle(int col);
    void placeKeptCells();

    QTableWidget *m_table;
    QHash<int, QString> m_titles;
    QHash<QPair<int, int>, QString> m_keptCells;
};

} // namespace tamers2
