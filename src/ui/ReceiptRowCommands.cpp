// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReceiptRowCommands.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTableWidget>

#include "texts/Texts.h"

#include "model/Pages.h"

#include "ui/StatusLine.h"

#include <algorithm>
#include <iterator>

namespace tamers2 {

namespace {

// Offers the row commands of the receipt grid through shortcuts and a context menu, both of which
// end in run(). run() asks canRun() first; when the answer is no, refusal() supplies the reason
// for the status line, if there is one to give. The edits themselves go through m_cells, between
// rowsChanging and rowsChanged, and the selection is then set to the rows concerned. Spans count
// grid rows from 1 with both ends included, so 1 is taken off wherever the table widget is
// addressed directly.
constexpr ReceiptRowCommands::Command kCommands[] = {
    ReceiptRowCommands::Command::Insert,   ReceiptRowCommands::Command::Delete, ReceiptRowCommands::Command::MoveUp,
    ReceiptRowCommands::Command::MoveDown, ReceiptRowCommands::Command::Copy,   ReceiptRowCommands::Command::Paste,
};
// Only the number is compared. A command left out of the list would leave its slot in m_actions
// null, and the loops over that array use each pointer untested.
static_assert(std::size(kCommands) == ReceiptRowCommands::kCommandCount, "every command, once");

QKeySequence KeyOf(ReceiptRowCommands::Command command)
{
    switch (command) {
    case ReceiptRowCommands::Command::Insert:
        return QKeySequence(Qt::Key_Insert);
    case ReceiptRowCommands::Command::Delete:
        return QKeySequence(Qt::CTRL | Qt::Key_Delete);
    case ReceiptRowCommands::Command::MoveUp:
        return QKeySequence(Qt::CTRL | Qt::Key_Up);
    case ReceiptRowCommands::Command::MoveDown:
        return QKeySequence(Qt::CTRL | Qt::Key_Down);
    case ReceiptRowCommands::Command::Copy:
        return QKeySequence::Copy;
    case ReceiptRowCommands::Command::Paste:
        return QKeySequence::Paste;
    }
    // The switch has no default, so a compiler that warns about unhandled enumerators can point to
    // a new Command missing here.
    return {};
}

TextId TextOf(ReceiptRowCommands::Command command)
{
    switch (command) {
    case ReceiptRowCommands::Command::Insert:
        return TextId::InsertRow;
    case ReceiptRowCommands::Command::Delete:
        return TextId::DeleteRows;
    case ReceiptRowCommands::Command::MoveUp:
        return TextId::MoveRowsUp;
    case ReceiptRowCommands::Command::MoveDown:
        return TextId::MoveRowsDown;
    case ReceiptRowCommands::Command::Copy:
        return TextId::CopyRows;
    case ReceiptRowCommands::Command::Paste:
        return TextId::PasteRows;
    }
    return TextId::InsertRow;
}

QVector<ReceiptRow> RowsOf(const StringGrid &cells, const ReceiptRowSpan &span)
{
    QVector<ReceiptRow> rows;
    // Both ends belong to the span: 3..5 gives three rows.
    for (int row = span.first; row <= span.last; ++row)
        rows.append({cells.cell(ReceiptCodec::kTextColumn, row), cells.cell(ReceiptCodec::kParamColumn, row)});
    return rows;
}

} // namespace

ReceiptRowCommands::ReceiptRowCommands(QTableWidget *grid, StringGrid &cells, StatusLine *status)
    : m_grid(grid)
    , m_cells(cells)
    , m_status(status)
{
    for (const Command command : kCommands) {
        auto *action = new QAction(this);
        action->setShortcut(KeyOf(command));
        // Only on the grid itself: in an open cell editor the keys edit its text.
        action->setShortcutContext(Qt::WidgetShortcut);
        connect(action, &QAction::triggered, this, [this, command] { run(command); });
        // A widget shortcut works only through a widget that holds the action, so without this
        // line the keys would do nothing.
        m_grid->addAction(action);
        // The slot is the command's enum value, which lets action() and the menu find it without a
        // search.
        m_actions[std::size_t(command)] = action;
    }
    // With this policy the grid emits customContextMenuRequested instead of handling the menu
    // event itself.
    m_grid->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_grid, &QWidget::customContextMenuRequested, this, &ReceiptRowCommands::showContextMenu);
    applyTexts();
}

