// SPDX-License-Identifier: GPL-3.0-or-later
// The window in an operator's hands, against the simulated instrument inside
// the program: refused files change nothing, no click is dropped silently,
// closing during a write asks, and every command ends with a status line.

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableWidget>
#include <QWheelEvent>

#include "texts/Texts.h"

#include "model/MemoryMap.h"
#include "model/PageSpecs.h"

#include "link/Frames.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"
#include "ui/ReceiptRowShade.h"
#include "ui/ScanDialog.h"

#include "ScratchFolder.h"
#include "SimFormFixture.h"
#include "SmallFileSystem.h"

#include <ctime>

using namespace tamers2;

namespace {

// True when the text holds a letter of the Latin alphabet: a box that does
// is showing system text the operator may not read.
bool HasLatinLetters(const QString &text)
{
    // Only the plain letters a to z and A to Z count. Cyrillic, digits and punctuation pass, so
    // "100 байт" gives false, and so does an empty text.
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); });
}

// Holds replies back by 3 ms, so that a transfer is still running when a test looks at the window
// after the click. Without the delay the checks made during a transfer could come too late.
sim::SimFaults Slow()
{
    sim::SimFaults faults;
    faults.replyDelayMs = 3;
    return faults;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data only fills the rows for the
// slot of the same name, which then runs once per row. Every test builds its own fixture, so no
// scripted answer or edit carries over from one to the next.
class TstFormSafety : public QObject
{
    Q_OBJECT

private slots:
    // ---- files -------------------------------------------------------------

    // Every file failure explains itself in Russian, naming the file, with
    // no system text: faults made as a user meets them.
    void fileFailuresSpeakRussian()
    {
        SimFixture f;
        ScratchFolder folder;
        const auto shown = [](const QString &path) { return QDir::toNativeSeparators(path); };
        // Gives an empty string while no box was shown, so a missing box fails the comparison
        // instead of reading the last item of an empty list.
        const auto lastBox = [&f] { return f.dialogs.errors.isEmpty() ? QString() : f.dialogs.errors.last(); };
        // The path is taken out first because it may hold Latin letters of its own. The box text
        // is copied for this, as QString::remove changes the string it is called on. A failed
        // check in here marks the test as failed but returns from the lambda only.
        const auto russianOnly = [&](const QString &box, const QString &path) {
            QVERIFY2(!HasLatinLetters(QString(box).remove(shown(path))), qPrintable(box));
            QVERIFY2(!HasLatinLetters(f.status().remove(shown(path))), qPrintable(f.status()));
        };

        // A snapshot file of 100 bytes.
        writeFile(folder.path("short.bin"), QByteArray(100, '\1'));
        // The answer to the file dialog has to be queued before the click, because the click runs
        // the whole command, dialog included.
        f.dialogs.fileAnswers << folder.path("short.bin");
        f.button("btnOpenSnapshot")->click();
        // The box holds two lines: what failed, then why. Here 100 bytes are set against the 2048
        // asked for.
        QCOMPARE(lastBox(),
                 Text(TextId::FileReadError) + '\n'
                     + Text(TextId::FileTooShortDetail).arg(shown(folder.path("short.bin")), "100 байт", "2048 байт"));
        russianOnly(lastBox(), folder.path("short.bin"));

        // A file that is not there.
        f.showPage("TabExtInd");
        f.dialogs.fileAnswers << folder.path("gone.ind");
        f.button("btnOpen")->click();
        QCOMPARE(lastBox(), Text(TextId::FileReadError) + '\n'
                                + Text(TextId::FileNotFoundDetail).arg(shown(folder.path("gone.ind"))));
        russianOnly(lastBox(), folder.path("gone.ind"));

        // A folder where the file should be.
        QVERIFY(QDir(folder.path({})).mkdir("folder.ind"));
        // The folder carries the suffix this page expects, so the refusal has to come from what it
        // is and not from its name.
        f.dialogs.fileAnswers << folder.path("folder.ind");
        f.button("btnOpen")->click();
        QCOMPARE(lastBox(), Text(TextId::FileReadError) + '\n'
                                + Text(TextId::NotRegularFileDetail).arg(shown(folder.path("folder.ind"))));

        // A save into a read-only disk and into a full one.
        SmallFileSystem disk(16);
        // Where mounting is not possible the test is skipped from here on; the read failures above
        // have been checked by then.
        if (!disk.mounted())
            QSKIP(qPrintable("cannot mount a small tmpfs here: " + disk.reason()));
        QVERIFY(disk.fill("filler"));
        // Gives the page content of its own, so that the save gets as far as the disk.
        f.holdSomething();
        f.dialogs.fileAnswers << disk.path("t.ind");
        f.button("btnSave")->click();
        QCOMPARE(lastBox(),
                 Text(TextId::FileWriteError) + '\n' + Text(TextId::DiskFullDetail).arg(shown(disk.path("t.ind"))));
        russianOnly(lastBox(), disk.path("t.ind"));
        // The disk is filled while it can still be written. After this the same save has to fail
        // for lack of permission, no longer for lack of space.
        QVERIFY(disk.makeReadOnly());
        f.dialogs.fileAnswers << disk.path("t.ind");
        f.button("btnSave")->click();
        QCOMPARE(lastBox(), Text(TextId::FileWriteError) + '\n'
                                + Text(TextId::NoWritePermissionDetail).arg(shown(disk.path("t.ind"))));
        russianOnly(lastBox(), disk.path("t.ind"));
        // Neither refused save may leave anything behind, not even an empty or temporary file.
        QCOMPARE(disk.entries(), QStringList{"filler"});
    }

    void refusedFileChangesNothingOnThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("detail"); // a line the box must hold, %1 the file's path
        // Four bytes repeated 260 times make 1040, cut to the receipt's 1038. With the right
        // length and suffix, only the content can give this file away.
        const QByteArray random = QByteArray::fromHex("3d9a11c4").repeated(260).left(kReceiptLength);
        const MemoryImage demo = sim::MakeDemoImage();
        // A receipt cut from the demo image. The wrong-suffix row uses it so that nothing but the
        // name is at fault, and the indicator page gets it under a suffix of its own.
        const QByteArray demoReceipt(reinterpret_cast<const char *>(demo.data()) + kReceiptFirst, kReceiptLength);
        // The path is not known until the test makes its scratch folder. Passing "%1" as the first
        // argument puts the marker back, and the test fills it in later. Both places are filled in
        // one call, so the restored marker is not taken for the next argument.
        QTest::newRow("receipt: wrong suffix")
            << "TabPrint"
            << "t.txt" << demoReceipt << Text(TextId::WrongFileSuffix).arg(QStringLiteral("%1"), "prn");
        QTest::newRow("receipt: too short")
            << "TabPrint"
            << "t.prn" << QByteArray(5, '\1')
            << Text(TextId::FileTooShortDetail).arg(QStringLiteral("%1"), "5 байт", "1038 байт");
        QTest::newRow("receipt: random bytes") << "TabPrint"
                                               << "t.prn" << random << Text(TextId::NotReceiptFile);
        QTest::newRow("receipt: all FF") << "TabPrint"
                                         << "t.prn" << QByteArray(kReceiptLength, '\xFF')
                                         << Text(TextId::NotReceiptFile);
        QTest::newRow("indicators: receipt renamed") << "TabExtInd"
                                                     << "t.ind" << demoReceipt << Text(TextId::NotIndicatorFile);
        QTest::newRow("indicators: all FF") << "TabExtInd"
                                            << "t.ind" << QByteArray(8, '\xFF') << Text(TextId::NotIndicatorFile);
    }
    void refusedFileChangesNothingOnThePage()
    {
        QFETCH(QString, page);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, detail);
        SimFixture f;
        f.showPage(qPrintable(page));
        // The page is filled from the instrument first, so there is something a refused file could
        // damage.
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        const QStringList texts = f.receiptColumn(1);
        const QStringList params = f.receiptColumn(2);
        const QStringList indicators = f.indicatorTexts();
        // A copy, not a reference: it has to keep the state from before the file is opened.
        const MemoryImage image = f.form->EEP1.Memory;

        ScratchFolder folder;
        writeFile(folder.path(name), bytes);
        f.dialogs.fileAnswers << folder.path(name);
        f.button("btnOpen")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        const QString box = f.dialogs.errors.first();
        QVERIFY(box.startsWith(Text(TextId::FileReadError)));
        const QString shownName = QDir::toNativeSeparators(folder.path(name));
        QVERIFY2(box.contains(detail.arg(shownName)), qPrintable(box));
        // The text about a wrong suffix names the expected one in Latin letters, so ".prn" is
        // taken out along with the path.
        QVERIFY2(!HasLatinLetters(QString(box).remove(shownName).remove(QStringLiteral(".prn"))), qPrintable(box));
        QCOMPARE(f.receiptColumn(1), texts);
        QCOMPARE(f.receiptColumn(2), params);
        QCOMPARE(f.indicatorTexts(), indicators);
        QVERIFY(f.form->EEP1.Memory == image);
        QVERIFY(f.status().startsWith(Text(TextId::FileReadError)));

        // The next write sends what the page showed, not the refused file.
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        const AddressRange range = page == QLatin1String("TabPrint") ? kReceiptRange : kIndicatorRange;
        const MemoryImage written = f.device->memory();
        // The range's last address belongs to it, hence the + 1. The page was read from the demo
        // image, so that image is what the write has to leave in the instrument. The temporary on
        // the right lives until the whole expression ends, which keeps its iterator valid.
        QVERIFY(std::equal(written.begin() + range.first, written.begin() + range.last + 1,
                           sim::MakeDemoImage().begin() + range.first));
    }

    // ---- a running transfer -------------------------------------------------

    void onlyTheStopButtonIsLiveDuringATransfer_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("start");
        // The button that starts a transfer is in its own row's list, because it serves as the
        // stop button while the transfer runs.
        QTest::addColumn<QStringList>("live");
        // Saving what the page shows stays live: it is not what the transfer changes.
        QTest::newRow("receipt read") << "TabPrint"
                                      << "btnRead" << QStringList{"btnRead", "btnSave"};
        QTest::newRow("receipt write") << "TabPrint"
                                       << "btnWrite" << QStringList{"btnWrite", "btnSave"};
        QTest::newRow("indicator write") << "TabExtInd"
                                         << "btnWrite" << QStringList{"btnWrite", "btnSave"};
        QTest::newRow("archive read") << "TabLastMeas"
                                      << "btnRead" << QStringList{"btnRead", "btnSave"};
        QTest::newRow("snapshot") << "TabMain"
                                  << "btnReadFull" << QStringList{"btnReadFull"};
    }
    void onlyTheStopButtonIsLiveDuringATransfer()
    {
        QFETCH(QString, page);
        QFETCH(QString, start);
        QFETCH(QStringList, live);
        SimFixture f(Slow());
        f.showPage(qPrintable(page));
        // Gives the page something to save and write; a fresh page leaves the write button off.
        f.holdSomething();
        f.button(qPrintable(start))->click();
        QVERIFY(f.form->EEP1.Busy());
        // Comparing for equality checks both directions: a listed button has to be live, and one
        // that is not listed has to be off.
        for (const char *name : {"btnOpen", "btnSave", "btnRead", "btnWrite", "btnReadFull", "btnSaveFull",
                                 "btnSetTime", "btnFindDevice", "btnOpenSnapshot"})
            QVERIFY2(f.button(name)->isEnabled() == live.contains(QLatin1String(name)), name);
        QVERIFY(!f.control<QComboBox>("ComboBox1")->isEnabled());
        QVERIFY(!f.control<QLineEdit>("NumberEdit1")->isEnabled());
        // Another page keeps its file commands; the stop button stays live there too.
        f.showPage(page == QLatin1String("TabExtInd") ? "TabPrint" : "TabExtInd");
        // A full snapshot covers the page now shown as well, so a live open button is not asked
        // for in that row.
        if (start != QLatin1String("btnReadFull"))
            QVERIFY(f.button("btnOpen")->isEnabled());
        QVERIFY(f.button(qPrintable(start))->isEnabled());
        // For the length of a double-click the start button does not yet stop anything. A click
        // sent before that has passed would not end the transfer.
        f.waitArmed();
        f.button(qPrintable(start))->click();
        QVERIFY(f.waitIdle());
        QVERIFY(f.button("btnSetTime")->isEnabled());
        QVERIFY(f.control<QComboBox>("ComboBox1")->isEnabled());
        QVERIFY(f.control<QLineEdit>("NumberEdit1")->isEnabled());
    }

    void closingAsksOnlyDuringAWrite_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("start");
        QTest::addColumn<bool>("asks");
        QTest::newRow("write") << "TabPrint"
                               << "btnWrite" << true;
        QTest::newRow("read") << "TabPrint"
                              << "btnRead" << false;
        QTest::newRow("idle") << "TabPrint"
                              << "" << false;
    }
    void closingAsksOnlyDuringAWrite()
    {
        QFETCH(QString, page);
        QFETCH(QString, start);
        QFETCH(bool, asks);
        SimFixture f(Slow());
        f.showPage(qPrintable(page));
        f.holdSomething();
        // The idle row has no start button, so the window is closed with no transfer running.
        if (!start.isEmpty())
            f.button(qPrintable(start))->click();
        f.dialogs.questions.clear(); // the write question and the end-mark warning
        // Queued only after the start. Put in earlier, this No would answer the write question and
        // there would be no write to close over.
        f.dialogs.questionAnswers << false;
        // QWidget::close returns false when the window refuses to close, which is what No has to
        // bring about. In the other rows the window closes and the queued answer stays unused.
        QCOMPARE(f.form->close(), !asks);
        QCOMPARE(f.dialogs.questions, asks ? QStringList{Text(TextId::CloseDuringWrite)} : QStringList{});
        if (asks) {
            QVERIFY(f.form->EEP1.Busy()); // the write goes on
            QVERIFY(f.form->close());     // and Yes closes
        }
    }

    // The operator's stop is a stop, not a failure; a write that sent bytes
    // says the instrument holds a partly written page.
    void stoppedAndFailedTransfersSayWhatHappened_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("muteAfter"); // -1: the operator stops it
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("leftBehind"); // -1: none
        // Text ids pass through the table as int and are cast back in the test, which lets -1
        // stand for none.
        const int stopped = int(TextId::StoppedByOperator);
        const int failed = int(TextId::ActionNotCompleted);
        QTest::newRow("stopped receipt write") << "TabPrint"
                                               << "btnWrite" << -1 << stopped << int(TextId::PartlyWrittenReceipt);
        QTest::newRow("stopped read") << "TabPrint"
                                      << "btnRead" << -1 << stopped << -1;
        QTest::newRow("indicator write breaks off")
            << "TabExtInd"
            << "btnWrite" << 3 << failed << int(TextId::PartlyWrittenIndicators);
        QTest::newRow("read breaks off") << "TabPrint"
                                         << "btnRead" << 20 << failed << -1;
    }
    void stoppedAndFailedTransfersSayWhatHappened()
    {
        QFETCH(QString, page);
        QFETCH(QString, button);
        QFETCH(int, muteAfter);
        QFETCH(int, first);
        QFETCH(int, leftBehind);
        sim::SimFaults faults = Slow();
        faults.muteAfterSteps = muteAfter;
        // A write whose range was read for its backup first: the fault meets the write itself.
        const bool write = button == QLatin1String("btnWrite");
        const Page shown = page == QLatin1String("TabPrint") ? Page::Print : Page::ExtInd;
        // A write first reads its range for the backup, and those steps count towards the fault
        // too. A read has no such lead-in, so it adds 0.
        const int backupRead = write ? SpecOf(shown).write->range.length() : 0;
        // "Read breaks off" gives 0 + 20, and the indicator write gives the range's length + 3, so
        // it falls silent three steps into the write. A negative value is passed on as it is;
        // adding a length to -1 would turn "no fault" into a fault just before the backup read
        // ends.
        faults.muteAfterSteps = muteAfter < 0 ? muteAfter : backupRead + muteAfter;
        SimFixture f(faults);
        f.showPage(qPrintable(page));
        f.holdSomething();
        f.button(qPrintable(button))->click();
        QVERIFY(f.form->EEP1.Busy());
        // Waits for the backup read to give way to the write. A stop during the backup would leave
        // no partly written page, and the last line expected below would be missing.
        if (write)
            QTRY_VERIFY_WITH_TIMEOUT(f.form->EEP1.Tag() == TransferKind::WriteOf(shown), 30000);
        // Only the rows without a fault are stopped by hand; the others run on until the
        // instrument falls silent.
        if (muteAfter < 0) {
            f.waitArmed();
            f.button(qPrintable(button))->click();
        }
        QVERIFY(f.waitIdle());
        // The operator's stop goes to the status line and the log, a failure into a box too.
        QCOMPARE(f.dialogs.errors.size(), muteAfter < 0 ? 0 : 1);
        // After a stop there is no box to read. The status label's tooltip carries the message
        // with its line breaks, which the checks below depend on.
        const QString message =
            muteAfter < 0 ? f.form->findChild<QLabel *>("StatusText")->toolTip() : f.dialogs.errors.first();
        const QStringList lines = message.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), Text(TextId(first)));
        QVERIFY2(message.contains(QStringLiteral("№ 5")), qPrintable(message));
        QVERIFY2(message.contains(QStringLiteral("Передано ")), qPrintable(message));
        // Compares two truth values: the closing line about a partly written page has to appear
        // exactly when the row expects one, so a broken-off read must not claim it.
        QCOMPARE(lines.last() == Text(TextId::PartlyWrittenReceipt)
                     || lines.last() == Text(TextId::PartlyWrittenIndicators),
                 leftBehind >= 0);
        if (leftBehind >= 0)
            QCOMPARE(lines.last(), Text(TextId(leftBehind)));
        QVERIFY(f.status().startsWith(Text(TextId(first))));
    }

    // Choosing a number in "Найти прибор" says so on the status line and in
    // the log: what an earlier command said of another number goes.
    void numberChosenInTheScanIsSaid()
    {
        SimFixture f;
        // The simulated instrument answers to 5, so reading from 7 leaves a "no answer" status
        // that the scan has to replace.
        f.control<QLineEdit>("NumberEdit1")->setText(QStringLiteral("7"));
        f.button("btnRead")->click();
        QVERIFY2(f.status().startsWith(Text(TextId::DeviceNoAnswer)), qPrintable(f.status()));
        bool chose = false;
        // The click on the search command does not return while its modal dialog is open. A zero
        // timer set beforehand fires inside the dialog's own event loop and plays the operator
        // there.
        QTimer::singleShot(0, [&chose] {
            auto *dialog = qobject_cast<ScanDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            // An upper limit of 6 keeps the scan short and still takes in number 5.
            dialog->toBox()->setValue(6);
            // The spy is connected before the search starts, so that the end of the scan is not
            // missed.
            QSignalSpy finished(&dialog->scan(), &InstrumentScan::finished);
            dialog->searchButton()->click();
            // On a timeout or an unexpected number of answers the dialog is closed. The outer
            // click can then return, and the test fails on the flag instead of hanging.
            if (!finished.wait(30000) || dialog->answerTable()->rowCount() != 1) {
                dialog->reject();
                return;
            }
            emit dialog->answerTable()->cellDoubleClicked(0, 0);
            chose = true;
        });
        f.button("btnFindDevice")->click();
        QVERIFY(chose);
        QCOMPARE(f.control<QLineEdit>("NumberEdit1")->text(), QStringLiteral("5"));
        QCOMPARE(f.status(), Text(TextId::ScanChosenStatus).arg("5", "SIM", "4"));
        f.button("btnLog")->click();
        auto *log = f.form->findChild<QPlainTextEdit *>();
        QVERIFY(log && log->toPlainText().endsWith(f.status()));
    }

    void statusLineAfterEachCommand()
    {
        SimFixture f;
        f.showPage("TabPrint");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        // Only the beginning is compared, because the duration that follows differs from run to
        // run.
        QVERIFY2(f.status().startsWith(QStringLiteral("Шаблон чека прочитан из прибора № 5 (SIM): 1038 байт за ")),
                 qPrintable(f.status()));
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QVERIFY2(f.status().startsWith(QStringLiteral("Шаблон чека записан в прибор № 5 (SIM): 1038 байт за ")),
                 qPrintable(f.status()));
        f.showPage("TabMain");
        f.button("btnSetTime")->click();
        QCOMPARE(f.status(), Text(TextId::TimeSetStatus).arg("5", "SIM"));
        ScratchFolder folder;
        f.showPage("TabExtInd");
        f.holdSomething();
        f.dialogs.fileAnswers << folder.path("a.ind");
        f.button("btnSave")->click();
        // An empty argument leaves the fixed words in front of the path, which are all this check
        // needs.
        QVERIFY(f.status().startsWith(Text(TextId::FileSavedStatus).arg(QString())));
        QVERIFY(f.dialogs.errors.isEmpty());
        // The log keeps every line, each with its time.
        auto *status = f.form->findChild<QWidget *>("StatusLine");
        QVERIFY(status);
        f.button("btnLog")->click();
        auto *log = f.form->findChild<QPlainTextEdit *>();
        QVERIFY(log);
        // Four commands were given (read, write, set time, save), so four lines are expected, with
        // no empty one at the end.
        QCOMPARE(log->toPlainText().split('\n').size(), 4);
        QVERIFY(log->toPlainText().contains(QStringLiteral("записан в прибор № 5")));
    }

    void failureNamesTheNumberThatAnswered()
    {
        sim::SimFaults faults;
        faults.wrongEcho = true; // instrument 4 answers for 5
        SimFixture f(faults);
        f.showPage("TabPrint");
        f.button("btnRead")->click();
        // The box is expected as soon as the click returns, with no wait for a transfer.
        QCOMPARE(f.dialogs.errors.size(), 1);
        const QString box = f.dialogs.errors.first();
        QCOMPARE(box.split('\n').first(), Text(TextId::DeviceNoAnswer));
        QVERIFY2(box.contains(QStringLiteral("ответил прибор № 4, а не № 5")), qPrintable(box));
    }

    // ---- the receipt grid ----------------------------------------------------

    void rowsBelowTheEndMarkAreGreyed()
    {
        SimFixture f;
        f.showPage("TabPrint");
        const QString end = Text(TextId::PrintEndMark);
        f.setPrintCell(2, 6, end);
        auto *shade = f.form->findChild<ReceiptRowShade *>();
        QVERIFY(shade);
        // The row with the mark, 6, keeps its normal look; greying starts at 7 and goes on to row
        // 49.
        QVERIFY(!shade->greyed(6));
        QVERIFY(shade->greyed(7));
        QVERIFY(shade->greyed(49));
        f.setPrintCell(2, 6, QString());
        QVERIFY(!shade->greyed(7));
        f.setPrintCell(1, 1, QStringLiteral("x")); // something to write

        // Without an end mark, writing and saving ask first; No does nothing.
        f.dialogs.questionAnswers << false << false;
        f.button("btnWrite")->click();
        QVERIFY(!f.form->EEP1.Busy());
        ScratchFolder folder;
        f.dialogs.fileAnswers << folder.path("t.prn");
        f.button("btnSave")->click();
        // The parentheses around the braces keep the macro from taking the comma between the two
        // texts for one of its own.
        QCOMPARE(f.dialogs.questions,
                 QStringList({Text(TextId::NoEndMarkWarning), Text(TextId::NoEndMarkSaveWarning)}));
        // A path was ready for the save, so an empty folder shows that No stopped it before any
        // file was made.
        QCOMPARE(folder.entries(), QStringList());
    }

    void numberFieldMustHoldANumber()
    {
        SimFixture f;
        auto *number = f.control<QLineEdit>("NumberEdit1");
        number->clear();
        f.showPage("TabPrint");
        f.button("btnRead")->click();
        QVERIFY(!f.form->EEP1.Busy());
        QCOMPARE(f.dialogs.errors, QStringList{Text(TextId::DeviceNumberEmpty)});
        number->setFocus();
        // Typed as key events, since setText would go past the field's validator. Of 70000 the
        // last digit is refused, 7000 stays, and the status line gives the range.
        QTest::keyClicks(number, "70000");
        QCOMPARE(number->text(), QStringLiteral("7000"));
        QCOMPARE(f.status(), Text(TextId::DeviceNumberRange));
    }

    void wheelOverTheGridCommitsThePicker()
    {
        SimFixture f;
        f.showPage("TabPrint");
        f.clickPrintCell(2, 3);
        QVERIFY(f.picker()->isVisible());
        f.picker()->setCurrentIndex(3); // shown, not yet chosen
        const QString shown = f.picker()->currentText();
        QTableWidget *grid = f.gridPrint();
        const QPoint at = grid->viewport()->rect().center();
        // An angle of -120 is one notch of an ordinary wheel, turned towards the user. The event
        // goes to the viewport, where a scroll area receives its wheel events.
        QWheelEvent wheel(at, grid->viewport()->mapToGlobal(at), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(grid->viewport(), &wheel);
        // Hiding the picker is not enough: the text it showed has to reach the cell, or the
        // operator's selection would be lost in scrolling.
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.printCell(2, 3), shown);
    }

    void clickOnTheTitleRowOpensNoPicker()
    {
        SimFixture f;
        f.showPage("TabPrint");
        // The header has a viewport of its own, and the click has to go there. It lands 5 pixels
        // into column 2, the column whose cells do open the picker.
        QHeaderView *titles = f.gridPrint()->horizontalHeader();
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, {},
                          QPoint(titles->sectionViewportPosition(2) + 5, titles->height() / 2));
        QVERIFY(f.picker()->isHidden());
    }

    // ---- the instrument clock -------------------------------------------------

    // The instrument's clock knows no time zone: where the computer's clock
    // springs forward, the instrument's reading still shows and runs on one
    // second per tick.
    void clockRunsThroughTheSpringForwardHour_data()
    {
        QTest::addColumn<QByteArray>("reply");
        // The time expected is one second past the reading. In the second row 01:59:59 becomes
        // 02:00:00, an hour the computer's own clock would skip that night.
        QTest::addColumn<QTime>("afterTick");
        // 31.03.2024, Sunday: in Berlin 02:00..02:59 does not exist.
        QTest::newRow("inside the gap") << QByteArray("80808083828081838380818084828080") << QTime(2, 30, 1);
        QTest::newRow("into the gap") << QByteArray("89858985818081838380818084828080") << QTime(2, 0, 0);
    }
    void clockRunsThroughTheSpringForwardHour()
    {
        QFETCH(QByteArray, reply);
        QFETCH(QTime, afterTick);
        const QByteArray zone = qgetenv("TZ");
        qputenv("TZ", "Europe/Berlin");
        // The C library may hold on to the zone it read before; tzset makes it take the new value
        // from the environment.
        tzset();
        GetTimeReply bytes{};
        // The row's 32 hex digits and these 8 make 40, which is the 20 bytes of a full reply.
        const QByteArray raw = QByteArray::fromHex(reply + "90a0a0a0");
        QCOMPARE(raw.size(), 20);
        std::copy(raw.cbegin(), raw.cend(), bytes.begin());
        // Built only after the zone is switched, so the reading has to survive the gap from the
        // moment it is decoded.
        const QDateTime reading = ClockFromReply(BuildHeader(0, CmdGetTime), bytes);
        {
            // The inner block destroys the window before the time zone is put back.
            FormFixture f;
            QVERIFY(reading.isValid());
            f.form->DeviceTime = reading;
            // Calls the timer's slot once by name, which gives one tick without waiting for a real
            // second.
            QVERIFY(QMetaObject::invokeMethod(f.form.get(), "Timer1Timer"));
            QCOMPARE(f.form->DeviceTime.date(), QDate(2024, 3, 31));
            QCOMPARE(f.form->DeviceTime.time(), afterTick);
            // Dropping the first character turns "02:30" into "2:30", which matches whether or not
            // the field shows a leading zero.
            QVERIFY(f.control<QLineEdit>("IndTime")->text().contains(afterTick.toString("hh:mm").mid(1)));
        }
        // An unset variable reads as a null array, unlike one set to nothing. It has to be removed
        // again, because storing an empty value would leave it defined for whatever runs next.
        if (zone.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", zone);
        tzset();
    }
};

// Widgets need a QApplication, which this macro creates along with main. The include below it is
// needed because the Q_OBJECT class is declared in a source file.
QTEST_MAIN(TstFormSafety)
#include "tst_form_safety.moc"
