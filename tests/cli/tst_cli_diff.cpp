// SPDX-License-Identifier: GPL-3.0-or-later
// tamers2ctl diff: files and the instrument on a real pseudo-terminal, its
// exit statuses as cmp has them, its text and its JSON.

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include "texts/ParamLists.h"

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/Pages.h"

#include "SimOnTerminal.h"
#include "ToolRun.h"

using namespace tamers2;

namespace {

// The macro must be a string literal set by the build, since QStringLiteral accepts nothing else.
ToolRun runTool(const QStringList &arguments) { return RunProgram(QStringLiteral(TAMERS2CTL_PATH), arguments); }

// Returns a deep copy, so the bytes outlive the image. The range is not checked here: first +
// count must stay within the image.
QByteArray slice(const MemoryImage &image, int first, int count)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + first, count);
}

// QVERIFY returns from the function it stands in, so this helper has to be void. A failed save
// marks initTestCase as failed, and Qt Test then skips the tests that need the files.
void writeAll(const QString &fileName, const QByteArray &bytes) { QVERIFY(SaveBytesToFile(bytes, fileName)); }

// The demo instrument as an engineer changes it: its second receipt line
// reworded, indicator 2 from Белок to Лактоза.
MemoryImage editedDemo()
{
    MemoryImage image = sim::MakeDemoImage();
    ReceiptPage page;
    // Fills the grid, the counts and the codec from the image. The store below takes all three
    // from this same page, so the receipt has to be shown before it is edited.
    ShowReceipt(image, page);
    page.grid.setCell(ReceiptCodec::kTextColumn, 2, QStringLiteral("Анализ молока N2"));
    // The function returns an image, so QVERIFY cannot be used here; qFatal ends the run instead
    // of letting the tests compare against a half-edited image.
    if (!page.codec.StorePrintTemplate(image, page.grid, page.counts, kVersionRefusingNothing))
        qFatal("the edited receipt does not encode");
    // Written straight into the slot's byte. Offset 2 from the first slot is what the tool reports
    // as "indicator 2".
    image[kIndicatorSlotsFirst + 2] = 104;
    return image;
}

// Output that does not parse gives a warning with the raw bytes and an empty object, so the
// caller's own checks on the missing values are what fail.
QJsonObject parsedJson(const ToolRun &run)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(run.out, &error);
    if (error.error != QJsonParseError::NoError)
        qWarning("not JSON: %s", run.out.constData());
    return document.object();
}

} // namespace