ReceiptRowCommands::~ReceiptRowCommands()
{
    // The grid outlives this object, so the actions are taken off it while they still exist. They
    // are children of this object and are deleted after this body, by the QObject destructor.
    for (QAction *action : m_actions)
        m_grid->removeAction(action);
}

void ReceiptRowCommands::applyTexts()
{
    for (const Command command : kCommands)
        m_actions[std::size_t(command)]->setText(Text(TextOf(command)));
}

void ReceiptRowCommands::setEnabled(bool enabled)
{
    // Kept besides the state of the actions because run() can also be called directly or from a
    // menu item, and neither passes through those actions.
    m_enabled = enabled;
    for (QAction *action : m_actions)
        action->setEnabled(enabled);
}

QAction *ReceiptRowCommands::action(Command command) const { return m_actions[std::size_t(command)]; }

ReceiptRowSpan ReceiptRowCommands::selectedRows() const
{
    const QModelIndexList selected = m_grid->selectionModel()->selectedIndexes();
    if (selected.isEmpty()) {
        // With no selection and no current cell, currentRow() is -1, which becomes row 1.
        const int row = std::max(m_grid->currentRow(), 0) + 1;
        return {row, row};
    }
    // Only the outermost rows count: with table rows 1 and 5 selected the span is 2..6, including
    // the rows between them.
    const auto [low, high] = std::minmax_element(
        selected.begin(), selected.end(), [](const QModelIndex &a, const QModelIndex &b) { return a.row() < b.row(); });
    return {low->row() + 1, high->row() + 1};
}

QString ReceiptRowCommands::refusal(Command command) const
{
    const ReceiptRowSpan span = selectedRows();
    const int endRow = ReceiptEndRow(m_cells);
    // A row at or below the end mark is no line of the receipt.
    const QString belowEnd = Text(TextId::RowBelowEndMark);
    switch (command) {
    case Command::Insert:
        // An end row of 0 means there is no end mark and nothing to refuse here. With the mark on
        // row 10, row 10 itself passes and row 11 is refused.
        if (endRow > 0 && span.first > endRow)
            return belowEnd;
        return CanInsertReceiptRows(m_cells, span.first, 1) ? QString() : Text(TextId::NoRoomForRows);
    case Command::Paste: {
        if (endRow > 0 && span.first > endRow)
            return belowEnd;
        // An empty clipboard gives no reason, so an empty result does not mean that Paste can run;
        // canRun() tests the clipboard separately.
        if (QGuiApplication::clipboard()->text().isEmpty())
            return {};
        QString refused;
        const auto rows = ReceiptRowsFromText(QGuiApplication::clipboard()->text(), &refused);
        if (!refused.isEmpty())
            return Text(TextId::CharNotInOem).arg(refused);
        // Room is asked for as many rows as the clipboard holds: five rows pasted at row 3 need
        // space for five, where Insert needs it for one.
        return rows && CanInsertReceiptRows(m_cells, span.first, int(rows->size())) ? QString()
                                                                                    : Text(TextId::NoRoomForRows);
    }
    case Command::Delete:
    case Command::Copy:
        return IsReceiptLineSpan(m_cells, span) ? QString() : belowEnd;
    // For the moves an empty result does not mean that they can run either. canRun() asks
    // CanMoveReceiptRows() instead.
    case Command::MoveUp:
    case Command::MoveDown:
        if (!IsReceiptLineSpan(m_cells, span))
            return belowEnd;
        // At the first row, or above the end mark: nothing to do, nothing to say.
        return {};
    }
    return {};
}

