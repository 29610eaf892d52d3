// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GroupsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include <algorithm>
#include <optional>

namespace tamers2 {

namespace {

// Edits a list of record groups as table rows and gives it back as a list. addRow() builds the
// rows, and keepOneEmptyRow() runs after each change so that there is a blank one to type in. On
// OK, problem() looks for a row that groups() would silently drop, and accept() closes the dialog
// only if there is none. Both read numbers through numberOf(), so they agree on what is valid.
enum Column { NumberColumn, NameColumn, ControlColumn, ColumnCount };

// Spaces around the number are ignored. "12" gives 12, while "", "-1", "256" and "abc" give none.
std::optional<int> numberOf(const QTableWidgetItem *item)
{
    bool ok = false;
    const uint number = item->text().trimmed().toUInt(&ok);
    return ok && number <= 255 ? std::optional<int>(int(number)) : std::nullopt;
}

} // namespace

GroupsDialog::GroupsDialog(const QVector<RecordGroup> &groups, QWidget *parent)
    : QDialog(parent)
    , m_table(new QTableWidget(0, ColumnCount, this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("dlgHistoryGroups"));
    setWindowTitle(Text(TextId::HistoryGroupsCaption));
    m_table->setObjectName(QStringLiteral("GridHistoryGroups"));
    m_table->setHorizontalHeaderLabels(
        {Text(TextId::GroupNumberTitle), Text(TextId::ReportNameColumn), Text(TextId::HistoryGroupControl)});
    // The number and the tick as wide as their titles, the name the rest.
    m_table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    // Must follow the call for all sections, which would otherwise overwrite it.
    m_table->horizontalHeader()->setSectionResizeMode(NameColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    for (const RecordGroup &group : groups)
        addRow(group);
    keepOneEmptyRow();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    m_problem->setObjectName(QStringLiteral("lblHistoryGroupsProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problem->hide();
    layout->addWidget(m_table, 1);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    resize(520, 360);
    connect(m_table, &QTableWidget::itemChanged, this, [this] { keepOneEmptyRow(); });
    connect(buttons, &QDialogButtonBox::accepted, this, &GroupsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void GroupsDialog::addRow(const RecordGroup &group)
{
    // setItem() emits itemChanged, which would run keepOneEmptyRow() on a row whose cells are not
    // all there yet.
    const QSignalBlocker quiet(m_table);
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    // A negative number marks the blank row and is shown as an empty cell.
    m_table->setItem(row, NumberColumn,
                     new QTableWidgetItem(group.number < 0 ? QString() : QString::number(group.number)));
    m_table->setItem(row, NameColumn, new QTableWidgetItem(group.name));
    auto *control = new QTableWidgetItem;
    // Without the editable flag the cell takes a tick but no text.
    control->setFlags(Qt::ItemIsUserCheckable | Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    control->setCheckState(group.control ? Qt::Checked : Qt::Unchecked);
    m_table->setItem(row, ControlColumn, control);
}

void GroupsDialog::keepOneEmptyRow()
{
    const int last = m_table->rowCount() - 1;
    // Only the number decides: a last row with a name but no number still counts as the blank one.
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
        const std::optional<int> number = numberOf(m_table->item(row, NumberColumn));
        const QString name = BoundedName(m_table->item(row, NameColumn)->text().trimmed());
        const bool control = m_table->item(row, ControlColumn)->checkState() == Qt::Checked;
        // Such a row is skipped before the duplicate check, so it does not displace an upper row
        // with its number.
        if (!number || (name.isEmpty() && !control))
            continue;
        // A number given twice: the lower row holds, as it was typed last.
        all.erase(
            std::remove_if(all.begin(), all.end(), [number](const RecordGroup &g) { return g.number == *number; }),
            all.end());
        all << RecordGroup{*number, name, control, 0};
    }
    return all;
}

QString GroupsDialog::problem() const
{
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QString typed = m_table->item(row, NumberColumn)->text().trimmed();
        const bool named = !m_table->item(row, NameColumn)->text().trimmed().isEmpty()
                           || m_table->item(row, ControlColumn)->checkState() == Qt::Checked;
        // Only the first such row is reported, counted from 1. A number alone, without name or
        // tick, is no problem.
        if (named && !numberOf(m_table->item(row, NumberColumn)))
            return Text(TextId::HistoryGroupNotNumber).arg(row + 1).arg(typed);
    }
    return QString();
}

void GroupsDialog::accept()
{
    const QString why = problem();
    // Set on each attempt, so the message goes away once the row is corrected.
    m_problem->setText(why);
    m_problem->setVisible(!why.isEmpty());
    if (why.isEmpty())
        QDialog::accept();
}

} // namespace tamers2
