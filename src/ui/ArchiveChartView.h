// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QVector>
#include <QWidget>

#include "model/ArchiveChart.h"
#include "model/FileFailure.h"

#include <functional>

class QAbstractButton;
class QAbstractAxis;
class QAbstractSeries;
class QChart;
class QChartView;
class QComboBox;
class QPushButton;
class QValueAxis;

namespace tamers2 {

class OperatorDialogs;

// The measurement page's chart: one chosen column of the measurement table
// against the records' date and time, a point per record with its value on
// hover, and optionally a second column on an axis of its own at the right.
// Its bar switches the page between the table and the chart and saves the
// chart as PNG or SVG. The points come from ChartSeries; this widget only
// draws them.
class ArchiveChartView : public QWidget
{
    Q_OBJECT

public:
    explicit ArchiveChartView(QWidget *parent = nullptr);
    ~ArchiveChartView() override;

    // Charts `archive` and stands in for `table` while the chart is shown;
    // asks for file names and reports failures through `dialogs`, a saved
    // chart through `said`. All of them outlive this widget. Shows the table.
    void follow(const StringGrid &archive, QWidget *table, OperatorDialogs *dialogs,
                std::function<void(const QString &)> said = {});
    // Whose measurements are charted ("прибор № 5 (COM3)", an instrument's
    // name), for the caption of a saved chart; empty: nobody's in particular.
    void setSubject(const QString &subject);
    // What a saved chart is captioned: the columns charted, the subject and
    // the period of the points; empty while there is nothing to chart.
    QString caption() const;
    // Takes the table's columns and records anew, keeping the chosen columns
    // where the table still has them; called after every change of the table.
    void refresh();

    bool chartShown() const;
    void setChartShown(bool shown);

    // The grid columns charted: the first, and the second or 0.
    int firstColumn() const;
    int secondColumn() const;
    void chooseColumns(int first, int second);
    // Points per series as drawn, the first column's series first.
    QVector<int> pointCounts() const;
    // The gaps in the measurements to mark (GapsWithin the points' period),
    // as light bands across the plot; called before refresh().
    void setGaps(const QVector<ChartGap> &gaps);
    // The bands drawn now, cut to the points' period, oldest first.
    QVector<ChartGap> drawnGaps() const { return m_drawnGaps; }

    // What hovering at `position` (the chart view's viewport) shows: which
    // measurement (its number in the table), its date and time, the column
    // and the value of the point there, or an empty text.
    QString pointTextAt(const QPoint &position) const;

    // Writes the chart, as it is drawn now, to `fileName`: SVG for a name
    // ending in .svg, PNG otherwise. The file is replaced whole or not at
    // all; on failure returns false and says why in `failure`.
    bool save(const QString &fileName, FileFailure *failure) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillColumnChoices();
    void draw();
    void markGaps(const QVector<ChartGap> &gaps, QAbstractAxis *timeAxis, QValueAxis *valueAxis);
    void askAndSave();
    // "Измерение № …" of the archive's row, with its instrument where the table names one.
    QString measurementName(int row) const;

    const StringGrid *m_archive = nullptr;
    std::function<void(const QString &)> m_said;
    QString m_subject;
    QString m_period;
    QVector<ChartGap> m_gaps;
    QVector<ChartGap> m_drawnGaps;
    // The archive's row of every drawn point, by its dots.
    QHash<const QAbstractSeries *, QVector<int>> m_drawnRows;
    QWidget *m_table = nullptr;
    OperatorDialogs *m_dialogs = nullptr;

    QAbstractButton *m_showTable;
    QAbstractButton *m_showChart;
    QComboBox *m_first;
    QComboBox *m_second;
    QPushButton *m_save;
    QChartView *m_view;
    QChart *m_chart;
};

} // namespace tamers2
