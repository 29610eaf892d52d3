// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/ArchiveChartView.h"

#include <QAreaSeries>
#include <QBuffer>
#include <QButtonGroup>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateTimeAxis>
#include <QDir>
#include <QFileInfo>
#include <QGraphicsLayout>
#include <QHBoxLayout>
#include <QLegendMarker>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScatterSeries>
#include <QSvgGenerator>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>
#include <QValueAxis>

#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/MeasuredValue.h"

#include "ui/OperatorDialogs.h"
#include "ui/WindowLanguage.h"

#include "print/ReportPages.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// Shows one or two columns of a measurement table as lines over time, switches between that table
// and the chart, names the point under the mouse and saves the picture as PNG or SVG. follow()
// supplies the grid, the table widget, the dialogs and the status callback. refresh() refills the
// column lists and calls draw(), which rebuilds the series, the axes and the records of drawn
// rows, gaps and period. The tooltips, pointCounts() and caption() read what the last draw left,
// so a changed grid or new gaps show only after another draw.
constexpr qreal kPointSize = 7;
constexpr qreal kSmallPointSize = 3;
// Runs a long series is thinned to for drawing (about a chart's width in pixels).
constexpr int kDrawnRuns = 1000;
// Up to this many points each gets its full-size marker.
constexpr int kDottedPoints = 500;
constexpr int kTimeTicks = 6;
const QString kSvgSuffix = QStringLiteral("svg");

// The x of `point` is milliseconds since the epoch and y the measured value, as draw() stores
// them. An empty `measurement` drops the first line, leaving the time and then "title: value".
QString PointText(const QString &measurement, const QString &title, const QPointF &point)
{
    const QLocale locale;
    const QDateTime time = QDateTime::fromMSecsSinceEpoch(qint64(point.x()));
    const QString head = measurement.isEmpty() ? QString() : measurement + QLatin1Char('\n');
    return head + ChartTimeText(time) + QLatin1Char('\n') + title + QStringLiteral(": ")
           + FormatMeasuredValue(point.y(), locale);
}

// The grid column chosen in `box`, or 0.
int ChosenColumn(const QComboBox *box) { return box->currentIndex() < 0 ? 0 : box->currentData().toInt(); }

} // namespace

ArchiveChartView::ArchiveChartView(QWidget *parent)
    : QWidget(parent)
{
    auto *showTable = new QToolButton(this);
    auto *showChart = new QToolButton(this);
    showTable->setObjectName(QStringLiteral("btnShowTable"));
    showChart->setObjectName(QStringLiteral("btnShowChart"));
    showTable->setText(Text(TextId::ShowTable));
    showChart->setText(Text(TextId::ShowChart));
    auto *modes = new QButtonGroup(this);
    for (QToolButton *button : {showTable, showChart}) {
        button->setCheckable(true);
        modes->addButton(button);
    }
    // Checked before buttonToggled is connected below, so the slot does not run while the combo
    // boxes and the view are still unset.
    showTable->setChecked(true);
    m_showTable = showTable;
    m_showChart = showChart;

    m_first = new QComboBox(this);
    m_first->setObjectName(QStringLiteral("cmbChartColumn"));
    m_second = new QComboBox(this);
    m_second->setObjectName(QStringLiteral("cmbChartSecondColumn"));
    m_save = new QPushButton(Text(TextId::SaveChart), this);
    m_save->setObjectName(QStringLiteral("btnSaveChart"));

    // Created without a parent because the chart view on the next lines takes ownership of the
    // chart.
    m_chart = new QChart;
    m_chart->legend()->setAlignment(Qt::AlignTop);
    m_view = new QChartView(m_chart, this);
    m_view->setObjectName(QStringLiteral("ChartView"));
    m_view->setRenderHint(QPainter::Antialiasing);
    // Without tracking, move events come only while a button is held, and the tooltips would not
    // follow a plain hover. The viewport, not the view, receives the mouse, so the filter is
    // installed there.
    m_view->viewport()->setMouseTracking(true);
    m_view->viewport()->installEventFilter(this);

    auto *bar = new QHBoxLayout;
    bar->addWidget(showTable);
    bar->addWidget(showChart);
    bar->addSpacing(12);
    bar->addWidget(m_first);
    bar->addWidget(m_second);
    bar->addStretch();
    bar->addWidget(m_save);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(bar);
    layout->addWidget(m_view, 1);

    // A switch toggles both buttons and so runs this twice. Each run reads the state of the chart
    // button instead of the signal's arguments, so both runs agree. The setChecked() inside
    // setChartShown() then finds its button already checked and the recursion ends.
    connect(modes, &QButtonGroup::buttonToggled, this,
            [this](QAbstractButton *, bool) { setChartShown(m_showChart->isChecked()); });
    connect(m_first, &QComboBox::currentIndexChanged, this, &ArchiveChartView::draw);
    connect(m_second, &QComboBox::currentIndexChanged, this, &ArchiveChartView::draw);
    connect(m_save, &QPushButton::clicked, this, &ArchiveChartView::askAndSave);
    setChartShown(false);
}

