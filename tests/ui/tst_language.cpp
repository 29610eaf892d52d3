// SPDX-License-Identifier: GPL-3.0-or-later
// The window in English: which language a run takes, every text the window
// shows from the translation, and what it keeps, writes and saves still the
// table's own Russian.

#include <QAbstractButton>
#include <QAction>
#include <QGroupBox>
#include <QHeaderView>
#include <QRegularExpression>
#include <QStandardItemModel>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/FileFailure.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

#include "history/core/MeasurementText.h"
#include "history/sql/ControlCharts.h"
#include "history/sql/HistoryReport.h"
#include "history/sql/SqlHistoryStore.h"

#include "sim/DeviceRealEncoder.h"
#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"
#include "ui/ControlDialog.h"
#include "ui/FleetDialog.h"
#include "ui/GroupsDialog.h"
#include "ui/ReportDialog.h"
#include "ui/RestoreDialog.h"
#include "ui/ScanDialog.h"
#include "ui/StoredSettings.h"
#include "ui/WindowLanguage.h"
#include "ui/pages/HistoryPage.h"
#include "ui/pages/WindowPage.h"

#include "CompletedSnapshot.h"
#include "FormFixture.h"
#include "PdfText.h"
#include "ScratchFolder.h"
#include "print/ReportPages.h"

using namespace tamers2;

namespace {

// One character of the Cyrillic block is enough to flag a text, because contains() looks anywhere
// in it. A text left untranslated that has only digits, Latin letters or punctuation goes
// unnoticed.
const QRegularExpression kCyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));

// What the window shows as its own texts: captions, labels, buttons, lists,
// column titles, menu entries. Cells and fields hold the instrument's data.
QStringList ShownTexts(QWidget &window)
{
    // findChildren() goes through all descendants, hidden ones included, so nothing has to be on
    // screen to be collected, and a dialog that was built but never opened can be checked too.
    QStringList texts{window.windowTitle()};
    for (auto *label : window.findChildren<QLabel *>())
        texts << label->text() << label->toolTip();
    for (auto *button : window.findChildren<QAbstractButton *>())
        texts << button->text() << button->toolTip();
    for (auto *group : window.findChildren<QGroupBox *>())
        texts << group->title();
    for (auto *tabs : window.findChildren<QTabWidget *>()) {
        for (int i = 0; i < tabs->count(); ++i)
            texts << tabs->tabText(i);
    }
    // Every entry of a list counts, not just the current one, so a Russian choice further down is
    // found as well.
    for (auto *list : window.findChildren<QComboBox *>()) {
        for (int i = 0; i < list->count(); ++i)
            texts << list->itemText(i);
    }
    // QTableWidget derives from QTableView, so this loop covers both. It takes horizontal titles
    // only; a test that cares about cells has to read them itself, as the ones with FleetDialog
    // do.
    for (auto *table : window.findChildren<QTableView *>()) {
        for (int col = 0; col < table->model()->columnCount(); ++col)
            texts << table->model()->headerData(col, Qt::Horizontal).toString();
    }
    for (auto *action : window.findChildren<QAction *>())
        texts << action->text();
    return texts;
}

// The same in both languages, so that either reader finds them.
bool SameInBothLanguages(const QString &text)
{
    // The whole text is compared with the table's own, so a longer text that merely contains one
    // of these two is still reported as Russian.
    return text == SourceText(TextId::LanguageGroup) || text == SourceText(TextId::LanguageRussian);
}

// The Russian among the texts a window or dialog shows, each once.
QStringList RussianShown(QWidget &window, QStringList found = {})
{
    // `found` comes in by value and goes back extended, so callers feed the result of one window
    // into the call for the next and get a single list without repeats.
    for (const QString &text : ShownTexts(window)) {
        if (text.contains(kCyrillic) && !SameInBothLanguages(text) && !found.contains(text))
            found << text;
    }
    return found;
}

