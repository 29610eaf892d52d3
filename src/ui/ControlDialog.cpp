// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ControlDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "texts/Texts.h"

#include "model/FileFailure.h"
#include "model/ImageFiles.h"

#include "history/server/HistoryFailureText.h"

#include "ui/OperatorDialogs.h"
#include "ui/PrintCommands.h"
#include "ui/WindowLanguage.h"

#include "print/ControlChartPages.h"

namespace tamers2 {

// Shows control charts on screen and as PDF, with the broken rules listed under the chart. The
// dialog asks its maker function once for the charts with a computed reference, then fills three
// combo boxes from them in turn: group, instrument, quantity. A change of choice or reference ends
// in showChosen, which copies the matching chart into m_shown; the view, the labels, the table and
// the output all read that copy. With a reference entered by hand the maker is asked again, and
// the combo boxes keep listing the first answer.
ControlChartView::ControlChartView(QWidget *parent)
    : QWidget(parent)
{
    setMinimumHeight(220);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void ControlChartView::setChart(const ControlChart *chart)
{
    // The pointer is kept and not copied, and update() only schedules the painting, so the chart
    // is read after this call has returned.
    m_chart = chart;
    update();
}

void ControlChartView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The white ground is painted first, so a view without a chart shows a blank white area.
    painter.fillRect(rect(), Qt::white);
    if (m_chart)
        PaintLeveyJennings(painter, QRectF(rect()), *m_chart);
}

ControlDialog::ControlDialog(Maker make, const QString &period, qint64 instrumentId, OperatorDialogs *dialogs,
                             QWidget *parent)
    : QDialog(parent)
    , m_make(std::move(make))
    , m_period(period)
    , m_dialogs(dialogs)
    , m_group(new QComboBox(this))
    , m_instrument(new QComboBox(this))
    , m_quantity(new QComboBox(this))
    , m_given(new QCheckBox(Text(TextId::ControlGiveReference), this))
    , m_mean(new QDoubleSpinBox(this))
    , m_sd(new QDoubleSpinBox(this))
    , m_reference(new QLabel(this))
    , m_note(new QLabel(this))
    , m_view(new ControlChartView(this))
    , m_table(new QTableView(this))
    , m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("dlgHistoryControl"));
    setWindowTitle(Text(TextId::ControlTitle));
    m_group->setObjectName(QStringLiteral("cbControlGroup"));
    m_instrument->setObjectName(QStringLiteral("cbControlInstrument"));
    m_quantity->setObjectName(QStringLiteral("cbControlQuantity"));
    m_given->setObjectName(QStringLiteral("chkControlReference"));
    m_view->setObjectName(QStringLiteral("ChartControl"));
    m_table->setObjectName(QStringLiteral("GridControlViolations"));
    for (QDoubleSpinBox *box : {m_mean, m_sd}) {
        box->setDecimals(3);
        box->setRange(-1e6, 1e6);
        box->setEnabled(false);
    }
    // Narrows the range set in the loop above: 0.001 is the smallest positive value three decimals
    // can hold, so the entered deviation cannot be zero or negative.
    m_sd->setMinimum(0.001);
    for (QLabel *label : {m_reference, m_note}) {
        // Failure texts and chart texts go into these labels; as plain text, a "<" in them is
        // shown and not read as markup.
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
    }
    m_table->setModel(m_model);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->verticalHeader()->hide();
    m_table->horizontalHeader()->setStretchLastSection(true);

    auto *choice = new QHBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("%1: %2").arg(Text(TextId::ReportPeriodLabel), m_period), this));
    choice->addSpacing(12);
    choice->addWidget(m_group);
    choice->addWidget(new QLabel(Text(TextId::ReportInstrumentColumn), this));
    choice->addWidget(m_instrument);
    choice->addWidget(new QLabel(Text(TextId::ControlQuantityLabel), this));
    choice->addWidget(m_quantity);
    choice->addStretch();
    auto *reference = new QHBoxLayout;
    reference->addWidget(m_given);
    reference->addWidget(new QLabel(Text(TextId::ControlMeanLabel), this));
    reference->addWidget(m_mean);
    reference->addWidget(new QLabel(Text(TextId::ReportSdColumn), this));
    reference->addWidget(m_sd);
    reference->addStretch();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // Both extra buttons have the action role, so a click on them leaves the dialog open; Close is
    // the one that arrives as rejected.
    QPushButton *print = buttons->addButton(Text(TextId::ReportPrint), QDialogButtonBox::ActionRole);
    QPushButton *pdf = buttons->addButton(Text(TextId::ReportSavePdf), QDialogButtonBox::ActionRole);
    print->setObjectName(QStringLiteral("btnControlPrint"));
    pdf->setObjectName(QStringLiteral("btnControlPdf"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(choice);
    layout->addLayout(reference);
    layout->addWidget(m_reference);
    layout->addWidget(m_view, 3);
    layout->addWidget(m_note);
    layout->addWidget(m_table, 1);
    layout->addWidget(buttons);
    resize(900, 650);

    QString why;
    // The default choice asks for the charts with their computed references. A failure text put
    // into the note here survives the showChosen at the end, which returns before it touches the
    // note when there is no chart.
    if (auto all = m_make(ControlChoice{}, &why))
        m_all = *all;
    else
        m_note->setText(why);
    // An empty result without a reason gets its own text; testing why keeps a failure text from
    // being overwritten.
    if (m_all.isEmpty() && why.isEmpty())
        m_note->setText(Text(TextId::ControlNoValues));
    QVector<int> groups;
    for (const ControlChart &chart : m_all) {
        if (!groups.contains(chart.group)) {
            groups << chart.group;
            m_group->addItem(ControlGroupText(chart), chart.group);
        }
    }
    // A single group leaves nothing to choose. The hidden box still supplies the current group to
    // the code that filters by it.
    m_group->setVisible(groups.size() > 1);
    fillInstruments();
    // Zero stands for no preferred instrument. The search covers the first group's instruments,
    // the ones just listed; when it finds nothing, the first entry stays chosen.
    if (const int found = m_instrument->findData(instrumentId); found >= 0 && instrumentId != 0) {
        m_instrument->setCurrentIndex(found);
        fillQuantities();
    }

    // activated comes from the operator's choice and not from setCurrentIndex, so code that moves
    // these boxes has to refill the lists below and call showChosen itself.
    connect(m_group, &QComboBox::activated, this, [this] {
        fillInstruments();
        showChosen();
    });
    connect(m_instrument, &QComboBox::activated, this, [this] {
        fillQuantities();
        showChosen();
    });
    connect(m_quantity, &QComboBox::activated, this, &ControlDialog::showChosen);
    connect(m_given, &QCheckBox::toggled, this, [this](bool on) {
        m_mean->setEnabled(on);
        m_sd->setEnabled(on);
        showChosen();
    });
    // Stepping or typing in a box emits this at once, so while the reference is given by hand a
    // new value has the charts made again.
    connect(m_mean, &QDoubleSpinBox::valueChanged, this, &ControlDialog::showChosen);
    connect(m_sd, &QDoubleSpinBox::valueChanged, this, &ControlDialog::showChosen);
    connect(print, &QPushButton::clicked, this, &ControlDialog::print);
    connect(pdf, &QPushButton::clicked, this, &ControlDialog::choosePdf);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showChosen();
}

void ControlDialog::fillInstruments()
{
    m_instrument->clear();
    const int group = m_group->currentData().toInt();
    for (const ControlChart &chart : m_all) {
        // m_all has a chart for each quantity, so an instrument can occur several times; findData
        // lets it into the list once.
        if (chart.group == group && m_instrument->findData(chart.instrumentId) < 0)
            m_instrument->addItem(
                ControlInstrumentText(chart.instrumentNumber, chart.instrumentName),
                chart.instrumentId);
    }
    // Adding to the emptied box made its first instrument current, and the quantities are filtered
    // by that, so this has to come last.
    fillQuantities();
}

void ControlDialog::fillQuantities()
{
    // Each quantity shown in the window's language, kept as the history names it.
    const QString chosen = m_quantity->currentData().toString();
    // Clearing also loses the current entry, which is why the chosen quantity was read beforehand.
    m_quantity->clear();
    const int group = m_group->currentData().toInt();
    const qint64 instrument = m_instrument->currentData().toLongLong();
    for (const ControlChart &chart : m_all) {
        if (chart.group == group && chart.instrumentId == instrument)
            m_quantity->addItem(ShownText(chart.quantity), chart.quantity);
    }
    // The same quantity on another instrument, when it has one.
    m_quantity->setCurrentIndex(std::max(0, m_quantity->findData(chosen)));
}

// Goes from group to instrument to quantity because filling one list depends on the current entry
// of the list above it; a later step could not find its entry in a list not yet refilled.
bool ControlDialog::choose(int group, qint64 instrumentId, const QString &quantity)
{
    const int groupIndex = m_group->findData(group);
    if (groupIndex < 0)
        return false;
    m_group->setCurrentIndex(groupIndex);
    fillInstruments();
    const int instrumentIndex = m_instrument->findData(instrumentId);
    if (instrumentIndex < 0)
        return false;
    m_instrument->setCurrentIndex(instrumentIndex);
    fillQuantities();
    const int quantityIndex = m_quantity->findData(quantity);
    if (quantityIndex < 0)
        return false;
    m_quantity->setCurrentIndex(quantityIndex);
    showChosen();
    return true;
}

void ControlDialog::setReference(const std::optional<ControlReference> &given)
{
    // Without the blockers the two values and the tick would each run showChosen and have the
    // charts made with a half-set reference. The handler of the tick is silenced too, so the boxes
    // are enabled by hand below, and showChosen runs once at the end.
    const QSignalBlocker meanQuiet(m_mean);
    const QSignalBlocker sdQuiet(m_sd);
    const QSignalBlocker givenQuiet(m_given);
    if (given) {
        m_mean->setValue(given->mean);
        m_sd->setValue(given->sd);
    }
    m_given->setChecked(given.has_value());
    m_mean->setEnabled(given.has_value());
    m_sd->setEnabled(given.has_value());
    showChosen();
}

QString ControlDialog::note() const { return m_note->text(); }

void ControlDialog::showChosen()
{
    // The view may still point into m_shown. No painting happens before setChart below hands it
    // the new chart or null, so that call must stay ahead of the early return.
    m_shown.reset();
    m_model->clear();
    const int group = m_group->currentData().toInt();
    const qint64 instrument = m_instrument->currentData().toLongLong();
    const QString quantity = m_quantity->currentData().toString();
    auto isChosen = [&](const ControlChart &chart) {
        return chart.group == group && chart.instrumentId == instrument && chart.quantity == quantity;
    };
    QVector<ControlChart> charts = m_all;
    // The entered reference is applied by making the charts of this quantity anew; m_all keeps the
    // computed ones, so clearing the tick brings them back without another call.
    if (m_given->isChecked() && !quantity.isEmpty()) {
        QString why;
        const auto made =
            m_make(ControlChoice{quantity, ControlReference{m_mean->value(), m_sd->value(), false}}, &why);
        if (!made)
            m_note->setText(why);
        // After a failure the list is empty, no chart matches, and the early return below leaves
        // the reason standing in the note.
        charts = made.value_or(QVector<ControlChart>());
    }
    for (const ControlChart &chart : charts) {
        if (isChosen(chart))
            m_shown = chart;
    }
    m_view->setChart(m_shown ? &*m_shown : nullptr);
    m_reference->setText(m_shown ? ControlReferenceText(*m_shown) : QString());
    if (!m_shown)
        return;
    // The lab's entry starts from what the chart is checked against.
    if (!m_given->isChecked() && m_shown->check.reference) {
        // Blocked because valueChanged would call showChosen again from within itself. The boxes
        // round to three decimals: a computed mean of 3.2456 appears as 3.246, and 3.246 is what
        // is used once the reference is ticked. A ticked entry is not overwritten.
        const QSignalBlocker meanQuiet(m_mean);
        const QSignalBlocker sdQuiet(m_sd);
        m_mean->setValue(m_shown->check.reference->mean);
        m_sd->setValue(m_shown->check.reference->sd);
    }
    const QVector<QStringList> rows = ControlViolationRows(*m_shown);
    // Without a reference nothing could be checked, so the note stays empty and does not claim
    // that there are no violations.
    m_note->setText(!m_shown->check.reference ? QString()
                    : rows.isEmpty()          ? Text(TextId::ControlNoViolations)
                                              : Text(TextId::ControlViolationsHeading));
    // Set on each showing because clear() above removed the headers together with the rows.
    m_model->setHorizontalHeaderLabels(
        {Text(TextId::ControlRuleColumn), Text(TextId::ControlKindColumn), Text(TextId::ControlRecordsColumn)});
    for (const QStringList &row : rows) {
        QList<QStandardItem *> items;
        for (const QString &text : row) {
            auto *item = new QStandardItem(text);
            item->setEditable(false);
            items << item;
        }
        m_model->appendRow(items);
    }
    m_table->resizeColumnToContents(0);
    m_table->resizeColumnToContents(1);
}

bool ControlDialog::savePdf(const QString &file, FileFailure *failure) const
{
    // Without a chart the bytes are empty and the result is false: the file is not written and
    // *failure stays as the caller left it.
    const QByteArray pdf = m_shown ? ControlChartsPdf({*m_shown}, m_period) : QByteArray();
    return !pdf.isEmpty() && SaveBytesToFile(pdf, file, failure);
}

void ControlDialog::print()
{
    // The print and PDF buttons stay enabled without a chart, so both handlers check for one
    // themselves.
    if (m_shown)
        PreviewAndPrint(this, [this](QPrinter &printer) { PaintControlCharts(printer, {*m_shown}, m_period); });
}

void ControlDialog::choosePdf()
{
    if (m_shown)
        SavePdfAs(this, m_dialogs, QStringLiteral("control.pdf"),
                  [this](const QString &file, FileFailure *failure) { return savePdf(file, failure); });
}

void RunControlDialog(const QString &file, const HistoryFilter &filter, OperatorDialogs *dialogs, QWidget *parent)
{
    HistoryFilter period = filter;
    // Dropping the instrument and the number from the copy lets the dialog offer all instruments
    // of the period; the filter's own instrument serves below as the first choice.
    period.instrumentId.reset();
    period.number.reset();
    // File and period are captured by value, as the dialog calls this again for entered
    // references. why is written without a check, so callers must pass a valid pointer.
    auto make = [file, period](const ControlChoice &choice, QString *why) {
        HistoryFailure failure = HistoryFailure::None;
        auto made = ControlChartsOfHistoryFile(file, period, choice, &failure);
        if (!made)
            *why = HistoryFailureDetail(failure, HistoryLocation::File(file));
        return made;
    };
    ControlDialog dialog(make, FilterPeriodText(filter), filter.instrumentId.value_or(0), dialogs, parent);
    dialog.exec();
}

} // namespace tamers2