ArchiveChartView::~ArchiveChartView() = default;

// Keeps the address of `archive`, not a copy, so the grid must outlive its use here. The table is
// stored before setChartShown(false), which makes it visible again. Call refresh() after the grid
// changes; nothing here watches it.
void ArchiveChartView::follow(const StringGrid &archive, QWidget *table, OperatorDialogs *dialogs,
                              std::function<void(const QString &)> said)
{
    m_archive = &archive;
    m_table = table;
    m_dialogs = dialogs;
    m_said = std::move(said);
    setChartShown(false);
    refresh();
}

bool ArchiveChartView::chartShown() const { return m_showChart->isChecked(); }

// Checking one button unchecks the other through the exclusive group, so the buttons themselves
// hold the mode and chartShown() needs no field of its own.
void ArchiveChartView::setChartShown(bool shown)
{
    (shown ? m_showChart : m_showTable)->setChecked(true);
    for (QWidget *part : {static_cast<QWidget *>(m_first), static_cast<QWidget *>(m_second),
                          static_cast<QWidget *>(m_save), static_cast<QWidget *>(m_view)})
        part->setVisible(shown);
    // Still null when the constructor makes its call, before follow() has run.
    if (m_table)
        m_table->setVisible(!shown);
    // Only the bar while the table is shown; the page's whole height for the chart.
    setSizePolicy(QSizePolicy::Preferred, shown ? QSizePolicy::Expanding : QSizePolicy::Fixed);
}

int ArchiveChartView::firstColumn() const { return ChosenColumn(m_first); }

int ArchiveChartView::secondColumn() const { return ChosenColumn(m_second); }

// Takes grid column numbers, not list positions. A number not in the list gives -1 from findData()
// and falls back to entry 0: the first chartable column, or "no second column". Each index that
// really changes triggers its own draw().
void ArchiveChartView::chooseColumns(int first, int second)
{
    m_first->setCurrentIndex(std::max(m_first->findData(first), 0));
    m_second->setCurrentIndex(std::max(m_second->findData(second), 0));
}

// Counts the points as drawn, after thinning, with one entry per drawn column. Lines share their
// points with the dots, so only the scatter series are counted; gap bands are left out too.
QVector<int> ArchiveChartView::pointCounts() const
{
    QVector<int> counts;
    for (QAbstractSeries *series : m_chart->series()) {
        if (auto *points = qobject_cast<QScatterSeries *>(series))
            counts.append(int(points->count()));
    }
    return counts;
}

// Only stores the gaps; they appear at the next draw(), so set them before refresh().
void ArchiveChartView::setGaps(const QVector<ChartGap> &gaps) { m_gaps = gaps; }

void ArchiveChartView::refresh()
{
    // Clearing and refilling the lists changes their current index, which would call draw() on
    // half-filled lists. With signals blocked there is one draw, after both lists are complete.
    const QSignalBlocker blockFirst(m_first);
    const QSignalBlocker blockSecond(m_second);
    fillColumnChoices();
    draw();
}

// Both lists anew from the table's columns; a choice whose title is still
// there stays.
void ArchiveChartView::fillColumnChoices()
{
    // Choices are remembered by title because a column's number may differ once the table's
    // columns change.
    const QString first = m_first->currentText();
    // Entry 0 means no second column. It is remembered as an empty string so that it goes back to
    // entry 0 without a search.
    const QString second = m_second->currentIndex() > 0 ? m_second->currentText() : QString();
    m_first->clear();
    m_second->clear();
    // The data value 0 stands for no column: draw() skips it. Grid column 0 holds the measurement
    // number, so it does not clash with a charted column.
    m_second->addItem(Text(TextId::NoSecondColumn), 0);
    if (m_archive) {
        for (const ChartColumn &column : ChartableColumns(*m_archive)) {
            m_first->addItem(ShownText(column.title), column.column);
            m_second->addItem(ShownText(column.title), column.column);
        }
    }
    m_first->setCurrentIndex(std::max(m_first->findText(first), 0));
    m_second->setCurrentIndex(second.isEmpty() ? 0 : std::max(m_second->findText(second), 0));
}

