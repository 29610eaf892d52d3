// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "model/ImageComparison.h"
#include "model/Page.h"

#include <optional>

class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace tamers2 {

// "Сравнить…": two sides of a comparison next to each other, page by page,
// the differences marked by colour (added green, removed red, changed
// yellow). It only shows the result; a page taken into the editor closes it
// with that page chosen, and the window takes it.
class CompareDialog : public QDialog
{
    Q_OBJECT

public:
    // `second` names the other side (the file's name) in the column title.
    CompareDialog(const ImageComparison &comparison, const QString &second, QWidget *parent = nullptr);

    // The page whose "Взять в редактор" closed the dialog; nothing when none did.
    std::optional<Page> takenPage() const { return m_taken; }

    // The controls, for driving the dialog from outside.
    QTreeWidget *tree() const { return m_tree; }
    // The take button of the receipt or indicator page; null for another page.
    QPushButton *takeButton(Page page) const;

    // The colour that marks an added, removed or changed row.
    static QColor markOf(ReceiptRowChange::Kind kind);

private:
    QTreeWidgetItem *addPage(const QString &what, Presence presence, bool differs);
    void addRow(QTreeWidgetItem *page, const QString &what, const QString &first, const QString &second,
                std::optional<ReceiptRowChange::Kind> mark);
    void addTakeButton(QTreeWidgetItem *item, Page page);
    void addVersion(const VersionTextComparison &version);
    void addClock(const ClockComparison &clock);
    void addReceipt(const ReceiptComparison &receipt);
    void addIndicators(const IndicatorComparison &indicators);
    void addArchive(const ArchiveComparison &archive);
    void addMemory(const MemoryComparison &memory);

    QTreeWidget *m_tree;
    QPushButton *m_takeReceipt = nullptr;
    QPushButton *m_takeIndicators = nullptr;
    std::optional<Page> m_taken;
};

} // namespace tamers2
