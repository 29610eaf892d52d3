// SPDX-License-Identifier: GPL-3.0-or-later
// The tool through a real ser2net on 127.0.0.1, in front of the simulated
// instrument's pseudo-terminal: once as a raw TCP port, once as RFC 2217.
// Every command must give what it gives on the pseudo-terminal itself.

#include <QtTest>

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "Ser2netServer.h"
#include "ToolRun.h"

using namespace tamers2;

namespace {

ToolRun runTool(const QStringList &arguments, int timeoutMs = 600000)
{
    return RunProgram(QStringLiteral(TAMERS2CTL_PATH), arguments, {}, timeoutMs);
}

} // namespace

class Ser2netTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<sim::SimInstrument> m_instrument;
    std::unique_ptr<Ser2netServer> m_server;

    QString path(const QString &name) const { return m_dir.filePath(name); }
    QStringList ports() const { return {m_instrument->portName(), m_server->raw(), m_server->rfc2217()}; }

    void setFaults(const sim::SimFaults &faults, int lineBaud = 0)
    {
        sim::SimOptions options = m_instrument->device()->options();
        options.faults = faults;
        options.lineBaud = lineBaud;
        m_instrument->device()->setOptions(options);
    }

    // Runs the command on each port in turn (the pseudo-terminal first), the
    // word "@file" becoming a file of its own for each; what the tool says is
    // compared with the port's name taken out, and the files byte for byte.
    void sameOnEveryPort(const QStringList &command, const std::function<void()> &before = {})
    {
        ToolRun first;
        QByteArray firstFile;
        for (const QString &port : ports()) {
            if (before)
                before();
            const QString file = path(QStringLiteral("out-%1").arg(ports().indexOf(port)));
            QFile::remove(file);
            QStringList arguments{QStringLiteral("--port"), port};
            for (const QString &word : command)
                arguments << (word == QLatin1String("@file") ? file : word);
            ToolRun run = runTool(arguments);
            run.out.replace(port.toUtf8(), "PORT");
            // The instrument clock runs on between the runs: minutes are enough.
            run.out = QString::fromUtf8(run.out)
                          .replace(QRegularExpression(QStringLiteral("(\\d\\d:\\d\\d):\\d\\d")), QStringLiteral("\\1"))
                          .toUtf8();
            run.err.replace(port.toUtf8(), "PORT").replace(file.toUtf8(), "FILE");
            const QByteArray written = ReadWholeFile(file);
            if (port == ports().constFirst()) {
                first = run;
                firstFile = written;
                QVERIFY2(run.exitCode >= 0, run.err.constData());
                continue;
            }
            const QByteArray where = port.toUtf8() + ": " + run.err;
            QVERIFY2(run.exitCode == first.exitCode, where.constData());
            QCOMPARE(run.out, first.out);
            QCOMPARE(run.err, first.err);
            QVERIFY2(written == firstFile, where.constData());
        }
    }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        sim::SimOptions options;
        options.deviceNumber = 2;
        options.clockStart = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
        m_instrument = std::make_unique<sim::SimInstrument>(options);
        m_instrument->device()->setMemory(sim::MakeDemoImage());
        QString error;
        QVERIFY2(m_instrument->start(&error), qPrintable(error));
        m_server = std::make_unique<Ser2netServer>();
        QVERIFY2(m_server->start(m_instrument->portName(), m_dir.path(), &error), qPrintable(error));
    }

    void cleanup()
    {
        m_server.reset();
        m_instrument.reset();
    }

    void commandsGiveWhatThePseudoTerminalGives_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("lineBaud");
        QTest::newRow("info") << QStringList{"--device", "2", "info"} << 0;
        QTest::newRow("snapshot with line timing") << QStringList{"--device", "2", "snapshot", "@file"} << 460800;
        QTest::newRow("scan") << QStringList{"scan", "--from", "0", "--to", "3"} << 0;
        QTest::newRow("read receipt") << QStringList{"--device", "2", "read", "receipt", "@file"} << 0;
    }
    void commandsGiveWhatThePseudoTerminalGives()
    {
        QFETCH(QStringList, command);
        QFETCH(int, lineBaud);
        // The clock runs: each port is asked at the same instrument time.
        sameOnEveryPort(command, [&] {
            sim::SimOptions options = m_instrument->device()->options();
            options.lineBaud = lineBaud;
            // Set anew only when it changes.
            options.clockStart = QDateTime(QDate(2026, 3, 2), QTime(12, 0));
            m_instrument->device()->setOptions(options);
            options.clockStart = QDateTime(QDate(2026, 3, 1), QTime(12, 0));
            m_instrument->device()->setOptions(options);
        });
    }

    // A receipt written through each port comes back as written, and the
    // instrument holds it.
    void receiptWrittenAndReadBack()
    {
        const MemoryImage demo = sim::MakeDemoImage();
        QByteArray receipt(reinterpret_cast<const char *>(demo.data()) + kReceiptFirst, kReceiptLength);
        // A change that a write must carry: the number of copies.
        receipt[0] = char(3);
        QVERIFY(SaveBytesToFile(receipt, path("written.prn")));
        for (const QString &port : ports()) {
            m_instrument->device()->setMemory(demo);
            const ToolRun write = runTool({"--port", port, "--device", "2", "write", "receipt", path("written.prn")});
            QVERIFY2(write.exitCode == 0, write.err.constData());
            QFile::remove(path("back.prn"));
            const ToolRun read = runTool({"--port", port, "--device", "2", "read", "receipt", path("back.prn")});
            QVERIFY2(read.exitCode == 0, read.err.constData());
            QCOMPARE(ReadWholeFile(path("back.prn")), receipt);
            QCOMPARE(int(m_instrument->device()->memory()[kReceiptFirst]), 3);
        }
    }

    void faultsGiveTheSameOutcome_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("fault");
        QTest::newRow("mute") << QStringList{"--device", "2", "info"} << 0;
        QTest::newRow("wrong echo") << QStringList{"--device", "2", "info"} << 1;
        QTest::newRow("stray byte after step 3") << QStringList{"--device", "2", "read", "receipt", "@file"} << 2;
        QTest::newRow("stops after 5 steps") << QStringList{"--device", "2", "read", "receipt", "@file"} << 3;
    }
    void faultsGiveTheSameOutcome()
    {
        QFETCH(QStringList, command);
        QFETCH(int, fault);
        sim::SimFaults faults;
        faults.mute = fault == 0;
        faults.wrongEcho = fault == 1;
        faults.strayByteAfterStep = fault == 2 ? 3 : -1;
        const int stopAfter = 5;
        sameOnEveryPort(command, [&] {
            // Counted afresh for each port.
            sim::SimFaults each = faults;
            if (fault == 3)
                each.muteAfterSteps = m_instrument->device()->stepCount() + stopAfter;
            if (fault == 2)
                each.strayByteAfterStep = m_instrument->device()->stepCount() + 3;
            setFaults(each);
        });
    }

    // A version code of 0xFF is one data byte 0xFF in the reply: it must
    // reach the program as such, not as a Telnet command.
    void dataByteFFCrossesIntact()
    {
        sim::SimOptions options = m_instrument->device()->options();
        options.versionCode = 0xFF;
        m_instrument->device()->setOptions(options);
        for (const QString &port : {m_server->raw(), m_server->rfc2217()}) {
            const ToolRun run = runTool({"--port", port, "--device", "2", "--trace", "info"});
            QVERIFY2(run.out.startsWith("version code: 255\n"), run.out.constData());
            QVERIFY2(run.err.contains("received 5 of 5 ff 92 a0 a0 a0"), run.err.constData());
        }
        // The trace tells the connection, the negotiation and the time-out.
        const ToolRun traced = runTool({"--port", m_server->rfc2217(), "--device", "2", "--trace", "info"});
        for (const char *said : {"connected to", "telnet: received DO COM-PORT-OPTION", "com port: the server set",
                                 "round trip to the server", "sent 92 a0 a0 a0 08"})
            QVERIFY2(traced.err.contains(said), traced.err.constData());
    }

    // ser2net dies under a snapshot: the tool says the server closed the
    // connection and writes nothing.
    void serverKilledMidTransfer_data()
    {
        QTest::addColumn<bool>("telnet");
        QTest::newRow("raw TCP") << false;
        QTest::newRow("RFC 2217") << true;
    }
    void serverKilledMidTransfer()
    {
        QFETCH(bool, telnet);
        setFaults({}, 9600);
        QVERIFY(SaveBytesToFile("old content", path("kept.bin")));
        QProcess process;
        process.start(QStringLiteral(TAMERS2CTL_PATH), {"--port", telnet ? m_server->rfc2217() : m_server->raw(),
                                                        "--device", "2", "snapshot", path("kept.bin")});
        QVERIFY(process.waitForStarted());
        // Well into the transfer.
        QTRY_VERIFY_WITH_TIMEOUT(m_instrument->device()->stepCount() > 20, 30000);
        m_server->kill();
        QVERIFY(process.waitForFinished(30000));
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(process.exitCode(), 1);
        QVERIFY2(err.contains("the server closed the connection"), err.constData());
        QCOMPARE(ReadWholeFile(path("kept.bin")), QByteArray("old content"));
    }
};

QTEST_GUILESS_MAIN(Ser2netTest)
#include "tst_ser2net.moc"
