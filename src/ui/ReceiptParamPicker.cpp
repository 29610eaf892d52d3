// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReceiptParamPicker.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QKeySequence>
#include <QTableWidget>
#include <QWheelEvent>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Receipt.h"

#include "ui/FocusKeys.h"

namespace tamers2 {

namespace {

// The keys that drop a list down: F2, the grid's edit key, and Alt+Down, the
// platform's key for a closed list.
bool IsDropDownKey(const QKeyEvent &key)
{
    const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
    return (key.key() == Qt::Key_F2 && modifiers == Qt::NoModifier)
           || (key.key() == Qt::Key_Down && modifiers == Qt::AltModifier);
}

} // namespace

ReceiptParamPicker::ReceiptParamPicker(QComboBox *list, QTableWidget *grid, StringGrid &cells, QWidget *area)
    : m_list(list)
    , m_grid(grid)
    , m_cells(cells)
    , m_area(area)
{
    m_list->installEventFilter(this);
    // A wheel over the grid, too, first writes the open picker's entry to its
    // row: scrolling would leave the picker over another row.
    m_grid->viewport()->installEventFilter(this);
    // F2 on a parameter cell would start the grid's own free-text editor.
    m_grid->installEventFilter(this);
    // Escape in the dropped-down list reaches its view, not the list.
    m_list->view()->installEventFilter(this);
    // A click on the title row selects no column: that would make row 1's
    // parameter cell current and open the picker there.
    m_grid->horizontalHeader()->setSectionsClickable(false);
}

void ReceiptParamPicker::fill()
{
    m_list->clear();
    for (const QString &name : PrintParams())
        m_list->addItem(ShownText(name), name);
    m_list->setMaxVisibleItems(m_list->count());
    m_list->setCurrentIndex(0);
}

void ReceiptParamPicker::open(int col, int row)
{
    if (col != ReceiptCodec::kParamColumn || row < 1)
        return;
    // A cell that takes no edit, or a grid that takes none (a transfer runs over it).
    const QModelIndex index = m_grid->model()->index(row - 1, col);
    if (!(m_grid->model()->flags(index) & Qt::ItemIsEditable)
        || m_grid->editTriggers() == QAbstractItemView::NoEditTriggers)
        return;
    const QRect cell = m_grid->visualRect(index);
    const QPoint topLeft = m_grid->viewport()->mapTo(m_area, cell.topLeft());
    m_list->setGeometry(QRect(topLeft, cell.size()));
    m_row = row;
    // Selecting the shown entry is no choice of the operator: it commits nothing.
    m_list->setCurrentIndex(m_list->findData(m_cells.cell(col, row), Qt::UserRole, Qt::MatchFixedString));
    m_list->show();
    m_list->raise();
    m_list->setFocus();
}

void ReceiptParamPicker::commit()
{
    if (m_committing || m_row < 1)
        return;
    m_cells.setCell(ReceiptCodec::kParamColumn, m_row,
                    m_list->currentIndex() >= 0 ? m_list->currentData().toString() : QString());
    m_committing = true;
    m_list->hide();
    m_grid->setFocus();
    m_committing = false;
}

void ReceiptParamPicker::drop()
{
    if (m_list->isHidden())
        return;
    m_row = -1; // so that losing the focus writes nothing
    m_list->hide();
}

void ReceiptParamPicker::cancel()
{
    drop();
    m_grid->setFocus();
}

bool ReceiptParamPicker::dropDown(QEvent *event)
{
    if (m_list->isHidden()) {
        const int col = m_grid->currentColumn();
        const int row = m_grid->currentRow() + 1;
        if (col != ReceiptCodec::kParamColumn || row < 1)
            return false;
        open(col, row);
        if (m_list->isHidden()) {
            event->accept();
            return true;
        }
    }
    m_list->showPopup();
    event->accept();
    return true;
}

bool ReceiptParamPicker::forwardWheel(QEvent *event)
{
    auto *wheel = static_cast<QWheelEvent *>(event);
    // The grid takes the focus, which commits and hides the list; then it
    // takes the wheel as its own.
    m_grid->setFocus();
    if (m_list->isVisible())
        commit();
    QWidget *target = m_grid->viewport();
    const QPointF position = target->mapFromGlobal(wheel->globalPosition());
    QWheelEvent forwarded(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(), wheel->buttons(),
                          wheel->modifiers(), wheel->phase(), wheel->inverted(), wheel->source());
    QCoreApplication::sendEvent(target, &forwarded);
    return true;
}

bool ReceiptParamPicker::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_grid->viewport() && event->type() == QEvent::Wheel && m_list->isVisible())
        commit();
    if (event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if ((watched == m_grid || watched == m_list) && IsDropDownKey(*key))
            return dropDown(event);
        // Tab and Shift+Tab on the picker write its entry and leave the grid,
        // as they do on any cell, instead of landing in the grid again.
        if (watched == m_list && m_list->isVisible() && LeavesTheGrid(*key)) {
            commit();
            QKeyEvent leave(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(m_grid, &leave);
            return true;
        }
        if ((watched == m_list || watched == m_list->view()) && key->matches(QKeySequence::Cancel)
            && m_list->isVisible()) {
            if (watched == m_list->view())
                m_list->hidePopup();
            cancel();
            return true;
        }
    }
    if (watched == m_list) {
        if (event->type() == QEvent::Wheel)
            return forwardWheel(event);
        // Its own drop-down taking the focus (first as a popup, then as a
        // plain focus move into it) and another window taking the focus are
        // no leaving of the list: it is still open when the operator returns.
        if (event->type() == QEvent::FocusOut && m_list->isVisible() && !m_list->view()->isVisible()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                commit();
        }
    }
    return QObject::eventFilter(watched, event);
}

} // namespace tamers2
