// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "history/core/PeriodReport.h"

#include "print/ReportPages.h"

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QStandardItemModel;
class QTableView;

namespace tamers2 {

class OperatorDialogs;
struct FileFailure;

// "Отчёт…" of the history page: the period's report under the grouping the
// operator chooses, as a table, printed (preview, any printer) or saved as
// a PDF file. It only binds: the report comes from `make` (HistoryReport on
// the history), its pages from ReportPages. A quantity with a quality limit
// has a column of the records outside it.
class ReportDialog : public QDialog
{
public:
    // The report under a grouping, or nothing with *why set (an operator text).
    using Maker = std::function<std::optional<PeriodReport>(ReportGrouping grouping, QString *why)>;

    // `chart`: the period's chart printed with the report (the page's).
    ReportDialog(Maker make, const QString &period, ReportChart chart, OperatorDialogs *dialogs, QWidget *parent);

    // The report shown; null when the last one could not be made.
    const PeriodReport *report() const { return m_report ? &*m_report : nullptr; }
    // Makes the report anew under `grouping`.
    void showGrouping(ReportGrouping grouping);
    // The shown report as PDF into `file` (left as it was on failure).
    bool savePdf(const QString &file, FileFailure *failure) const;
    // The table's model, for tests.
    const QStandardItemModel *table() const { return m_model; }

private:
    void fill();
    void print();
    void choosePdf();

    Maker m_make;
    QString m_period;
    ReportChart m_chart;
    OperatorDialogs *m_dialogs;
    std::optional<PeriodReport> m_report;
    QComboBox *m_grouping;
    QLabel *m_note;
    QTableView *m_view;
    QStandardItemModel *m_model;
};

} // namespace tamers2
