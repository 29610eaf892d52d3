// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/HistoryPageWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveChart.h"

#include "history/core/HistoryStore.h"
#include "history/sql/HistoryReport.h"

#include "ui/ArchiveChartView.h"
#include "ui/ElidedLabel.h"
#include "ui/HistoryGrid.h"
#include "ui/LastControlLine.h"
#include "ui/MeasurementTable.h"
#include "ui/StoredSettings.h"
#include "ui/WindowLanguage.h"

#include <algorithm>

namespace tamers2 {

namespace {

// Takes what the store would keep unchanged (BoundedName), and nothing else.
class BoundedNameValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    // Never Intermediate: a keystroke that would spoil the name is refused at once, so typing
    // cannot leave a name the store would alter.
    State validate(QString &input, int &) const override { return BoundedName(input) == input ? Acceptable : Invalid; }
};

TextId PeriodText(HistoryPeriod period)
{
    switch (period) {
    case HistoryPeriod::Today:
        return TextId::HistoryPeriodToday;
    case HistoryPeriod::Week:
        return TextId::HistoryPeriodWeek;
    case HistoryPeriod::Month:
        return TextId::HistoryPeriodMonth;
    case HistoryPeriod::All:
        return TextId::HistoryPeriodAll;
    case HistoryPeriod::Between:
        return TextId::HistoryPeriodBetween;
    }
    // Reached only by a value outside the enumerators above; without it such a value would leave
    // the function with no result.
    return TextId::HistoryPeriodAll;
}

// A date field that takes a whole date typed over its whole text: the
// digits go to the day first, then on to the month and the year.
class DateField final : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QLineEdit *edit = lineEdit();
        // Keys such as the arrows carry no text, so the emptiness check has to come before at(0).
        // With only one section selected the digit belongs to that section and nothing is moved.
        // The section is changed before the base class sees the key, so that this same digit
        // already starts the day.
        if (!event->text().isEmpty() && event->text().at(0).isDigit() && edit->hasSelectedText()
            && edit->selectedText() == edit->text())
            setSelectedSection(QDateTimeEdit::DaySection);
        QDateEdit::keyPressEvent(event);
    }
};

// Returns the widget with its own type, so that it can be created, named and stored within one
// member initializer.
template <typename T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

// The position in kHistoryPeriods is also the row in the period list, as applyTexts() fills it in
// that order: Month gives 2. A period missing from the array would give 5, one past the last row.
int HistoryPeriodIndex(HistoryPeriod period)
{
    return int(std::find(std::begin(kHistoryPeriods), std::end(kHistoryPeriods), period) - std::begin(kHistoryPeriods));
}

