#include "ReceiptTextDelegate.h"

#include "OemTextValidator.h"

#include <QLineEdit>

namespace tamers2 {

QWidget *ReceiptTextDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                           const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor))
        line->setValidator(new OemTextValidator(line));
    return editor;
}

} // namespace tamers2
