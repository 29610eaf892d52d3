// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/MeasurementTable.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTableWidget>

#include "model/Archive.h"

#include <algorithm>
#include <numeric>

namespace tamers2 {

// Fits the columns of a table to their contents, marks cut titles with tooltips and copies the
// chosen rows. fitColumns measures the needs, FitWidths turns them into widths, and a resized
// column leads to showCutTitles. Copying takes row numbers from the table's selection but the text
// from the StringGrid, whose rows are one further on because of its title row.
QList<int> FitWidths(const QList<int> &needs, int clientWidth)
{
    if (needs.isEmpty())
        return {};
    const int needed = std::accumulate(needs.cbegin(), needs.cend(), 0);
    // Needs of 50, 70 and 80 in a width of 260 leave 60, so each column gets 20 more: 70, 90, 100.
    // The division rounds down, and a few pixels may stay unused.
    const int share = std::max(clientWidth - needed, 0) / int(needs.size());
    QList<int> widths;
    for (const int need : needs)
        widths << need + share;
    return widths;
}

int MeasurementRowHeight(const QTableView &table) { return table.fontMetrics().height() + 6; }

// Keeps both the table and a reference to the cells, so both must outlive this object.
MeasurementTable::MeasurementTable(QTableWidget *table, const StringGrid &cells)
    : m_table(table)
    , m_cells(cells)
{
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // A table wider than the window scrolls rather than cutting dates short.
    m_table->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_table->verticalHeader()->setDefaultSectionSize(MeasurementRowHeight(*m_table));
    m_table->installEventFilter(this);
    connect(m_table->horizontalHeader(), &QHeaderView::sectionResized, this, &MeasurementTable::showCutTitles);
}

void MeasurementTable::fitColumns()
{
    QHeaderView *header = m_table->horizontalHeader();
    // Public in the item view, protected in the table view.
    const QAbstractItemView *view = m_table;
    QList<int> needs;
    for (int col = 0; col < m_table->columnCount(); ++col)
        needs << std::max({header->sectionSizeHint(col), view->sizeHintForColumn(col), 1});
    const QList<int> widths = FitWidths(needs, m_table->viewport()->width());
    for (int col = 0; col < int(widths.size()); ++col)
        m_table->setColumnWidth(col, widths.at(col));
    // Needed even after the resize signals: when the widths came out the same, none was sent,
    // though the titles may have changed.
    showCutTitles();
}

void MeasurementTable::showCutTitles()
{
    QHeaderView *header = m_table->horizontalHeader();
    for (int col = 0; col < m_table->columnCount(); ++col) {
        QTableWidgetItem *title = m_table->horizontalHeaderItem(col);
        if (!title)
            continue;
        const bool cut = header->sectionSize(col) < header->sectionSizeHint(col);
        const QString tip = cut ? title->text() : QString();
        // Setting a tip can announce a changed header item, so it is done only when the tip
        // differs.
        if (title->toolTip() != tip)
            title->setToolTip(tip);
    }
}

QString MeasurementTable::chosenRowsText() const
{
    QList<int> rows;
    const QModelIndexList chosen = m_table->selectionModel()->selectedIndexes();
    for (const QModelIndex &index : chosen)
        rows << index.row() + 1; // grid row 0 holds the titles
    if (rows.isEmpty())
        return {};
    // The selection has one index per cell. With rows 4 and 2 chosen in three columns the list is
    // 5,5,5,3,3,3, then 3,5, and with the titles 0,3,5.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    rows.prepend(0);
    return GridRowsText(m_cells, rows, QStringLiteral("\n"));
}

bool MeasurementTable::eventFilter(QObject *watched, QEvent *event)
{
    // The table's own copy would take only the current cell.
    if (watched == m_table && event->type() == QEvent::KeyPress
        && static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
        const QString text = chosenRowsText();
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        // Taken even when no row is chosen, so the table's own copy does not run and the clipboard
        // keeps what it had.
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tamers2