bool ReceiptRowCommands::canRun(Command command) const
{
    const ReceiptRowSpan span = selectedRows();
    switch (command) {
    case Command::MoveUp:
        return m_enabled && CanMoveReceiptRows(m_cells, span, -1);
    case Command::MoveDown:
        return m_enabled && CanMoveReceiptRows(m_cells, span, 1);
    case Command::Paste:
        // Nothing copied: nothing to paste, nothing to say.
        return m_enabled && !QGuiApplication::clipboard()->text().isEmpty() && refusal(command).isEmpty();
    case Command::Insert:
    case Command::Delete:
    case Command::Copy:
        return m_enabled && refusal(command).isEmpty();
    }
    return false;
}

void ReceiptRowCommands::run(Command command)
{
    if (!m_enabled)
        return;
    // Tested here as well because a shortcut arrives without the check that greys the menu items.
    if (!canRun(command)) {
        const QString why = refusal(command);
        if (!why.isEmpty())
            m_status->hint(why);
        return;
    }
    // Taken before the edit, since changing the rows can change the selection it is read from.
    const ReceiptRowSpan span = selectedRows();
    emit rowsChanging();
    switch (command) {
    case Command::Insert:
        // One empty row goes in at the top of the span, however many rows are selected.
        InsertReceiptRows(m_cells, span.first, {ReceiptRow{}});
        selectRows(span.first, span.first);
        break;
    case Command::Delete:
        DeleteReceiptRows(m_cells, span);
        // The selection lands on the row now standing where the deleted ones began: after deleting
        // 4..6 that is row 4.
        selectRows(span.first, span.first);
        break;
    case Command::MoveUp:
    case Command::MoveDown: {
        const int by = command == Command::MoveUp ? -1 : 1;
        MoveReceiptRows(m_cells, span, by);
        // The selection follows the moved rows, so the same key can be pressed again: 4..6 moved
        // up is selected as 3..5.
        selectRows(span.first + by, span.last + by);
        break;
    }
    case Command::Copy:
        QGuiApplication::clipboard()->setText(ReceiptRowsText(RowsOf(m_cells, span)));
        break;
    case Command::Paste: {
        const auto rows = ReceiptRowsFromText(QGuiApplication::clipboard()->text(), nullptr);
        // Dereferencing rows relies on canRun() having parsed the clipboard with a result just
        // before.
        InsertReceiptRows(m_cells, span.first, *rows);
        // Three rows pasted at row 5 are selected as 5..7.
        selectRows(span.first, span.first + int(rows->size()) - 1);
        break;
    }
    }
    emit rowsChanged();
}

void ReceiptRowCommands::selectRows(int first, int last)
{
    // Keeps the current cell out of the row-number column, at the text column or to the right of
    // it.
    const int col = std::max(m_grid->currentColumn(), int(ReceiptCodec::kTextColumn));
    // This call drops the old selection, so it has to come before the range is selected; the other
    // way round it would clear the range.
    m_grid->setCurrentCell(first - 1, col, QItemSelectionModel::ClearAndSelect);
    m_grid->setRangeSelected(
        QTableWidgetSelectionRange(first - 1, ReceiptCodec::kTextColumn, last - 1, ReceiptCodec::kParamColumn), true);
}

void ReceiptRowCommands::showContextMenu(const QPoint &position)
{
    // A click outside the selection selects the row under it first.
    const QModelIndex under = m_grid->indexAt(position);
    if (under.isValid() && !m_grid->selectionModel()->isSelected(under))
        m_grid->setCurrentIndex(under);
    QMenu menu(m_grid);
    menu.setObjectName(QStringLiteral("ReceiptRowMenu"));
    for (const Command command : kCommands) {
        if (command == Command::Copy)
            menu.addSeparator();
        // The menu gets items of its own, so greying one leaves the shortcut's action enabled. The
        // key then still reaches run(), which can say why the command is refused.
        QAction *item = menu.addAction(m_actions[std::size_t(command)]->text());
        item->setShortcut(m_actions[std::size_t(command)]->shortcut());
        item->setEnabled(canRun(command));
        connect(item, &QAction::triggered, this, [this, command] { run(command); });
    }
    // An item view reports the position in viewport coordinates, hence the mapping through the
    // viewport. exec() returns once the menu has closed, so the local menu and its items live long
    // enough.
    menu.exec(m_grid->viewport()->mapToGlobal(position));
}

} // namespace tamers2
