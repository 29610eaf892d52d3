// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QVector>

#include "history/core/PeriodReport.h"
#include "history/core/QualityLimit.h"

class QLabel;
class QTableWidget;

namespace tamers2 {

// "Пределы…" of the history page: the lab's lower and upper bound for each
// measured quantity, a table of the quantity, "не менее" and "не более",
// an empty cell leaving that side open. It binds: what it gives is kept by
// SqlHistoryStore::setQualityLimits. A cell that is no number, or a lower
// bound above the upper, keeps the dialog open and says so.
class LimitsDialog : public QDialog
{
public:
    // One row per quantity (in this order), each limit's column among them.
    LimitsDialog(const QVector<ReportQuantity> &quantities, const QVector<QualityLimit> &limits, QWidget *parent);

    // The limits as the rows hold them (a row with both cells empty gives
    // none), or nothing with *why set (an operator text) when a row holds
    // what is no limit. Numbers with ',' or '.' decimals.
    std::optional<QVector<QualityLimit>> limits(QString *why) const;
    // The table and the line that says what is wrong, for tests.
    QTableWidget *table() const { return m_table; }
    QString problem() const;

    void accept() override;

private:
    QVector<ReportQuantity> m_quantities;
    QTableWidget *m_table;
    QLabel *m_problem;
};

// The quantities a limit may be set for: the history table's columns of
// measured values (`titled`: grid column and title, as ChartableColumns
// gives them, a field position one below the column), those of the limits
// already set, or, with neither, every titled column of the measurement
// table; by column.
QVector<ReportQuantity> LimitQuantities(const QVector<ReportQuantity> &titled, const QVector<QualityLimit> &limits);

} // namespace tamers2