// Control milk (group 9) of 10 March 2024, one an hour: 20 fat values
// alternating 3.40 and 3.60, then 4.20, beyond 3 SD.
QVector<ArchiveRecord> ControlRecords()
{
    // Two decimal digits packed into one byte, tens in the high half: 24 becomes 0x24, 10 becomes
    // 0x10. Holds for 0 to 99.
    const auto bcd = [](int value) { return char((value / 10) << 4 | (value % 10)); };
    QVector<ArchiveRecord> records;
    for (int k = 0; k < 21; ++k) {
        QByteArray bytes;
        // Group, day, month, year, minute, hour: the minute stays 0 and the hour is k, so the 21
        // records run from 00:00 to 20:00 and stay within one day.
        bytes.append(char(9)).append(bcd(10)).append(bcd(3)).append(bcd(24)).append(bcd(0)).append(bcd(k));
        // k == 20 is tested first, since it is even and would otherwise give 3.4. The first 20
        // values have mean 3.5 and SD about 0.10, so 4.2 lies some 7 SD away. With the outlier
        // counted in, mean 3.53 and SD about 0.18 still put it more than 3 SD out.
        const quint32 word = sim::EncodeDeviceReal(k == 20 ? 4.2 : k % 2 ? 3.6 : 3.4);
        // The encoded value goes in low byte first, which makes each record 10 bytes: 6 of group
        // and time, 4 of the value.
        for (int b = 0; b < 4; ++b)
            bytes.append(char(word >> (8 * b)));
        records << ArchiveRecord{QByteArray("BDTF"), bytes};
    }
    return records;
}

// Instrument `number` on a shared line; the second one mute.
sim::SimOptions TwoOnALine(quint16 number)
{
    sim::SimOptions options;
    options.deviceNumber = number;
    // The fault hangs on the number alone: TwoOnALine(1) answers, TwoOnALine(2) does not, so one
    // job has both a success and a failure to word.
    options.faults.mute = number == 2;
    return options;
}

} // namespace

// Qt Test runs initTestCase() first, and the English it installs into m_english stays in use for
// the slots after it. That is why the translation is a member and not a local: the windows built
// in each case take their texts from it.
class TstLanguage : public QObject
{
    Q_OBJECT

    WindowTranslations m_english;

private slots:
    void initTestCase()
    {
        UseTestSettings();
        // Without its translation the window stays as it was.
        {
            // The failing install has to be tried before the real one: once English is in use, the
            // checks for a Russian caption and a Russian language in use could not hold.
            QTemporaryDir empty;
            WindowTranslations missing;
            QVERIFY(!missing.install(TextLanguage::English, {empty.path()}));
            QCOMPARE(Text(TextId::TabMainCaption), QStringLiteral("Общие"));
            QCOMPARE(TextLanguageInUse(), TextLanguage::Russian);
        }
        QVERIFY(m_english.install(TextLanguage::English, {QStringLiteral(TAMERS2_QM_DIR)}));
        QCOMPARE(TextLanguageInUse(), TextLanguage::English);
    }

