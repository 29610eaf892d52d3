// SPDX-License-Identifier: GPL-3.0-or-later
// The window against the simulated instrument over a pseudo-terminal: every
// device command per page and version code, the stop rule, the transfer
// feedback and the link's failures.

#include <QComboBox>
#include <QLabel>
#include <QSignalSpy>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/Indicators.h"
#include "model/MemoryMap.h"
#include "model/Receipt.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "ui/ArchiveChartView.h"
#include "ui/ReceiptPreviewView.h"
#include "ui/ScanDialog.h"

#include "FormFixture.h"
#include "ScratchFolder.h"

using namespace tamers2;

namespace {

// Clicks the window's buttons while a simulated instrument answers on the other end of its port,
// then checks that both sides agree. A test builds a fixture, confirms that the simulator started,
// selects a page and clicks; where a transfer runs on, it waits for the end before comparing. The
// evidence comes from three places: the window's own image in EEP1.Memory, the simulator's memory
// and clock, and what the controls and recorded dialogs show. The limit below is two minutes,
// shared by a backup read and the write that follows it.
constexpr int kTransferTimeoutMs = 120000;

// An instrument with the demo image on a pseudo-terminal, and the window
// with its port selected.
struct DeviceFixture : FormFixture
{
    // The base part with the window is built before this member and destroyed after it, so at the
    // end of a test the simulator goes first unless the test resets the form itself.
    sim::SimInstrument sim;
    // A constructor cannot end the test that calls it, so the outcome is kept here and each test
    // checks it before using the window.
    bool started = false;

    explicit DeviceFixture(quint8 versionCode, sim::SimFaults faults = {}, MemoryImage image = sim::MakeDemoImage())
        : sim(Options(versionCode, faults))
    {
        // The image goes in before the port opens, so the first query already meets the memory the
        // test expects.
        sim.device()->setMemory(image);
        QString error;
        started = sim.start(&error);
        if (!started)
            qWarning("the simulated instrument did not start: %s", qPrintable(error));
        form->AddPort(sim.portName());
    }

    // Static because the constructor calls it in the initialiser of sim, before the fixture is
    // complete.
    static sim::SimOptions Options(quint8 versionCode, const sim::SimFaults &faults)
    {
        sim::SimOptions options;
        options.versionCode = versionCode;
        // The rows of readOnEachPage expect this moment literally, seconds included, so the two
        // must change together. It also lies years from the present, which lets setTime tell a
        // clock that was set from one left alone.
        options.clockStart = QDateTime(QDate(2024, 3, 5), QTime(9, 4, 30));
        options.faults = faults;
        return options;
    }

    // Returns false when the limit runs out with a transfer still going, so callers wrap it in
    // QVERIFY. One clock covers all rounds of the loop; a second transfer gets only the time the
    // first one left.
    bool waitIdle() const
    {
        QElapsedTimer clock;
        clock.start();
        // A write that follows the read of its backup starts from a posted
        // call once that read ended: wait for it too.
        do {
            // qWait runs the event loop, so signals and posted calls are delivered while waiting;
            // a plain sleep would hold them back.
            while (form->EEP1.Busy() && clock.elapsed() < kTransferTimeoutMs)
                QTest::qWait(5);
            // Only a backup read has a write queued behind it. After another kind of transfer,
            // idle means finished.
            if (!form->EEP1.Tag().backupRead)
                break;
            // Delivers the posted call that starts the write. If it does start one, Busy() turns
            // true and the loop waits again; if not, the loop ends here.
            QCoreApplication::processEvents();
        } while (form->EEP1.Busy() && clock.elapsed() < kTransferTimeoutMs);
        return !form->EEP1.Busy();
    }

    QString caption(const char *name) const { return button(name)->text(); }

    // The first line of each box: the texts of the table, without the detail below.
    QStringList firstLines() const
    {
        QStringList lines;
        for (const QString &box : dialogs.errors)
            lines << box.section(QLatin1Char('\n'), 0, 0);
        return lines;
    }

