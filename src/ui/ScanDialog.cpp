// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ScanDialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include "texts/Texts.h"

#include "ui/GaugeText.h"

namespace tamers2 {

// Scans a range of instrument numbers and collects those that answered in a table. searchClicked
// starts or stops m_scan, whose signals feed showProgress and addAnswer and, at the end,
// scanFinished. The dialog is accepted in two ways: choose takes the number and version of one
// row, while the job button fills m_jobNumbers from the ticks and leaves m_chosen unset. Both of
// these, and closing, stop the scan before the dialog ends.
ScanDialog::ScanDialog(const QString &port, SerialPortFactory ports, QWidget *parent)
    : QDialog(parent)
    , m_scan(port, std::move(ports))
    , m_from(new QSpinBox(this))
    , m_to(new QSpinBox(this))
    , m_search(new QPushButton(Text(TextId::ScanStart), this))
    , m_progress(new QProgressBar(this))
    , m_status(new QLabel(this))
    , m_table(new QTableWidget(0, 3, this))
    , m_choose(new QPushButton(Text(TextId::ScanChoose), this))
    , m_job(new QPushButton(Text(TextId::FleetCommand), this))
{
    setWindowTitle(Text(TextId::FindDeviceTitle) + QStringLiteral(" — ") + port);
    const ScanRange defaults;
    // The whole range of quint16, to which the values are cast when the scan starts.
    for (QSpinBox *box : {m_from, m_to})
        box->setRange(0, 65535);
    m_from->setValue(defaults.first);
    m_to->setValue(defaults.last);

    m_progress->setRange(0, 100);
    m_progress->setValue(0);
    m_progress->setAlignment(Qt::AlignCenter);
    m_status->setWordWrap(true);
    m_table->setHorizontalHeaderLabels(
        {Text(TextId::ScanNumberTitle), Text(TextId::ScanVersionTitle), Text(TextId::ScanVersionTextTitle)});
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_choose->setEnabled(false);
    m_job->setEnabled(false);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    // Only the text changes; the button keeps its reject role and so ends in ScanDialog::reject.
    buttons->button(QDialogButtonBox::Cancel)->setText(Text(TextId::ScanClose));
    buttons->addButton(m_job, QDialogButtonBox::ActionRole);
    buttons->addButton(m_choose, QDialogButtonBox::AcceptRole);

    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Text(TextId::ScanNumbersFrom), this), 0, 0);
    layout->addWidget(m_from, 0, 1);
    layout->addWidget(new QLabel(Text(TextId::ScanNumbersTo), this), 0, 2);
    layout->addWidget(m_to, 0, 3);
    layout->addWidget(m_search, 0, 4);
    layout->addWidget(m_progress, 1, 0, 1, 5);
    layout->addWidget(m_table, 2, 0, 1, 5);
    layout->addWidget(m_status, 3, 0, 1, 5);
    layout->addWidget(buttons, 4, 0, 1, 5);
    layout->setColumnStretch(4, 1);

    connect(m_search, &QPushButton::clicked, this, &ScanDialog::searchClicked);
    connect(&m_scan, &InstrumentScan::progress, this, &ScanDialog::showProgress);
    connect(&m_scan, &InstrumentScan::answered, this, &ScanDialog::addAnswer);
    connect(&m_scan, &InstrumentScan::finished, this, &ScanDialog::scanFinished);
    connect(m_table, &QTableWidget::itemSelectionChanged, this,
            [this] { m_choose->setEnabled(!m_table->selectedItems().isEmpty()); });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, &ScanDialog::choose);
    // The signal also fires while addAnswer sets up a row, so the ticks are counted anew each time
    // instead of being tracked.
    connect(m_table, &QTableWidget::itemChanged, this, [this] { m_job->setEnabled(!tickedNumbers().empty()); });
    connect(m_job, &QPushButton::clicked, this, [this] {
        // Filled only here, so the list stays empty when the dialog ends in another way.
        m_jobNumbers = tickedNumbers();
        m_scan.stop();
        accept();
    });
    // Goes to choose and not straight to accept, so the button cannot end the dialog without a
    // selected row.
    connect(buttons, &QDialogButtonBox::accepted, this, &ScanDialog::choose);
    connect(buttons, &QDialogButtonBox::rejected, this, &ScanDialog::reject);
    resize(460, 360);
}

// Esc and the window's close button come here as well, so the scan does not run on behind a closed
// dialog.
void ScanDialog::reject()
{
    m_scan.stop();
    QDialog::reject();
}