// Each test starts the real command-line program as a child process and judges it by exit status,
// standard output and standard error. The input files are written once in initTestCase and not
// changed afterwards, so the tests do not depend on each other's order.
class CliDiffTest : public QObject
{
    Q_OBJECT

private:
    // Removes the directory and the files in it when the test object is destroyed.
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        const MemoryImage demo = sim::MakeDemoImage();
        // editedDemo() builds its own demo image, so the two must come out equal but for the
        // receipt line and the indicator: the expected "1 differ" and "1 of 4 differ" count on it.
        const MemoryImage edited = editedDemo();
        writeAll(path("demo.bin"), slice(demo, 0, kImageSize));
        writeAll(path("edited.bin"), slice(edited, 0, kImageSize));
        writeAll(path("low.bin"), slice(demo, 0, kLowBankSize));
        writeAll(path("demo.prn"), slice(demo, kReceiptFirst, kReceiptLength));
        writeAll(path("edited.prn"), slice(edited, kReceiptFirst, kReceiptLength));
        writeAll(path("demo.ind"), slice(demo, kIndicatorSlotsFirst, kIndicatorSlotsLength));
        // It has the receipt's exact length, so its refusal has to come from the content and not
        // from the size.
        writeAll(path("foreign.prn"), QByteArray(kReceiptLength, 'x'));
        // The content is the same whole image as demo.bin; the extension alone makes the tool
        // refuse it.
        writeAll(path("notes.txt"), slice(demo, 0, kImageSize));
    }

    // Files only: 0 the same, 1 different (nothing on standard error), 2 when
    // they cannot be compared (one English line), 2 for wrong usage as well.
    void files_data()
    {
        // An argument starting with "@" names a file of the temporary directory; files() replaces
        // it with the full path. Other words, such as "device" or "--format", pass unchanged.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QStringList>("lines"); // in standard output, or the error line's words
        QTest::newRow("identical") << QStringList{"diff", "@demo.bin", "@demo.bin"} << 0
                                   << QStringList{"version text: \"M4.21\" in both", "A and B agree"};
        QTest::newRow("edited snapshot") << QStringList{"diff", "@demo.bin", "@edited.bin"} << 1
                                         << QStringList{
                                                "receipt: 12 line(s) in A, 12 in B, 1 differ",
                                                "  row 2 changed: \"     Анализ молока\" -> \"Анализ молока N2\"",
                                                "indicators: 1 of 4 differ", "  indicator 2: Белок -> Лактоза",
                                                "A and B differ"};
        // A part that one side lacks does not count as a difference: the version text and the
        // indicators are in A alone, yet the status is 0.
        QTest::newRow("snapshot against its receipt")
            << QStringList{"diff", "@demo.bin", "@demo.prn"} << 0
            << QStringList{"version text: only A holds it, not compared", "indicators: only A holds it, not compared",
                           "A and B agree"};
        // edited.bin also has a changed indicator, but the page file holds none to set against it,
        // so the status 1 comes from the receipt row.
        QTest::newRow("page file against an edited snapshot")
            << QStringList{"diff", "@demo.prn", "@edited.bin"} << 1
            << QStringList{"  row 2 changed: \"     Анализ молока\" -> \"Анализ молока N2\"",
                           "indicators: only B holds it, not compared"};
        QTest::newRow("low bank against the whole image")
            << QStringList{"diff", "@low.bin", "@edited.bin"} << 1
            << QStringList{"archive: only B holds it, not compared", "  indicator 2: Белок -> Лактоза"};
        // Two valid files of different memory ranges. With nothing compared, neither "agree" nor
        // "differ" would be true, hence 2.
        QTest::newRow("nothing in common")
            << QStringList{"diff", "@demo.prn", "@demo.ind"} << 2 << QStringList{"hold no memory in common"};
        QTest::newRow("missing file") << QStringList{"diff", "@demo.bin", "@gone.bin"} << 2
                                      << QStringList{"gone.bin", "no such file"};
        QTest::newRow("foreign receipt file")
            << QStringList{"diff", "@foreign.prn", "@demo.bin"} << 2 << QStringList{"foreign.prn"};
        QTest::newRow("other kind of file") << QStringList{"diff", "@notes.txt", "@demo.bin"} << 2
                                            << QStringList{"notes.txt\" is no .bin, .prn or .ind file"};
        QTest::newRow("one side") << QStringList{"diff", "@demo.bin"} << 2 << QStringList{"diff takes 2"};
        QTest::newRow("unknown format") << QStringList{"diff", "@demo.bin", "@demo.bin", "--format", "xml"} << 2
                                        << QStringList{"text or json"};
        QTest::newRow("instrument without a port")
            << QStringList{"diff", "device", "@demo.bin"} << 2 << QStringList{"--port NAME or --sim"};
        // With --sim an instrument is available, so the error must be about naming it twice and
        // not about a missing port.
        QTest::newRow("the instrument against itself")
            << QStringList{"--sim", "diff", "device", "device"} << 2 << QStringList{"not with itself"};
    }
    void files()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QStringList, lines);
        for (QString &argument : arguments) {
            if (argument.startsWith('@'))
                argument = path(argument.mid(1));
        }
        const ToolRun run = runTool(arguments);
        QCOMPARE(run.exitCode, status);
        // For status 2 the expected strings are fragments looked for inside the single error line,
        // because the full text may contain the temporary path. Standard output must be empty, so
        // no partial report comes before the error.
        if (status == 2) {
            QVERIFY2(run.oneErrorLine(), run.err.constData());
            QVERIFY(run.out.isEmpty());
            for (const QString &word : lines)
                QVERIFY2(run.errText().contains(word), run.err.constData());
            return;
        }
        QVERIFY2(run.err.isEmpty(), run.err.constData());
        // Split into a list, so contains() matches whole lines, indentation included: "A and B
        // agree" inside a longer line would not pass.
        const QStringList out = QString::fromUtf8(run.out).split('\n');
        for (const QString &line : lines)
            QVERIFY2(out.contains(line), qPrintable(QString::fromUtf8(run.out) + "\nlacks: " + line));
    }

    // The JSON says what the text says, for a script.
    void json()
    {
        const ToolRun run = runTool({"diff", path("demo.bin"), path("edited.bin"), "--format", "json"});
        QCOMPARE(run.exitCode, 1);
        const QJsonObject diff = parsedJson(run);
        // The default is the opposite of the expected value, so a missing "agree" key fails the
        // check instead of passing as false.
        QCOMPARE(diff.value("agree").toBool(true), false);
        QCOMPARE(diff.value("second").toString(), path("edited.bin"));
        const QJsonObject receipt = diff.value("receipt").toObject();
        QCOMPARE(receipt.value("presence").toString(), "both");
        const QJsonArray rows = receipt.value("rows").toArray();
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.at(0).toObject().value("change").toString(), "changed");
        QCOMPARE(rows.at(0).toObject().value("first_row").toInt(), 2);
        QCOMPARE(rows.at(0).toObject().value("second_text").toString(), "Анализ молока N2");
        const QJsonArray indicators = diff.value("indicators").toObject().value("changes").toArray();
        QCOMPARE(indicators.size(), 1);
        QCOMPARE(
            indicators.at(0).toObject(),
            (QJsonObject{{"indicator", 2}, {"first", IndicatorParams().at(4)}, {"second", IndicatorParams().at(6)}}));
        QCOMPARE(diff.value("archive").toObject().value("differs").toBool(true), false);
        // Both edits are reported under the receipt and the indicators, so they must not appear a
        // second time as raw memory regions.
        QCOMPARE(diff.value("memory").toObject().value("regions").toArray().size(), 0);
        // Neither file has a clock. A missing key would give Undefined, so this demands that the
        // key is there and holds null.
        QCOMPARE(diff.value("clock").toObject().value("first_offset_s").type(), QJsonValue::Null);

        // The page file now comes first, so what it lacks is reported as present in "second".
        const ToolRun same = runTool({"diff", path("demo.prn"), path("demo.bin"), "--format", "json"});
        QCOMPARE(same.exitCode, 0);
        const QJsonObject agreed = parsedJson(same);
        QCOMPARE(agreed.value("agree").toBool(), true);
        QCOMPARE(agreed.value("indicators").toObject().value("presence").toString(), "second");
        // Bounds are inclusive: the first stretch that the snapshot alone holds runs from 0 to the
        // byte just before the indicator slots, which have their own entry.
        QCOMPARE(agreed.value("memory").toObject().value("second_only").toArray().first().toObject(),
                 (QJsonObject{{"first", 0}, {"last", kIndicatorSlotsFirst - 1}}));
    }

    // The instrument is read only where the file holds memory, by the page's
    // own read or the snapshot's range for its version code, and its clock
    // is set against the computer's.
    void againstTheInstrument_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("versionCode");
        // Negative means behind: -3600 starts the instrument an hour late, and the tool reports
        // "3600 s behind".
        QTest::addColumn<int>("clockAhead"); // seconds
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("bytesRead");
        QTest::addColumn<QString>("line");
        QTest::newRow("its receipt, clock right")
            << "demo.prn" << 4 << 0 << 0 << kReceiptLength << "receipt: 12 line(s) in A, 12 in B, 0 differ";
        QTest::newRow("an edited receipt") << "edited.prn" << 4 << 0 << 1 << kReceiptLength
                                           << "  row 2 changed: \"     Анализ молока\" -> \"Анализ молока N2\"";
        // The memory is identical here, so the clock alone turns the status into 1.
        QTest::newRow("its snapshot, clock an hour behind")
            << "demo.bin" << 4 << -3600 << 1 << kImageSize << "clock: A 3600 s behind the computer's";
        QTest::newRow("the low bank") << "low.bin" << 4 << 0 << 0 << kLowBankSize << "A and B agree";
        // Version code 1 keeps only the low bank: the rest of the file is not compared.
        QTest::newRow("whole image against version code 1")
            << "edited.bin" << 1 << 0 << 1 << kLowBankSize << "  indicator 2: Белок -> Лактоза";
        // The expected count of 0 means that the refusal comes before any memory byte is read.
        QTest::newRow("receipt refused by version code 2") << "demo.prn" << 2 << 0 << 2 << 0 << "version code 2";
    }
    void againstTheInstrument()
    {
        QFETCH(QString, file);
        QFETCH(int, versionCode);
        QFETCH(int, clockAhead);
        QFETCH(int, status);
        QFETCH(int, bytesRead);
        QFETCH(QString, line);
        sim::SimOptions options;
        // Must match the "--device 12" passed to the tool below.
        options.deviceNumber = 12;
        options.versionCode = quint8(versionCode);
        options.clockStart = QDateTime::currentDateTime().addSecs(clockAhead);
        auto instrument = StartSimOnTerminal(options, sim::MakeDemoImage());
        const ToolRun run = runTool({"--port", instrument->portName(), "--device", "12", "diff", "device", path(file)});
        QCOMPARE(run.exitCode, status);
        // Read after the tool has exited, so the count is final, and before the branch on status,
        // so the refused read is checked too.
        QCOMPARE(instrument->device()->stepCount(), bytesRead);
        if (status == 2) {
            QVERIFY2(run.oneErrorLine() && run.errText().contains(line), run.err.constData());
            return;
        }
        const QStringList out = QString::fromUtf8(run.out).split('\n');
        // value(0) gives an empty string when there is no output, where at(0) would assert. The
        // port name is known only at run time, so this line cannot stand in the data table.
        QCOMPARE(out.value(0), "A: instrument 12 on port " + instrument->portName());
        QVERIFY2(out.contains(line), run.out.constData());
    }

    // The simulator's own program on its pseudo-terminal: the demo
    // instrument against its receipt and against an edited snapshot.
    void theSimulatorProgram()
    {
        // If a check below returns early, the QProcess destructor kills the simulator, so it does
        // not outlive the test.
        QProcess simulator;
        simulator.start(QStringLiteral(TAMERS2_SIM_TOOL), QStringList{"--demo", "--device", "3"});
        QVERIFY(simulator.waitForStarted(5000));
        // The first line the simulator prints is the name of its pseudo-terminal; the tool cannot
        // be started until that has been read.
        QVERIFY(simulator.waitForReadyRead(10000));
        const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
        QVERIFY2(port.startsWith("/dev/"), qPrintable(port));

        // The instrument is the second side here and the first in the next run, so both positions
        // are covered against one running simulator.
        const ToolRun same = runTool({"--port", port, "--device", "3", "diff", path("demo.prn"), "device"});
        const ToolRun edited =
            runTool({"--port", port, "--device", "3", "diff", "device", path("edited.bin"), "--format", "json"});
        // Stopped before the results are checked, because a failing check returns at once and
        // would skip an orderly stop.
        simulator.terminate();
        simulator.waitForFinished(5000);
        QVERIFY2(same.exitCode == 0, same.err.constData());
        QVERIFY2(same.out.endsWith("A and B agree\n"), same.out.constData());
        QCOMPARE(edited.exitCode, 1);
        const QJsonObject diff = parsedJson(edited);
        QCOMPARE(diff.value("receipt").toObject().value("rows").toArray().size(), 1);
        QCOMPARE(diff.value("indicators").toObject().value("changes").toArray().size(), 1);
        QCOMPARE(diff.value("archive").toObject().value("differs").toBool(true), false);
        QCOMPARE(diff.value("memory").toObject().value("differs").toBool(true), false);
        QCOMPARE(diff.value("version_text").toObject().value("first").toString(), "M4.21");
    }

    // What comes from the instrument is shown with its controls escaped;
    // the JSON carries the offset as a number.
    void instrumentTextAndClock()
    {
        MemoryImage image = sim::MakeDemoImage();
        // Five bytes, as many as "M4.21" has, so the copy replaces that text exactly and leaves no
        // old character behind. ESC [2J is the terminal sequence that clears the screen.
        const QByteArray text("M\x1b[2J");
        std::copy(text.cbegin(), text.cend(), image.begin() + kVersionTextFirst);
        sim::SimOptions options;
        options.clockStart = QDateTime::currentDateTime().addSecs(600);
        auto instrument = StartSimOnTerminal(options, image);
        const ToolRun run = runTool({"--port", instrument->portName(), "diff", path("low.bin"), "device"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(!run.out.contains('\x1b'));
        // The escape byte must come out as the four visible characters \x1b. The newline in the
        // expected text also proves that nothing follows on that line.
        QVERIFY2(run.out.contains("version text: A \"M4.21\", B \"M\\x1b[2J\"\n"), run.out.constData());

        const ToolRun json =
            runTool({"--port", instrument->portName(), "diff", path("low.bin"), "device", "--format", "json"});
        QCOMPARE(json.exitCode, 1);
        const QJsonObject clock = parsedJson(json).value("clock").toObject();
        // The offset is positive for a clock that is ahead. Time passes between setting the clock
        // and reading it, so 598 to 602 is accepted; a missing value reads as 0 and fails.
        QVERIFY2(qAbs(clock.value("second_offset_s").toInteger() - 600) <= 2, json.out.constData());
        QCOMPARE(clock.value("differs").toBool(), true);
    }

    // Differences that cannot be told are no answer: status 2, as cmp gives,
    // never the 1 of sides that differ, nor the 0 of sides that agree.
    void unwritableStandardOutput_data()
    {
        QTest::addColumn<QString>("second");
        QTest::newRow("sides that differ") << "edited.bin";
        QTest::newRow("sides that agree") << "demo.bin";
    }
    void unwritableStandardOutput()
    {
        QFETCH(QString, second);
        // On Linux, each write to /dev/full fails with "no space left on device", so the tool
        // starts normally but cannot deliver its report. The redirection has to be set before the
        // process starts.
        const ToolRun run =
            RunProgram(QStringLiteral(TAMERS2CTL_PATH), {"diff", path("demo.bin"), path(second)},
                       [](QProcess &process) { process.setStandardOutputFile(QStringLiteral("/dev/full")); });
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("standard output"), run.err.constData());
    }

    // An instrument that does not answer: status 2, one line, nothing compared.
    void muteInstrument()
    {
        sim::SimOptions options;
        options.faults.mute = true;
        auto instrument = StartSimOnTerminal(options, sim::MakeDemoImage());
        const ToolRun run = runTool({"--port", instrument->portName(), "diff", "device", path("demo.prn")});
        QCOMPARE(run.exitCode, 2);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("does not answer"), run.err.constData());
        // Not even the heading that names side A may be printed before the instrument has
        // answered.
        QVERIFY(run.out.isEmpty());
    }
};

// Runs the tests on a QCoreApplication, so no display is needed. The class is declared in this
// .cpp file, so the moc output has to be included after it.
QTEST_GUILESS_MAIN(CliDiffTest)
#include "tst_cli_diff.moc"
