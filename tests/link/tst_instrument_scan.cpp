// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QtTest>

#include "link/InstrumentScan.h"
#include "link/QtSerialPort.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"

#include <memory>

using namespace tamers2;

namespace {

// Runs a scan of `range` on the simulated instrument inside the program to its end.
std::unique_ptr<InstrumentScan> scanSim(const sim::SimOptions &options, const ScanRange &range)
{
    // The device is held by shared pointer because the port factory receives it too, and the scan
    // handed back outlives this function's own pointer.
    auto instrument = std::make_shared<sim::SimDevice>(options);
    instrument->setMemory(sim::MakeDemoImage());
    auto scan = std::make_unique<InstrumentScan>(sim::kSimPortName, sim::SimSerialPort::Factory(instrument));
    // The spy is attached before start(). Its wait() reports signals that arrive while the event
    // loop runs, so finished has to come after start() has returned.
    QSignalSpy finished(scan.get(), &InstrumentScan::finished);
    scan->start(range);
    // qFatal ends the whole run. A QVERIFY could not be used here: it leaves by a plain return,
    // and this function must return a scan.
    if (!finished.wait(60000))
        qFatal("the scan did not finish");
    return scan;
}

} // namespace

// Checks a scan by its results after it has ended: how many numbers it asked, which answered, and
// why it stopped.
class InstrumentScanTest : public QObject
{
    Q_OBJECT

private slots:
    void findsTheNumbersThatAnswer_data()
    {
        QTest::addColumn<int>("device");
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("wrongEcho");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("found"); // -1: nothing answered
        QTest::addColumn<QString>("text");

        QTest::newRow("inside the range") << 25 << 4 << false << 20 << 30 << 25 << "M4.21";
        // The last number belongs to the range: 22 to 25 makes 25 - 22 + 1 = 4 requests, and the
        // fourth is the one answered.
        QTest::newRow("at the range's last number") << 25 << 4 << false << 22 << 25 << 25 << "M4.21";
        QTest::newRow("outside the range") << 25 << 4 << false << 26 << 31 << -1 << "";
        // 65535 is the largest 16-bit number, so a 16-bit counter stepping past it would wrap to
        // 0. The scan has to end after three requests.
        QTest::newRow("top of the number space") << 65535 << 4 << false << 65533 << 65535 << 65535 << "M4.21";
        // The instrument takes requests for 25 but signs its replies 24.
        QTest::newRow("echo of another number") << 25 << 4 << true << 23 << 26 << 24 << "M4.21";
        // Code 7 reads no version text on the general page.
        QTest::newRow("version without text") << 3 << 7 << false << 0 << 5 << 3 << "";
    }

    void findsTheNumbersThatAnswer()
    {
        QFETCH(int, device);
        QFETCH(int, version);
        QFETCH(bool, wrongEcho);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(int, found);
        QFETCH(QString, text);

        sim::SimOptions options;
        options.deviceNumber = quint16(device);
        options.versionCode = quint8(version);
        options.faults.wrongEcho = wrongEcho;
        const auto scan = scanSim(options, {quint16(first), quint16(last)});

        // An answer does not end the scan: with 20 to 30 all 11 numbers are asked though 25
        // replies. Silence from the others is no failure either.
        QCOMPARE(scan->asked(), last - first + 1);
        QCOMPARE(scan->failure(), LinkFailure::None);
        QVERIFY(!scan->stopped());
        if (found < 0) {
            QVERIFY(scan->answers().empty());
            return;
        }
        // Checked before front(), which is undefined on an empty container.
        QCOMPARE(scan->answers().size(), std::size_t(1));
        const ScanAnswer &answer = scan->answers().front();
        // With the wrong echo, number is the 24 in the reply while askedNumber stays 25.
        QCOMPARE(int(answer.number), found);
        QCOMPARE(int(answer.askedNumber), device);
        QCOMPARE(int(answer.versionCode), version);
        QCOMPARE(answer.versionText, text);
    }

    void aPortThatDoesNotOpenEndsTheScanAtOnce()
    {
        InstrumentScan scan(QStringLiteral("/dev/tamers2-no-such-port"), &QtSerialPort::create);
        QSignalSpy finished(&scan, &InstrumentScan::finished);
        scan.start({0, 255});
        QVERIFY(finished.wait(10000));
        // The number being asked when the port fails to open counts as asked; the other 255 of the
        // range are given up.
        QCOMPARE(scan.asked(), 1);
        QCOMPARE(scan.failure(), LinkFailure::PortMissing);
        QVERIFY(scan.failureText().contains(QStringLiteral("/dev/tamers2-no-such-port")));
    }

    void stopEndsAfterTheNumberBeingAsked()
    {
        auto instrument = std::make_shared<sim::SimDevice>();
        InstrumentScan scan(sim::kSimPortName, sim::SimSerialPort::Factory(instrument));
        QSignalSpy finished(&scan, &InstrumentScan::finished);
        // Stops the scan from inside its own progress signal, at the third number.
        connect(&scan, &InstrumentScan::progress, &scan, [&](int asked) {
            if (asked == 3)
                scan.stop();
        });
        scan.start({100, 255});
        QVERIFY(finished.wait(10000));
        // Numbers 100, 101 and 102 were asked. The remaining 153 of 156 leave an estimate above
        // zero below.
        QCOMPARE(scan.asked(), 3);
        QVERIFY(scan.stopped());
        QVERIFY(scan.msLeft() > 0);
        QVERIFY(!scan.running());
    }
};

QTEST_GUILESS_MAIN(InstrumentScanTest)
#include "tst_instrument_scan.moc"
