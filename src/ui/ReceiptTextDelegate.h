// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStyledItemDelegate>

namespace tamers2 {

// Cell editor of the receipt text column: a line edit that refuses
// characters the instrument's code page cannot print, shows how many
// characters it holds against the paper's width ("17/32") and, like the
// cells, a ruler line where the paper ends.
class ReceiptTextDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Characters per printed line; the ruler stands after that many.
    void setPaperWidth(int characters);
    int paperWidth() const { return m_paperWidth; }

protected:
    // Tab and Shift+Tab in an open editor keep its text and leave the grid
    // for the next or previous control, as they do on a closed cell, instead
    // of walking from cell to cell.
    bool eventFilter(QObject *object, QEvent *event) override;

signals:
    // An editor refused a character the code page cannot hold.
    void characterRefused(const QString &character) const;
    void paperWidthChanged(int characters) const;

private:
    int m_paperWidth = 32;
};

} // namespace tamers2