// Every control is a child of the tab, which deletes it; the struct only points at them. Members
// are initialized in the order the header declares them, so `tab` has to stay declared first: the
// others are built from it.
HistoryPageWidgets::HistoryPageWidgets(QWidget *tab_)
    : tab(tab_)
    , instrument(Named(new QComboBox(tab), "cmbHistoryInstrument"))
    , instrumentLabel(new QLabel(tab))
    , instrumentDetail(Named(new QLabel(tab), "lblHistoryInstrument"))
    , periodLabel(new QLabel(tab))
    , period(Named(new QComboBox(tab), "cmbHistoryPeriod"))
    , from(Named(new DateField(tab), "dateHistoryFrom"))
    , to(Named(new DateField(tab), "dateHistoryTo"))
    , span(Named(new QLabel(tab), "lblHistorySpan"))
    , health(Named(new QLabel(tab), "lblHistoryHealth"))
    , gaps(Named(new QLabel(tab), "lblHistoryGaps"))
    , server(Named(new ElidedLabel(tab), "lblHistoryServer"))
    , serverButton(Named(new QPushButton(tab), "btnHistoryServer"))
    , reportButton(Named(new QPushButton(tab), "btnHistoryReport"))
    , groupsButton(Named(new QPushButton(tab), "btnHistoryGroups"))
    , limitsButton(Named(new QPushButton(tab), "btnHistoryLimits"))
    , controlButton(Named(new QPushButton(tab), "btnHistoryControl"))
    , lastControl(new LastControlLine(tab))
    , pushNow(Named(new QPushButton(tab), "btnHistoryPushNow"))
    , serverNote(Named(new QLabel(tab), "lblHistoryServerNote"))
    , merge(Named(new QCheckBox(tab), "chkHistoryMerge"))
    , autoRead(Named(new QCheckBox(tab), "chkHistoryAutoRead"))
    , autoMinutes(Named(new QSpinBox(tab), "spinHistoryAutoRead"))
    , autoTimer(new QTimer(tab))
    , chart(Named(new ArchiveChartView(tab), "ChartHistory"))
    , table(Named(new QTableView(tab), "GridHistory"))
{
    // The operator's name for an instrument is typed into the list itself.
    instrument->setEditable(true);
    // Enter adds no new entry; the typed text stays in the field until typedName() picks it up.
    instrument->setInsertPolicy(QComboBox::NoInsert);
    instrument->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    instrument->setMinimumContentsLength(14);
    // A name holds no control character and fits the store's limit as typed.
    instrument->lineEdit()->setMaxLength(kNameLimit);
    instrument->setValidator(new BoundedNameValidator(instrument));
    // The port came from outside: shown as it is, never as markup.
    instrumentDetail->setTextFormat(Qt::PlainText);
    for (QLabel *label : {health, gaps}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->hide();
    }
    for (QDateEdit *edit : {from, to}) {
        edit->setCalendarPopup(true);
        edit->setDate(QDate::currentDate());
    }
    merge->setChecked(true);
    // The range goes in before the value, since a spin box clamps a value to the range it has at
    // that moment.
    autoMinutes->setRange(kAutoReadMinutesRange.first, kAutoReadMinutesRange.second);
    autoMinutes->setValue(10);
    autoMinutes->setEnabled(false);
    // Set by hand, as the connection that follows the spin box is made only below: 10 minutes are
    // 600000 ms.
    autoTimer->setInterval(autoMinutes->value() * 60000);
    // The timer is the context object, so the connection ends with it. The lambda holds the
    // address of this struct, which therefore has to stay where it was built.
    QObject::connect(autoRead, &QCheckBox::toggled, autoTimer, [this](bool on) {
        autoMinutes->setEnabled(on);
        if (on)
            autoTimer->start();
        else
            autoTimer->stop();
    });
    // A running timer starts its wait anew with the new interval; a stopped one stays stopped.
    QObject::connect(autoMinutes, &QSpinBox::valueChanged, autoTimer,
                     [this](int minutes) { autoTimer->setInterval(minutes * 60000); });
    pushNow->hide();
    serverNote->setWordWrap(true);
    serverNote->setTextFormat(Qt::PlainText); // names the server and what it said: never markup
    serverNote->setTextInteractionFlags(Qt::TextSelectableByMouse);

    table->verticalHeader()->hide();
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Tab leaves the table for the next control instead of walking through its cells.
    table->setTabKeyNavigation(false);
    table->setWordWrap(false);
    table->verticalHeader()->setDefaultSectionSize(MeasurementRowHeight(*table));

    auto *filters = new QHBoxLayout;
    filters->addWidget(instrumentLabel);
    filters->addWidget(instrument);
    filters->addWidget(instrumentDetail);
    filters->addSpacing(12);
    filters->addWidget(periodLabel);
    filters->addWidget(period);
    filters->addWidget(from);
    filters->addWidget(new QLabel(QStringLiteral("–"), tab));
    filters->addWidget(to);
    filters->addStretch();
    auto *facts = new QHBoxLayout;
    facts->addWidget(span);
    facts->addStretch();
    facts->addWidget(pushNow);
    facts->addWidget(serverButton);
    // The tab must come with a QVBoxLayout already set: with none, or with one of another type,
    // the cast gives null and the lines below would call through it.
    auto *layout = qobject_cast<QVBoxLayout *>(tab->layout());
    layout->addLayout(filters);
    layout->addLayout(facts);
    layout->addWidget(health);
    layout->addWidget(gaps);
    // What the lab does with the records, on a row of its own: beside the
    // span it would widen the window.
    auto *reports = new QHBoxLayout;
    // The stretch gives the spare width to this line and keeps the buttons together at the end of
    // the row.
    reports->addWidget(lastControl, 1);
    reports->addWidget(groupsButton);
    reports->addWidget(limitsButton);
    reports->addWidget(reportButton);
    reports->addWidget(controlButton);
    layout->addLayout(reports);
    // The server's address on a line of its own: beside the span it would be cut short.
    layout->addWidget(server);
    layout->addWidget(serverNote);
    layout->addWidget(chart);
    // Of the widgets added here only the table has a stretch, so the spare height goes to it and
    // not to the chart.
    layout->addWidget(table, 1);
    // The settings, below what they govern; on the row above they would widen the window.
    auto *settings = new QHBoxLayout;
    settings->addWidget(merge);
    settings->addSpacing(12);
    settings->addWidget(autoRead);
    settings->addWidget(autoMinutes);
    settings->addStretch();
    layout->addLayout(settings);
}

