// SPDX-License-Identifier: GPL-3.0-or-later
// One job of the tool over many instruments: five simulated instruments on
// one pseudo-terminal line, as on RS-485, and two more on another line behind
// a real ser2net. One of the five is mute and one has version code 3, which
// knows no lactose indicator.

#include <QtTest>

#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "Ser2netServer.h"
#include "ToolRun.h"

#include <csignal>
#include <map>

using namespace tamers2;

namespace {

ToolRun runTool(const QStringList &arguments) { return RunProgram(QStringLiteral(TAMERS2CTL_PATH), arguments); }

QByteArray indicatorsOf(const MemoryImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + kIndicatorSlotsFirst, kIndicatorSlotsLength);
}

// Indicator slots with the lactose on the second: version code 3 refuses it.
const QByteArray kLactoseIndicators = QByteArray::fromHex("5000680050005000");

constexpr int kAheadS = 120; // instrument 1's clock runs this far ahead of the computer's

// The table's rows by instrument number, each row's TAB-separated cells; the header checked first.
std::map<int, QStringList> tableRows(const QByteArray &out)
{
    QStringList lines = QString::fromUtf8(out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    std::map<int, QStringList> rows;
    if (lines.isEmpty()
        || lines.takeFirst() != QStringLiteral("number\tport\tversion code\taction\tstatus\tresult\tclock offset s"))
        return rows;
    for (const QString &line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        if (cells.size() == 7)
            rows[cells.at(0).toInt()] = cells;
    }
    return rows;
}

} // namespace

class FleetTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<sim::SimInstrument> m_line;   // 1, 3, 5 (mute), 7 (version code 3), 9
    std::unique_ptr<sim::SimInstrument> m_second; // 11, 12, behind ser2net
    std::unique_ptr<Ser2netServer> m_server;

    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    void init()
    {
        std::vector<sim::SimOptions> five;
        for (const quint16 number : {1, 3, 5, 7, 9}) {
            sim::SimOptions options;
            options.deviceNumber = number;
            options.faults.mute = number == 5;
            options.versionCode = number == 7 ? 3 : 4;
            if (number == 1)
                options.clockStart = QDateTime::currentDateTime().addSecs(kAheadS);
            five.push_back(options);
        }
        m_line = std::make_unique<sim::SimInstrument>(five);
        m_line->device()->setMemory(sim::MakeDemoImage());
        m_second = std::make_unique<sim::SimInstrument>(sim::NumberedInstruments({11, 12}, {}));
        m_second->device()->setMemory(sim::MakeDemoImage());
        QString error;
        QVERIFY2(m_line->start(&error), qPrintable(error));
        QVERIFY2(m_second->start(&error), qPrintable(error));
        m_server = std::make_unique<Ser2netServer>();
        QVERIFY2(m_server->start(m_second->portName(), m_dir.path(), &error), qPrintable(error));
    }

    void cleanup()
    {
        m_server.reset();
        m_second.reset();
        m_line.reset();
    }

    // The mute one and the one that refuses the page fail in their rows
    // alone; every other instrument is written and verified.
    void writeGoesOnPastFailures()
    {
        const QByteArray before = indicatorsOf(sim::MakeDemoImage());
        QVERIFY(before != kLactoseIndicators);
        const QString file = path(QStringLiteral("lactose.ind"));
        QVERIFY(SaveBytesToFile(kLactoseIndicators, file));
        const QString csv = path(QStringLiteral("table.csv"));
        const QString network = m_server->raw();

        const ToolRun run = runTool({"--port", m_line->portName(), "--devices", "1,3,5,7,9", "--devices",
                                     network + ":11,12", "write", "indicators", file, "--table", csv});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains("2 of 7 instruments failed"), run.err.constData());

        const std::map<int, QStringList> rows = tableRows(run.out);
        QCOMPARE(rows.size(), std::size_t(7));
        for (const int number : {1, 3, 9, 11, 12}) {
            const QStringList &cells = rows.at(number);
            QCOMPARE(cells.at(1), number > 10 ? network : m_line->portName());
            QCOMPARE(cells.at(2), QStringLiteral("4"));
            QCOMPARE(cells.at(4), QStringLiteral("ok"));
            QCOMPARE(cells.at(5), QStringLiteral("verified"));
        }
        QCOMPARE(rows.at(5).at(4), QStringLiteral("failed"));
        QCOMPARE(rows.at(5).at(2), QStringLiteral("0"));
        QVERIFY2(rows.at(5).at(5).contains("does not answer"), qPrintable(rows.at(5).at(5)));
        QCOMPARE(rows.at(5).at(6), QString());
        QCOMPARE(rows.at(7).at(4), QStringLiteral("failed"));
        QCOMPARE(rows.at(7).at(2), QStringLiteral("3"));
        QVERIFY2(rows.at(7).at(5).contains(ParamMissingEnglish(Text(TextId::Lactose))), qPrintable(rows.at(7).at(5)));
        // The clock against the computer's, before the write.
        QVERIFY2(qAbs(rows.at(1).at(6).toInt() - kAheadS) <= 5, qPrintable(rows.at(1).at(6)));
        QVERIFY2(qAbs(rows.at(3).at(6).toInt()) <= 5, qPrintable(rows.at(3).at(6)));

        // What each instrument holds now, read back by the tool one by one.
        for (const int number : {1, 3, 9, 11, 12}) {
            const QString back = path(QStringLiteral("back-%1.ind").arg(number));
            const ToolRun read = runTool({"--port", number > 10 ? network : m_line->portName(), "--device",
                                          QString::number(number), "read", "indicators", back});
            QVERIFY2(read.exitCode == 0, read.err.constData());
            QCOMPARE(ReadWholeFile(back), kLactoseIndicators);
        }
        QCOMPARE(indicatorsOf(m_line->device()->memory(7)), before);
        QCOMPARE(indicatorsOf(m_line->device()->memory(5)), before);

        // The CSV holds the same table: a header and a row an instrument, in the job's order.
        const QStringList lines =
            QString::fromUtf8(ReadWholeFile(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 8);
        QVERIFY(lines.at(0).startsWith(QStringLiteral("number,port,version code,action,status,result")));
        const QStringList order{"1", "3", "5", "7", "9", "11", "12"};
        for (int i = 0; i < order.size(); ++i)
            QVERIFY2(lines.at(i + 1).startsWith(order.at(i) + QLatin1Char(',')), qPrintable(lines.at(i + 1)));
        QVERIFY(lines.at(4).contains(QStringLiteral(",failed,")));
    }

    // The list of a scan: the mute instrument is not in it. Each clock is
    // set, the offset before it reported, and the job ends well.
    void clockSetOnTheScannedInstruments()
    {
        const ToolRun run = runTool(
            {"--port", m_line->portName(), "--devices", "scan", "--to", "9", "--format", "json", "clock", "--set"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QJsonParseError error;
        const QJsonArray rows = QJsonDocument::fromJson(run.out, &error).array();
        QVERIFY2(error.error == QJsonParseError::NoError, run.out.constData());
        QStringList numbers;
        for (const QJsonValue &value : rows) {
            const QJsonObject row = value.toObject();
            numbers << QString::number(row.value("number").toInt());
            QVERIFY2(row.value("ok").toBool(), qPrintable(row.value("result").toString()));
            QCOMPARE(row.value("action").toString(), QStringLiteral("clock --set"));
            QCOMPARE(row.value("version_code").toInt(), row.value("number").toInt() == 7 ? 3 : 4);
        }
        QCOMPARE(numbers, QStringList({"1", "3", "7", "9"}));
        QVERIFY2(qAbs(rows.at(0).toObject().value("clock_offset_s").toInt() - kAheadS) <= 5, run.out.constData());
        // Instrument 1 now keeps the computer's time.
        const ToolRun clock = runTool({"--port", m_line->portName(), "--device", "1", "clock"});
        QVERIFY2(clock.exitCode == 0, clock.err.constData());
        const QDateTime shown =
            QDateTime::fromString(QString::fromUtf8(clock.out).trimmed(), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        QVERIFY2(qAbs(QDateTime::currentDateTime().secsTo(shown)) <= 5, clock.out.constData());
    }

    // Ctrl-C stops the write in progress the clean way; the instruments
    // after it are left alone, and the table says so.
    void ctrlCLeavesTheRestUndone()
    {
        const QString file = path(QStringLiteral("receipt.prn"));
        const ToolRun read = runTool({"--port", m_line->portName(), "--device", "3", "read", "receipt", file});
        QVERIFY2(read.exitCode == 0, read.err.constData());
        sim::SimOptions slow = m_line->device()->options();
        slow.faults.replyDelayMs = 2;
        m_line->device()->setOptions(slow);
        const int stepsBefore = m_line->device()->stepCount();

        QProcess process;
        process.setProcessEnvironment(ToolEnvironment());
        process.start(QStringLiteral(TAMERS2CTL_PATH),
                      {"--port", m_line->portName(), "--devices", "1,3,9", "write", "receipt", file});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(m_line->device()->stepCount() > stepsBefore + 20, 20000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(20000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains("stopped by the user; 0 of 3 instruments done"), qPrintable(err));

        const std::map<int, QStringList> rows = tableRows(process.readAllStandardOutput());
        QCOMPARE(rows.size(), std::size_t(3));
        QCOMPARE(rows.at(1).at(4), QStringLiteral("failed"));
        QVERIFY2(rows.at(1).at(5).contains("stopped by the user"), qPrintable(rows.at(1).at(5)));
        for (const int number : {3, 9})
            QCOMPARE(rows.at(number).at(5), QStringLiteral("not done: the job was stopped by the user"));
        // Nothing reached them: the requests after the stop were all instrument 1's.
        QVERIFY(m_line->device()->stepCount() < stepsBefore + kReceiptLength);
    }

    // A snapshot's receipt restored to the instruments of one line: each
    // written and read back alone, the mute one failing in its own row.
    void restoreOnSeveralInstruments()
    {
        const MemoryImage demo = sim::MakeDemoImage();
        const QString snapshot = path(QStringLiteral("demo.bin"));
        QVERIFY(SaveSnapshotFile(demo, snapshot, kImageSize));
        auto receiptOf = [](const MemoryImage &image) {
            return QByteArray(reinterpret_cast<const char *>(image.data()) + kReceiptFirst, kReceiptLength);
        };
        for (const quint16 number : {1, 3}) {
            MemoryImage changed = demo;
            changed[kReceiptFirst + 300] = quint8(changed[kReceiptFirst + 300] ^ 0x01);
            m_line->device()->setMemory(number, changed);
            QVERIFY(receiptOf(m_line->device()->memory(number)) != receiptOf(demo));
        }
        const ToolRun run = runTool({"--port", m_line->portName(), "--devices", "1,3,5", "--keep-backups", "3",
                                     "restore", snapshot, "--pages", "receipt"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains("1 of 3 instruments failed"), run.err.constData());
        const std::map<int, QStringList> rows = tableRows(run.out);
        QCOMPARE(rows.size(), std::size_t(3));
        for (const int number : {1, 3}) {
            QCOMPARE(rows.at(number).at(3), QStringLiteral("restore ") + snapshot);
            QCOMPARE(rows.at(number).at(4), QStringLiteral("ok"));
            QCOMPARE(rows.at(number).at(5), QStringLiteral("verified"));
            QCOMPARE(receiptOf(m_line->device()->memory(quint16(number))), receiptOf(demo));
        }
        QCOMPARE(rows.at(5).at(4), QStringLiteral("failed"));
    }

    // The instruments the history met, each on the port it was met on: no --port needed.
    void historyKnowsWhereEachInstrumentIs()
    {
        const QString history = path(QStringLiteral("history.sqlite"));
        for (const auto &[port, number] : {std::pair{m_line->portName(), "9"}, {m_server->raw(), "12"}}) {
            const ToolRun sync = runTool({"--port", port, "--device", number, "--history", history, "history", "sync"});
            QVERIFY2(sync.exitCode == 0, sync.err.constData());
        }
        const ToolRun run = runTool({"--history", history, "--devices", "history", "info"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const std::map<int, QStringList> rows = tableRows(run.out);
        QCOMPARE(rows.size(), std::size_t(2));
        QCOMPARE(rows.at(9).at(1), m_line->portName());
        QCOMPARE(rows.at(12).at(1), m_server->raw());
        QVERIFY2(rows.at(12).at(5).contains("version text: M4.21"), qPrintable(rows.at(12).at(5)));
    }
};

QTEST_GUILESS_MAIN(FleetTest)
#include "tst_fleet.moc"