// Read by caption() when a file is saved, so no redraw is needed.
void ArchiveChartView::setSubject(const QString &subject) { m_subject = subject; }

// Gives the column titles joined by commas, then the subject and the period. It is empty when the
// last draw had no points, because draw() clears the period and sets it only when there is
// something to show.
QString ArchiveChartView::caption() const
{
    QStringList titles;
    for (QAbstractSeries *series : m_chart->series()) {
        if (qobject_cast<QScatterSeries *>(series))
            titles << series->name();
    }
    if (titles.isEmpty() || m_period.isEmpty())
        return {};
    const QString whose = m_subject.isEmpty() ? m_period : m_subject + QStringLiteral(", ") + m_period;
    return Text(TextId::ChartCaption).arg(titles.join(QStringLiteral(", ")), whose);
}

void ArchiveChartView::draw()
{
    // This deletes the series, whose addresses are the keys of m_drawnRows, so that map is cleared
    // along with them.
    m_chart->removeAllSeries();
    m_drawnRows.clear();
    m_drawnGaps.clear();
    m_period.clear();
    for (QAbstractAxis *axis : m_chart->axes()) {
        m_chart->removeAxis(axis);
        // removeAxis() hands ownership back to the caller; without the delete each redraw would
        // leak its axes.
        delete axis;
    }
    auto *timeAxis = new QDateTimeAxis;
    // Date over time: a label as narrow as a date.
    timeAxis->setFormat(ChartAxisFormat());
    timeAxis->setTickCount(kTimeTicks);
    m_chart->addAxis(timeAxis, Qt::AlignBottom);

    const int columns[] = {firstColumn(), secondColumn()};
    const Qt::Alignment sides[] = {Qt::AlignLeft, Qt::AlignRight};
    bool anyPoint = false;
    QDateTime from;
    QDateTime to;
    QValueAxis *firstAxis = nullptr;
    for (int i = 0; i < 2; ++i) {
        // Skips a list with nothing chosen, and a second column equal to the first, which would
        // only draw the same line twice.
        if (!m_archive || columns[i] == 0 || (i == 1 && columns[1] == columns[0]))
            continue;
        const QVector<ChartPoint> points = ChartSeries(*m_archive, columns[i]);
        const QString title = ShownText(m_archive->cell(columns[i], 0));
        auto *line = new QLineSeries;
        auto *dots = new QScatterSeries;
        line->setName(title);
        dots->setName(title);
        dots->setMarkerSize(kPointSize);
        // The range is taken from the full series, before thinning. `from` and `to` are shared by
        // both passes, so the time axis covers both columns.
        double low = points.isEmpty() ? 0 : points.constFirst().value;
        double high = low;
        for (const ChartPoint &point : points) {
            low = std::min(low, point.value);
            high = std::max(high, point.value);
            from = from.isValid() ? std::min(from, point.time) : point.time;
            to = to.isValid() ? std::max(to, point.time) : point.time;
        }
        // A long history is thinned for drawing only: its peaks and its range stay.
        QList<QPointF> drawn;
        // Runs parallel to `drawn`: entry i is the grid row of drawn point i. After thinning, a
        // point's index no longer tells its row, and pointTextAt() needs the row to name the
        // measurement.
        QVector<int> rows;
        for (const ChartPoint &point : DrawnPoints(points, kDrawnRuns)) {
            drawn.append(QPointF(qreal(point.time.toMSecsSinceEpoch()), point.value));
            rows.append(point.row);
        }
        m_drawnRows.insert(dots, rows);
        line->replace(drawn);
        dots->replace(drawn);
        // Judged by the full count, not the thinned one: 500 points keep the large marker, 501 get
        // the small one.
        if (points.size() > kDottedPoints)
            dots->setMarkerSize(kSmallPointSize);
        anyPoint = anyPoint || !points.isEmpty();
        m_chart->addSeries(line);
        m_chart->addSeries(dots);
        // The chart's theme gives a series its colour when it is added, so the line's colour can
        // be copied to the dots only after both addSeries() calls.
        dots->setColor(line->color());
        dots->setBorderColor(line->color());
        auto *valueAxis = new QValueAxis;
        valueAxis->setTitleText(title);
        // A tenth of the span is left free above and below: values from 3 to 4 give an axis from
        // 2.9 to 4.1. A flat series has no span, so it takes a tenth of its value but at least 1:
        // a constant 50 gives 45 to 55, a constant 0 gives -1 to 1.
        const double pad = high > low ? (high - low) * 0.1 : std::max(1.0, std::abs(high) * 0.1);
        valueAxis->setRange(low - pad, high + pad);
        m_chart->addAxis(valueAxis, sides[i]);
        firstAxis = firstAxis ? firstAxis : valueAxis;
        for (QAbstractSeries *series : {static_cast<QAbstractSeries *>(line), static_cast<QAbstractSeries *>(dots)}) {
            series->attachAxis(timeAxis);
            series->attachAxis(valueAxis);
        }
        // Line and dots carry the same name; hiding the marker of the dots leaves one legend entry
        // per column.
        for (QLegendMarker *marker : m_chart->legend()->markers(dots))
            marker->setVisible(false);
    }
    if (anyPoint) {
        // A single moment still gets an axis an hour wide.
        timeAxis->setRange(from == to ? from.addSecs(-1800) : from, from == to ? to.addSecs(1800) : to);
        m_period = Text(TextId::ChartPeriod).arg(ChartTimeText(from), ChartTimeText(to));
        // Comes after the value axis has its range, since the bands take their height from it.
        // firstAxis is not null here: the pass that found a point also created an axis.
        markGaps(GapsWithin(m_gaps, from, to), timeAxis, firstAxis);
    }
    m_chart->setTitle(anyPoint ? QString() : Text(TextId::NothingToChart));
    // Axis numbers with the decimal separator of the table.
    m_chart->setLocale(QLocale());
    m_chart->setLocalizeNumbers(true);
    m_save->setEnabled(anyPoint);
}

