// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include "history/core/HistoryPeriod.h"
#include "history/core/HistoryRows.h"
#include "history/core/HistoryStore.h"

#include "print/ReportPages.h"

#include <optional>

class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QPushButton;
class QSpinBox;
class QTableView;
class QTimer;
class QWidget;

namespace tamers2 {

class ArchiveChartView;
class ElidedLabel;
class HistoryGrid;
class LastControlLine;

// The periods the history page offers, in the list's order.
inline constexpr HistoryPeriod kHistoryPeriods[] = {HistoryPeriod::Today, HistoryPeriod::Week, HistoryPeriod::Month,
                                                    HistoryPeriod::All, HistoryPeriod::Between};
int HistoryPeriodIndex(HistoryPeriod period);

// The history page's controls, made and laid out in its tab: the filters
// on top, the facts and the lab's buttons, the server's lines, the chart and
// the table, and the settings below what they govern. Names are the ones the
// tests and the pictures find them by.
struct HistoryPageWidgets
{
    explicit HistoryPageWidgets(QWidget *tab);
    // The words of every control (again when the language changes).
    void applyTexts();
    // The columns share the table's width: titles and the first screenful
    // of values measured, the room left over shared out.
    void fitColumns();

    // The period chosen and the filter of the controls.
    HistoryPeriod chosenPeriod() const;
    HistoryFilter filter() const;
    // What the status line and the span say of a "с – по" whose start is
    // after its end; empty for any other period or range.
    QString reversedRange() const;
    // The count and first and last date of the records shown.
    void showSpan(const QVector<HistoryRow> &rows);
    // "с – по" chosen anew: it begins with the days the records shown span.
    void spanDates(const QVector<HistoryRow> &rows);
    // The instruments after "Все приборы", the one with id `keep` chosen
    // (else all); names read-only where they are the lab's.
    void showInstruments(const QVector<HistoryInstrument> &instruments, qint64 keep, bool readOnly);
    // The chosen instrument's number and last port beside the list.
    void showInstrumentDetail(const QVector<HistoryInstrument> &instruments);
    // The records shown (the table's model reset): the instrument's column
    // and the chart's subject, the columns' widths and the span.
    void showRecords(const QVector<HistoryRow> &rows, const QVector<HistoryInstrument> &instruments);
    // A name typed over the chosen instrument's: nothing (and the list's
    // name back) when none is chosen or the text is empty or unchanged.
    std::optional<QString> typedName();
    // Whether the history took the typed name: the list keeps it, else shows the old one.
    bool nameTaken(bool taken);
    // The health and gaps lines; an empty one is hidden.
    void showHealthAndGaps(const QString &healthText, const QString &gapsText);
    // The chart marks the gaps the line lists.
    void markGaps(const QVector<HistoryGap> &gaps);
    // The chart as it stands, for the report: its columns of `grid`, its gaps.
    ReportChart chartAsShown(const HistoryGrid &grid) const;

    QWidget *tab;
    QComboBox *instrument;
    QLabel *instrumentLabel;
    QLabel *instrumentDetail;
    QLabel *periodLabel;
    QComboBox *period;
    QDateEdit *from;
    QDateEdit *to;
    QLabel *span;
    QLabel *health;
    QLabel *gaps;
    ElidedLabel *server;
    QPushButton *serverButton;
    QPushButton *reportButton;
    QPushButton *groupsButton;
    QPushButton *limitsButton;
    QPushButton *controlButton;
    LastControlLine *lastControl;
    QPushButton *pushNow;
    QLabel *serverNote;
    QCheckBox *merge;
    QCheckBox *autoRead;
    QSpinBox *autoMinutes;
    // Runs while "Читать новые измерения автоматически" is on, every so many minutes.
    QTimer *autoTimer;
    ArchiveChartView *chart;
    QTableView *table;
};

} // namespace tamers2
