// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GroupsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTableWidget>
#include <QVBoxLayout>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include <algorithm>

namespace tamers2 {

namespace {

enum Column { NumberColumn, NameColumn, ControlColumn, ColumnCount };

} // namespace

GroupsDialog::GroupsDialog(const QVector<RecordGroup> &groups, QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(0, ColumnCount, this))
{
    setObjectName(QStringLiteral("dlgHistoryGroups"));
    setWindowTitle(Text(TextId::HistoryGroupsCaption));
    m_table->setObjectName(QStringLiteral("GridHistoryGroups"));
    m_table->setHorizontalHeaderLabels(
        {Text(TextId::GroupNumberTitle), Text(TextId::ReportNameColumn), Text(TextId::HistoryGroupControl)});
    m_table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    for (const RecordGroup &group : groups)
        addRow(group);
    keepOneEmptyRow();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(520, 360);
    connect(m_table, &QTableWidget::itemChanged, this, [this] { keepOneEmptyRow(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void GroupsDialog::addRow(const RecordGroup &group)
{
    const QSignalBlocker quiet(m_table);
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    m_table->setItem(row, NumberColumn,
                     new QTableWidgetItem(group.number < 0 ? QString() : QString::number(group.number)));
    m_table->setItem(row, NameColumn, new QTableWidgetItem(group.name));
    auto *control = new QTableWidgetItem;
    control->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    control->setCheckState(group.control ? Qt::Checked : Qt::Unchecked);
    m_table->setItem(row, ControlColumn, control);
}

void GroupsDialog::keepOneEmptyRow()
{
    const int last = m_table->rowCount() - 1;
    if (last >= 0 && m_table->item(last, NumberColumn)->text().trimmed().isEmpty())
        return;
    RecordGroup empty;
    empty.number = -1;
    addRow(empty);
}

QVector<RecordGroup> GroupsDialog::groups() const
{
    QVector<RecordGroup> all;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        bool ok = false;
        const uint number = m_table->item(row, NumberColumn)->text().trimmed().toUInt(&ok);
        const QString name = BoundedName(m_table->item(row, NameColumn)->text().trimmed());
        const bool control = m_table->item(row, ControlColumn)->checkState() == Qt::Checked;
        if (!ok || number > 255 || (name.isEmpty() && !control))
            continue;
        // A number given twice: the lower row holds, as it was typed last.
        all.erase(
            std::remove_if(all.begin(), all.end(), [number](const RecordGroup &g) { return g.number == int(number); }),
            all.end());
        all << RecordGroup{int(number), name, control, 0};
    }
    return all;
}

} // namespace tamers2
