// SPDX-License-Identifier: GPL-3.0-or-later
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include "SlavePort.h"

namespace {

// Runs the built simulator as a child process and talks to it from outside. The serving tests
// start it through startTool, open the port path it prints with SlavePort, compare raw reply bytes
// with known frames, and end it with terminate. The refusal test starts it directly and expects it
// to exit by itself with a message. In the frames a number travels as nibbles, lowest first, one
// in the low half of each byte.
QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

} // namespace

// The tool as another process would use it: the port on the first line,
// service until a signal ends it.
class TestSimTool : public QObject
{
    Q_OBJECT

private:
    // Starts the tool and returns the port it printed, or an empty string.
    QString startTool(QProcess &tool, const QStringList &arguments)
    {
        tool.start(QStringLiteral(TAMERS2_SIM_TOOL), arguments);
        if (!tool.waitForStarted(5000))
            return {};
        QElapsedTimer timer;
        timer.start();
        // Reads only once a whole line is there, since output may arrive in pieces; the timer
        // bounds the total wait at 10 s, however many 100 ms waits that takes.
        while (!tool.canReadLine() && timer.elapsed() < 10000)
            tool.waitForReadyRead(100);
        // Trimming drops the line end, which would otherwise become part of the path handed to
        // SlavePort.
        return QString::fromLocal8Bit(tool.readLine()).trimmed();
    }

private slots:
    void printsThePortAndServesUntilTerminated();
    void startsFromAnImageFile();
    void servesEveryListedInstrument();
    void refusesBadOptions_data();
    void refusesBadOptions();
};

void TestSimTool::printsThePortAndServesUntilTerminated()
{
    QProcess tool;
    const QString path = startTool(tool, {QStringLiteral("--demo"), QStringLiteral("--device"), QStringLiteral("25"),
                                          QStringLiteral("--version-code"), QStringLiteral("5"),
                                          QStringLiteral("--clock"), QStringLiteral("2024-03-05 10:20:30")});
    // A tool that failed to start gives an empty path and stops the test here, before a port is
    // opened.
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));

    SlavePort port(path);
    QVERIFY(port.isOpen());
    // Device 25 is 0x0019, sent as 99 A1 A0 A0; the reply is version code 5 followed by the same
    // four address bytes.
    QCOMPARE(port.exchange(Hex("99 A1 A0 A0 08"), 5), Hex("05 99 A1 A0 A0"));
    // The demo image's full-image marker '4' at 2041.
    QCOMPARE(port.exchange(Hex("99 A1 A0 A0 0A 89 8F 87 80"), 2), Hex("84 83"));
    const QByteArray time = port.exchange(Hex("99 A1 A0 A0 0D"), 20);
    // The comparison skips the first two bytes and starts at the minutes: 80 82 is 20, 80 81 is
    // hour 10, and 84 82 near the end is year 24. None of the compared pairs holds the 30 seconds.
    QCOMPARE(time.mid(2, 14), Hex("80 82 80 81 85 80 83 80 83 80 84 82 80 80"));

    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
    // A process killed by an unhandled signal would be reported as CrashExit, so this shows that
    // the tool catches the request and leaves in order.
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), 0);
}

void TestSimTool::startsFromAnImageFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("snapshot.bin"));
    QByteArray bytes(2048, '\0');
    bytes[2047] = char(0x5A);
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    // Closing flushes QFile's buffer; the tool must find all 2048 bytes when it opens the file.
    out.close();

    QProcess tool;
    const QString path = startTool(tool, {QStringLiteral("--image"), file});
    QVERIFY(!path.isEmpty());
    SlavePort port(path);
    // Without --device the instrument answers to number 0. Address 8F 8F 87 80 is 0x07FF, or 2047,
    // and 8A 85 is the 0x5A stored there.
    QCOMPARE(port.exchange(Hex("90 A0 A0 A0 0A 8F 8F 87 80"), 2), Hex("8A 85"));
    // Beyond a short snapshot the memory is erased.
    QCOMPARE(port.exchange(Hex("90 A0 A0 A0 0B 80 80 80 80"), 2), Hex("8F 8F"));
    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
}

