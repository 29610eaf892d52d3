// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QList>

#include "model/Backups.h"

#include <optional>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tamers2 {

class OperatorDialogs;

// "Восстановить…": the operator chooses a backup kept before a write, or a
// snapshot file, and ticks the pages to write back (and the clock). The
// dialog only loads and chooses; the window writes each page as every write.
class RestoreDialog : public QDialog
{
    Q_OBJECT

public:
    // `backups` newest first; `dialogs` asks for the snapshot file.
    RestoreDialog(QList<Backup> backups, OperatorDialogs &dialogs, QWidget *parent = nullptr);

    // The file chosen and loaded; none before one was.
    const std::optional<RestoreSource> &source() const { return m_source; }
    // The pages ticked, in the order of the tabs; only pages the source holds.
    std::vector<Page> pages() const;
    bool setClock() const;

    // The controls, for driving the dialog from outside.
    QTableWidget *backupTable() const { return m_table; }
    QPushButton *snapshotButton() const { return m_snapshot; }
    QCheckBox *pageBox(Page page) const;
    QCheckBox *clockBox() const { return m_clock; }
    QPushButton *restoreButton() const { return m_restore; }
    QLabel *sourceLabel() const { return m_label; }

private:
    // Loads `file`; a file that cannot be loaded is said so and chooses nothing.
    void choose(const QString &file);
    void updateButtons();

    QList<Backup> m_backups;
    OperatorDialogs &m_dialogs;
    std::optional<RestoreSource> m_source;
    QTableWidget *m_table;
    QPushButton *m_snapshot;
    QCheckBox *m_receipt;
    QCheckBox *m_indicators;
    QCheckBox *m_clock;
    QLabel *m_label;
    QPushButton *m_restore;
};

} // namespace tamers2
