// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/HistoryGrid.h"

#include "texts/Texts.h"

#include "model/ArchiveFields.h"
#include "model/MeasuredValue.h"

#include "history/core/HistoryExport.h"

#include <algorithm>

namespace tamers2 {

// Lays out history records as a grid with titles in row 0, row numbers in column 0 and instrument
// names in column 1. Setting the rows only works out titles and width; a record's cells are
// formatted when first asked for and then kept. The kept cells depend on the rows and the locale,
// so both are replaced together with the caches.
void HistoryGrid::setRows(QVector<HistoryRow> rows, const QLocale &locale)
{
    m_rows = std::move(rows);
    m_locale = locale;
    m_fieldTitles.clear();
    m_cells = QVector<QStringList>(m_rows.size());
    m_made = QVector<bool>(m_rows.size(), false);
    int widest = 0;
    for (const HistoryRow &row : m_rows)
        widest = std::max(widest, int(row.record.fieldCodes.size()));
    QStringList fieldTitles = m_rows.isEmpty() ? QStringList() : ArchiveTitles(m_rows.constFirst().record.fieldCodes);
    // Titles come from the first record. If it has 8 fields and the widest 10, two blank titles
    // are added.
    while (fieldTitles.size() < widest)
        fieldTitles << QString();
    m_titles = QStringList{SourceText(TextId::HistoryInstrumentTitle)} + fieldTitles;
    // One more for the row number: ten field titles make 12 columns.
    m_colCount = int(m_titles.size()) + 1;
}

QString HistoryGrid::cell(int col, int row) const
{
    // A row equal to the record count is valid, as row 0 holds the titles.
    if (col < 0 || col >= m_colCount || row < 0 || row > m_rows.size())
        return QString();
    if (row == 0)
        return col == 0 ? SourceText(TextId::RowNumberTitle) : m_titles.value(col - 1);
    if (col == 0)
        return QString::number(row);
    const HistoryRow &record = m_rows.at(row - 1);
    if (col == 1)
        return record.instrumentName;
    // A record with fewer fields than the widest gives empty cells at its end.
    return cellsOf(row - 1).value(col - 2);
}

QString HistoryGrid::cellNote(int col, int row) const
{
    // Column 2 is the first field.
    const int position = col - 1;
    // The number and name columns give -1 and 0 and have no limits.
    if (row < 1 || row > m_rows.size() || position < 1)
        return QString();
    const auto limit = std::find_if(m_limits.cbegin(), m_limits.cend(),
                                    [position](const QualityLimit &one) { return one.column == position; });
    if (limit == m_limits.cend() || !ColumnsOutsideLimits(m_rows.at(row - 1).record, {*limit}).contains(position))
        return QString();
    QStringList bounds;
    if (limit->lower)
        bounds << Text(TextId::HistoryLimitLower).arg(FormatMeasuredValue(*limit->lower, m_locale));
    if (limit->upper)
        bounds << Text(TextId::HistoryLimitUpper).arg(FormatMeasuredValue(*limit->upper, m_locale));
    return Text(TextId::HistoryOutsideLimit).arg(bounds.join(QStringLiteral(", ")));
}

// The reference points into the cache and holds until the next setRows().
const QStringList &HistoryGrid::cellsOf(int record) const
{
    if (!m_made.at(record)) {
        const HistoryRow &row = m_rows.at(record);
        // Records with equal field codes share one list of titles.
        auto titles = m_fieldTitles.find(row.record.fieldCodes);
        if (titles == m_fieldTitles.end())
            titles = m_fieldTitles.insert(row.record.fieldCodes, ArchiveTitles(row.record.fieldCodes));
        m_cells[record] = HistoryCells(row, *titles, m_locale);
        m_made[record] = true;
    }
    return m_cells.at(record);
}

} // namespace tamers2
