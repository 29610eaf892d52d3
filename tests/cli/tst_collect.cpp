// SPDX-License-Identifier: GPL-3.0-or-later
// `tamers2ctl collect` run as a program against simulated instruments that
// measure while it runs: on pseudo-terminals and through a real ser2net.

#include <QRandomGenerator>
#include <QSerialPort>
#include <QTcpSocket>
#include <QtTest>

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "CollectRun.h"
#include "Ser2netServer.h"

#include <signal.h>

using namespace tamers2;

class CollectTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }

private slots:
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Three instruments measuring every second, two on pseudo-terminals and
    // one behind ser2net: every measurement they took is in the history once,
    // and nothing was said lost.
    void everyMeasurementOnce()
    {
        std::vector<std::unique_ptr<sim::SimInstrument>> instruments;
        for (quint16 number : {3, 4, 5})
            instruments.push_back(StartInstrument(number));
        Ser2netServer ser2net;
        QString error;
        QVERIFY2(ser2net.start(instruments[2]->portName(), m_dir.path(), &error), qPrintable(error));
        const QString history = path(QStringLiteral("every.sqlite"));
        const QStringList ports{instruments[0]->portName(), instruments[1]->portName(), ser2net.raw()};
        int taken = 0;
        const ToolRun run = RunCollect(
            {QStringLiteral("--history"), history, QStringLiteral("--instrument"), ports[0] + QStringLiteral(":3"),
             QStringLiteral("--instrument"), ports[1] + QStringLiteral(":4"), QStringLiteral("--instrument"),
             ports[2] + QStringLiteral(":5"), QStringLiteral("--min-interval"), QStringLiteral("1"),
             QStringLiteral("--max-interval"), QStringLiteral("5"), QStringLiteral("--for"), QStringLiteral("25")},
            [&] {
                // Measurements stop a little before the end, so the last ones are read.
                if (taken >= 20)
                    return;
                for (const auto &instrument : instruments)
                    instrument->device()->takeMeasurements(1);
                ++taken;
            });
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(taken, 20);
        for (quint16 number : {3, 4, 5})
            QCOMPARE(RecordsOf(history, number), kDemoRing + taken);
        QCOMPARE(LinesWith(run.out, "may have been lost"), 0);
        // Several syncs of each, the first reading the whole archive, the later only what is new.
        for (int index = 0; index < 3; ++index) {
            const QByteArray who = QStringLiteral("instrument %1 on %2:").arg(index + 3).arg(ports[index]).toUtf8();
            QVERIFY2(LinesWith(run.out, who) >= 3, run.out.constData());
            QCOMPARE(LinesWith(run.out, who + " new records 50, bytes 5419 (whole archive)"), 1);
        }
        QVERIFY2(run.out.contains("\nstopped: "), run.out.constData());
    }

    // A mute instrument is said once, tried again with a growing pause, and
    // said again when it answers; what it measured meanwhile arrives.
    void muteAndBack()
    {
        const auto instrument = StartInstrument(6);
        const QString history = path(QStringLiteral("mute.sqlite"));
        int tick = 0;
        const ToolRun run = RunCollect({QStringLiteral("--history"), history, QStringLiteral("--instrument"),
                                        instrument->portName() + QStringLiteral(":6"), QStringLiteral("--min-interval"),
                                        QStringLiteral("1"), QStringLiteral("--max-interval"), QStringLiteral("4"),
                                        QStringLiteral("--for"), QStringLiteral("22")},
                                       [&] {
                                           ++tick;
                                           sim::SimOptions options = instrument->device()->options();
                                           options.faults.mute = tick >= 3 && tick < 13;
                                           instrument->device()->setOptions(options);
                                           if (tick < 15)
                                               instrument->device()->takeMeasurements(1);
                                       });
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(LinesWith(run.out, "does not answer"), 1);
        QCOMPARE(LinesWith(run.out, "answers again after"), 1);
        // 1, 2, 4, 4 s between the tries of 10 mute seconds: a few tries, not one a second.
        const QRegularExpression again(QStringLiteral("answers again after (\\d+) failed reads"));
        const int failed = again.match(QString::fromUtf8(run.out)).captured(1).toInt();
        QVERIFY2(failed >= 2 && failed <= 5, run.out.constData());
        QCOMPARE(RecordsOf(history, 6), kDemoRing + 14);
    }

    // A port another program holds is passed over and read once it is free;
    // the collector leaves the port free between its syncs.
    void portHeldByAnother()
    {
        const auto instrument = StartInstrument(7);
        const QString history = path(QStringLiteral("held.sqlite"));
        QSerialPort other;
        other.setPortName(instrument->portName());
        QVERIFY2(other.open(QIODevice::ReadWrite), qPrintable(other.errorString()));
        int tick = 0;
        bool openedBetween = false;
        const ToolRun run = RunCollect({QStringLiteral("--history"), history, QStringLiteral("--instrument"),
                                        instrument->portName() + QStringLiteral(":7"), QStringLiteral("--min-interval"),
                                        QStringLiteral("1"), QStringLiteral("--max-interval"), QStringLiteral("3"),
                                        QStringLiteral("--for"), QStringLiteral("16")},
                                       [&] {
                                           ++tick;
                                           if (tick == 3)
                                               other.close();
                                           if (tick == 9) {
                                               // Between two syncs another program gets the port at the first try or
                                               // soon after.
                                               QSerialPort again;
                                               again.setPortName(instrument->portName());
                                               for (int attempt = 0; attempt < 20 && !openedBetween; ++attempt) {
                                                   openedBetween = again.open(QIODevice::ReadWrite);
                                                   if (!openedBetween)
                                                       QThread::msleep(50);
                                               }
                                               again.close();
                                           }
                                           // Only once the whole ring was read (tried at 0, 1, 3 and 6 s):
                                           // new records would push unread ones out of it.
                                           if (tick > 6 && tick <= 11)
                                               instrument->device()->takeMeasurements(1);
                                       });
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(LinesWith(run.out, "busy") + LinesWith(run.out, "in use") == 1, run.out.constData());
        QVERIFY(openedBetween);
        QVERIFY2(RecordsOf(history, 7) == kDemoRing + 5, run.out.constData());
    }

    // The same through ser2net set up as README says: the program that holds
    // the network port keeps it (ser2net turns the collector away instead of
    // cutting the other off in the middle of its transfer), and the collector
    // reads once it is free.
    void networkPortHeldByAnother()
    {
        const auto instrument = StartInstrument(8);
        Ser2netServer ser2net;
        QString error;
        QVERIFY2(ser2net.start(instrument->portName(), m_dir.path(), &error), qPrintable(error));
        const QString history = path(QStringLiteral("held-network.sqlite"));
        QTcpSocket other;
        const QUrl address(ser2net.rfc2217());
        // Taken once ser2net keeps it: while it still closes the probes of
        // start() it turns a connection away ("Port's device already in use").
        bool taken = false;
        for (int attempt = 0; attempt < 50 && !taken; ++attempt) {
            if (attempt > 0)
                QThread::msleep(100);
            other.abort();
            other.connectToHost(QHostAddress::LocalHost, quint16(address.port()));
            taken = other.waitForConnected(5000) && !other.waitForDisconnected(500);
        }
        QVERIFY2(taken, qPrintable(other.errorString()));
        bool cutOff = false;
        bool letGo = false;
        connect(&other, &QTcpSocket::disconnected, this, [&] { cutOff = !letGo; });
        int tick = 0;
        const ToolRun run = RunCollect({QStringLiteral("--history"), history, QStringLiteral("--instrument"),
                                        ser2net.rfc2217() + QStringLiteral(":8"), QStringLiteral("--min-interval"),
                                        QStringLiteral("1"), QStringLiteral("--max-interval"), QStringLiteral("3"),
                                        QStringLiteral("--for"), QStringLiteral("12")},
                                       [&] {
                                           if (++tick == 4) {
                                               letGo = true;
                                               other.disconnectFromHost();
                                           }
                                       });
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(!cutOff, run.out.constData());
        QVERIFY2(LinesWith(run.out, "no other program holds the line") == 1, run.out.constData());
        QVERIFY2(LinesWith(run.out, "answers again after") == 1, run.out.constData());
        QCOMPARE(RecordsOf(history, 8), kDemoRing);
    }

    // SIGTERM at random moments, mostly in the middle of a read, some
    // between syncs: the collector ends at once with status 0, the history
    // holds either none of the new records or all of them, and a run after
    // it completes the history.
    void stopAtRandomMoments()
    {
        const auto instrument = StartInstrument(8);
        const QString history = path(QStringLiteral("stops.sqlite"));
        const QStringList arguments{QStringLiteral("--history"),      history,
                                    QStringLiteral("--instrument"),   instrument->portName() + QStringLiteral(":8"),
                                    QStringLiteral("--min-interval"), QStringLiteral("1"),
                                    QStringLiteral("--max-interval"), QStringLiteral("2")};
        // First the whole ring, at once; then a line slow enough that a read
        // of a few records takes seconds (0.6 s a record).
        QCOMPARE(RunCollect(arguments + QStringList{QStringLiteral("--for"), QStringLiteral("1")}).exitCode, 0);
        QCOMPARE(RecordsOf(history, 8), kDemoRing);
        sim::SimOptions options = instrument->device()->options();
        options.lineBaud = 19200;
        instrument->device()->setOptions(options);
        int taken = 0;
        QRandomGenerator random(20270102);
        for (int round = 0; round < 6; ++round) {
            const int before = RecordsOf(history, 8);
            instrument->device()->takeMeasurements(2);
            taken += 2;
            const int stopAfterMs = random.bounded(100, 2500);
            QElapsedTimer stopped;
            const ToolRun run = RunCollect(arguments, {}, 1000, [&](QProcess &process) {
                QTimer::singleShot(stopAfterMs, &process, [&process, &stopped] {
                    stopped.start();
                    ::kill(pid_t(process.processId()), SIGTERM);
                });
            });
            const QByteArray where = "stopped after " + QByteArray::number(stopAfterMs) + " ms: " + run.err;
            QVERIFY2(run.exitCode == 0, where.constData());
            QVERIFY2(stopped.elapsed() < 3000, where.constData());
            const int after = RecordsOf(history, 8);
            QVERIFY2(after == before || after == kDemoRing + taken, where.constData());
        }
        // --for ends the waiting, never a sync under way.
        const ToolRun last = RunCollect(arguments + QStringList{QStringLiteral("--for"), QStringLiteral("1")});
        QVERIFY2(last.exitCode == 0, last.err.constData());
        QCOMPARE(RecordsOf(history, 8), kDemoRing + taken);
    }

    // Two numbers on one port (one RS-485 line) are read one after the
    // other: every record of each, and the port never opened twice at a time.
    void twoNumbersOnOnePort()
    {
        const auto line = StartLine({9, 10});
        const QString history = path(QStringLiteral("shared.sqlite"));
        int taken = 0;
        const ToolRun run = RunCollect({QStringLiteral("--history"), history, QStringLiteral("--instrument"),
                                        line->portName() + QStringLiteral(":9"), QStringLiteral("--instrument"),
                                        line->portName() + QStringLiteral(":10"), QStringLiteral("--min-interval"),
                                        QStringLiteral("1"), QStringLiteral("--max-interval"), QStringLiteral("2"),
                                        QStringLiteral("--for"), QStringLiteral("14")},
                                       [&] {
                                           // Measurements stop well before the end: two
                                           // syncs in turn on one line under a loaded
                                           // machine still read the last ones.
                                           if (taken < 7) {
                                               line->device()->takeMeasurements(1); // on every instrument of the line
                                               ++taken;
                                           }
                                       });
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(!run.out.contains("busy") && !run.out.contains("does not answer"), run.out.constData());
        QCOMPARE(RecordsOf(history, 9), kDemoRing + taken);
        QCOMPARE(RecordsOf(history, 10), kDemoRing + taken);
    }

    // Wrong settings fail before anything is read, naming what is wrong.
    void refusedSettings_data()
    {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("says");
        QTest::newRow("no instrument") << QString() << QStringList() << 2 << "collect needs instruments";
        QTest::newRow("bad line") << "instrument = /dev/null:1\nspeed = 9600\n"
                                  << QStringList() << 1 << "line 2: unknown key";
        QTest::newRow("intervals crossed")
            << "instrument = /dev/null:1\nmin-interval = 600\n"
            << QStringList{QStringLiteral("--max-interval"), QStringLiteral("60")} << 2 << "is longer than the longest";
        QTest::newRow("bad server") << "instrument = /dev/null\nserver = lab-db\n" << QStringList() << 2 << "--server:";
        QTest::newRow("--port") << QString() << QStringList{QStringLiteral("--port"), QStringLiteral("/dev/null")} << 2
                                << "not --port";
    }
    void refusedSettings()
    {
        QFETCH(QString, config);
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, says);
        QStringList call = arguments;
        if (!config.isEmpty()) {
            const QString file = path(QStringLiteral("refused.conf"));
            QFile written(file);
            QVERIFY(written.open(QIODevice::WriteOnly | QIODevice::Truncate));
            written.write(config.toUtf8());
            written.close();
            call << QStringLiteral("--config") << file;
        }
        const QString history = path(QStringLiteral("refused.sqlite"));
        const ToolRun run =
            RunProgram(CollectTool(), QStringList{QStringLiteral("--history"), history, QStringLiteral("collect"),
                                                  QStringLiteral("--for"), QStringLiteral("1")}
                                          + call);
        QCOMPARE(run.exitCode, exitCode);
        QVERIFY2(run.errText().contains(says), run.err.constData());
        QVERIFY(run.out.isEmpty());
    }
};

QTEST_GUILESS_MAIN(CollectTest)
#include "tst_collect.moc"
