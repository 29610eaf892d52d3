// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QLocale>
#include <QStringList>
#include <QVector>

#include "model/StringGrid.h"

#include "history/core/HistoryRows.h"
#include "history/core/QualityLimits.h"

namespace tamers2 {

// History records as the measurement table shows them, for the history
// page's table and chart: row 0 the titles, column 0 the row number, column 1
// the instrument's name, then the record's fields with the measurement
// table's titles and formats (titled by the first record's field codes;
// records read by other codes fill the columns by position). Read only:
// setCell and the counts' setters change nothing. A record's cells are made
// when first asked for, so a table that shows a screenful of a month's
// records formats only those.
class HistoryGrid : public StringGrid
{
public:
    HistoryGrid() { setRows({}); }

    // The rows to show, in their order; the locale formats dates and decimals.
    void setRows(QVector<HistoryRow> rows, const QLocale &locale = QLocale());
    const QVector<HistoryRow> &rows() const { return m_rows; }

    int colCount() const override { return m_colCount; }
    int rowCount() const override { return int(m_rows.size()) + 1; }
    void setColCount(int) override {}
    void setRowCount(int) override {}
    QString cell(int col, int row) const override;
    void setCell(int, int, const QString &) override {}
    int defaultColWidth() const override { return 64; }
    void setDefaultColWidth(int) override {}
    int clientWidth() const override { return 0; }

    // The lab's quality limits, by field position: a value cell outside its
    // limit has a note (ColumnsOutsideLimits decides, as the table shows
    // the value): "Вне предела: не менее 1027.00".
    void setLimits(QVector<QualityLimit> limits) { m_limits = std::move(limits); }
    QString cellNote(int col, int row) const override;

private:
    const QStringList &cellsOf(int record) const;

    QVector<HistoryRow> m_rows;
    QLocale m_locale;
    QStringList m_titles; // columns 1.., the instrument first
    int m_colCount = 2;
    mutable QVector<QStringList> m_cells; // by record; empty until asked for
    mutable QVector<bool> m_made;
    mutable QHash<QByteArray, QStringList> m_fieldTitles; // ArchiveTitles by field codes
    QVector<QualityLimit> m_limits;
};

} // namespace tamers2
