// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/StringGrid.h"

namespace tamers2 {

// Blanks a grid's body through setCell alone, so text stored beyond the current counts stays.
void ClearGrid(StringGrid &grid)
{
    for (int col = 1; col < grid.colCount(); ++col)
        for (int row = 1; row < grid.rowCount(); ++row)
            grid.setCell(col, row, QString());
}

} // namespace tamers2