// Each gap a band from the first axis's bottom to its top, see-through so
// the lines drawn before it still show; one legend entry for them all.
void ArchiveChartView::markGaps(const QVector<ChartGap> &gaps, QAbstractAxis *timeAxis, QValueAxis *valueAxis)
{
    QColor colour = ReportChartGapColour();
    colour.setAlpha(140);
    bool named = false;
    for (const ChartGap &gap : gaps) {
        auto *upper = new QLineSeries;
        auto *lower = new QLineSeries;
        const qreal after = qreal(gap.after.toMSecsSinceEpoch());
        const qreal before = qreal(gap.before.toMSecsSinceEpoch());
        upper->append({QPointF(after, valueAxis->max()), QPointF(before, valueAxis->max())});
        lower->append({QPointF(after, valueAxis->min()), QPointF(before, valueAxis->min())});
        auto *band = new QAreaSeries(upper, lower);
        // An area series does not own its boundary lines. As children of the band they are deleted
        // with it when draw() removes the series.
        upper->setParent(band);
        lower->setParent(band);
        band->setName(Text(TextId::ReportChartGap));
        band->setColor(colour);
        band->setBorderColor(colour);
        m_chart->addSeries(band);
        band->attachAxis(timeAxis);
        band->attachAxis(valueAxis);
        for (QLegendMarker *marker : m_chart->legend()->markers(band))
            marker->setVisible(!named);
        named = true;
        m_drawnGaps.append(gap);
    }
}

QString ArchiveChartView::pointTextAt(const QPoint &position) const
{
    // The nearest point within a marker's size.
    QString text;
    // One more than the reach, since the test below is strict: with a marker size of 7, an offset
    // of 3 and 4 pixels (7 in all) hits, and 4 and 4 (8) misses. On a tie the point found first
    // stays.
    int nearest = int(kPointSize) + 1;
    for (QAbstractSeries *series : m_chart->series()) {
        auto *dots = qobject_cast<QScatterSeries *>(series);
        if (!dots)
            continue;
        const QList<QPointF> points = dots->points();
        const QVector<int> rows = m_drawnRows.value(dots);
        for (qsizetype i = 0; i < points.size(); ++i) {
            // Passing the series makes the mapping use its own value axis, which differs between
            // the two columns. The result goes from chart to scene to viewport coordinates, those
            // of the mouse position.
            const QPointF inChart = m_chart->mapToPosition(points.at(i), dots);
            const int distance = (m_view->mapFromScene(m_chart->mapToScene(inChart)) - position).manhattanLength();
            if (distance < nearest) {
                nearest = distance;
                text = PointText(i < rows.size() ? measurementName(rows.at(i)) : QString(), dots->name(), points.at(i));
            }
        }
    }
    return text;
}