void HistoryPageWidgets::applyTexts()
{
    instrumentLabel->setText(Text(TextId::HistoryInstrumentTitle));
    periodLabel->setText(Text(TextId::HistoryPeriodLabel));
    merge->setText(Text(TextId::HistoryMergeSetting));
    autoRead->setText(Text(TextId::HistoryAutoRead));
    autoMinutes->setSuffix(QLatin1Char(' ') + Text(TextId::HistoryAutoReadMinutes));
    serverButton->setText(Text(TextId::HistoryServerButton));
    reportButton->setText(Text(TextId::HistoryReportButton));
    groupsButton->setText(Text(TextId::HistoryGroupsButton));
    limitsButton->setText(Text(TextId::HistoryLimitsButton));
    controlButton->setText(Text(TextId::ControlButton));
    pushNow->setText(Text(TextId::HistoryServerPushNow));
    // Taken before clear(), which resets the index to -1. On the first call the list is still
    // empty and -1 becomes 0, the first period.
    const int chosen = std::max(period->currentIndex(), 0);
    period->clear();
    for (const HistoryPeriod one : kHistoryPeriods)
        period->addItem(Text(PeriodText(one)));
    period->setCurrentIndex(chosen);
    // Only entry 0 is a word of the program; the others are instrument names, so they and the
    // choice survive a change of language. The 0 stored with it is what filter() reads as no
    // single instrument.
    if (instrument->count() == 0)
        instrument->addItem(Text(TextId::HistoryAllInstruments), qint64(0));
    else
        instrument->setItemText(0, Text(TextId::HistoryAllInstruments));
}

void HistoryPageWidgets::fitColumns()
{
    // The widths of the titles and of the first screenful of values: a month
    // of records is not measured cell by cell.
    QHeaderView *header = table->horizontalHeader();
    header->setResizeContentsPrecision(50);
    header->resizeSections(QHeaderView::ResizeToContents);
    // The room left over shared out, as in the measurement table: stretched,
    // the last column ("Время") alone took half a wide window.
    QList<int> shown;
    QList<int> needs;
    // `shown` and `needs` run parallel and leave out the hidden columns, so a position in them is
    // not a column number: with column 1 hidden, the second width belongs to column 2.
    for (int col = 0; col < header->count(); ++col) {
        if (!table->isColumnHidden(col)) {
            shown << col;
            needs << header->sectionSize(col);
        }
    }
    const QList<int> widths = FitWidths(needs, table->viewport()->width());
    for (int i = 0; i < int(shown.size()); ++i)
        header->resizeSection(shown.at(i), widths.at(i));
}

HistoryPeriod HistoryPageWidgets::chosenPeriod() const
{
    // An empty list has index -1, which counts as the first period. The upper bound is the last
    // index of the five periods and has to follow kHistoryPeriods when that changes.
    return kHistoryPeriods[std::clamp(period->currentIndex(), 0, 4)];
}

HistoryFilter HistoryPageWidgets::filter() const
{
    HistoryFilter filter;
    // The entry for all instruments carries 0, and a list with nothing chosen reads as 0 too; the
    // filter then names no instrument.
    if (const qint64 id = instrument->currentData().toLongLong())
        filter.instrumentId = id;
    // The current date is asked at each call, so a filter built after midnight counts from the new
    // day.
    const PeriodBounds bounds = HistoryPeriodBounds(chosenPeriod(), QDate::currentDate(), from->date(), to->date());
    filter.from = bounds.from;
    filter.to = bounds.to;
    return filter;
}

QString HistoryPageWidgets::reversedRange() const
{
    // Equal dates are a valid range of one day; only a start later than the end is reversed.
    if (chosenPeriod() != HistoryPeriod::Between || from->date() <= to->date())
        return {};
    const QLocale locale;
    return Text(TextId::HistoryRangeReversed)
        .arg(locale.toString(from->date(), QLocale::ShortFormat), locale.toString(to->date(), QLocale::ShortFormat));
}

// The text is built in steps: no records, or else the count and the dates, then the undated
// records added. A reversed range replaces all of it.
void HistoryPageWidgets::showSpan(const QVector<HistoryRow> &rows)
{
    const HistorySpan shown = SpanOf(rows);
    QString text = Text(TextId::HistoryNoRecords);
    if (shown.count > 0) {
        const QString none = QStringLiteral("—");
        text = Text(TextId::HistoryRecordsSpan)
                   .arg(QString::number(shown.count), shown.first ? ChartTimeText(*shown.first) : none,
                        shown.first ? ChartTimeText(*shown.last) : none);
    }
    if (shown.undated > 0)
        text += QStringLiteral(", ") + Text(TextId::HistoryUndatedRecords).arg(shown.undated);
    if (const QString reversed = reversedRange(); !reversed.isEmpty())
        text = reversed;
    span->setText(text);
}

void HistoryPageWidgets::spanDates(const QVector<HistoryRow> &rows)
{
    const HistorySpan shown = SpanOf(rows);
    // With no dated record there is nothing to span, and the fields keep their dates.
    if (!shown.first || !shown.last)
        return;
    // The fields' signals are held back until the return, so that filling them in does not pass
    // for a date entered by the operator.
    const QSignalBlocker fromQuiet(from);
    const QSignalBlocker toQuiet(to);
    from->setDate(shown.first->date());
    to->setDate(shown.last->date());
}

