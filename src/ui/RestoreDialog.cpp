// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/RestoreDialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/PageSpecs.h"

#include "ui/OperatorDialogs.h"
#include "ui/WindowLocale.h"

#include <algorithm>

namespace tamers2 {

namespace {

// Lets the operator choose one source, a backup row or a snapshot file, and tick what of it to
// write back. Both ways lead to choose, which loads the file into m_source and ticks the pages it
// holds; updateButtons then works out which controls can be used. Nothing is written here: the
// outcome is what source, pages and setClock return. The helpers treat a page other than
// Page::Print as the indicators, so they fit just the two pages handled here.
QString pageText(Page page) { return Text(page == Page::Print ? TextId::RestoreReceipt : TextId::RestoreIndicators); }

} // namespace

// m_backups is declared before m_table, so it already holds the moved list when its size sets the
// row count; the parameter must not be used for that. `dialogs` is kept as a reference and must
// outlive the dialog.
RestoreDialog::RestoreDialog(QList<Backup> backups, OperatorDialogs &dialogs, QWidget *parent)
    : QDialog(parent)
    , m_backups(std::move(backups))
    , m_dialogs(dialogs)
    , m_table(new QTableWidget(int(m_backups.size()), 5, this))
    , m_snapshot(new QPushButton(Text(TextId::RestoreFromSnapshot), this))
    , m_receipt(new QCheckBox(pageText(Page::Print), this))
    , m_indicators(new QCheckBox(pageText(Page::ExtInd), this))
    , m_clock(new QCheckBox(Text(TextId::RestoreSetClock), this))
    , m_label(new QLabel(this))
    , m_restore(new QPushButton(Text(TextId::RestoreStart), this))
{
    setWindowTitle(Text(TextId::RestoreCaption));
    m_table->setObjectName(QStringLiteral("RestoreBackups"));
    m_table->setHorizontalHeaderLabels({Text(TextId::RestoreColumnTime), Text(TextId::RestoreColumnDevice),
                                        Text(TextId::RestoreColumnPort), Text(TextId::RestoreColumnVersion),
                                        Text(TextId::RestoreColumnPage)});
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab goes on to the next control, as from every list of the window.
    m_table->setTabKeyNavigation(false);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    // A row's number is its index in m_backups, which the selection handler relies on; sorting the
    // table would break that.
    for (int row = 0; row < m_backups.size(); ++row) {
        const Backup &backup = m_backups.at(row);
        const QStringList cells{DateTimeWithSeconds(backup.time), QString::number(backup.place.device),
                                backup.place.port, QString::number(backup.versionCode), pageText(backup.page)};
        for (int column = 0; column < cells.size(); ++column)
            m_table->setItem(row, column, new QTableWidgetItem(cells.at(column)));
    }
    m_table->resizeColumnsToContents();
    m_label->setWordWrap(true);
    m_restore->setDefault(true);
    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_restore, QDialogButtonBox::AcceptRole);
    buttons->addButton(Text(TextId::CancelButton), QDialogButtonBox::RejectRole);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(Text(TextId::RestoreHint), this));
    layout->addWidget(m_table);
    layout->addWidget(m_snapshot, 0, Qt::AlignLeft);
    layout->addWidget(m_label);
    layout->addWidget(m_receipt);
    layout->addWidget(m_indicators);
    layout->addWidget(m_clock);
    layout->addWidget(buttons);
    resize(640, 420);

    // A row the operator picks (a click, the arrows, Space) is selected; the
    // current cell alone also moves when Tab brings the focus into the table,
    // and that must not replace the file chosen.
    connect(m_table, &QTableWidget::itemSelectionChanged, this, [this] {
        const QList<QTableWidgetItem *> picked = m_table->selectedItems();
        // Clearing the selection fires this signal too, with nothing picked, and must not load a
        // file.
        if (!picked.isEmpty() && picked.first()->row() < m_backups.size())
            choose(m_backups.at(picked.first()->row()).file);
    });
    connect(m_snapshot, &QPushButton::clicked, this, [this] {
        const QString extension = QLatin1String(kSnapshotSuffix);
        const QString file = m_dialogs.openFileName(
            this, {Text(TextId::BinaryFilesFilter), QStringLiteral("*.") + extension, extension, {}});
        // With no file named, the earlier source and the selected row stay as they are.
        if (file.isEmpty())
            return;
        // The table must not go on marking a backup that is no longer the source. It also lets the
        // operator go back to that same row, since a row still selected would send no change.
        m_table->clearSelection();
        choose(file);
    });
    // toggled also comes when choose sets the ticks, so updateButtons can run with one page box
    // still to be set; choose calls it once more at its end.
    for (QCheckBox *box : {m_receipt, m_indicators, m_clock})
        connect(box, &QCheckBox::toggled, this, &RestoreDialog::updateButtons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    updateButtons();
}

// A new source ticks each page it holds and replaces the operator's ticks; the clock box is left
// alone. A source with Page::Print alone gives a ticked receipt box and an unticked, disabled
// indicators box. After a failed load m_source is empty, so both page boxes are cleared and the
// restore button is off.
void RestoreDialog::choose(const QString &file)
{
    FileFailure failure;
    m_source = LoadRestoreSource(file, &failure);
    m_label->setText(m_source ? Text(TextId::RestoreSourceShown).arg(QDir::toNativeSeparators(file))
                              : FileFailureMessage(failure));
    for (Page page : {Page::Print, Page::ExtInd}) {
        const bool held =
            m_source && std::find(m_source->pages.begin(), m_source->pages.end(), page) != m_source->pages.end();
        pageBox(page)->setChecked(held);
    }
    updateButtons();
}

void RestoreDialog::updateButtons()
{
    for (Page page : {Page::Print, Page::ExtInd}) {
        pageBox(page)->setEnabled(
            m_source && std::find(m_source->pages.begin(), m_source->pages.end(), page) != m_source->pages.end());
    }
    // Comes after the loop because pages counts only enabled boxes. The clock alone is enough to
    // start, but not without a source.
    m_restore->setEnabled(m_source && (!pages().empty() || m_clock->isChecked()));
}

// The order is fixed by the loop, not by the order of ticking. Asking for enabled as well as
// ticked keeps out a page the source lacks, even if code ticked its box.
std::vector<Page> RestoreDialog::pages() const
{
    std::vector<Page> ticked;
    for (Page page : {Page::Print, Page::ExtInd}) {
        if (pageBox(page)->isChecked() && pageBox(page)->isEnabled())
            ticked.push_back(page);
    }
    return ticked;
}

bool RestoreDialog::setClock() const { return m_clock->isChecked(); }

QCheckBox *RestoreDialog::pageBox(Page page) const { return page == Page::Print ? m_receipt : m_indicators; }

} // namespace tamers2