void ScanDialog::searchClicked()
{
    // The same button stops a running scan.
    if (m_scan.running()) {
        m_scan.stop();
        return;
    }
    // A range typed backwards is asked the right way round.
    const int first = qMin(m_from->value(), m_to->value());
    const int last = qMax(m_from->value(), m_to->value());
    // The ticks and the selection go with the rows, so answers of two searches do not mix.
    m_table->setRowCount(0);
    m_status->clear();
    m_progress->setValue(0);
    m_progress->setFormat(GaugeText(0, 0));
    // Done before start, so that a scan ending within that call still has its button and range
    // boxes turned back by scanFinished.
    m_search->setText(Text(TextId::Stop));
    m_from->setEnabled(false);
    m_to->setEnabled(false);
    m_scan.start({quint16(first), quint16(last)});
}

void ScanDialog::showProgress(int asked, int total)
{
    // The division rounds down, so 100 is not shown before the last number is asked: 199 of 200
    // gives 19900 / 200 = 99. A total of zero counts as complete and is not divided by.
    const int percent = total > 0 ? int(qint64(asked) * 100 / total) : 100;
    m_progress->setValue(percent);
    m_progress->setFormat(GaugeText(percent, m_scan.elapsedMs()));
    m_status->setText(QStringLiteral("%1 %2 %3").arg(Text(TextId::ScanAsked)).arg(asked).arg(Text(TextId::ScanOf))
                      + QLatin1Char(' ') + QString::number(total));
}

// Rows stand in the order the answers arrive. The first cell must hold the bare number, since
// choose and tickedNumbers read it back from the text.
void ScanDialog::addAnswer(const ScanAnswer &answer)
{
    const int row = m_table->rowCount();
    m_table->insertRow(row);
    const QStringList cells{QString::number(answer.number), QString::number(answer.versionCode), answer.versionText};
    for (int col = 0; col < cells.size(); ++col)
        m_table->setItem(row, col, new QTableWidgetItem(cells.at(col)));
    // The tick chooses the instrument for a job over several.
    QTableWidgetItem *number = m_table->item(row, 0);
    number->setFlags(number->flags() | Qt::ItemIsUserCheckable);
    // The flag alone draws no box; the item needs a check state before one appears.
    number->setCheckState(Qt::Unchecked);
    // Selecting the first answer turns the choose button on through the selection handler. Later
    // answers leave the operator's selection alone.
    if (row == 0)
        m_table->selectRow(0);
}

// The controls come back before the outcome is looked at, so another search can follow a failure.
// Rows that arrived before a failure stay in the table and can still be chosen.
void ScanDialog::scanFinished()
{
    m_search->setText(Text(TextId::ScanStart));
    m_from->setEnabled(true);
    m_to->setEnabled(true);
    if (m_scan.failure() != LinkFailure::None) {
        m_status->setText(IsPortOpenFailure(m_scan.failure())
                              ? Text(TextId::PortOpenError) + QStringLiteral(" ") + m_scan.port()
                              : Text(TextId::ActionNotCompleted));
        return;
    }
    const qint64 answered = qint64(m_scan.answers().size());
    if (answered == 0) {
        m_status->setText(Text(TextId::ScanNothingFound));
        return;
    }
    // The verb has to agree with the number, so it is picked apart from the noun that Counted
    // supplies. The hint about ticks is added only from two answers on.
    const TextId verb = NounFormAfter(answered) == NounForm::One ? TextId::ScanAnsweredOne : TextId::ScanAnsweredMany;
    QString status = Text(verb).arg(Counted(answered, CountedNoun::Instrument)) + QStringLiteral(". ")
                     + Text(TextId::ScanChooseHint);
    if (answered > 1)
        status += QStringLiteral(". ") + Text(TextId::ScanTickHint);
    m_status->setText(status);
}

// Reads the table itself, so the numbers come in row order and belong to the rows now shown.
std::vector<quint16> ScanDialog::tickedNumbers() const
{
    std::vector<quint16> numbers;
    for (int row = 0; row < m_table->rowCount(); ++row) {
        const QTableWidgetItem *number = m_table->item(row, 0);
        if (number && number->checkState() == Qt::Checked)
            numbers.push_back(quint16(number->text().toUInt()));
    }
    return numbers;
}

// Serves both the button and a double click, whose cell position is ignored in favour of the
// selected row. With no row selected the dialog stays open.
void ScanDialog::choose()
{
    const QList<QTableWidgetItem *> selected = m_table->selectedItems();
    if (selected.isEmpty())
        return;
    const int row = selected.constFirst()->row();
    m_chosen = quint16(m_table->item(row, 0)->text().toUInt());
    m_chosenVersionCode = m_table->item(row, 1)->text();
    m_scan.stop();
    accept();
}

} // namespace tamers2
