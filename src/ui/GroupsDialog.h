// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "history/core/HistoryStore.h"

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
    // The table, for tests.
    QTableWidget *table() const { return m_table; }

private:
    void addRow(const RecordGroup &group);
    void keepOneEmptyRow();

    QTableWidget *m_table;
};

} // namespace tamers2
