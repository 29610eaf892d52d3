// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/LimitsDialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QRegularExpression>
#include <QTableWidget>
#include <QVBoxLayout>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/MeasuredValue.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// Lets the operator edit a lower and an upper bound for each quantity and turns the cells back
// into limits. LimitQuantities prepares the rows, the constructor writes the bounds with
// boundText, and limits() reads them with boundOf. accept() closes the dialog only when limits()
// succeeds; the caller then calls limits() again for the result.
enum Column { QuantityColumn, LowerColumn, UpperColumn, ColumnCount };

// Writes the fewest digits that read back as the same double, without digit groups: 1027.5 becomes
// "1027,5" where the decimal sign is a comma.
QString boundText(const std::optional<double> &bound)
{
    return bound ? QString::number(*bound, 'g', QLocale::FloatingPointShortest)
                       .replace(QLatin1Char('.'), QLocale().decimalPoint())
                 : QString();
}

// A bound as typed: empty for none, a number as the regional settings
// write it (digit groups too: "1 027,5"), or with either decimal sign.
bool boundOf(QString text, std::optional<double> &bound)
{
    // An empty text leaves the bound as the caller passed it, so the caller has to start from
    // nullopt.
    text = text.trimmed();
    if (text.isEmpty())
        return true;
    bool ok = false;
    bound = QLocale().toDouble(text, &ok);
    if (!ok) {
        // Second try, for the other decimal sign: under English settings "1 027,5" fails above,
        // becomes "1027.5" here and is read as 1027.5.
        text.remove(QRegularExpression(QStringLiteral("\\s"))).replace(QLatin1Char(','), QLatin1Char('.'));
        bound = QLocale::c().toDouble(text, &ok);
    }
    // "inf" and "nan" are read as numbers too, but are no bound. After a failure the bound may
    // still hold a value, which the caller must drop.
    return ok && std::isfinite(*bound);
}

} // namespace

QVector<ReportQuantity> LimitQuantities(const QVector<ReportQuantity> &titled, const QVector<QualityLimit> &limits)
{
    QVector<ReportQuantity> all = titled;
    // A column already in the list is skipped, so a title given in `titled` wins over
    // ReportQuantityTitle.
    const auto add = [&all](int column) {
        if (std::none_of(all.cbegin(), all.cend(), [column](const ReportQuantity &q) { return q.column == column; }))
            all << ReportQuantity{column, ReportQuantityTitle(column)};
    };
    for (const QualityLimit &limit : limits)
        add(limit.column);
    if (all.isEmpty()) {
        // The measurement table's titled columns start at field 2.
        for (int column = 2; column < 2 + int(MeasurementColumns().size()); ++column)
            add(column);
    }
    std::sort(all.begin(), all.end(),
              [](const ReportQuantity &a, const ReportQuantity &b) { return a.column < b.column; });
    return all;
}

// Row i of the table belongs to m_quantities[i], and limits() relies on it. A limit whose column
// is not among the quantities gets no row, and so would be lost from the result.
LimitsDialog::LimitsDialog(const QVector<ReportQuantity> &quantities, const QVector<QualityLimit> &limits,
                           QWidget *parent)
    : QDialog(parent)
    , m_quantities(quantities)
    , m_table(new QTableWidget(int(quantities.size()), ColumnCount, this))
    , m_problem(new QLabel(this))
{
    setObjectName(QStringLiteral("dlgHistoryLimits"));
    setWindowTitle(Text(TextId::HistoryLimitsCaption));
    m_table->setObjectName(QStringLiteral("GridHistoryLimits"));
    m_table->setHorizontalHeaderLabels({Text(TextId::ReportQuantityColumn), Text(TextId::HistoryLimitsLowerColumn),
                                        Text(TextId::HistoryLimitsUpperColumn)});
    m_table->horizontalHeader()->setSectionResizeMode(QuantityColumn, QHeaderView::Stretch);
    m_table->verticalHeader()->hide();
    for (int row = 0; row < quantities.size(); ++row) {
        auto *title = new QTableWidgetItem(quantities.at(row).title);
        // Enabled alone: the title can be neither edited nor selected.
        title->setFlags(Qt::ItemIsEnabled);
        m_table->setItem(row, QuantityColumn, title);
        const auto limit = LimitOfColumn(limits, quantities.at(row).column);
        // A side without a bound still gets an item, with empty text, because limits() uses the
        // items without a null check.
        auto *lower = new QTableWidgetItem(boundText(limit ? limit->lower : std::nullopt));
        auto *upper = new QTableWidgetItem(boundText(limit ? limit->upper : std::nullopt));
        for (QTableWidgetItem *bound : {lower, upper})
            bound->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        m_table->setItem(row, LowerColumn, lower);
        m_table->setItem(row, UpperColumn, upper);
    }
    m_problem->setObjectName(QStringLiteral("lblHistoryLimitsProblem"));
    m_problem->setStyleSheet(QStringLiteral("color: #b00000"));
    m_problem->hide();
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addWidget(m_problem);
    layout->addWidget(buttons);
    resize(480, 420);
    connect(buttons, &QDialogButtonBox::accepted, this, &LimitsDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

// Stops at the first bad row, so *why names one problem at a time; it is left untouched on success
// and must not be null.
std::optional<QVector<QualityLimit>> LimitsDialog::limits(QString *why) const
{
    QVector<QualityLimit> all;
    for (int row = 0; row < m_quantities.size(); ++row) {
        QualityLimit limit{m_quantities.at(row).column, std::nullopt, std::nullopt};
        for (const int column : {int(LowerColumn), int(UpperColumn)}) {
            const QString text = m_table->item(row, column)->text();
            if (!boundOf(text, column == LowerColumn ? limit.lower : limit.upper)) {
                *why = Text(TextId::HistoryLimitNotNumber).arg(m_quantities.at(row).title, text.trimmed());
                return std::nullopt;
            }
        }
        if (LimitCrossed(limit)) {
            *why = Text(TextId::HistoryLimitsCrossed).arg(m_quantities.at(row).title);
            return std::nullopt;
        }
        if (limit.lower || limit.upper)
            all << limit;
    }
    return all;
}

// isHidden tells of the label's own hide(), so this works even when the dialog is not on the
// screen.
QString LimitsDialog::problem() const { return m_problem->isHidden() ? QString() : m_problem->text(); }

void LimitsDialog::accept()
{
    QString why;
    // Tests whether there is a result at all: an empty list, with every bound cleared, is valid
    // and closes the dialog.
    if (!limits(&why)) {
        m_problem->setText(why);
        m_problem->show();
        return;
    }
    m_problem->hide();
    QDialog::accept();
}

} // namespace tamers2
