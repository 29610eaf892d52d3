// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QWidget>

#include "history/core/ControlChart.h"
#include "history/sql/ControlCharts.h"

#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QStandardItemModel;
class QTableView;

namespace tamers2 {

class OperatorDialogs;
struct FileFailure;

// A Levey–Jennings chart painted on screen as on paper (ControlChartPages).
class ControlChartView : public QWidget
{
public:
    explicit ControlChartView(QWidget *parent);
    // Shown until the next call; null: none. The chart must outlive the view's use of it.
    void setChart(const ControlChart *chart);
    QSize sizeHint() const override { return {720, 300}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const ControlChart *m_chart = nullptr;
};

// "Контроль…" of the history page: the control milk's chart of the
// instrument and quantity the operator chooses, against the reference the
// lab enters or the one computed from the first control values (said which),
// its Westgard violations listed under it; printed or saved as PDF. It only
// binds: the charts come from `make` (ControlCharts on the history), their
// painting and texts from ControlChartPages.
class ControlDialog : public QDialog
{
public:
    // The charts of a choice, or nothing with *why set (an operator text).
    using Maker = std::function<std::optional<QVector<ControlChart>>(const ControlChoice &choice, QString *why)>;

    // `instrumentId`: the instrument chosen first, when it has a chart.
    ControlDialog(Maker make, const QString &period, qint64 instrumentId, OperatorDialogs *dialogs, QWidget *parent);

    // The chart shown; null when there is none.
    const ControlChart *chart() const { return m_shown ? &*m_shown : nullptr; }
    // Chooses the chart of that group, instrument and quantity (its title as
    // the history keeps it, in Russian; false: there is none).
    bool choose(int group, qint64 instrumentId, const QString &quantity);
    // The lab's reference for the chosen quantity, or nothing: the computed one.
    void setReference(const std::optional<ControlReference> &given);
    // The shown chart as PDF into `file` (left as it was on failure).
    bool savePdf(const QString &file, FileFailure *failure) const;
    // For tests: the violations' list and the chart's view.
    const QStandardItemModel *violations() const { return m_model; }
    ControlChartView *chartView() const { return m_view; }
    QString note() const;

private:
    void fillInstruments();
    void fillQuantities();
    void showChosen();
    void print();
    void choosePdf();

    Maker m_make;
    QString m_period;
    OperatorDialogs *m_dialogs;
    QVector<ControlChart> m_all; // every chart, each against its computed reference
    std::optional<ControlChart> m_shown;
    QComboBox *m_group;
    QComboBox *m_instrument;
    QComboBox *m_quantity;
    QCheckBox *m_given;
    QDoubleSpinBox *m_mean;
    QDoubleSpinBox *m_sd;
    QLabel *m_reference;
    QLabel *m_note;
    ControlChartView *m_view;
    QTableView *m_table;
    QStandardItemModel *m_model;
};

// Opens the dialog on the control milk of the SQLite history in `file`
// within the filter's period, the filter's instrument chosen first.
void RunControlDialog(const QString &file, const HistoryFilter &filter, OperatorDialogs *dialogs, QWidget *parent);

} // namespace tamers2