    // The rows climb in precedence: first the system locale alone, then a stored choice against
    // it, then the command line against both. In the last row "ru" from the command line wins over
    // a stored "en" and an en_GB system.
    void runLanguage_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("expected");
        QTest::newRow("Russian system") << "ru_RU"
                                        << ""
                                        << ""
                                        << "ru";
        QTest::newRow("no language (C)") << "C"
                                         << ""
                                         << ""
                                         << "ru";
        QTest::newRow("English system") << "en_US"
                                        << ""
                                        << ""
                                        << "en";
        // English is the fallback for a foreign system, not Russian: de_DE gives "en", while ru_RU
        // and the neutral C locale give "ru".
        QTest::newRow("any other system") << "de_DE"
                                          << ""
                                          << ""
                                          << "en";
        QTest::newRow("chosen over the system") << "ru_RU"
                                                << "en"
                                                << ""
                                                << "en";
        QTest::newRow("--language over the choice") << "en_GB"
                                                    << "en"
                                                    << "ru"
                                                    << "ru";
    }
    void runLanguage()
    {
        QFETCH(QString, system);
        QFETCH(QString, stored);
        QFETCH(QString, commandLine);
        QFETCH(QString, expected);
        // Names are turned into languages on the way in and the result back into a code, so a
        // failing row prints readable codes.
        QCOMPARE(LanguageCode(RunLanguage(LanguageNamed(commandLine), LanguageNamed(stored), QLocale(system))),
                 expected);
    }

    void choiceIsRememberedForTheNextStart()
    {
        ScratchFolder folder;
        const QString file = folder.path("tamers2.conf");
        {
            // The block matters: QSettings writes its changes out at the latest when destroyed, so
            // the unknown language name is in the file before StoredSettings opens it.
            QSettings raw(file, QSettings::IniFormat);
            raw.setValue(QStringLiteral("window/language"), QStringLiteral("klingon"));
        }
        FormFixture f;
        auto *choice = f.control<QComboBox>("cmbLanguage");
        {
            StoredSettings damaged(file);
            QCOMPARE(damaged.language(), std::nullopt);
            f.form->RestoreSettings(damaged);
        }
        // A stored name that is no known language reads as no choice, and the window then offers
        // the system's language instead of failing.
        QCOMPARE(choice->currentText(), Text(TextId::LanguageSystem));
        choice->setCurrentIndex(choice->findText(QStringLiteral("English")));
        // setCurrentIndex() does not emit activated(), which Qt keeps for the user's own choice,
        // so the test emits it to stand for the operator's click.
        emit choice->activated(choice->currentIndex());
        QCOMPARE(f.status(), Text(TextId::LanguageAtNextStart));
        {
            StoredSettings settings(file);
            f.form->StoreSettings(settings);
        }
        // Read through a new object, after the one that saved is gone, so the value has to come
        // from the file and not from memory.
        StoredSettings reread(file);
        QCOMPARE(reread.language(), TextLanguage::English);
        FormFixture next;
        next.form->RestoreSettings(reread);
        QCOMPARE(next.control<QComboBox>("cmbLanguage")->currentText(), QStringLiteral("English"));
        // Back to the system's: nothing chosen.
        next.control<QComboBox>("cmbLanguage")->setCurrentIndex(0);
        // No activated() is emitted this time, so saving must go by the list's current entry. It
        // also has to remove the "English" already stored, not just leave it alone.
        next.form->StoreSettings(reread);
        QCOMPARE(reread.language(), std::nullopt);
    }

    // Each page and dialog adds its Russian texts to one list that is checked near the end, so a
    // single failure names all the leftovers found and not just the first.
    void everyPageInEnglish()
    {
        // Two instruments in the history, named by it.
        ScratchFolder folder;
        const QString history = folder.path("history.sqlite");
        {
            HistoryFailure failure = HistoryFailure::None;
            const auto store = SqlHistoryStore::OpenSqlite(history, &failure);
            QVERIFY(store);
            const char bytes[] = {0x05, 0x03, 0x24, 0x05, 0x09, 42};
            // The length is passed because the array has no terminating zero to end it.
            const ArchiveRecord record{QByteArray("DTB"), QByteArray(bytes, sizeof bytes)};
            for (const quint16 number : {3, 4})
                QVERIFY(store->merge({number, QStringLiteral("COM1"), {}, {}}, {record}, std::nullopt).ok());
            // Instrument 3's control milk, one value beyond 3 SD, for the control chart.
            QVERIFY(store->setGroup(9, QStringLiteral("QC"), true));
            // Group 9 set up above must match the first byte of every record from
            // ControlRecords(); otherwise the control dialog below has no control milk to chart.
            QVERIFY(store->merge({3, QStringLiteral("COM1"), {}, {}}, ControlRecords(), std::nullopt).ok());
        }
        FormFixture f;
        static_cast<HistoryPage &>(f.form->PageOf(Page::History)).setHistoryFile(history);
        completeSnapshot(f, sim::MakeDemoImage());
        QVERIFY(!f.status().contains(kCyrillic));
        QStringList russian;
        // `russian` goes in and comes back on each turn, so a text that all pages share, such as
        // the window title, is listed once.
        for (const char *tab : {"TabMain", "TabPrint", "TabExtInd", "TabLastMeas", "TabHistory"}) {
            f.showPage(tab);
            russian = RussianShown(*f.form, russian);
        }
        ScanDialog scan(QStringLiteral("SIM"), sim::SimSerialPort::Factory(std::make_shared<sim::SimDevice>()));
        RestoreDialog restore({}, f.dialogs);
        GroupsDialog groups({}, nullptr);
        // The source returns no report and gives a translated reason, so this dialog is checked in
        // its state without one. A real report is made in controlChartAndJobInEnglish().
        ReportDialog report(
            [](ReportGrouping, QString *why) {
                *why = Text(TextId::HistoryNoRecords);
                return std::optional<PeriodReport>();
            },
            Text(TextId::ReportWholeHistory), ReportChart(), &f.dialogs, nullptr);
        ControlDialog control(
            [&](const ControlChoice &choice, QString *) {
                HistoryFailure failure = HistoryFailure::None;
                return ControlChartsOfHistoryFile(history, {}, choice, &failure);
            },
            Text(TextId::ReportWholeHistory), 0, &f.dialogs, nullptr);
        // Makes sure the chart exists and the 4.20 value was caught; with an empty dialog the
        // search for Russian would pass without proving much.
        QVERIFY(control.chart() && control.violations()->rowCount() > 0);
        // A clock job on two instruments, one mute: each row says how it ended.
        auto line = std::make_shared<sim::SimDevice>(std::vector<sim::SimOptions>{TwoOnALine(1), TwoOnALine(2)});
        FleetDialogContext job;
        // Both targets name the same port and differ by instrument number, matching the two
        // simulated instruments on `line`.
        job.targets = {{sim::kSimPortName, 1}, {sim::kSimPortName, 2}};
        job.ports = sim::SimSerialPort::Factory(line);
        job.dialogs = &f.dialogs;
        FleetDialog fleet(std::move(job));
        fleet.choose(FleetDialog::Choice::SetClock);
        fleet.startButton()->click();
        // qWaitFor() keeps the event loop running, which the job needs to advance. job() is tested
        // first because it may still be null.
        QVERIFY(QTest::qWaitFor([&] { return fleet.job() && !fleet.job()->running(); }, 30000));
        // ShownTexts() leaves cells out as data, but here they hold the window's own wording of
        // how each instrument ended, so they are gathered by hand once the job is over.
        QStringList fleetCells;
        for (int row = 0; row < fleet.table()->rowCount(); ++row) {
            for (int col = 0; col < fleet.table()->columnCount(); ++col)
                fleetCells << fleet.table()->item(row, col)->text();
        }
        for (const QString &text : fleetCells + f.dialogs.questions) {
            if (text.contains(kCyrillic) && !russian.contains(text))
                russian << text;
        }
        // The element type is spelled out because the six pointers have different classes, from
        // which no common type would be deduced.
        for (QWidget *dialog : std::initializer_list<QWidget *>{&scan, &restore, &groups, &report, &control, &fleet})
            russian = RussianShown(*dialog, russian);
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(QStringLiteral(" | "))));
        auto *records = f.control<QTableView>("GridHistory");
        QCOMPARE(records->model()->index(0, 1).data().toString(), QStringLiteral("Instrument No. 3 (COM1)"));
        // Numbers with nouns follow English.
        QCOMPARE(Counted(1, CountedNoun::Byte), QStringLiteral("1 byte"));
        // Russian picks the noun's form by the last digits, so 21 goes with 1; English needs the
        // plural here. That makes 21 the number that shows which rule is in use.
        QCOMPARE(Counted(21, CountedNoun::Byte), QStringLiteral("21 bytes"));
        QCOMPARE(Counted(3, CountedNoun::Instrument), QStringLiteral("3 instruments"));
    }

    // The newest parts: the last control's line on the history page, the
    // control chart and the job for several instruments. The instrument's
    // name the history gave it ("Прибор № 7 (COM2)") is shown in English
    // there too, as in the page's own list.
    void controlChartAndJobInEnglish()
    {
        ScratchFolder folder;
        const QString history = folder.path("history.sqlite");
        {
            HistoryFailure failure = HistoryFailure::None;
            const auto store = SqlHistoryStore::OpenSqlite(history, &failure);
            QVERIFY(store && store->setGroup(9, QStringLiteral("Control"), true));
            QVector<ArchiveRecord> records;
            for (int k = 0; k < 21; ++k) {
                // The explicit length keeps the final zero byte, the minute, which would otherwise
                // be taken for the end of the string.
                QByteArray bytes("\x09\x10\x03\x24\x00", 5);
                bytes.append(char((k / 10) << 4 | (k % 10)));
                // Unlike ControlRecords(), there is no outlier: k = 20 gives 3.4 like any even
                // hour, so the last control is an ordinary value.
                const quint32 word = sim::EncodeDeviceReal(k % 2 ? 3.6 : 3.4);
                for (int b = 0; b < 4; ++b)
                    bytes.append(char(word >> (8 * b)));
                records << ArchiveRecord{QByteArray("BDTF"), bytes};
            }
            QVERIFY(store->merge({7, QStringLiteral("COM2"), {}, {}}, records, std::nullopt).ok());
        }
        FormFixture f;
        static_cast<HistoryPage &>(f.form->PageOf(Page::History)).setHistoryFile(history);
        f.showPage("TabHistory");
        // Waits for the page to show the line before texts are collected. A hidden label would be
        // collected too, but perhaps before its text was set.
        QTRY_VERIFY(f.control<QLabel>("lblHistoryLastControl")->isVisible());
        QStringList russian = RussianShown(*f.form);

        ControlDialog control(
            [&](const ControlChoice &choice, QString *why) {
                HistoryFailure failure = HistoryFailure::None;
                auto made = ControlChartsOfHistoryFile(history, {}, choice, &failure);
                if (!made)
                    *why = QStringLiteral("failure %1").arg(int(failure));
                return made;
            },
            Text(TextId::ReportWholeHistory), 0, &f.dialogs, nullptr);
        QVERIFY(control.chart());
        russian = RussianShown(control, russian);
        // Its printed page says the same.
        FileFailure failure;
        HistoryFailure failureOfHistory = HistoryFailure::None;
        QVERIFY(control.savePdf(folder.path("control.pdf"), &failure));
        // Checked line by line, so a failure quotes the offending line and not the whole page.
        for (const QString &line : PdfText(folder.path("control.pdf")).split(QLatin1Char('\n'))) {
            if (line.contains(kCyrillic))
                russian << line;
        }

        // So does the period's report with the page's chart: the chart's
        // legend and every column title whole (none cut with "…").
        const auto report = ReportOfHistoryFile(history, {}, ReportGrouping::Group, &failureOfHistory);
        QVERIFY(report);
        ReportChart chart;
        chart.lines.append({ReportQuantityTitle(4),
                            {{QDateTime(QDate(2024, 3, 10), QTime(0, 0)), 3.4, 1},
                             {QDateTime(QDate(2024, 3, 10), QTime(1, 0)), 3.6, 2}}});
        QVERIFY(SaveBytesToFile(PeriodReportPdf(*report, Text(TextId::ReportWholeHistory), chart),
                                folder.path("report.pdf"), &failure));
        const QString reportText = PdfText(folder.path("report.pdf"));
        // This positive check comes first because the two after it look for something absent and
        // would pass on a PDF that yielded no text at all.
        QVERIFY2(reportText.contains(QStringLiteral("Samples")), qPrintable(reportText));
        QVERIFY2(!reportText.contains(QStringLiteral("…")), qPrintable(reportText));
        for (const QString &line : reportText.split(QLatin1Char('\n'))) {
            if (line.contains(kCyrillic))
                russian << line;
        }

        FleetDialogContext context;
        context.targets = {{sim::kSimPortName, 3}, {sim::kSimPortName, 5}};
        context.ports = sim::SimSerialPort::Factory(std::make_shared<sim::SimDevice>());
        context.dialogs = &f.dialogs;
        // The job is never started here: the cells checked below are those the dialog fills in for
        // its targets beforehand.
        FleetDialog fleet(context);
        russian = RussianShown(fleet, russian);
        for (int row = 0; row < fleet.table()->rowCount(); ++row) {
            for (int col = 0; col < fleet.table()->columnCount(); ++col) {
                const QString cell = fleet.table()->item(row, col)->text();
                if (cell.contains(kCyrillic))
                    russian << cell;
            }
        }
        QVERIFY2(russian.isEmpty(), qPrintable(russian.join(QStringLiteral(" | "))));
    }

    // Shown in English, kept as the table has them: the pages store the
    // instrument's own bytes, the receipt preview finds the archive's
    // columns, and a saved measurement table reads back in any language.
    void dataStaysTheTablesOwn()
    {
        FormFixture f;
        const MemoryImage demo = sim::MakeDemoImage();
        completeSnapshot(f, demo);
        QCOMPARE(f.indicator(1)->currentText(), QStringLiteral("Fat"));
        QCOMPARE(f.printCell(2, 5), QStringLiteral("<Fat>"));

        MemoryImage stored = demo;
        // Both areas are wiped so that store() has to write them back from what the pages show.
        // kReceiptLast is itself part of the area, hence the + 1, while the indicator slots are
        // given by a length.
        std::fill(stored.begin() + kReceiptFirst, stored.begin() + kReceiptLast + 1, quint8(0));
        std::fill(stored.begin() + kIndicatorSlotsFirst, stored.begin() + kIndicatorSlotsFirst + kIndicatorSlotsLength,
                  quint8(0));
        QVERIFY(f.form->PageOf(Page::Print).store(stored, 4));
        QVERIFY(f.form->PageOf(Page::ExtInd).store(stored, 4));
        // The whole image is compared: the pages must restore the wiped bytes from their English
        // lists and must not change any byte outside them.
        QVERIFY(stored == demo);

        // isHidden() and not !isVisible(): a label on a page that is not on top is invisible
        // anyway, so only the label's own hidden state says something.
        QVERIFY(f.control<QLabel>("lblPreviewExample")->isHidden());

        ScratchFolder folder;
        f.showPage("TabLastMeas");
        // The answer is queued before the click, since the file name is asked for while the click
        // is being handled.
        f.dialogs.fileAnswers << folder.path("table.txt");
        f.button("btnSave")->click();
        const MeasurementTextRead read = LoadMeasurementText(folder.path("table.txt"));
        QVERIFY2(read.table, qPrintable(FileFailureDetail(read.failure)));
    }
};

// The moc include has to follow because the class with Q_OBJECT is defined in this .cpp and not in
// a header.
QTEST_MAIN(TstLanguage)
#include "tst_language.moc"
