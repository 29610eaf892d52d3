// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "model/StringGrid.h"

class QTableWidget;

namespace tamers2 {

// Greys the receipt rows below the end mark and makes them read-only, with
// the text beside the end mark: they are neither written nor saved, and the
// grid should show what the instrument will get. The receipt grows by rows
// inserted above the end mark, or by moving the mark itself.
class ReceiptRowShade : public QObject
{
    Q_OBJECT

public:
    // `cells` holds the text of `grid` (row 0 the titles).
    ReceiptRowShade(QTableWidget *grid, const StringGrid &cells);

    // Shades again from the cells; runs by itself whenever a cell changes.
    void update();
    // True when the grid row (1..49) is drawn greyed.
    bool greyed(int row) const;
    // True when the cell of the grid row (1..49) takes no edit, its row being
    // below the end mark or its text beside it.
    bool readOnly(int col, int row) const;

private:
    QTableWidget *m_grid;
    const StringGrid &m_cells;
    bool m_updating = false;
};

} // namespace tamers2
