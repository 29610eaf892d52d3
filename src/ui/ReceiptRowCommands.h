// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "model/ReceiptRowEdits.h"
#include "model/StringGrid.h"

#include <array>

class QAction;
class QTableWidget;

namespace tamers2 {

class StatusLine;

// Whole-row commands of the receipt grid, on its context menu and on keys
// while the grid has the focus: insert a row (Insert), delete rows
// (Ctrl+Delete), move them up and down (Ctrl+Up, Ctrl+Down), copy them
// (Ctrl+C) and paste them above the current row (Ctrl+V). They act on the
// selected rows through ReceiptRowEdits; a command that cannot act says why
// on the status line, and the context menu shows it off.
class ReceiptRowCommands : public QObject
{
    Q_OBJECT

public:
    enum class Command { Insert, Delete, MoveUp, MoveDown, Copy, Paste };
    static constexpr std::size_t kCommandCount = 6;

    // `cells` holds the text of `grid` (row 0 the titles); both, and
    // `status`, outlive this object.
    ReceiptRowCommands(QTableWidget *grid, StringGrid &cells, StatusLine *status);
    ~ReceiptRowCommands() override;

    // Off while the grid takes no edit (a transfer runs over the page).
    void setEnabled(bool enabled);
    QAction *action(Command command) const;
    // True when the command would act on the rows selected now.
    bool canRun(Command command) const;
    void run(Command command);
    void applyTexts();

signals:
    // Around the cell changes of one command that edits the rows.
    void rowsChanging();
    void rowsChanged();

private:
    // The rows selected (the current one when none), grid rows 1..49.
    ReceiptRowSpan selectedRows() const;
    // Why the command cannot act now; empty when it can.
    QString refusal(Command command) const;
    void showContextMenu(const QPoint &position);
    // The rows first..last selected, the current cell on the first of them.
    void selectRows(int first, int last);

    QTableWidget *m_grid;
    StringGrid &m_cells;
    StatusLine *m_status;
    // One for each Command, in its order.
    std::array<QAction *, kCommandCount> m_actions{};
    bool m_enabled = true;
};

} // namespace tamers2