// Per-number options on top of those for every instrument: 3 and 4 report
// their own code, 5 is mute, 1 keeps the common code 6.
void TestSimTool::servesEveryListedInstrument()
{
    QProcess tool;
    const QString path = startTool(
        tool, {"--demo", "--device", "1,3-5", "--version-code", "6", "--on", "3,4:version-code=3", "--on", "5:mute"});
    QVERIFY2(path.startsWith(QLatin1String("/dev/")), qPrintable(path));

    SlavePort port(path);
    QCOMPARE(port.exchange(Hex("91 A0 A0 A0 08"), 5), Hex("06 91 A0 A0 A0"));
    QCOMPARE(port.exchange(Hex("93 A0 A0 A0 08"), 5), Hex("03 93 A0 A0 A0"));
    QCOMPARE(port.exchange(Hex("94 A0 A0 A0 08"), 5), Hex("03 94 A0 A0 A0"));
    // Number 5 is served but mute and 2 is not in the list; on the line both look alike, with no
    // byte before the shorter timeout.
    QCOMPARE(port.exchange(Hex("95 A0 A0 A0 08"), 6, 300), QByteArray());
    QCOMPARE(port.exchange(Hex("92 A0 A0 A0 08"), 6, 300), QByteArray());
    // Each has the demo memory of its own: a write to 1 leaves 3's as it was.
    const QByteArray marker = Hex("A0 A0 0A 89 8F 87 80");
    // Writes 85 8A, that is 0xA5, at 2041 over the marker '4' (84 83); the reply repeats the
    // written pair.
    QCOMPARE(port.exchange(Hex("91 A0 A0 A0 01 89 8F 87 80 85 8A"), 2), Hex("85 8A"));
    QCOMPARE(port.exchange(Hex("91 A0") + marker, 2), Hex("85 8A"));
    QCOMPARE(port.exchange(Hex("93 A0") + marker, 2), Hex("84 83"));

    tool.terminate();
    QVERIFY(tool.waitForFinished(5000));
    QCOMPARE(tool.exitCode(), 0);
}

// Each row runs refusesBadOptions once; the complaint is a fragment that the error text must
// contain, so that a refusal for another reason fails the row.
void TestSimTool::refusesBadOptions_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QString>("complaint");

    // One above 65535, the largest number that four nibbles can address.
    QTest::newRow("device out of range") << QStringList{"--device", "65536"} << "--device";
    QTest::newRow("version code not a number") << QStringList{"--version-code", "four"} << "--version-code";
    QTest::newRow("clock in another format") << QStringList{"--clock", "05.03.2024 10:20"} << "--clock";
    QTest::newRow("image missing") << QStringList{"--image", QStringLiteral(TAMERS2_SIM_TOOL) + ".missing"}
                                   << ".missing";
    QTest::newRow("stray argument") << QStringList{"extra"} << "extra";
    QTest::newRow("stray byte after step 0") << QStringList{"--stray-byte-after", "0"} << "--stray-byte-after";
    QTest::newRow("a number listed twice") << QStringList{"--device", "1,3,1"} << "instrument 1 is listed twice";
    QTest::newRow("per-number option for a number not served")
        << QStringList{"--device", "1,3", "--on", "5:mute"} << "instrument 5 is not in --device";
    QTest::newRow("per-number option of the whole line")
        << QStringList{"--device", "1,3", "--on", "3:line-baud=9600"} << "line-baud";
    QTest::newRow("per-number option without its number") << QStringList{"--on", "mute"} << "--on";
    QTest::newRow("per-number option without value") << QStringList{"--device", "1,3", "--on", "3:delay"} << "delay";
    QTest::newRow("per-number option with a bad value")
        << QStringList{"--device", "1,3", "--on", "3:version-code=256"} << "--version-code";
}

void TestSimTool::refusesBadOptions()
{
    QFETCH(QStringList, arguments);
    QFETCH(QString, complaint);

    QProcess tool;
    tool.start(QStringLiteral(TAMERS2_SIM_TOOL), arguments);
    // A tool that accepted the options would go on serving, so this wait would time out and fail.
    QVERIFY(tool.waitForFinished(10000));
    QVERIFY(tool.exitCode() != 0);
    // Standard output is where a caller reads the port, so a refusal must leave it empty.
    QVERIFY(tool.readAllStandardOutput().isEmpty());
    const QString message = QString::fromLocal8Bit(tool.readAllStandardError());
    QVERIFY2(message.contains(complaint), qPrintable(message));
}

QTEST_GUILESS_MAIN(TestSimTool)
#include "tst_sim_tool.moc"