// No signals are blocked here, so emptying and refilling the list can emit its index changes to
// whoever is connected. `keep` is an id and not a row, as rows may shift between calls; for an id
// no longer listed findData() gives -1, raised to 0, all instruments.
void HistoryPageWidgets::showInstruments(const QVector<HistoryInstrument> &instruments, qint64 keep, bool readOnly)
{
    instrument->lineEdit()->setReadOnly(readOnly);
    instrument->clear();
    instrument->addItem(Text(TextId::HistoryAllInstruments), qint64(0));
    for (const HistoryInstrument &one : instruments)
        instrument->addItem(ShownInstrumentName(one.name), one.id);
    instrument->setCurrentIndex(std::max(instrument->findData(keep), 0));
    showInstrumentDetail(instruments);
}

void HistoryPageWidgets::showInstrumentDetail(const QVector<HistoryInstrument> &instruments)
{
    const qint64 id = instrument->currentData().toLongLong();
    QString detail;
    // With no match the text stays empty, which clears what the label said of the instrument
    // chosen before.
    for (const HistoryInstrument &one : instruments) {
        if (one.id == id)
            detail =
                Text(TextId::HistoryInstrumentDetail).arg(QString::number(one.number), EscapeControls(one.lastPort));
    }
    instrumentDetail->setText(detail);
}

void HistoryPageWidgets::showHealthAndGaps(const QString &healthText, const QString &gapsText)
{
    health->setText(healthText);
    health->setVisible(!healthText.isEmpty());
    gaps->setText(gapsText);
    gaps->setVisible(!gapsText.isEmpty());
}

void HistoryPageWidgets::showRecords(const QVector<HistoryRow> &rows, const QVector<HistoryInstrument> &instruments)
{
    // The instrument's name is in the filter when there is only one to show:
    // its column would only cost the table's last columns their room.
    const bool chosen = instrument->currentIndex() > 0;
    table->setColumnHidden(1, instruments.size() <= 1 || chosen);
    // With a single instrument listed and none chosen, the chart bears that instrument's name
    // instead of the words for all. The size test also keeps first() from being called on an empty
    // list.
    chart->setSubject(chosen || instruments.size() != 1 ? instrument->currentText()
                                                        : ShownInstrumentName(instruments.first().name));
    chart->refresh();
    // Comes after the column is hidden or shown, since fitColumns() shares the width among the
    // visible columns only.
    fitColumns();
    showSpan(rows);
}

// Typing leaves the index on the chosen entry, so itemText(index) is still the old name, to
// compare with and to put back. The typed text is trimmed first: " Lab 1 " over "Lab 1" counts as
// unchanged.
std::optional<QString> HistoryPageWidgets::typedName()
{
    const int index = instrument->currentIndex();
    const QString typed = instrument->currentText().trimmed();
    if (index <= 0 || typed.isEmpty() || typed == instrument->itemText(index)) {
        instrument->setEditText(instrument->itemText(std::max(index, 0)));
        return std::nullopt;
    }
    return typed;
}

// Works on the entry chosen now, so the choice must not change between typedName() and this call.
// `taken` is handed back for the caller to test.
bool HistoryPageWidgets::nameTaken(bool taken)
{
    const int index = instrument->currentIndex();
    if (taken)
        instrument->setItemText(index, instrument->currentText().trimmed());
    else
        instrument->setEditText(instrument->itemText(index));
    return taken;
}

// The chart marks the gaps the line lists; drawn anew only when it has some
// to mark or take away.
void HistoryPageWidgets::markGaps(const QVector<HistoryGap> &gaps)
{
    // Asked before setGaps() replaces the old gaps; afterwards it could not be known that there
    // were marks to take away.
    const bool had = !chart->drawnGaps().isEmpty();
    chart->setGaps(ChartGapsOf(gaps));
    if (had || !gaps.isEmpty())
        chart->refresh();
}

// The page's chart as it stands, for the report: its columns, its gaps.
ReportChart HistoryPageWidgets::chartAsShown(const HistoryGrid &grid) const
{
    ReportChart shown;
    for (const int column : {chart->firstColumn(), chart->secondColumn()}) {
        // A column of 0 or less adds no line, and one column chosen twice is added once: 3 and 3
        // give one line, 0 and 3 also one, 3 and 5 give two.
        if (column > 0 && (shown.lines.isEmpty() || column != chart->firstColumn()))
            shown.lines.append({grid.cell(column, 0), ChartSeries(grid, column)});
    }
    shown.gaps = chart->drawnGaps();
    return shown;
}

} // namespace tamers2
