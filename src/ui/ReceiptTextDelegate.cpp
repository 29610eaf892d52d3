#include "ui/ReceiptTextDelegate.h"

#include "ui/OemTextValidator.h"

#include <QLineEdit>

namespace tamers2 {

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

} // namespace tamers2