    // Shows a page and clicks a device button; true when a transfer is then running.
    bool startTransfer(const char *page, const char *name) const
    {
        // The page comes first because the read and write buttons act on the page that is shown.
        // click() runs the handler before it returns, so Busy() can be asked straight away.
        showPage(page);
        button(name)->click();
        return form->EEP1.Busy();
    }
};

// Replies late enough that a transfer is still running when the test acts on it.
sim::SimFaults SlowReplies()
{
    sim::SimFaults faults;
    // A receipt read covers addresses 192 to 1229, which is 1038 bytes, so even a few milliseconds
    // per reply leave time to click other buttons meanwhile.
    faults.replyDelayMs = 5;
    return faults;
}

// Any other tab name falls through to Main, so a new page needs its own branch here or its rows
// would be checked as the general page.
Page PageOf(const QString &tab)
{
    if (tab == QLatin1String("TabPrint"))
        return Page::Print;
    if (tab == QLatin1String("TabExtInd"))
        return Page::ExtInd;
    if (tab == QLatin1String("TabLastMeas"))
        return Page::LastMeas;
    return Page::Main;
}

// The instrument's image with marks just outside a range, so that a read
// that strays beyond it shows.
MemoryImage MarkedAround(MemoryImage image, const AddressRange &range)
{
    // The window's image starts as zeros, so a stray read shows only if the neighbouring bytes are
    // not zero. For the range 2040 to 2044, bytes 2039 and 2045 become 0xEE. The two conditions
    // keep the marks inside the image when a range touches either end.
    if (range.first > 0)
        image[range.first - 1u] = 0xEE;
    if (range.last + 1 < kImageSize)
        image[range.last + 1u] = 0xEE;
    return image;
}

bool SameBytes(const MemoryImage &a, const MemoryImage &b, const AddressRange &range)
{
    // Both ends of a range belong to it, hence the + 1 for the past-the-end iterator: 2040 to 2044
    // compares five bytes.
    return std::equal(a.begin() + range.first, a.begin() + range.last + 1, b.begin() + range.first);
}

} // namespace

// Qt Test runs the private slots as tests and calls a slot with the suffix _data first to supply
// the rows. Each test builds its own fixture, so neither window nor instrument state passes from
// one row to the next.
class TstFormDevice : public QObject
{
    Q_OBJECT

private slots:
    // Numbers and dates formatted through the default locale then look the same on every machine
    // that runs the tests.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // Each row names a version code, a page, the exact addresses the read may bring in, and what
    // happens to the clock field. The field can be emptied, filled with the instrument's time or
    // left as it was, and these are three separate expectations.
    void readOnEachPage_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("first"); // -1: nothing is read
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("versionMessage");
        QTest::addColumn<QString>("clock"); // what the clock field shows afterwards

