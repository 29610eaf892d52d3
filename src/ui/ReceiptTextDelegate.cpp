// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReceiptTextDelegate.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "ui/FocusKeys.h"
#include "ui/OemTextValidator.h"

namespace tamers2 {

// Puts an OemTextValidator on a cell's line edit and passes its refusals on as characterRefused,
// then watches the open editor for the keys that LeavesTheGrid picks out. Such a key ends the edit
// and goes on to the view instead.
QWidget *ReceiptTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        auto *validator = new OemTextValidator(line);
        connect(validator, &OemTextValidator::refused, this, &ReceiptTextDelegate::characterRefused);
        line->setValidator(validator);
    }
    return editor;
}

bool ReceiptTextDelegate::eventFilter(QObject *object, QEvent *event)
{
    auto *editor = qobject_cast<QWidget *>(object);
    if (editor && event->type() == QEvent::KeyPress && LeavesTheGrid(*static_cast<QKeyEvent *>(event))) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // The editor sits in the view's viewport, so the view is its grandparent; it is looked up
        // before closeEditor, which gives the editor up.
        QWidget *view = editor->parentWidget() ? editor->parentWidget()->parentWidget() : nullptr;
        emit commitData(editor);
        emit closeEditor(editor, QAbstractItemDelegate::NoHint);
        if (view) {
            // A fresh event is sent, so the view handles the key as on a closed cell.
            QKeyEvent leave(QEvent::KeyPress, key->key(), key->modifiers());
            QCoreApplication::sendEvent(view, &leave);
        }
        return true;
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace tamers2
