// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "history/core/HistoryStore.h"

class QLabel;
class QTableWidget;

namespace tamers2 {

// "Группы…" of the history page: the lab's name of each group number and
// whether its records are the control milk, as a table of number, name and
// tick, with an empty row to add one. It binds: what it gives is kept by
// SqlHistoryStore::setGroups.
class GroupsDialog : public QDialog
{
public:
    GroupsDialog(const QVector<RecordGroup> &groups, QWidget *parent);

    // The rows as the operator left them: a number 0..255 with a name or the
    // tick; a row without a valid number, or with neither, is left out.
    QVector<RecordGroup> groups() const;
    // What keeps the dialog from closing, or empty: a row with a name or the
    // tick whose number is no group number (0..255), which OK would lose.
    QString problem() const;
    // Closes only when no row would be lost, else shows the problem.
    void accept() override;
    // The table, for tests.
    QTableWidget *table() const { return m_table; }

private:
    void addRow(const RecordGroup &group);
    void keepOneEmptyRow();

    QTableWidget *m_table;
    QLabel *m_problem;
};

} // namespace tamers2
