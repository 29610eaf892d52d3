// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "model/StringGrid.h"

class QComboBox;
class QEvent;
class QTableWidget;
class QWidget;

namespace tamers2 {

// The parameter picker of the receipt grid: a drop-down list laid over the
// parameter cell being edited. Choosing an entry, or leaving the list for
// another control of the window, writes the entry into that cell; a wheel
// turned over the list scrolls the grid instead. F2 or Alt+Down on a
// parameter cell drops the list down; Escape closes it and leaves the cell
// as it was.
class ReceiptParamPicker : public QObject
{
    Q_OBJECT

public:
    // `list` is laid out inside `area`, over cells of `grid`, whose text
    // `cells` holds (row 0 the titles).
    ReceiptParamPicker(QComboBox *list, QTableWidget *grid, StringGrid &cells, QWidget *area);

    // Fills the list with PrintParams, all of them shown when it drops down.
    void fill();
    // Lays the list over the cell and selects the cell's entry, which writes
    // nothing. Does nothing outside the parameter column, on the title row,
    // on a cell that takes no edit and while the grid takes none.
    void open(int col, int row);
    // Writes the selected entry (empty for none) into the cell the list
    // stands on, hides the list and gives the focus back to the grid.
    void commit();
    // Hides the list without writing its entry: the grid under it is being
    // replaced, and the entry it shows belongs to the old content.
    void drop();
    // Hides the list without writing its entry and gives the focus back to
    // the grid: the operator changed their mind.
    void cancel();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool forwardWheel(QEvent *event);
    // F2 or Alt+Down in the grid on a parameter cell, or in the closed list.
    bool dropDown(QEvent *event);

    QComboBox *m_list;
    QTableWidget *m_grid;
    StringGrid &m_cells;
    QWidget *m_area;
    int m_row = -1; // grid row the list stands on
    bool m_committing = false;
};

} // namespace tamers2
