// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement history page in an operator's hands, against the simulated
// instrument inside the program and a real SQLite file in a scratch folder:
// what it shows by instrument and period, what its export holds, the merge
// of every archive read, the incremental read, and a damaged history file.

#include <QCheckBox>
#include <QDateEdit>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>

#include "texts/CodePages.h"
#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveRecords.h"
#include "model/DeviceGates.h"

#include "history/core/HistoryFailure.h"
#include "history/core/HistoryMerge.h"
#include "history/server/HistoryFailureText.h"
#include "history/sql/SqlHistoryStore.h"
#include "link/LinkFailureText.h"

#include "ui/ArchiveChartView.h"
#include "ui/LimitsDialog.h"
#include "ui/pages/HistoryPage.h"

#include "DamagedHistory.h"
#include "ScratchFolder.h"
#include "SimFormFixture.h"

using namespace tamers2;

namespace {

quint8 Bcd(int value) { return quint8((value / 10) << 4 | (value % 10)); }

// A record of date, time and one byte: "DTB".
ArchiveRecord Measured(const QDate &day, int hour, int value)
{
    const char bytes[] = {char(Bcd(day.day())), char(Bcd(day.month())), char(Bcd(day.year() % 100)),
                          char(Bcd(5)),         char(Bcd(hour)),        char(value)};
    return {QByteArray("DTB"), QByteArray(bytes, sizeof bytes)};
}

// The window on the simulated instrument, its history in a scratch file.
struct HistoryFixture : SimFixture
{
    ScratchFolder folder;
    QString file = folder.path(QStringLiteral("history.sqlite"));

    HistoryFixture() { page().setHistoryFile(file); }

    HistoryPage &page() const { return static_cast<HistoryPage &>(form->PageOf(Page::History)); }
    // Records of instrument `number` put into the history file as a read would.
    bool merged(quint16 number, const QVector<ArchiveRecord> &records) const
    {
        HistoryFailure failure = HistoryFailure::None;
        const auto store = SqlHistoryStore::OpenSqlite(file, &failure);
        return store && store->merge({number, QStringLiteral("COM1"), {}, {}}, records, std::nullopt).ok();
    }

    QTableView *table() const { return control<QTableView>("GridHistory"); }
    int shownRows() const { return table()->model()->rowCount(); }
    QString span() const { return control<QLabel>("lblHistorySpan")->text(); }
    void choosePeriod(int index) const
    {
        auto *period = control<QComboBox>("cmbHistoryPeriod");
        period->setCurrentIndex(index);
        emit period->activated(index);
    }
    void chooseInstrument(int index) const
    {
        auto *instrument = control<QComboBox>("cmbHistoryInstrument");
        instrument->setCurrentIndex(index);
        emit instrument->activated(index);
    }
    // A read on the page shown, to its end (the history's read takes several transfers).
    void read() const
    {
        button("btnRead")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->EEP1.Busy() && !button("btnRead")->text().contains(Text(TextId::Stop))
                                     && button("btnRead")->text() == Text(TextId::ReadFromDevice)
                                     && !control<QProgressBar>("Gauge1")->isVisible(),
                                 kTransferTimeoutMs);
    }
};

