#pragma once

#include <QStyledItemDelegate>

namespace tamers2 {

// Cell editor of the receipt text column: a line edit that refuses
// characters the instrument's code page cannot print.
class ReceiptTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;
};

} // namespace tamers2
