// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ReportDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPrinter>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include "texts/Texts.h"

#include "model/FileFailure.h"
#include "model/ImageFiles.h"
#include "model/MeasuredValue.h"

#include "ui/OperatorDialogs.h"
#include "ui/PrintCommands.h"

#include "print/ReportPages.h"

namespace tamers2 {

namespace {

// Shows a period report as a table and hands the same report to the printer or to a PDF file.
// Choosing a grouping runs showGrouping, which asks the maker for a new report, keeps it in
// m_report and has fill rebuild the table from it. Printing and saving read m_report too, so they
// give the grouping last made, and give nothing while it is empty. A value that is missing becomes
// an empty cell, not a zero.
QString valueText(const std::optional<double> &value)
{
    return value ? FormatMeasuredValue(*value, QLocale()) : QString();
}

// The caller holds the item until appendRow hands it to the model, which then deletes it.
QStandardItem *cell(const QString &text, bool number)
{
    auto *item = new QStandardItem(text);
    item->setEditable(false);
    if (number)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

} // namespace

// The maker is kept and called again for each grouping, the first time at the end of this
// constructor, so what it captures must live as long as the dialog. `dialogs` is not owned.
ReportDialog::ReportDialog(Maker make, const QString &period, ReportChart chart, OperatorDialogs *dialogs,
                           QWidget *parent)
    : QDialog(parent)
    , m_make(std::move(make))
    , m_period(period)
    , m_chart(std::move(chart))
    , m_dialogs(dialogs)
    , m_grouping(new QComboBox(this))
    , m_note(new QLabel(this))
    , m_view(new QTableView(this))
    , m_model(new QStandardItemModel(this))
{
    setObjectName(QStringLiteral("dlgHistoryReport"));
    setWindowTitle(Text(TextId::ReportTitle));
    m_grouping->setObjectName(QStringLiteral("cbReportGrouping"));
    // The grouping travels as item data, not as the index, so entries can be reordered without
    // touching the handler or showGrouping.
    m_grouping->addItem(Text(TextId::ReportGroupColumn), int(ReportGrouping::Group));
    m_grouping->addItem(Text(TextId::ReportDayColumn), int(ReportGrouping::Day));
    m_grouping->addItem(Text(TextId::ReportDayAndGroup), int(ReportGrouping::DayAndGroup));
    m_grouping->addItem(Text(TextId::ReportInstrumentColumn), int(ReportGrouping::Instrument));
    m_view->setModel(m_model);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setWordWrap(false);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("%1: %2").arg(Text(TextId::ReportPeriodLabel), m_period), this));
    top->addStretch();
    top->addWidget(m_grouping);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    QPushButton *print = buttons->addButton(Text(TextId::ReportPrint), QDialogButtonBox::ActionRole);
    QPushButton *pdf = buttons->addButton(Text(TextId::ReportSavePdf), QDialogButtonBox::ActionRole);
    print->setObjectName(QStringLiteral("btnReportPrint"));
    pdf->setObjectName(QStringLiteral("btnReportPdf"));
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(m_note);
    layout->addWidget(m_view, 1);
    layout->addWidget(buttons);
    resize(900, 500);

    // activated comes only from the operator's choice, not from setCurrentIndex, so showGrouping
    // can set the box without being called again.
    connect(m_grouping, &QComboBox::activated, this,
            [this] { showGrouping(ReportGrouping(m_grouping->currentData().toInt())); });
    connect(print, &QPushButton::clicked, this, &ReportDialog::print);
    connect(pdf, &QPushButton::clicked, this, &ReportDialog::choosePdf);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    showGrouping(ReportGrouping::Group);
}

void ReportDialog::showGrouping(ReportGrouping grouping)
{
    // Keeps the box in step when the call comes from code and not from the box.
    m_grouping->setCurrentIndex(m_grouping->findData(int(grouping)));
    QString why;
    // When no report can be made the old one is dropped as well, so the table empties and the note
    // says why, instead of figures standing under the wrong grouping.
    m_report = m_make(grouping, &why);
    m_note->setText(why);
    m_note->setVisible(!m_report);
    fill();
}

void ReportDialog::fill()
{
    // clear drops the header along with the rows; the number of columns changes with the grouping
    // and the limits.
    m_model->clear();
    if (!m_report)
        return;
    const PeriodReport &report = *m_report;
    QStringList titles = ReportKeyTitles(report.grouping);
    // Counted before the name and count titles join the list, as the total row needs the key
    // columns alone.
    const int keys = int(titles.size());
    titles << Text(TextId::ReportNameColumn) << Text(TextId::ReportCountColumn);
    QVector<bool> limited;
    for (const ReportQuantity &quantity : report.quantities) {
        // addRow must put its cells in this same order. With one key column and two quantities,
        // the second with a limit, the table has 1 + 2 + 4 + 5 = 12 columns.
        for (const TextId stat :
             {TextId::ReportMeanColumn, TextId::ReportMinColumn, TextId::ReportMaxColumn, TextId::ReportSdColumn})
            titles << QStringLiteral("%1\n%2").arg(ShownText(quantity.title), Text(stat));
        limited << LimitOfColumn(report.limits, quantity.column).has_value();
        if (limited.constLast())
            titles << QStringLiteral("%1\n%2").arg(ShownText(quantity.title), Text(TextId::ReportOutsideColumn));
    }
    m_model->setHorizontalHeaderLabels(titles);
    auto addRow = [&](const QStringList &key, const QString &name, const ReportGroup &group) {
        QList<QStandardItem *> row;
        for (const QString &text : key)
            row << cell(text, false);
        row << cell(name, false) << cell(QString::number(group.count), true);
        for (int q = 0; q < report.quantities.size(); ++q) {
            const QuantitySums &sums = group.quantity.value(q);
            // The least and greatest values are shown only when a record was counted; otherwise
            // their cells stay empty.
            const bool any = sums.count > 0;
            row << cell(valueText(sums.mean()), true) << cell(any ? valueText(sums.min) : QString(), true)
                << cell(any ? valueText(sums.max) : QString(), true) << cell(valueText(sums.sd()), true);
            if (limited.at(q))
                row << cell(QString::number(group.outsideByQuantity.value(q)), true);
        }
        m_model->appendRow(row);
    };
    for (const ReportGroup &group : report.groups) {
        addRow(ReportKeyCells(group.key, report.grouping), group.key.name, group);
    }
    // One empty text per key column keeps the total's figures under their titles; with two keys
    // the row begins with the label, an empty key, an empty name and the count.
    QStringList total(keys);
    total[0] = Text(TextId::ReportTotalRow);
    addRow(total, QString(), report.totals);
    m_view->resizeColumnsToContents();
}

// The PDF is made in memory first, so nothing is written when there is no report or no bytes came
// out; the result is then false and `failure` is not filled in.
bool ReportDialog::savePdf(const QString &file, FileFailure *failure) const
{
    const QByteArray pdf = m_report ? PeriodReportPdf(*m_report, m_period, m_chart) : QByteArray();
    return !pdf.isEmpty() && SaveBytesToFile(pdf, file, failure);
}

void ReportDialog::print()
{
    // The painter reads m_report when it is called, so the report must still be there at that
    // moment.
    if (m_report)
        PreviewAndPrint(this, [this](QPrinter &printer) { PaintPeriodReport(printer, *m_report, m_period, m_chart); });
}

void ReportDialog::choosePdf()
{
    if (m_report)
        SavePdfAs(this, m_dialogs, QStringLiteral("report.pdf"),
                  [this](const QString &file, FileFailure *failure) { return savePdf(file, failure); });
}

} // namespace tamers2