// Bytes moved, as the status line reports them ("… 132 байта за 0,0 с").
int BytesSaid(const QString &status)
{
    const QRegularExpressionMatch match = QRegularExpression(QStringLiteral(": (\\d+) байт")).match(status);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class TstHistoryPage : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Every archive read and every snapshot adds to the history; the setting
    // off keeps nothing; the page then shows the records with their count.
    void archiveReadsMergeUnlessTurnedOff_data()
    {
        QTest::addColumn<bool>("merge");
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("archive read") << true << false;
        QTest::newRow("full snapshot") << true << true;
        QTest::newRow("setting off") << false << false;
    }
    void archiveReadsMergeUnlessTurnedOff()
    {
        QFETCH(bool, merge);
        QFETCH(bool, snapshot);
        HistoryFixture f;
        f.showPage("TabHistory");
        QVERIFY(f.control<QCheckBox>("chkHistoryMerge")->isChecked());
        f.control<QCheckBox>("chkHistoryMerge")->setChecked(merge);
        f.showPage("TabLastMeas");
        f.button(snapshot ? "btnReadFull" : "btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.gridLastMeas()->rowCount(), 50);
        QVERIFY2(!f.status().contains(QStringLiteral("истори")), qPrintable(f.status()));
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), merge ? 50 : 0);
        QVERIFY2(f.span().startsWith(merge ? QStringLiteral("Записей: 50, с ") : Text(TextId::HistoryNoRecords)),
                 qPrintable(f.span()));
        // The same records read again are kept once.
        f.showPage("TabLastMeas");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), merge ? 50 : 0);
        // Showing the page makes no history: only a merge does.
        QCOMPARE(f.folder.entries().isEmpty(), !merge);
    }

    // "Читать из прибора" on the page reads only what the history lacks.
    // A wide window is shared out among the columns, none taking the rest
    // ("Время" took half of it); the history and the measurement table have
    // one row height; the general page grows with the window.
    void aWideWindowIsUsedEvenly()
    {
        HistoryFixture f;
        f.showPage("TabLastMeas");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        // A chart saved from either page names whose measurements it shows.
        const QString caption = f.control<ArchiveChartView>("ChartLastMeas")->caption();
        QVERIFY2(caption.contains(Text(TextId::DeviceAndPort).arg("5", "SIM")), qPrintable(caption));
        f.showPage("TabHistory");
        f.chooseInstrument(0);
        QTRY_COMPARE(f.shownRows(), 50);
        const QString historyCaption = f.control<ArchiveChartView>("ChartHistory")->caption();
        QVERIFY2(historyCaption.contains(Text(TextId::HistoryInstrumentName).arg("5", "SIM")),
                 qPrintable(historyCaption));
        f.showPage("TabMain");
        const int groupAtDesign = f.control("GroupBox2")->width();
        f.form->resize(1600, 900);
        QTest::qWait(50);
        QVERIFY2(f.control("GroupBox2")->width() > groupAtDesign + 500,
                 qPrintable(QString::number(f.control("GroupBox2")->width())));
        f.showPage("TabHistory");
        QTest::qWait(50);
        const QTableView *history = f.table();
        const int room = history->viewport()->width();
        QVERIFY(room > 1200);
        int total = 0;
        for (int col = 0; col < history->model()->columnCount(); ++col) {
            if (history->isColumnHidden(col))
                continue;
            const int width = history->columnWidth(col);
            total += width;
            QVERIFY2(width < room / 5, qPrintable(QStringLiteral("column %1: %2 of %3").arg(col).arg(width).arg(room)));
        }
        QVERIFY2(total > room - 20 && total <= room, qPrintable(QStringLiteral("%1 of %2").arg(total).arg(room)));
        QCOMPARE(history->rowHeight(0), f.gridLastMeas()->rowHeight(0));
    }

    void incrementalReadMovesOnlyTheNewRecords()
    {
        HistoryFixture f;
        f.showPage("TabHistory");
        // The history knows nothing yet: the whole archive.
        f.read();
        QVERIFY2(f.status().contains(Text(TextId::HistoryNewRecords).arg(50)), qPrintable(f.status()));
        const int whole = BytesSaid(f.status());
        QVERIFY2(whole > 5000, qPrintable(f.status()));
        QCOMPARE(f.shownRows(), 50);

        f.device->takeMeasurements(3);
        f.read();
        QVERIFY2(f.status().startsWith(Text(TextId::HistorySyncStatus).arg("5", "SIM")), qPrintable(f.status()));
        QVERIFY2(f.status().contains(Text(TextId::HistoryNewRecords).arg(3)), qPrintable(f.status()));
        const int moved = BytesSaid(f.status());
        QVERIFY2(moved > 0 && moved < 500 && moved * 10 < whole, qPrintable(f.status()));
        QCOMPARE(f.shownRows(), 53);
        QVERIFY(f.span().startsWith(QStringLiteral("Записей: 53, с ")));

        // Nothing new: the descriptor and the newest record only.
        f.read();
        QVERIFY2(f.status().contains(Text(TextId::HistoryNewRecords).arg(0)), qPrintable(f.status()));
        QVERIFY(BytesSaid(f.status()) < moved);
    }

    // The ring wrapped between two reads: the status line says measurements
    // may have been lost, the page shows the gap in the periods it falls in
    // (its line, and a band on the chart from the newest record held before
    // to the oldest of the read that found it), and the chosen instrument's
    // health.
    void ringWrappedBetweenReadsIsSaid()
    {
        HistoryFixture f;
        f.showPage("TabHistory");
        f.read();
        auto *gaps = f.control<QLabel>("lblHistoryGaps");
        auto *health = f.control<QLabel>("lblHistoryHealth");
        QVERIFY(!gaps->isVisible());
        f.device->takeMeasurements(50 + 13);
        f.read();
        const QString lost = Text(TextId::HistoryGapFound).arg(QString()).trimmed();
        QVERIFY2(f.status().contains(Text(TextId::HistoryNewRecords).arg(50) + QStringLiteral("; ") + lost),
                 qPrintable(f.status()));
        const QString bound = Text(TextId::HistoryGapSpan).arg(QString(), QString()).arg(13).section(' ', -3);
        QVERIFY2(f.status().endsWith(bound), qPrintable(f.status()));
        QVERIFY2(gaps->isVisible() && gaps->text().endsWith(bound), qPrintable(gaps->text()));
        QVERIFY(!health->isVisible()); // all instruments: whose health?
        auto *chart = f.control<ArchiveChartView>("ChartHistory");
        HistoryFailure failure = HistoryFailure::None;
        const auto gap = SqlHistoryStore::OpenSqlite(f.file, &failure)->gaps({});
        QVERIFY(gap && gap->size() == 1);
        QCOMPARE(chart->drawnGaps().size(), 1);
        QCOMPARE(chart->drawnGaps().at(0).after.toString(Qt::ISODate),
                 gap->at(0).after->toString("yyyy-MM-ddTHH:mm:ss"));
        QCOMPARE(chart->drawnGaps().at(0).before.toString(Qt::ISODate),
                 gap->at(0).before->toString("yyyy-MM-ddTHH:mm:ss"));

        f.chooseInstrument(1);
        QVERIFY(health->isVisible());
        QVERIFY2(health->text().startsWith(Text(TextId::HistoryHealthRead).arg(QString())), qPrintable(health->text()));
        QVERIFY2(health->text().contains(Text(TextId::HistoryHealthPerDay).arg(QString())), qPrintable(health->text()));
        QVERIFY(gaps->isVisible());
        f.choosePeriod(0); // today: the demonstration records are years old
        QVERIFY(!gaps->isVisible());
        QVERIFY(chart->drawnGaps().isEmpty());
        QVERIFY(health->isVisible());
    }

    // "Пределы…": a density limit typed as the regional settings write it
    // (digit groups and a decimal comma) is
    // kept in the history file and marks the table's cells outside it at
    // once; the dialog offers the table's columns.
    void limitsSetOnThePageMarkTheTable()
    {
        HistoryFixture f;
        {
            HistoryFailure failure = HistoryFailure::None;
            const auto store = SqlHistoryStore::OpenSqlite(f.file, &failure);
            const InstrumentSeen seen{0, QStringLiteral("ttyUSB0"), QStringLiteral("M4.21"), QStringLiteral("pc")};
            QVERIFY(store
                    && MergeArchiveImage(*store, sim::MakeDemoImage(), PlanRead(4, Page::LastMeas).range, seen).ok());
        }
        f.showPage("TabHistory");
        f.choosePeriod(3); // всё
        QAbstractItemModel *model = f.table()->model();
        int column = 0;
        while (column < model->columnCount() && model->headerData(column, Qt::Horizontal).toString() != "Плотность")
            ++column;
        QVERIFY(column < model->columnCount());
        const QString shown = model->index(0, column).data().toString();
        const double value = QLocale().toDouble(shown);
        QVERIFY(model->index(0, column).data(Qt::ToolTipRole).toString().isEmpty());
        QStringList offered;
        // The dialog, once it is open: filled and accepted; one that stays
        // open after that (a bound refused) is cancelled, failing the test
        // rather than hanging it.
        QTimer answer;
        bool asked = false;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                auto *dialog = dynamic_cast<LimitsDialog *>(top);
                if (!dialog || !dialog->isVisible())
                    continue;
                if (asked) {
                    dialog->reject();
                    continue;
                }
                asked = true;
                for (int row = 0; row < dialog->table()->rowCount(); ++row) {
                    offered << dialog->table()->item(row, 0)->text();
                    if (offered.constLast() == QStringLiteral("Плотность"))
                        dialog->table()->item(row, 1)->setText(QLocale().toString(value + 0.01, 'f', 2));
                }
                // From the dialog's own loop, once it runs.
                QMetaObject::invokeMethod(dialog, &QDialog::accept, Qt::QueuedConnection);
            }
        });
        answer.start(20);
        f.button("btnHistoryLimits")->click();
        QVERIFY2(offered.contains(QStringLiteral("Плотность")) && offered.contains(QStringLiteral("Жир")),
                 qPrintable(offered.join('|')));
        HistoryFailure failure = HistoryFailure::None;
        const auto limits = SqlHistoryStore::OpenSqlite(f.file, &failure)->qualityLimits();
        QVERIFY(limits && limits->size() == 1);
        QCOMPARE(limits->at(0).lower, std::optional<double>(QString::number(value + 0.01, 'f', 2).toDouble()));
        QVERIFY2(model->index(0, column).data(Qt::ToolTipRole).toString().contains(QStringLiteral("не менее")),
                 qPrintable(model->index(0, column).data(Qt::ToolTipRole).toString()));
    }

    // A read that fails on the line is kept as the instrument's last
    // failure, shown with its health; its last read stays.
    void failedReadShowsInTheHealth()
    {
        HistoryFixture f;
        f.showPage("TabHistory");
        f.read();
        const int steps = BytesSaid(f.status());
        QVERIFY(steps > 0);
        sim::SimOptions mute;
        mute.deviceNumber = 5;
        mute.faults.muteAfterSteps = steps + 3; // the version answers, the descriptor does not
        f.device->setOptions(mute);
        f.read();
        QVERIFY2(!f.status().contains(Text(TextId::HistoryNewRecords).arg(QString()).trimmed()),
                 qPrintable(f.status()));
        f.chooseInstrument(1);
        const QString health = f.control<QLabel>("lblHistoryHealth")->text();
        QVERIFY2(health.startsWith(Text(TextId::HistoryHealthRead).arg(QString())), qPrintable(health));
        const QString failed = Text(TextId::HistoryHealthFailure).arg(QString(), QString()).section(' ', 0, 1);
        QVERIFY2(health.contains(failed) && health.contains(FailureDetail(LinkFailure::NoAnswer, {"SIM", 5, 0, {}})),
                 qPrintable(health));
    }

    // "Читать новые измерения автоматически": the page's read runs by itself
    // while the operator is on another page, saying only on the status line
    // what it found; a read the operator starts meanwhile does not wait: the
    // automatic one stops, merging nothing, and the operator's runs.
    void automaticReadKeepsOutOfTheWay()
    {
        HistoryFixture f;
        f.showPage("TabLastMeas");
        f.page().setAutoReadInterval(100);
        f.control<QCheckBox>("chkHistoryAutoRead")->setChecked(true);
        QTRY_VERIFY_WITH_TIMEOUT(f.status().contains(Text(TextId::HistoryNewRecords).arg(50)), kTransferTimeoutMs);
        f.device->takeMeasurements(2);
        QTRY_VERIFY_WITH_TIMEOUT(f.status().contains(Text(TextId::HistoryNewRecords).arg(2)), kTransferTimeoutMs);

        // A slow line: the next automatic read takes seconds.
        sim::SimOptions options = f.device->options();
        options.lineBaud = 2400;
        f.device->setOptions(options);
        f.device->takeMeasurements(6);
        QTRY_VERIFY_WITH_TIMEOUT(f.form->EEP1.Busy(), kTransferTimeoutMs);
        // Every command stays the operator's: the read button reads, it does not stop.
        QVERIFY(f.button("btnRead")->isEnabled());
        QCOMPARE(f.button("btnRead")->text(), Text(TextId::ReadFromDevice));
        options.lineBaud = 0;
        f.device->setOptions(options);
        f.control<QCheckBox>("chkHistoryAutoRead")->setChecked(false);
        f.gridLastMeas()->setRowCount(0);
        f.button("btnRead")->click();
        QTRY_VERIFY_WITH_TIMEOUT(f.gridLastMeas()->rowCount() == 50 && !f.form->EEP1.Busy(), kTransferTimeoutMs);
        QVERIFY2(!f.status().contains(Text(TextId::HistoryNewRecords).arg(6)), qPrintable(f.status()));
        // The operator's archive read brought the six into the history.
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 58);
    }

    // The instrument filter and the periods choose what is shown; records
    // without a valid date show under "всё" only, without a time.
    void filterByInstrumentAndPeriod()
    {
        HistoryFixture f;
        const QDate today = QDate::currentDate();
        {
            HistoryFailure failure = HistoryFailure::None;
            auto store = SqlHistoryStore::OpenSqlite(f.file, &failure);
            QVERIFY(store);
            ArchiveRecord undated = Measured(today, 9, 7);
            undated.bytes[1] = char(0x13); // month 13
            QVERIFY(store
                        ->merge({1, QStringLiteral("COM1"), {}, {}},
                                {Measured(today.addDays(-40), 8, 1), Measured(today.addDays(-3), 8, 2),
                                 Measured(today, 8, 3), undated},
                                std::nullopt)
                        .ok());
            QVERIFY(store->merge({2, QStringLiteral("COM2"), {}, {}}, {Measured(today, 10, 4)}, std::nullopt).ok());
        }
        f.showPage("TabHistory");
        auto *instrument = f.control<QComboBox>("cmbHistoryInstrument");
        QCOMPARE(instrument->count(), 3);
        QCOMPARE(instrument->itemText(0), Text(TextId::HistoryAllInstruments));
        QCOMPARE(f.shownRows(), 5);
        QVERIFY2(f.span().endsWith(Text(TextId::HistoryUndatedRecords).arg(1)), qPrintable(f.span()));

        struct Case
        {
            int instrument;
            int period; // today, week, month, all
            int rows;
        };
        const Case cases[] = {{0, 0, 2}, {0, 1, 3}, {0, 2, 3}, {0, 3, 5}, {1, 3, 4}, {1, 0, 1}, {2, 3, 1}, {2, 1, 1}};
        for (const Case &c : cases) {
            f.chooseInstrument(c.instrument);
            f.choosePeriod(c.period);
            QVERIFY2(f.shownRows() == c.rows, qPrintable(QStringLiteral("instrument %1, period %2: %3 rows")
                                                             .arg(c.instrument)
                                                             .arg(c.period)
                                                             .arg(f.shownRows())));
        }
        // The undated record keeps its value and shows no date.
        f.chooseInstrument(1);
        f.choosePeriod(3);
        QAbstractItemModel *model = f.table()->model();
        bool undatedShown = false;
        for (int row = 0; row < model->rowCount(); ++row)
            undatedShown = undatedShown
                           || (model->index(row, 2).data().toString().isEmpty()
                               && !model->index(row, 4).data().toString().isEmpty());
        QVERIFY(undatedShown);

        // From–to, both days included.
        f.choosePeriod(4);
        f.control<QDateEdit>("dateHistoryFrom")->setDate(today.addDays(-41));
        f.control<QDateEdit>("dateHistoryTo")->setDate(today.addDays(-3));
        QCOMPARE(f.shownRows(), 2);

        // The operator's name for an instrument is kept.
        f.chooseInstrument(2);
        instrument->setEditText(QStringLiteral("Лаборатория"));
        emit instrument->lineEdit()->editingFinished();
        QCOMPARE(f.status(), Text(TextId::HistoryRenamedStatus).arg("2", "Лаборатория"));
        HistoryFailure failure = HistoryFailure::None;
        auto store = SqlHistoryStore::OpenSqlite(f.file, &failure);
        const auto known = store->instruments();
        QVERIFY(known);
        QStringList names;
        for (const HistoryInstrument &instrument : *known)
            names << instrument.name;
        QVERIFY2(names.contains(QStringLiteral("Лаборатория")), qPrintable(names.join(',')));

        // Typed or pasted, a name keeps to the store's limit and holds no
        // control character.
        QLineEdit *field = instrument->lineEdit();
        field->clear();
        QTest::keyClicks(field, QString(kNameLimit + 20, QLatin1Char('a')));
        QCOMPARE(field->text(), QString(kNameLimit, QLatin1Char('a')));
        field->clear();
        field->insert(QStringLiteral("Цех\x1b]0;owned\x07"));
        field->insert(QChar(0x202E));
        QCOMPARE(field->text(), QString());
        field->insert(QStringLiteral("Цех \\ 3"));
        QCOMPARE(field->text(), QStringLiteral("Цех \\ 3"));
    }

    // Records another program (the collector beside the window) adds to the
    // history file are shown when the page is shown again, not only after a
    // restart; showing it again with nothing written reads nothing anew.
    void recordsWrittenElsewhereShownOnReturn()
    {
        HistoryFixture f;
        const QDate today = QDate::currentDate();
        QVERIFY(f.merged(1, {Measured(today, 8, 1)}));
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 1);
        f.showPage("TabMain");
        // Apart from the page: as the collector writes it.
        QVERIFY(f.merged(1, {Measured(today, 9, 2), Measured(today, 10, 3)}));
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 3);
        // Nothing written since: the rows shown stay the very ones.
        f.table()->selectRow(1);
        f.showPage("TabMain");
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 3);
        QCOMPARE(f.table()->selectionModel()->selectedRows().size(), 1);
    }

    // "с – по" begins with the days the records span; a date typed over a
    // field, digits only, chooses "с – по" from any period; a start after
    // the end says so instead of an empty "Записей нет".
    void datesTypedAndTheSpanOfBetween()
    {
        HistoryFixture f;
        const QDate today = QDate::currentDate();
        QVERIFY(f.merged(1, {Measured(today.addDays(-40), 8, 1), Measured(today.addDays(-3), 8, 2)}));
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 2);
        auto *from = f.control<QDateEdit>("dateHistoryFrom");
        auto *to = f.control<QDateEdit>("dateHistoryTo");
        f.choosePeriod(4);
        QCOMPARE(from->date(), today.addDays(-40));
        QCOMPARE(to->date(), today.addDays(-3));
        QCOMPARE(f.shownRows(), 2);

        const auto typeDate = [](QDateEdit *field, const QDate &date) {
            field->setFocus();
            field->findChild<QLineEdit *>()->selectAll();
            QTest::keyClicks(field, date.toString(QStringLiteral("ddMMyyyy")));
        };
        f.choosePeriod(3);
        typeDate(from, today.addDays(-3));
        QCOMPARE(from->date(), today.addDays(-3));
        QCOMPARE(f.control<QComboBox>("cmbHistoryPeriod")->currentText(), Text(TextId::HistoryPeriodBetween));
        QCOMPARE(f.shownRows(), 1);

        typeDate(to, today.addDays(-41));
        QCOMPARE(to->date(), today.addDays(-41));
        QCOMPARE(f.shownRows(), 0);
        const QString reversed = Text(TextId::HistoryRangeReversed)
                                     .arg(QLocale().toString(today.addDays(-3), QLocale::ShortFormat),
                                          QLocale().toString(today.addDays(-41), QLocale::ShortFormat));
        QCOMPARE(f.span(), reversed);
        QCOMPARE(f.status(), reversed);
    }

    // The export opens in a Russian spreadsheet as it is: UTF-8 with BOM,
    // ';' between fields, decimal commas, Cyrillic titles; .txt is the
    // measurement table's text.
    void exportOfTheShownRecords()
    {
        HistoryFixture f;
        f.showPage("TabLastMeas");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 50);
        QVERIFY(f.button("btnSave")->isEnabled());

        const QString csv = f.folder.path(QStringLiteral("march.csv"));
        f.dialogs.fileAnswers << csv;
        f.button("btnSave")->click();
        QVERIFY(f.dialogs.filtersAsked.last().mask.contains(QStringLiteral("*.csv")));
        QVERIFY(f.dialogs.filtersAsked.last().mask.contains(QStringLiteral("*.txt")));
        const QByteArray bytes = fileBytes(csv);
        QVERIFY(bytes.startsWith("\xEF\xBB\xBF"));
        const QStringList lines = QString::fromUtf8(bytes.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 51);
        QVERIFY2(lines.first().startsWith(Text(TextId::HistoryInstrumentTitle) + QLatin1Char(';')),
                 qPrintable(lines.first()));
        QVERIFY(lines.first().contains(Text(TextId::DateTitle)));
        QVERIFY2(lines.at(1).contains(QRegularExpression(QStringLiteral(";\\d+,\\d+(;|$)"))), qPrintable(lines.at(1)));
        QVERIFY(!lines.at(1).contains(QRegularExpression(QStringLiteral("\\d\\.\\d"))));
        QVERIFY(f.status().startsWith(Text(TextId::FileSavedStatus).arg(QDir::toNativeSeparators(csv))));

        const QString txt = f.folder.path(QStringLiteral("march.txt"));
        f.dialogs.fileAnswers << txt;
        f.button("btnSave")->click();
        const QString text = FromAnsi(fileBytes(txt));
        QVERIFY(text.startsWith(Text(TextId::RowNumberTitle) + QLatin1Char('\t')));
        QCOMPARE(text.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts).size(), 51);
    }

    // "Читать из файла" takes the measurement table's text and the page's
    // own CSV as well as a snapshot: records the history holds are not
    // added again, a fresh history gets them all under the number in the
    // field, which the status line names; a text of another shape is
    // refused by name and line and adds nothing.
    void importOfTheTableText()
    {
        HistoryFixture f;
        f.showPage("TabLastMeas");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        const QString txt = f.folder.path(QStringLiteral("table.txt"));
        f.dialogs.fileAnswers << txt;
        f.button("btnSave")->click();
        QVERIFY(QFile::exists(txt));
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 50);

        const QString imported = Text(TextId::HistoryImportedStatus).arg(QDir::toNativeSeparators(txt));
        f.dialogs.fileAnswers << txt;
        f.button("btnOpen")->click();
        QVERIFY(f.dialogs.filtersAsked.last().mask.contains(QStringLiteral("*.bin")));
        QVERIFY(f.dialogs.filtersAsked.last().mask.contains(QStringLiteral("*.txt")));
        QCOMPARE(f.status(), imported.arg(0).arg(5));

        const QString csv = f.folder.path(QStringLiteral("history.csv"));
        f.dialogs.fileAnswers << csv;
        f.button("btnSave")->click();
        QVERIFY(QFile::exists(csv));
        QVERIFY(f.dialogs.filtersAsked.last().mask.contains(QStringLiteral("*.csv")));
        f.control<QLineEdit>("NumberEdit1")->setText(QStringLiteral("7"));
        for (const QString &file : {txt, csv}) {
            f.page().setHistoryFile(f.folder.path(QFileInfo(file).suffix() + QStringLiteral("-fresh.sqlite")));
            QCOMPARE(f.shownRows(), 0);
            f.dialogs.fileAnswers << file;
            f.button("btnOpen")->click();
            QCOMPARE(f.status(),
                     Text(TextId::HistoryImportedStatus).arg(QDir::toNativeSeparators(file)).arg(50).arg(7));
            QCOMPARE(f.shownRows(), 50);
        }

        const QString wrong = f.folder.path(QStringLiteral("other.txt"));
        QFile other(wrong);
        QVERIFY(other.open(QIODevice::WriteOnly));
        other.write(ToAnsi(QStringLiteral("№ ст;Жир\r\n1;3,45\r\n")));
        other.close();
        f.dialogs.fileAnswers << wrong;
        f.button("btnOpen")->click();
        QVERIFY(f.dialogs.errors.last().contains(
            Text(TextId::NotMeasurementTableLine).arg(QDir::toNativeSeparators(wrong)).arg(1)));
        QCOMPARE(f.shownRows(), 50);
    }

    // A damaged history: the read succeeds and is shown, the status line
    // says why nothing was kept, the file is left as it was unless the
    // operator starts a new history, which keeps the old one beside it.
    void damagedHistoryFile_data()
    {
        QTest::addColumn<bool>("startNew");
        QTest::newRow("kept") << false;
        QTest::newRow("new history") << true;
    }
    void damagedHistoryFile()
    {
        QFETCH(bool, startNew);
        HistoryFixture f;
        const QByteArray garbage = QByteArray("no database, only words ").repeated(200);
        writeFile(f.file, garbage);
        f.dialogs.questionAnswers << startNew;
        f.showPage("TabLastMeas");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.gridLastMeas()->rowCount(), 50);
        QVERIFY2(f.status().startsWith(Text(TextId::ArchiveReadStatus).arg("5", "SIM")), qPrintable(f.status()));
        QVERIFY2(f.status().contains(Text(TextId::HistoryNotMerged) + QStringLiteral(": ")
                                     + HistoryFailureDetail(HistoryFailure::Damaged, HistoryLocation::File(f.file))),
                 qPrintable(f.status()));
        QVERIFY(f.dialogs.errors.isEmpty());
        QTRY_COMPARE(f.dialogs.questions.size(), 1);
        QVERIFY(f.dialogs.questions.first().endsWith(Text(TextId::HistoryStartNewQuestion)));
        const QStringList entries = f.folder.entries();
        if (!startNew) {
            QCOMPARE(fileBytes(f.file), garbage);
            QCOMPARE(entries, QStringList{QStringLiteral("history.sqlite")});
            return;
        }
        const QStringList aside = entries.filter(QStringLiteral("history.sqlite.damaged-"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(fileBytes(f.folder.path(aside.first())), garbage);
        QVERIFY(f.status().startsWith(Text(TextId::HistoryMovedAside).arg(QString()).left(20)));
        // The next read is kept in the new history.
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 50);
    }

    // A history with damaged pages, and another program's database where the
    // history should be: showing the page, an archive read, the page's own
    // read and "Читать из файла" each say why the history is not used, and
    // the file stays byte for byte as it was. Only the damaged one is
    // offered to be replaced (declined here), once.
    void damagedPagesAndForeignFile_data()
    {
        QTest::addColumn<bool>("damaged");
        QTest::newRow("damaged pages") << true;
        QTest::newRow("another program's database") << false;
    }
    void damagedPagesAndForeignFile()
    {
        QFETCH(bool, damaged);
        HistoryFixture f;
        if (damaged) {
            QVERIFY(MakeHistory(f.file));
            QVERIFY(DamagePages(f.file, 22)); // the instrument's row: a plain read shows no records
        } else {
            QVERIFY(MakeForeignDatabase(f.file));
        }
        const QByteArray before = fileBytes(f.file);
        const QString detail = HistoryFailureDetail(damaged ? HistoryFailure::Damaged : HistoryFailure::NotHistory,
                                                    HistoryLocation::File(f.file));
        f.dialogs.questionAnswers << false;

        f.showPage("TabHistory");
        QCOMPARE(f.shownRows(), 0);
        QCOMPARE(f.status(), detail);
        f.read();
        QVERIFY2(f.status().contains(detail), qPrintable(f.status()));
        f.showPage("TabLastMeas");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.gridLastMeas()->rowCount(), 50);
        QVERIFY2(f.status().contains(Text(TextId::HistoryNotMerged) + QStringLiteral(": ") + detail),
                 qPrintable(f.status()));
        const QString snapshot = f.folder.path(QStringLiteral("s.bin"));
        const MemoryImage image = sim::MakeDemoImage();
        writeFile(snapshot, QByteArray(reinterpret_cast<const char *>(image.data()), qsizetype(image.size())));
        f.showPage("TabHistory");
        f.dialogs.fileAnswers << snapshot;
        f.button("btnOpen")->click();
        QVERIFY2(f.status().contains(detail), qPrintable(f.status()));

        QCOMPARE(fileBytes(f.file), before);
        QStringList left = f.folder.entries();
        left.removeAll(QStringLiteral("s.bin"));
        if (damaged) // a reader may leave SQLite's log and shared-memory files of the history
            left.removeIf([](const QString &name) {
                return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
            });
        QCOMPARE(left, QStringList{QStringLiteral("history.sqlite")});
        QTRY_COMPARE(f.dialogs.questions.size(), damaged ? 1 : 0);
        QVERIFY(f.dialogs.errors.isEmpty());
    }
};

QTEST_MAIN(TstHistoryPage)
#include "tst_history_page.moc"
