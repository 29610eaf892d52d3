// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QObject>

#include "model/StringGrid.h"

class QEvent;
class QTableView;
class QTableWidget;

namespace tamers2 {

// What each column needs, and the room left over shared equally; a table
// wider than its room is not squeezed but scrolls. The measurement table and
// the history share it, so that no column takes the rest of a wide window.
QList<int> FitWidths(const QList<int> &needs, int clientWidth);

// The row height of the measurement and history tables: a line of their font
// and a little air, the same in both whatever the style's default.
int MeasurementRowHeight(const QTableView &table);

// The measurement table's own behaviour: whole rows are chosen and Ctrl+C
// copies them with the titles, as tab-separated text a spreadsheet takes;
// every column is as wide as its title and values need, and the room left
// over is shared out; a title cut short shows in full as its tooltip.
class MeasurementTable : public QObject
{
    Q_OBJECT

public:
    // `cells` holds the text of `table` (row 0 the titles).
    MeasurementTable(QTableWidget *table, const StringGrid &cells);

    // Widths again from the titles, the values and the table's width.
    void fitColumns();
    // The title row and the chosen rows in table order; empty when no row
    // is chosen.
    QString chosenRowsText() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showCutTitles();

    QTableWidget *m_table;
    const StringGrid &m_cells;
};

} // namespace tamers2
