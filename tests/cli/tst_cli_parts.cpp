#include "CommandLine.h"
#include "TransferProgress.h"

#include <QtTest>

using namespace tamers2::cli;

// The pieces of the tool that hold logic of their own rather than the model's.
class CliPartsTest : public QObject
{
    Q_OBJECT

private slots:
    void progressBytes_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("bytes");
        QTest::newRow("small: one event a byte") << 3 << 5 << 3;
        QTest::newRow("receipt: ten bytes an event") << 50 << 1038 << 500;
        QTest::newRow("receipt: extra events stop at the total") << 103 << 1038 << 1030;
        QTest::newRow("never past the total") << 199 << 199 << 199;
        QTest::newRow("snapshot end") << 100 << 34816 << 34800;
    }
    void progressBytes()
    {
        QFETCH(int, events);
        QFETCH(int, total);
        QTEST(TransferProgress::BytesAfterEvents(events, total), "bytes");
    }

    void progressLine_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line");
        QTest::newRow("start: time left unknown") << 0 << 1038 << qint64(0)
                                                  << "  0%  0/1038 bytes  0:00 elapsed  -:-- left";
        QTest::newRow("half way") << 519 << 1038 << qint64(6500)
                                  << " 50%  519/1038 bytes  0:06 elapsed  0:06 left";
        QTest::newRow("over an hour left") << 348 << 34816 << qint64(60000)
                                           << "  0%  348/34816 bytes  1:00 elapsed  1:39:02 left";
        QTest::newRow("done") << 5 << 5 << qint64(70000) << "100%  5/5 bytes  1:10 elapsed  0:00 left";
    }
    void progressLine()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(qint64, elapsedMs);
        QTEST(TransferProgress::Line(done, total, elapsedMs), "line");
    }

    // Port names reach the port as typed, as QSerialPort takes them on each system.
    void portNamesPassUnchanged_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("COM name") << QStringLiteral("COM3");
        QTest::newRow("COM path") << QStringLiteral("\\\\.\\COM12");
        QTest::newRow("system name") << QStringLiteral("ttyUSB0");
        QTest::newRow("path") << QStringLiteral("/dev/pts/5");
    }
    void portNamesPassUnchanged()
    {
        QFETCH(QString, port);
        const ParsedCommandLine parsed = ParseCommandLine({"tamers2ctl", "--port", port, "info"});
        QCOMPARE(parsed.status, ParsedCommandLine::Run);
        QCOMPARE(parsed.invocation.line.port, port);
    }
};

QTEST_GUILESS_MAIN(CliPartsTest)
#include "tst_cli_parts.moc"
