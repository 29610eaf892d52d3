// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QPair>
#include <QString>

namespace tamers2 {

// A table of text cells addressed by column and row, with row 0 holding the
// titles and column 0 the row numbers, as the codecs see it. The window's
// grids implement it over their widgets; TableGrid below is the plain one
// the codecs are tested on.
class StringGrid
{
public:
    virtual ~StringGrid() = default;

    virtual int colCount() const = 0;
    virtual int rowCount() const = 0;
    virtual void setColCount(int count) = 0;
    virtual void setRowCount(int count) = 0;

    // A cell outside the current counts reads as empty unless it was written;
    // writing it never fails (a title beyond the last column is kept but not shown).
    virtual QString cell(int col, int row) const = 0;
    virtual void setCell(int col, int row, const QString &text) = 0;
    // Why a cell stands out (a value outside the lab's limits), for its mark
    // and tooltip; empty for most cells and by default.
    virtual QString cellNote(int, int) const { return QString(); }

    // Column widths in pixels, and the width available to the columns.
    virtual int defaultColWidth() const = 0;
    virtual void setDefaultColWidth(int width) = 0;
    virtual int clientWidth() const = 0;
};

// The plain grid: cells kept by (column, row), whatever the counts.
class TableGrid : public StringGrid
{
public:
    TableGrid(int colCount = 5, int rowCount = 5, int defaultColWidth = 64, int clientWidth = 320)
        : m_colCount(colCount)
        , m_rowCount(rowCount)
        , m_defaultColWidth(defaultColWidth)
        , m_clientWidth(clientWidth)
    {
    }

    int colCount() const override { return m_colCount; }
    int rowCount() const override { return m_rowCount; }
    void setColCount(int count) override { m_colCount = count; }
    void setRowCount(int count) override { m_rowCount = count; }

    QString cell(int col, int row) const override { return m_cells.value({col, row}); }
    void setCell(int col, int row, const QString &text) override
    {
        if (text.isEmpty())
            m_cells.remove({col, row});
        else
            m_cells.insert({col, row}, text);
    }

    int defaultColWidth() const override { return m_defaultColWidth; }
    void setDefaultColWidth(int width) override { m_defaultColWidth = width; }
    int clientWidth() const override { return m_clientWidth; }
    void setClientWidth(int width) { m_clientWidth = width; }

private:
    int m_colCount;
    int m_rowCount;
    int m_defaultColWidth;
    int m_clientWidth;
    QHash<QPair<int, int>, QString> m_cells;
};

// Empties every cell outside row 0 and column 0, over the grid's current counts.
void ClearGrid(StringGrid &grid);

} // namespace tamers2