bool ArchiveChartView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_view->viewport() && event->type() == QEvent::MouseMove) {
        const QPoint position = static_cast<QMouseEvent *>(event)->position().toPoint();
        const QString text = pointTextAt(position);
        if (text.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(m_view->viewport()->mapToGlobal(position), text, m_view);
    }
    // The move is not swallowed; the view still handles it after the tooltip is updated.
    return QWidget::eventFilter(watched, event);
}

bool ArchiveChartView::save(const QString &fileName, FileFailure *failure) const
{
    // Drawn into memory first, then saved as every file of the program is,
    // so a full disk or a read-only folder is told apart as there.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    const QSize size = m_view->size();
    bool drawn = false;
    // A file leaves the window: it names what, whose and when.
    const QString shownTitle = m_chart->title();
    m_chart->setTitle(caption());
    // The new title changes the room left for the plot. Activating the layout now applies that
    // before the rendering below, instead of at a later pass of the event loop.
    m_chart->layout()->activate();
    // Any suffix other than svg, in either case, or none at all, is written as PNG.
    if (QFileInfo(fileName).suffix().compare(kSvgSuffix, Qt::CaseInsensitive) == 0) {
        QSvgGenerator svg;
        svg.setOutputDevice(&buffer);
        svg.setSize(size);
        svg.setViewBox(QRect(QPoint(), size));
        svg.setTitle(caption());
        QPainter painter(&svg);
        m_view->render(&painter);
        // Ending the painter completes the SVG in the buffer, so it must happen before the bytes
        // are used; its result tells whether drawing succeeded.
        drawn = painter.end();
    } else {
        drawn = m_view->grab().save(&buffer, "PNG");
    }
    // Restored before the failure check, so the window gets its own title back on both paths.
    m_chart->setTitle(shownTitle);
    if (!drawn) {
        if (failure) {
            failure->kind = FileFailureKind::WriteError;
            failure->writing = true;
            failure->fileName = fileName;
            failure->systemReason = QStringLiteral("the chart could not be drawn");
        }
        return false;
    }
    return SaveBytesToFile(buffer.data(), fileName, failure);
}

void ArchiveChartView::askAndSave()
{
    if (!m_dialogs)
        return;
    const FileFilter filter{Text(TextId::ImageFilesFilter), QStringLiteral("*.png *.svg"), QStringLiteral("png"), {}};
    const QString name = m_dialogs->saveFileName(this, filter, QString());
    // An empty name means no file was chosen; nothing is saved or reported.
    if (name.isEmpty())
        return;
    FileFailure failure;
    // Said on the status line as every command's end is, a failure in a box too.
    const bool saved = save(name, &failure);
    const QString message =
        saved ? Text(TextId::ChartSavedStatus).arg(QDir::toNativeSeparators(name)) : FileFailureMessage(failure);
    if (m_said)
        m_said(message);
    if (!saved)
        m_dialogs->showError(this, message);
}

// Row 0 holds the headings, so valid rows start at 1. A row outside the grid gives an empty name,
// and the tooltip then goes without its first line.
QString ArchiveChartView::measurementName(int row) const
{
    if (!m_archive || row < 1 || row >= m_archive->rowCount())
        return {};
    const QString number = m_archive->cell(0, row);
    QString name = number.isEmpty() ? QString() : Text(TextId::ChartMeasurementNumber).arg(number);
    // In a history of several instruments the record's instrument too.
    for (int col = 1; col < m_archive->colCount(); ++col) {
        // Headings pass through ShownText() for display, so the instrument column is looked up by
        // its SourceText() form and not by the title on screen.
        if (m_archive->cell(col, 0) == SourceText(TextId::HistoryInstrumentTitle)
            && !m_archive->cell(col, row).isEmpty())
            name += QStringLiteral(", ") + ShownInstrumentName(m_archive->cell(col, row));
    }
    return name;
}

} // namespace tamers2