        const QString kept = QStringLiteral("kept");
        const QString cleared;
        // The reading with its seconds, then how far it is from the computer's clock.
        const QString read = QStringLiteral("05.03.2024  09:04:30, ");
        // Version 2 reads only the general page. Its clock field ends up empty in all four rows,
        // even where the page itself is refused with a message.
        QTest::newRow("2 general") << 2 << "TabMain" << 2040 << 2044 << false << cleared;
        QTest::newRow("2 receipt") << 2 << "TabPrint" << -1 << 0 << true << cleared;
        QTest::newRow("2 indicators") << 2 << "TabExtInd" << -1 << 0 << true << cleared;
        QTest::newRow("2 measurements") << 2 << "TabLastMeas" << -1 << 0 << true << cleared;
        QTest::newRow("3 general") << 3 << "TabMain" << 2040 << 2044 << false << read;
        QTest::newRow("3 receipt") << 3 << "TabPrint" << 192 << 1229 << false << kept;
        QTest::newRow("3 indicators") << 3 << "TabExtInd" << 180 << 187 << false << kept;
        // The archive is the one range that depends on the version: 3013 bytes here, against 5419
        // bytes up to address 20800 on version 4.
        QTest::newRow("3 measurements") << 3 << "TabLastMeas" << 15382 << 18394 << false << kept;
        QTest::newRow("4 general") << 4 << "TabMain" << 2040 << 2044 << false << read;
        QTest::newRow("4 receipt") << 4 << "TabPrint" << 192 << 1229 << false << kept;
        QTest::newRow("4 indicators") << 4 << "TabExtInd" << 180 << 187 << false << kept;
        QTest::newRow("4 measurements") << 4 << "TabLastMeas" << 15382 << 20800 << false << kept;
        // Version 7 reads nothing on these pages and gives no message either, unlike the refused
        // pages of version 2.
        for (const char *page : {"TabMain", "TabPrint", "TabExtInd", "TabLastMeas"})
            QTest::addRow("7 %s", page) << 7 << page << -1 << 0 << false << kept;
    }
    void readOnEachPage()
    {
        QFETCH(int, version);
        QFETCH(QString, page);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, versionMessage);
        QFETCH(QString, clock);
        // A row that reads nothing has first = -1, which must not wrap to 65535 in the unsigned
        // type; it becomes the range 0 to 0 and is not compared later.
        const AddressRange range{quint16(qMax(first, 0)), quint16(last)};
        DeviceFixture f(quint8(version), {}, MarkedAround(sim::MakeDemoImage(), range));
        QVERIFY(f.started);
        f.showPage(qPrintable(page));
        const QDateTime earlier(QDate(2020, 1, 1), QTime(12, 0));
        // The field gets a known time first. Without it, a field that was left alone could not be
        // told from one that was cleared.
        f.form->DeviceTime = earlier;
        f.form->ShowDeviceTime(earlier);
        const QString earlierText = f.control<QLineEdit>("IndTime")->text();
        // The spy must exist before the click, since it records only signals emitted after its
        // creation.
        QSignalSpy starts(&f.form->EEP1, &TEEP::OnStartReadWrite);

        f.button("btnRead")->click();
        // Only a start is checked this early. Rows that expect none count the signals after the
        // wait, so a late start would be caught too.
        if (first >= 0)
            QCOMPARE(starts.size(), 1);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.caption("btnRead"), Text(TextId::ReadFromDevice));

        QCOMPARE(f.dialogs.errors, versionMessage ? QStringList{Text(TextId::VersionNotSupported)} : QStringList{});
        const QString shownClock = f.control<QLineEdit>("IndTime")->text();
        // Kept: only the timer's seconds ran on.
        if (clock == QLatin1String("kept"))
            QCOMPARE(shownClock.left(17), earlierText.left(17));
        else if (clock.isEmpty())
            QCOMPARE(shownClock, QString());
        else
            QVERIFY2(shownClock.startsWith(clock), qPrintable(shownClock));
        const MemoryImage instrument = f.sim.device()->memory();
        const MemoryImage &image = f.form->EEP1.Memory;
        if (first < 0) {
            QCOMPARE(starts.size(), 0);
            QVERIFY(std::all_of(image.begin(), image.end(), [](quint8 b) { return b == 0; }));
            return;
        }
        QVERIFY(SameBytes(image, instrument, range));
        // The instrument holds 0xEE at both neighbours, so a zero here proves that the read began
        // and ended exactly at its range.
        QCOMPARE(image[range.first - 1u], quint8(0));
        QCOMPARE(image[range.last + 1u], quint8(0));

        // What the completed read shows.
        switch (PageOf(page)) {
        case Page::Main:
            // The text comes from the memory image, not from the version code the instrument
            // reports, so the rows for versions 2 and 3 expect M4 as well.
            QCOMPARE(f.control<QLineEdit>("versProg")->text(), QStringLiteral("M4.21"));
            break;
        case Page::Print: {
            // The expected table is decoded straight from the instrument's memory and compared
            // cell by cell with the window. Row 0 is the heading and is skipped.
            TableGrid expected(3, 50);
            ReceiptCounts counts;
            ReceiptCodec().ShowPrintTemplate(instrument, expected, counts);
            for (int row = 1; row < 50; ++row) {
                QCOMPARE(f.printCell(1, row), expected.cell(1, row));
                QCOMPARE(f.printCell(2, row), expected.cell(2, row));
            }
            QCOMPARE(f.control<QSpinBox>("SpinEdit1")->value(), counts.blankLinesStart);
            QCOMPARE(f.control<QSpinBox>("SpinEdit2")->value(), counts.blankLinesEnd);
            QCOMPARE(f.control<QSpinBox>("SpinEdit3")->value(), counts.copies);
            // Two empty tables would also compare equal, so one cell has to hold text.
            QVERIFY(!f.printCell(1, 1).isEmpty());
            break;
        }
        case Page::ExtInd:
            for (int slot = 0; slot < 4; ++slot) {
                PlainChoiceList expected;
                FillIndicatorList(expected);
                ShowIndicatorSlot(instrument, slot, expected);
                QCOMPARE(f.indicator(slot + 1)->currentIndex(), expected.currentIndex());
            }
            // The loop compares indexes that come from the same decoding; this fixed text ties the
            // first slot to a known parameter.
            QCOMPARE(f.indicator(1)->currentText(), Text(TextId::Fat));
            break;
        case Page::LastMeas: {
            TableGrid expected(6, 5);
            QVERIFY(ShowMeasurements(expected, image, kArchiveAddress));
            // TableGrid counts its heading as row 0, while the widget keeps the heading apart. The
            // widget therefore has one row less, and the newest record, at lastRow in the grid, is
            // at lastRow - 1 in the widget.
            QCOMPARE(f.gridLastMeas()->rowCount() + 1, expected.rowCount());
            QCOMPARE(f.gridLastMeas()->columnCount(), expected.colCount());
            const int lastRow = expected.rowCount() - 1;
            for (int col = 0; col < expected.colCount(); ++col)
                QCOMPARE(f.gridLastMeas()->item(lastRow - 1, col) ? f.gridLastMeas()->item(lastRow - 1, col)->text()
                                                                  : QString(),
                         expected.cell(col, lastRow));
                // The chart follows the read, and the receipt preview takes its values.
#ifdef TAMERS2_WITH_CHART
            const auto *chart = f.form->findChild<ArchiveChartView *>(QStringLiteral("ChartLastMeas"));
            // One series is expected, with as many points as ChartSeries finds in the expected
            // table. The next check rules out a chart that is equal only because both are empty.
            QCOMPARE(chart->pointCounts(), QVector<int>{int(ChartSeries(expected, chart->firstColumn()).size())});
            QVERIFY(chart->pointCounts().first() > 0);
#endif
            // Every parameter the demo receipt prints comes from the newest
            // record, the measurement number from its row: nothing is an example.
            const QList<TextId> printed{TextId::PrintMeasurement, TextId::PrintFat,  TextId::PrintProtein,
                                        TextId::PrintDensity,     TextId::PrintSomo, TextId::PrintAddedWater,
                                        TextId::PrintTemperature};
            // The seven parameters take rows 1 to 7 of the receipt's second column, which puts the
            // end mark in row 8.
            for (int i = 0; i < printed.size(); ++i)
                f.setPrintCell(2, i + 1, Text(printed.at(i)));
            f.setPrintCell(2, int(printed.size()) + 1, Text(TextId::PrintEndMark));
            const ReceiptPreview &preview =
                f.form->findChild<ReceiptPreviewView *>(QStringLiteral("PrintPreview"))->preview();
            const ReceiptValues values = ReceiptValuesFromArchive(expected);
            QStringList lines;
            for (const TextId id : printed) {
                const int index = int(PrintParams().indexOf(Text(id)));
                // A value marked as an example would mean the record did not supply it, so each
                // printed parameter is checked by its place in PrintParams().
                QVERIFY2(!values.example.at(index), qPrintable(Text(id)));
                lines << values.texts.at(index);
            }
            QCOMPARE(lines.first(), expected.cell(0, lastRow));
            // The parameters' lines begin at index 1 of the preview, so seven lines are taken from
            // there.
            QCOMPARE(preview.lines.mid(1, printed.size()), lines);
            QVERIFY(!preview.showsExample);
            // isHidden() asks about the label's own state; isVisible() would also be false for a
            // label on a page that is not shown.
            QVERIFY(f.control<QLabel>("lblPreviewExample")->isHidden());
            break;
        }
        case Page::History:
            // Its read is the incremental one, tried in tst_history_page.
            break;
        }
    }

    // Gives eight rows, four versions with two pages each. Version 7 accepts writes although its
    // page reads do nothing.
    void writeOnEachPage_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("written");
        for (int version : {2, 3, 4, 7}) {
            for (const char *page : {"TabPrint", "TabExtInd"})
                QTest::addRow("%d %s", version, page) << version << page << (version >= 3);
        }
    }
    void writeOnEachPage()
    {
        QFETCH(int, version);
        QFETCH(QString, page);
        QFETCH(bool, written);
        // Braces are needed: with parentheses, DeviceFixture f(quint8(version)) would declare a
        // function taking a quint8 named version.
        DeviceFixture f{quint8(version)};
        QVERIFY(f.started);
        f.showPage(qPrintable(page));
        const bool receipt = PageOf(page) == Page::Print;
        const AddressRange range = receipt ? kReceiptRange : kIndicatorRange;
        if (receipt) {
            // The content must differ from the demo image, or the later check that the range
            // changed could not succeed.
            f.setPrintCell(1, 1, QStringLiteral("Новая строка"));
            f.setPrintCell(2, 1, Text(TextId::PrintFat));
            f.setPrintCell(2, 2, Text(TextId::PrintEndMark));
            f.control<QSpinBox>("SpinEdit3")->setValue(4);
        } else {
            // Slots 1 to 4 get list entries 0 to 3. A slot takes two bytes, so slot 4 starts 6
            // bytes after the first, where its code 92 is checked below.
            for (int i = 1; i <= 4; ++i)
                f.indicator(i)->setCurrentIndex(i - 1);
        }
        const MemoryImage before = f.sim.device()->memory();
        QSignalSpy completions(&f.form->EEP1, &TEEP::OnCompleteReadWrite);

        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.caption("btnWrite"), Text(TextId::WriteToDevice));

        const MemoryImage after = f.sim.device()->memory();
        if (!written) {
            // A refusal has to come before any traffic: one message, no completed transfer, not
            // even the backup read, and an unchanged instrument.
            QCOMPARE(f.dialogs.errors, QStringList{Text(TextId::VersionNotSupported)});
            QCOMPARE(completions.size(), 0);
            QVERIFY(after == before);
            return;
        }
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        // Nothing read before: the read of the backup, then the write.
        QCOMPARE(completions.size(), 2);
        QCOMPARE(completions.first().at(1).toBool(), false);
        QCOMPARE(completions.last().at(1).toBool(), false);
        // Three comparisons work together: the instrument now holds the window's bytes, those
        // bytes are new, and what lies beyond the end of the range is as it was.
        QVERIFY(SameBytes(after, f.form->EEP1.Memory, range));
        QVERIFY(!SameBytes(after, before, range));
        QVERIFY(std::equal(after.begin() + range.last + 1, after.end(), before.begin() + range.last + 1));
        if (receipt)
            QCOMPARE(after[kReceiptCopiesAddress], quint8(4));
        else
            QCOMPARE(after[kIndicatorSlotsFirst + 6], quint8(92));                         // slot 4: Плотность
        QCOMPARE(f.printCell(1, 1), receipt ? QStringLiteral("Новая строка") : QString()); // a write shows nothing new
    }

    // On version 3 a parameter it lacks stops the write while the image is being encoded. The test
    // tries this on both pages, with valid choices around the bad one, and expects the window to
    // lead the user to the bad entry.
    void encoderGatesRefuseNewParametersOnVersion3()
    {
        DeviceFixture f(3);
        QVERIFY(f.started);
        const MemoryImage before = f.sim.device()->memory();
        QSignalSpy starts(&f.form->EEP1, &TEEP::OnStartReadWrite);

        f.showPage("TabPrint");
        f.setPrintCell(2, 1, Text(TextId::PrintFat));
        f.setPrintCell(2, 4, Text(TextId::PrintSalts));
        f.button("btnWrite")->click();
        QCOMPARE(f.dialogs.errors, QStringList{ParamMissingMessage(Text(TextId::PrintSalts))});
        QVERIFY(f.picker()->isVisible());
        // setPrintCell counts rows from 1 because of the heading, the widget from 0, so receipt
        // row 4 is current row 3.
        QCOMPARE(f.gridPrint()->currentRow(), 3);
        QCOMPARE(f.picker()->currentText(), Text(TextId::PrintSalts));

        // Boxes accumulate in the list; emptying it lets the next comparison see only the message
        // of the indicator page.
        f.dialogs.errors.clear();
        f.showPage("TabExtInd");
        f.indicator(1)->setCurrentIndex(1);
        f.indicator(2)->setCurrentIndex(6); // Лактоза
        f.indicator(3)->setCurrentIndex(11);
        f.button("btnWrite")->click();
        QCOMPARE(f.dialogs.errors, QStringList{ParamMissingMessage(Text(TextId::Lactose))});
        QVERIFY(f.indicator(2)->hasFocus());
        // Encoding goes slot by slot and ends at the first refusal. Slot 1 is already in the
        // window's image with code 84, slot 2 is refused, and slot 3, 4 bytes after the first, is
        // still zero. Only the window's image is touched.
        QCOMPARE(f.form->EEP1.Memory[kIndicatorSlotsFirst], quint8(84));    // slot 1 stored in the image
        QCOMPARE(f.form->EEP1.Memory[kIndicatorSlotsFirst + 4], quint8(0)); // slot 3 not reached

        // Covers both pages: the refusal comes before even the backup read.
        QCOMPARE(starts.size(), 0);
        QVERIFY(f.sim.device()->memory() == before);
    }

    // The version code alone decides how much is read: 2048 bytes up to 0x7FF, 16384 up to 0x3FFF
    // or 34816 up to 0x87FF. The archive table fills only when the code is 4 and the version text
    // in the image also says 4.
    void fullSnapshot_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<char>("marker");
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("table");
        QTest::newRow("1: low bank") << 1 << '1' << 0x7FF << false;
        QTest::newRow("3: half, clock read") << 3 << '3' << 0x3FFF << false;
        QTest::newRow("4: whole memory and archive") << 4 << '4' << 0x87FF << true;
        // The version text and the version code disagree: what was read holds.
        QTest::newRow("1 with text M4: low bank, no archive") << 1 << '4' << 0x7FF << false;
        QTest::newRow("4 with text M3: whole memory") << 4 << '3' << 0x87FF << false;
    }
    void fullSnapshot()
    {
        QFETCH(int, version);
        QFETCH(char, marker);
        QFETCH(int, last);
        QFETCH(bool, table);
        MemoryImage image = sim::MakeDemoImage();
        // This byte is the digit in the version text, so the marker '3' makes the window show
        // M3.21 whatever code the instrument reports.
        image[kFullImageMarkerAddress] = quint8(marker);
        DeviceFixture f(quint8(version), {}, image);
        QVERIFY(f.started);
        // Kept because the rows without an archive must leave the table as it was, whatever number
        // of rows it starts with.
        const int tableRowsBefore = f.gridLastMeas()->rowCount();

        f.button("btnReadFull")->click();
        QVERIFY(f.waitIdle());
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QCOMPARE(f.caption("btnReadFull"), Text(TextId::TakeFullSnapshot));
        QVERIFY(SameBytes(f.form->EEP1.Memory, image, {0, quint16(last)}));
        // Looks one byte past the range for a read that ran on. The longest snapshot has no such
        // check.
        if (last < 0x87FF)
            QCOMPARE(f.form->EEP1.Memory[std::size_t(last + 1)], quint8(0));

        QCOMPARE(f.control<QLineEdit>("versProg")->text(), QStringLiteral("M%1.21").arg(marker));
        // Receipt (192 to 1229) and indicators (180 to 187) both lie below 0x7FF, so even the
        // shortest snapshot fills these two pages.
        QVERIFY(!f.printCell(1, 1).isEmpty());
        QCOMPARE(f.indicator(2)->currentText(), Text(TextId::Protein));
        QVERIFY(f.button("btnSaveFull")->isEnabled());
        QCOMPARE(f.control<QLineEdit>("IndTime")->text().isEmpty(), version < 3);
        if (table)
            QVERIFY(f.gridLastMeas()->rowCount() > tableRowsBefore);
        else
            QCOMPARE(f.gridLastMeas()->rowCount(), tableRowsBefore);

        // The file holds exactly the bytes read, none before and none after.
        ScratchFolder folder;
        // The answer for the file dialog must be in the list before the click that opens the
        // dialog.
        f.dialogs.fileAnswers << folder.path("s.bin");
        f.button("btnSaveFull")->click();
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QFile saved(folder.path("s.bin"));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // Compared with the instrument's image, not the window's, and with a length of last + 1: a
        // snapshot up to 0x7FF gives a file of 2048 bytes.
        QCOMPARE(saved.readAll(), QByteArray(reinterpret_cast<const char *>(image.data()), last + 1));
    }

    // The refusal is silent here, whereas setting the time on version 7 gives a message. With
    // nothing read, saving stays disabled.
    void snapshotIsRefusedOnVersion7()
    {
        DeviceFixture f(7);
        QVERIFY(f.started);
        QSignalSpy starts(&f.form->EEP1, &TEEP::OnStartReadWrite);
        f.button("btnReadFull")->click();
        QCOMPARE(starts.size(), 0);
        QVERIFY(f.dialogs.errors.isEmpty());
        QVERIFY(!f.button("btnSaveFull")->isEnabled());
    }

    // Success is reported in two ways: version 2 confirms with a box, versions 3 and 4 show the
    // time they read back. Versions 1 and 7 are refused with a message.
    void setTime_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("set");
        QTest::addColumn<bool>("confirmed");
        QTest::addColumn<bool>("versionMessage");
        QTest::newRow("1") << 1 << false << false << true;
        QTest::newRow("2") << 2 << true << true << false;
        QTest::newRow("3") << 3 << true << false << false;
        QTest::newRow("4") << 4 << true << false << false;
        QTest::newRow("7") << 7 << false << false << true;
    }
    void setTime()
    {
        QFETCH(int, version);
        QFETCH(bool, set);
        QFETCH(bool, confirmed);
        QFETCH(bool, versionMessage);
        DeviceFixture f{quint8(version)};
        QVERIFY(f.started);
        f.button("btnSetTime")->click();
        QCOMPARE(f.dialogs.errors, versionMessage ? QStringList{Text(TextId::VersionNotSupported)} : QStringList{});
        QCOMPARE(f.dialogs.informations, confirmed ? QStringList{Text(TextId::TimeAndDateSet)} : QStringList{});
        // There is no wait after the click because setting the time, including the read back, is
        // finished when click() returns.
        const qint64 drift = qAbs(f.sim.device()->clock().secsTo(QDateTime::currentDateTime()));
        QCOMPARE(drift < 60, set);
        // Codes 3 to 6 read the clock back and show it.
        const bool shown = set && !confirmed;
        QCOMPARE(f.control<QLineEdit>("IndTime")->text().isEmpty(), !shown);
        // Rebuilding the value from its date and time makes it local time, so the comparison with
        // the computer's clock does not depend on the time spec stored in DeviceTime.
        if (shown)
            QVERIFY(qAbs(QDateTime(f.form->DeviceTime.date(), f.form->DeviceTime.time())
                             .secsTo(QDateTime::currentDateTime()))
                    < 60);
    }

    // The gauge counts steps, not percent: reading 2040 to 2044 leaves it at 5, while the 1038
    // bytes of the receipt run into its limit of 100.
    void gaugeCountsProgress_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("position");
        QTest::newRow("five bytes, five steps") << "TabMain" << 5;
        QTest::newRow("long read stops at 100") << "TabPrint" << 100;
    }
    void gaugeCountsProgress()
    {
        QFETCH(QString, page);
        QFETCH(int, position);
        DeviceFixture f(4);
        QVERIFY(f.started);
        f.showPage(qPrintable(page));
        auto *gauge = f.control<QProgressBar>("Gauge1");
        f.button("btnRead")->click();
        QVERIFY(gauge->isVisible());
        QVERIFY(f.waitIdle());
        QVERIFY(gauge->isHidden());
        // The gauge keeps its last value when it is hidden, so the count can still be read after
        // the transfer.
        QCOMPARE(gauge->value(), position);
    }

    // ---- the stop rule --------------------------------------------------------

    void onlyTheStartingButtonStopsAWrite()
    {
        DeviceFixture f(4, SlowReplies());
        QVERIFY(f.started);
        f.showPage("TabPrint");
        // A write with nothing read before begins with a backup read. This comes first so that the
        // transfer under test is the write itself.
        f.holdSomething();
        QVERIFY(f.startTransfer("TabPrint", "btnWrite"));
        auto *gauge = f.control<QProgressBar>("Gauge1");
        QCOMPARE(gauge->palette().color(QPalette::Highlight), QColor(Qt::red));
        // The other buttons must neither stop the write nor complain: it stays busy after each
        // click, and no error box appears.
        for (const char *other : {"btnRead", "btnReadFull", "btnSetTime"}) {
            f.button(other)->click();
            QVERIFY2(f.form->EEP1.Busy(), other);
        }
        // Both the Stop caption and the click that stops are tried only after this wait, here and
        // in the tests below.
        f.waitArmed();
        QCOMPARE(f.caption("btnRead"), Text(TextId::ReadFromDevice));
        QCOMPARE(f.caption("btnWrite"), Text(TextId::Stop));
        QVERIFY(f.dialogs.errors.isEmpty());

        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QVERIFY(f.dialogs.errors.isEmpty()); // a stop is no failure
        QVERIFY(f.status().startsWith(Text(TextId::StoppedByOperator)));
        QVERIFY(gauge->isHidden());
        QCOMPARE(f.caption("btnWrite"), Text(TextId::WriteToDevice));
        QCOMPARE(f.caption("btnRead"), Text(TextId::ReadFromDevice));
        QCOMPARE(f.caption("btnReadFull"), Text(TextId::TakeFullSnapshot));

        // Once ended, the read button starts its own command again.
        f.dialogs.errors.clear();
        QSignalSpy starts(&f.form->EEP1, &TEEP::OnStartReadWrite);
        f.showPage("TabLastMeas"); // long enough to be stopped
        f.button("btnRead")->click();
        QCOMPARE(starts.size(), 1);
        QCOMPARE(starts.first().at(1).toBool(), true);
        f.waitArmed();
        f.button("btnRead")->click(); // and stops it
        QVERIFY(f.waitIdle());
        QVERIFY(f.dialogs.errors.isEmpty());
        QVERIFY(f.status().startsWith(Text(TextId::StoppedByOperator)));
    }

    // The same rule seen from the other side: a page read ignores the snapshot button, and a
    // snapshot ignores the read and write buttons. Each ends only through the button that started
    // it.
    void snapshotButtonStopsOnlyASnapshot()
    {
        DeviceFixture f(4, SlowReplies());
        QVERIFY(f.started);
        QVERIFY(f.startTransfer("TabPrint", "btnRead"));
        f.button("btnReadFull")->click(); // a page read goes on
        QVERIFY(f.form->EEP1.Busy());
        f.waitArmed();
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QVERIFY(f.status().startsWith(Text(TextId::StoppedByOperator)));

        f.button("btnReadFull")->click();
        QVERIFY(f.form->EEP1.Busy());
        f.waitArmed();
        QCOMPARE(f.caption("btnReadFull"), Text(TextId::Stop));
        f.button("btnRead")->click();  // the read button leaves a snapshot alone
        f.button("btnWrite")->click(); // and so does the write button
        QVERIFY(f.form->EEP1.Busy());
        f.button("btnReadFull")->click();
        QVERIFY(f.waitIdle());
        QVERIFY(f.dialogs.errors.isEmpty());
        QVERIFY(f.status().startsWith(Text(TextId::StoppedByOperator)));
        QCOMPARE(f.caption("btnReadFull"), Text(TextId::TakeFullSnapshot));
        QVERIFY(!f.button("btnSaveFull")->isEnabled());
        // Two transfers were stopped part way, a page read and a snapshot, and neither left a byte
        // in the window's image.
        QVERIFY(std::all_of(f.form->EEP1.Memory.begin(), f.form->EEP1.Memory.end(), [](quint8 b) { return b == 0; }));
    }

    void closingDuringATransferWaitsForIt()
    {
        DeviceFixture f(4, SlowReplies());
        QVERIFY(f.started);
        QVERIFY(f.startTransfer("TabPrint", "btnRead"));
        // Gives the transfer time to get under way, so the window is destroyed in the middle of
        // it.
        QTest::qWait(100);
        // The form pointer is null from here on, so helpers such as button() or waitIdle() can no
        // longer be used. The dialog list and the simulator belong to the fixture and live on.
        f.form.reset(); // the transfer stops; its end reaches no control that is gone
        QVERIFY(f.dialogs.errors.isEmpty());
    }

    // ---- the link's failures --------------------------------------------------------

    void lostInstrumentEndsTheTransferAsFailed()
    {
        sim::SimFaults faults;
        // Twenty steps are far fewer than the 1038 bytes of a receipt read, so the instrument
        // falls silent part way. The message differs from that of an unanswered query because the
        // transfer had already started.
        faults.muteAfterSteps = 20;
        DeviceFixture f(4, faults);
        QVERIFY(f.started);
        f.showPage("TabPrint");
        // Text typed before the read must still be there afterwards, which shows that a failed
        // read does not fill the table with partial data.
        f.setPrintCell(1, 1, QStringLiteral("до чтения"));
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.firstLines(), QStringList{Text(TextId::ActionNotCompleted)});
        QCOMPARE(f.printCell(1, 1), QStringLiteral("до чтения"));
        QCOMPARE(f.caption("btnRead"), Text(TextId::ReadFromDevice));
        QVERIFY(f.control<QProgressBar>("Gauge1")->isHidden());
    }

    void failedQueriesAlwaysSaySomething_data()
    {
        QTest::addColumn<bool>("mute");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("errors");
        const QString noAnswer = Text(TextId::DeviceNoAnswer);
        QTest::newRow("silent instrument, read") << true << "btnRead" << QStringList{noAnswer};
        // A failed version query is told once: no version message after it.
        QTest::newRow("silent instrument, write") << true << "btnWrite" << QStringList{noAnswer};
        QTest::newRow("other instrument number, read") << false << "btnRead" << QStringList{noAnswer};
        QTest::newRow("other instrument number, snapshot") << false << "btnReadFull" << QStringList{noAnswer};
        QTest::newRow("other instrument number, set time") << false << "btnSetTime" << QStringList{noAnswer};
        QTest::newRow("other instrument number, write") << false << "btnWrite" << QStringList{noAnswer};
    }
    void failedQueriesAlwaysSaySomething()
    {
        QFETCH(bool, mute);
        QFETCH(QString, button);
        QFETCH(QStringList, errors);
        sim::SimFaults faults;
        faults.mute = mute;
        // Exactly one of the two faults is active in a row: no answer at all, or an answer with
        // the wrong echo. Both must lead to the same message.
        faults.wrongEcho = !mute;
        DeviceFixture f(4, faults);
        QVERIFY(f.started);
        f.showPage("TabPrint");
        f.holdSomething();
        f.button(qPrintable(button))->click();
        // Checked without waiting: the query fails inside click(), so no transfer may have been
        // started by the time it returns.
        QVERIFY(!f.form->EEP1.Busy());
        QCOMPARE(f.firstLines(), errors);
    }

    void noPortChosenSaysWhereToChoose()
    {
        FormFixture f;
        // Removes whatever ports the list already holds, so the result does not depend on the
        // machine.
        f.control<QComboBox>("ComboBox1")->clear();
        f.button("btnRead")->click();
        QCOMPARE(f.dialogs.errors, QStringList{Text(TextId::NoPortChosen)});
        QVERIFY(!f.form->EEP1.Busy());
    }

    void portThatCannotOpenSaysWhy()
    {
        FormFixture f;
        f.form->AddPort(QStringLiteral("/dev/tamers2-no-such-port"));
        f.button("btnRead")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        const QStringList lines = f.dialogs.errors.first().split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), Text(TextId::PortOpenError));
        // The second line carries the reason the port did not open. Only its presence is checked,
        // not its wording.
        QVERIFY2(lines.size() >= 2 && !lines.at(1).isEmpty(), qPrintable(f.dialogs.errors.first()));
    }
};

// Supplies main() with the application object that widgets need. The moc output is included below
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TstFormDevice)
#include "tst_form_device.moc"
