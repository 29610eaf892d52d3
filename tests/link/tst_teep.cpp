// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSerialPort>
#include <QTemporaryDir>
#include <QtTest>

#include "model/ImageFiles.h"

#include "link/PortRoute.h"
#include "link/QtSerialPort.h"
#include "link/TEEP.h"
#include "protocol/Commands.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"

#include "EventLog.h"

#include <memory>

using namespace tamers2;
using sim::SimInstrument;
using sim::SimOptions;

namespace {

// The factor 7 is odd, so each 256-byte page holds every value once, and the page number shifts
// the next page by one: byte 0 is 3, byte 1 is 10, byte 256 is 4. A byte that lands one address or
// one page off therefore shows up as a wrong value.
MemoryImage patternImage()
{
    MemoryImage image{};
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = quint8((i * 7 + i / 256 + 3) & 0xFF);
    return image;
}

// Gives a background no transfer would leave by chance over a whole range: a test fills Memory
// with it first and can then tell the bytes a call wrote from those it left alone.
MemoryImage filledImage(quint8 value)
{
    MemoryImage image{};
    image.fill(value);
    return image;
}

// The two lines to the simulated instrument: a pseudo-terminal opened through
// QSerialPort, and the port inside the program.
enum class Line { PseudoTerminal, InProcess };
// The three calls that exchange one request and one reply with the instrument, as opposed to the
// transfers, which go byte by byte.
enum class Query { Version, GetTime, SetTime };
// WrongEcho, ShortReply and Mute are switched on in the simulator. OtherNumber is made on the
// component's side instead, by giving it a device number the simulator does not have.
enum class Fault { None, WrongEcho, ShortReply, Mute, OtherNumber };
// The faults a failure kind is told from, beyond those of the instrument's replies.
enum class Trouble { Instrument, PortMissing, PortHeld, OperatorStop };

} // namespace

// Test-data columns hold their values through Qt's meta-type system, so the types used with
// addColumn and QFETCH are declared to it here, at global scope as the macro requires.
Q_DECLARE_METATYPE(QVector<quint16>)
Q_DECLARE_METATYPE(Query)
Q_DECLARE_METATYPE(Fault)
Q_DECLARE_METATYPE(Trouble)
Q_DECLARE_METATYPE(tamers2::sim::SimFaults)
Q_DECLARE_METATYPE(LinkFailure)

class TeepTest : public QObject
{
    Q_OBJECT

public:
    // main() makes one object per line, so every slot below runs on each of them; a slot that
    // makes sense on one line only skips itself.
    explicit TeepTest(Line line)
        : m_line(line)
    {
    }

private:
    // Fixed for the life of the object; startSim() picks the port by it, and some tests skip by
    // it.
    const Line m_line;
#ifdef TAMERS2_HAVE_PTY
    // Set on the pseudo-terminal line only, where it owns the terminal and the simulated device
    // behind it.
    std::unique_ptr<SimInstrument> m_pty;
#endif
    // The instrument's side, used to set faults and to look at its memory, clock and step count.
    // On the pseudo-terminal line it is the device of m_pty, so the tests need not know which line
    // they run on.
    std::shared_ptr<sim::SimDevice> m_sim;
    // Declared after the simulator and before the log, so that even without cleanup() members
    // would go in the safe order: log, component, simulator.
    std::unique_ptr<TEEP> m_teep;
    // Records the component's signals in order and runs the hooks onProgress and onComplete; it is
    // built on a reference to the component and so must not outlive it.
    std::unique_ptr<EventLog> m_log;

    // Builds a fresh component, simulator and log, so no state carries over between data rows.
    // Tests that change options of the instrument's identity or clock pass them here; faults are
    // set afterwards through setFaults().
    void startSim(const SimOptions &options = {})
    {
        m_teep = std::make_unique<TEEP>();
        if (m_line == Line::InProcess) {
            m_sim = std::make_shared<sim::SimDevice>(options);
            m_teep->setPortFactory(sim::SimSerialPort::Factory(m_sim));
            m_teep->setPort(sim::kSimPortName);
        } else {
#ifdef TAMERS2_HAVE_PTY
            m_pty = std::make_unique<SimInstrument>(options);
            QString error;
            QVERIFY2(m_pty->start(&error), qPrintable(error));
            m_sim = m_pty->device();
            m_teep->setPort(m_pty->portName());
#endif
        }
        // The instrument starts from known contents, so a test can compare any address with
        // patternImage() without reading it first.
        m_sim->setMemory(patternImage());
        // Both sides get the same number, as the simulator leaves requests for another number
        // unanswered; a test that wants a mismatch changes the component's number after this call.
        m_teep->setDeviceNumber(options.deviceNumber);
        m_log = std::make_unique<EventLog>(*m_teep);
    }

    // Replaces the whole set of faults and keeps the other options, such as device number and
    // version. Two calls do not add up: a flag set by the first is gone after the second unless it
    // is set again.
    void setFaults(const sim::SimFaults &faults)
    {
        SimOptions options = m_sim->options();
        options.faults = faults;
        m_sim->setOptions(options);
    }

    // Holds a transfer running for a while: every reply comes late.
    void slowReplies()
    {
        // At 20 ms a reply, a transfer of 30 bytes lasts at least 600 ms, which leaves time to
        // make calls while it runs.
        sim::SimFaults faults;
        faults.replyDelayMs = 20;
        setFaults(faults);
    }

private slots:
    // Both runs print the same test names, so this line tells in the output which of them a
    // failure belongs to.
    void initTestCase() { qInfo("line: %s", m_line == Line::PseudoTerminal ? "pseudo-terminal" : "in-process port"); }

    // Qt Test calls this after every test function and every data row, also after a failure or a
    // skip, so a transfer left running by a failed check ends here.
    void cleanup()
    {
        // Taken down in the reverse order of use: the log refers to the component, and the
        // component may still be talking to the simulator.
        m_log.reset();
        m_teep.reset();
        m_sim.reset();
#ifdef TAMERS2_HAVE_PTY
        m_pty.reset();
#endif
    }

    // The defaults hold without any port being opened; the port name is COM1 on every platform.
    void newComponent()
    {
        TEEP teep;
        QCOMPARE(teep.Port(), QStringLiteral("COM1"));
        QCOMPARE(teep.DeviceNumber(), quint16(0));
        QVERIFY(!teep.Busy());
        QVERIFY(teep.Memory == MemoryImage{});
    }

    // The expected counts fit one hand-off per size/100 bytes, rounded down but at least 1. Five
    // bytes give step 1 and 5 hand-offs; 192 to 1229 is 1038 bytes, step 10, 103 hand-offs; the
    // whole image of 34816 bytes has step 348 and 100 hand-offs, with the last few bytes reported
    // by none.
    void readProgress_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<int>("progress");
        QTest::addColumn<bool>("noisyTags");
        QTest::addColumn<bool>("reported");
        QTest::newRow("5 bytes, every byte") << 2040 << 2044 << 5 << false << true;
        QTest::newRow("1038 bytes, step 10") << 192 << 1229 << 103 << false << true;
        QTest::newRow("1038 bytes, tags ignored") << 192 << 1229 << 103 << true << true;
        QTest::newRow("whole image, step 348") << 0 << 34815 << 100 << false << true;
        // Where nobody shows it (the collector): the same bytes, no hand-offs.
        QTest::newRow("5 bytes, unreported") << 2040 << 2044 << 0 << false << false;
        QTest::newRow("1038 bytes, unreported") << 192 << 1229 << 0 << false << false;
    }
    void readProgress()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(bool, noisyTags);
        QFETCH(bool, reported);
        startSim();
        sim::SimFaults faults;
        // With the high nibbles of the replies random, the image can only come out exact if the
        // component takes nothing from them.
        faults.randomHighNibbles = noisyTags;
        setFaults(faults);
        m_teep->Memory = filledImage(0xEE);
        m_teep->setReportsProgress(reported);

        m_teep->ReadMemory({quint16(first), quint16(last)});
        // The start signal arrives inside the call itself, before ReadMemory returns, while the
        // completion needs the event loop and so cannot be in the log yet.
        QCOMPARE(m_log->events, QStringList{"start read"});
        // During the start signal the component does not call itself busy yet; it does as soon as
        // the call has returned.
        QVERIFY(!m_log->busyInStart);
        QVERIFY(m_teep->Busy());
        // The whole image takes 34816 request and reply steps, so the wait is far longer than the
        // other tests need.
        QVERIFY(m_log->waitForCompletion(120000));

        QCOMPARE(m_log->events, QStringList({"start read", "complete ok"}));
        QTEST(m_log->progressCount, "progress");
        // The log can notice a busy component in a progress signal only if one came, so this is
        // false in the unreported rows.
        QCOMPARE(m_log->busyInProgress, reported);
        // The component is still busy while the completion handlers run, which is why calls made
        // from one are refused.
        QVERIFY(m_log->busyInComplete);
        QVERIFY(!m_log->wrongSender);
        QVERIFY(m_teep->LastError().isEmpty());
        const MemoryImage expected = patternImage();
        // Checks the whole image, not just the range: inside it the instrument's bytes, everywhere
        // else the 0xEE from before. The comparison is written out so that a failure names the
        // address, which QCOMPARE would not.
        for (int a = 0; a < kImageSize; ++a) {
            const quint8 want = a >= first && a <= last ? expected[std::size_t(a)] : quint8(0xEE);
            if (m_teep->Memory[std::size_t(a)] != want)
                QFAIL(qPrintable(QStringLiteral("image byte %1 is %2, expected %3")
                                     .arg(a)
                                     .arg(m_teep->Memory[std::size_t(a)])
                                     .arg(want)));
        }
    }

    void twoRangesLandAtTheirAddresses()
    {
        startSim();
        m_teep->Memory = filledImage(0xEE);
        // The odd third word is ignored.
        m_teep->ReadMemory({180, 187, 2040, 2044, 5});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start read", "complete ok"}));
        // 180 to 187 is 8 bytes and 2040 to 2044 is 5. Their sum of 13 is below 100, so every byte
        // is reported and the progress count equals the step count.
        QCOMPARE(m_log->progressCount, 13);
        QCOMPARE(m_sim->stepCount(), 13);
        const MemoryImage expected = patternImage();
        // Looks at both ends of each range and at the neighbour just outside, where an error of
        // one in the address or the length would show.
        for (int a : {179, 180, 187, 188, 2039, 2040, 2044, 2045}) {
            const bool inside = (a >= 180 && a <= 187) || (a >= 2040 && a <= 2044);
            QCOMPARE(m_teep->Memory[std::size_t(a)], inside ? expected[std::size_t(a)] : quint8(0xEE));
        }
    }

    void writeSendsTheImageAsItWasAtTheCall()
    {
        startSim();
        // Runs downwards with a period of 251, so it falls in step neither with the instrument's
        // pattern nor with the 256-byte pages.
        for (int a = 0; a < kImageSize; ++a)
            m_teep->Memory[std::size_t(a)] = quint8(255 - a % 251);
        // Needed for the comparison at the end, because Memory itself is overwritten while the
        // write is still running.
        const MemoryImage sent = m_teep->Memory;
        m_teep->WriteMemory({100, 119, 30000, 30009});
        // Edits after the call do not reach the instrument.
        m_teep->Memory.fill(0);
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start write", "complete ok"}));
        QCOMPARE(m_log->progressCount, 30);
        // The completion of a write must not put the sent image back over the edits made
        // meanwhile.
        QVERIFY(m_teep->Memory == MemoryImage{});
        const MemoryImage instrument = m_sim->memory();
        const MemoryImage untouched = patternImage();
        // The instrument has the sent bytes from 100 to 119 and from 30000 to 30009, 30 in all,
        // and keeps its own pattern right next to them.
        for (int a : {99, 100, 119, 120, 29999, 30000, 30009, 30010}) {
            const bool inside = (a >= 100 && a <= 119) || (a >= 30000 && a <= 30009);
            QCOMPARE(instrument[std::size_t(a)], inside ? sent[std::size_t(a)] : untouched[std::size_t(a)]);
        }
    }

    // One byte too many after a step's reply (line noise) is thrown away
    // before the next request: reads and writes come out exact, and a write
    // that reached the instrument is reported as such.
    void strayByteCostsNothing_data()
    {
        QTest::addColumn<bool>("isRead");
        QTest::addColumn<int>("step");
        QTest::newRow("read, after step 1") << true << 1;
        QTest::newRow("read, after step 5") << true << 5;
        // The range has 300 bytes, so here the stray byte waits in the input just before the very
        // last request.
        QTest::newRow("read, after the last but one step") << true << 299;
        QTest::newRow("write, after step 5") << false << 5;
    }
    void strayByteCostsNothing()
    {
        QFETCH(bool, isRead);
        QFETCH(int, step);
        startSim();
        sim::SimFaults faults;
        faults.strayByteAfterStep = step;
        setFaults(faults);
        const MemoryImage expected = patternImage();
        if (isRead) {
            m_teep->Memory = filledImage(0xEE);
            m_teep->ReadMemory({1000, 1299});
        } else {
            m_teep->Memory = filledImage(0x3C);
            m_teep->WriteMemory({1000, 1299});
        }
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({isRead ? "start read" : "start write", "complete ok"}));
        // Exactly one step per byte: the stray byte is dropped by clearing the input, not overcome
        // by asking again.
        QCOMPARE(m_sim->stepCount(), 300);
        // A read is judged by the program's image against the instrument's pattern, a write by the
        // instrument's memory against what was sent; one loop then serves both.
        const MemoryImage source = isRead ? expected : filledImage(0x3C);
        const MemoryImage target = isRead ? m_teep->Memory : m_sim->memory();
        for (int a = 1000; a <= 1299; ++a)
            QCOMPARE(target[std::size_t(a)], source[std::size_t(a)]);
        // Read rows expect false here, since a read cannot change the instrument.
        QCOMPARE(m_teep->LastWriteReachedDevice(), !isRead);
    }

    // Only a write that sent something may have changed the instrument.
    void writeReachedDevice()
    {
        startSim();
        sim::SimFaults faults;
        // Three bytes are echoed and the fourth gets no answer, so the write fails although the
        // instrument has already been changed.
        faults.muteAfterSteps = 3;
        setFaults(faults);
        m_teep->WriteMemory({10, 19});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start write", "complete error"}));
        QVERIFY(m_teep->LastWriteReachedDevice());

        m_log->events.clear();
        // The flag speaks of the last transfer only: a read after the broken write resets it,
        // whatever becomes of the read itself.
        m_teep->ReadMemory({10, 19});
        QVERIFY(m_log->waitForCompletion());
        QVERIFY(!m_teep->LastWriteReachedDevice());

        m_log->events.clear();
        // This write fails at opening the port, before a byte could leave, so the instrument is
        // certainly unchanged.
        m_teep->setPort(QStringLiteral("/dev/tamers2-no-such-port"));
        m_teep->WriteMemory({10, 19});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start write", "complete error"}));
        QVERIFY(!m_teep->LastWriteReachedDevice());
    }

    void wrongWriteEchoFailsTheWrite()
    {
        startSim();
        sim::SimFaults faults;
        faults.wrongWriteEcho = true;
        setFaults(faults);
        m_teep->WriteMemory({10, 19});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start write", "complete error"}));
        // The first echo is already wrong, so not one byte counts as done, although in a range of
        // 10 bytes each good one would be reported.
        QCOMPARE(m_log->progressCount, 0);
        QVERIFY(m_teep->LastError().contains("echo"));
    }

    // A verified write reads its ranges back: a cell that does not keep
    // what was written fails the write at that address; a sound one passes.
    void verifiedWrite_data()
    {
        QTest::addColumn<int>("badCell"); // -1: none
        QTest::addColumn<bool>("verify");
        QTest::addColumn<bool>("failed");
        QTest::newRow("sound, verified") << -1 << true << false;
        QTest::newRow("bad cell, verified") << 15 << true << true;
        QTest::newRow("bad cell in the second range") << 2042 << true << true;
        // Without the read-back nothing notices the bad cell: the echo of the write is right, and
        // the write is reported as good.
        QTest::newRow("bad cell, not verified") << 15 << false << false;
    }
    void verifiedWrite()
    {
        QFETCH(int, badCell);
        QFETCH(bool, verify);
        QFETCH(bool, failed);
        startSim();
        sim::SimFaults faults;
        faults.badCell = badCell;
        setFaults(faults);
        m_teep->Memory = filledImage(0x42);
        m_teep->setVerifyWrites(verify);
        // 10 to 19 is 10 bytes and 2040 to 2044 is 5, so the write takes 15 steps and a verified
        // write 30.
        m_teep->WriteMemory({10, 19, 2040, 2044});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start write", failed ? "complete error" : "complete ok"}));
        // Both passes count: a read-back moves the gauge as the write does.
        QCOMPARE(m_log->progressCount, verify ? 30 : 15);
        // A mismatch does not cut the read-back short: with the bad cell at 15, the sixth byte of
        // the range, all 30 steps are still made.
        QCOMPARE(m_sim->stepCount(), verify ? 30 : 15);
        QCOMPARE(m_teep->LastWriteVerified(), verify && !failed);
        // Counts the write pass alone. Every byte was sent and echoed, so moved equals total even
        // when the read-back then finds a bad cell.
        QCOMPARE(m_teep->LastTransferMoved(), 15);
        QCOMPARE(m_teep->LastTransferTotal(), 15);
        if (!failed) {
            QCOMPARE(m_teep->LastFailure(), LinkFailure::None);
            // Address 0 is a valid place to stop at, so -1 stands for none.
            QCOMPARE(m_teep->LastTransferStopAddress(), -1);
            return;
        }
        QCOMPARE(m_teep->LastFailure(), LinkFailure::VerifyMismatch);
        QCOMPARE(m_teep->LastMismatch().address, badCell);
        QCOMPARE(m_teep->LastMismatch().expected, quint8(0x42));
        // The bad cell gives back 0x43 where 0x42 was written, so the two values differ in the
        // lowest bit only and even that must count as a mismatch.
        QCOMPARE(m_teep->LastMismatch().found, quint8(0x43));
        QCOMPARE(m_teep->LastTransferStopAddress(), badCell);
        QVERIFY(m_teep->LastError().contains(QString::number(badCell)));
    }

    // A transfer that breaks off says how far it got and where.
    void brokenTransferSaysHowFar()
    {
        startSim();
        sim::SimFaults faults;
        faults.muteAfterSteps = 7;
        setFaults(faults);
        m_teep->setVerifyWrites(true);
        m_teep->WriteMemory({100, 119});
        QVERIFY(m_log->waitForCompletion());
        // Verification is switched on, but the write breaks off first; the failure must be the
        // missing answer and not a mismatch.
        QCOMPARE(m_teep->LastFailure(), LinkFailure::NoAnswer);
        QCOMPARE(m_teep->LastTransferMoved(), 7);
        QCOMPARE(m_teep->LastTransferTotal(), 20);
        // Seven bytes from 100 on are 100 to 106, so the first byte not done is at 107.
        QCOMPARE(m_teep->LastTransferStopAddress(), 107);
        QVERIFY(!m_teep->LastWriteVerified());

        m_log->events.clear();
        m_teep->setPort(QStringLiteral("/dev/tamers2-no-such-port"));
        m_teep->ReadMemory({100, 119});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_teep->LastTransferMoved(), 0);
        // With the port not opened no byte was ever asked for, so there is no address to name, and
        // the 107 of the transfer before must not remain.
        QCOMPARE(m_teep->LastTransferStopAddress(), -1);
    }

    void refusedRanges_data()
    {
        QTest::addColumn<QVector<quint16>>("words");
        QTest::newRow("no word") << QVector<quint16>{};
        QTest::newRow("one word") << QVector<quint16>{5};
        QTest::newRow("first after last") << QVector<quint16>{10, 9};
        // The image has 34816 bytes, so 34815 is the last valid address and 34816 is one too far.
        QTest::newRow("last beyond the image") << QVector<quint16>{34810, 34816};
        QTest::newRow("both beyond the image") << QVector<quint16>{40000, 65535};
        // The first pair is fine by itself; the list is checked as a whole before anything starts,
        // so none of it is transferred.
        QTest::newRow("second pair bad") << QVector<quint16>{0, 10, 20, 19};
        // Each pair is valid, but 34816 and 30720 bytes make 65536, one more than the limit.
        QTest::newRow("more than 65535 bytes") << QVector<quint16>{0, 34815, 0, 30719};
    }
    void refusedRanges()
    {
        QFETCH(QVector<quint16>, words);
        startSim();
        m_teep->ReadMemory(words);
        m_teep->WriteMemory(words);
        QVERIFY(!m_teep->Busy());
        // Gives a signal or a request that was only queued the time to appear, as the check right
        // after the calls would miss it.
        QTest::qWait(50);
        QCOMPARE(m_log->events, QStringList{});
        QCOMPARE(m_sim->stepCount(), 0);
    }

    void refusedWhileBusy()
    {
        startSim();
        slowReplies();
        m_teep->ReadMemory({0, 29});
        QVERIFY(m_teep->Busy());
        m_teep->ReadMemory({0, 1});
        m_teep->WriteMemory({0, 1});
        // A refused query returns the same value as a failed one: 0, a null time or false. The
        // event list below shows that it also raises no signal.
        QCOMPARE(m_teep->GetVersion(), quint8(0));
        QCOMPARE(m_teep->GetDeviceTime(), QDateTime());
        QVERIFY(!m_teep->SetDeviceTime());
        QCOMPARE(m_log->events, QStringList{"start read"});
        QVERIFY(m_log->waitForCompletion());
        // The running transfer went on undisturbed.
        QCOMPARE(m_log->events, QStringList({"start read", "complete ok"}));
        // Only the 30 steps of the first read reached the instrument; the refused calls added
        // none.
        QCOMPARE(m_sim->stepCount(), 30);
    }

    void refusedInsideTheCompletionHandler()
    {
        startSim();
        // Neither a failure nor the simulator's version, so the check for 0 below also proves that
        // the handler ran and its query was refused.
        quint8 versionInHandler = 99;
        m_log->onComplete = [&] {
            m_teep->ReadMemory({0, 1});
            versionInHandler = m_teep->GetVersion();
        };
        m_teep->ReadMemory({0, 4});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(versionInHandler, quint8(0));
        QCOMPARE(m_log->events, QStringList({"start read", "complete ok"}));
        // Once the handler has returned, the component takes calls again.
        QCOMPARE(m_teep->GetVersion(), quint8(4));
    }

    void startHandlerCannotStartASecondTransfer()
    {
        startSim();
        m_log->onComplete = nullptr;
        // The component does not report itself busy during this signal, so the nested call has to
        // be refused on other grounds than Busy().
        connect(m_teep.get(), &TEEP::OnStartReadWrite, this, [this] { m_teep->ReadMemory({0, 50}); });
        m_teep->ReadMemory({0, 4});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start read", "complete ok"}));
        // Five steps belong to 0 to 4; had the nested range of 51 bytes run as well, or instead,
        // the count would be larger.
        QCOMPARE(m_sim->stepCount(), 5);
    }

    void stopDuringReadLeavesMemory()
    {
        startSim();
        m_teep->Memory = filledImage(0x5A);
        // 1000 bytes are reported every 10, so the stop comes at the first hand-off, after about
        // 10 bytes.
        m_log->onProgress = [this] { m_teep->StopTransfer(); };
        m_teep->ReadMemory({0, 999});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start read", "complete error"}));
        QCOMPARE(m_log->progressCount, 1);
        // The bytes read so far are dropped: a read changes Memory only when it has succeeded.
        QVERIFY(m_teep->Memory == filledImage(0x5A));
        QVERIFY(m_sim->stepCount() < 1000);
    }

    // A paused write sends nothing more, for as long as the pause lasts, and
    // then goes on to the last byte or stops where it held.
    void pausedWriteHoldsUntilToldToGoOn_data()
    {
        QTest::addColumn<bool>("goOn");
        QTest::newRow("goes on") << true;
        QTest::newRow("stopped") << false;
    }
    void pausedWriteHoldsUntilToldToGoOn()
    {
        QFETCH(bool, goOn);
        startSim();
        m_teep->Memory = filledImage(0x3C);
        // Stays at -1 until the first progress signal, so that the handler pauses once and not
        // again after the write has been resumed.
        int stepsAtPause = -1;
        m_log->onProgress = [&] {
            if (stepsAtPause < 0) {
                m_teep->PauseTransfer();
                stepsAtPause = m_sim->stepCount();
            }
        };
        m_teep->WriteMemory({0, 299});
        QTRY_VERIFY(stepsAtPause >= 0);
        QTest::qWait(100); // the byte in progress at the pause
        const int held = m_sim->stepCount();
        // The pause takes effect between two bytes, so a step already under way may still finish,
        // but no second one.
        QVERIFY2(held <= stepsAtPause + 1, qPrintable(QStringLiteral("%1 %2").arg(held).arg(stepsAtPause)));
        QTest::qWait(400);
        // The 400 ms would be enough for many steps, so an unchanged count shows that the write
        // really holds and is not merely slow.
        QCOMPARE(m_sim->stepCount(), held);
        QVERIFY(m_teep->Busy());
        // A paused transfer is neither finished nor failed: it stays busy and raises no
        // completion.
        QCOMPARE(m_log->count("complete ok") + m_log->count("complete error"), 0);

        if (goOn)
            m_teep->ResumeTransfer();
        else
            m_teep->StopTransfer();
        QVERIFY(m_log->waitForCompletion());
        if (goOn) {
            QCOMPARE(m_log->events.last(), QStringLiteral("complete ok"));
            QCOMPARE(m_sim->stepCount(), 300);
            QCOMPARE(m_sim->memory()[299], quint8(0x3C));
        } else {
            QCOMPARE(m_log->events.last(), QStringLiteral("complete error"));
            QCOMPARE(m_teep->LastFailure(), LinkFailure::Stopped);
            // A stop during the pause ends the write right there, without sending one more byte on
            // the way out.
            QCOMPARE(m_sim->stepCount(), held);
            QCOMPARE(m_teep->LastTransferMoved(), held);
        }
    }

    // Like an unplugged adapter: the line goes away under a running transfer.
    void lineGoneDuringTransfer()
    {
        if (m_line != Line::PseudoTerminal)
            QSKIP("about the pseudo-terminal");
#ifdef TAMERS2_HAVE_PTY
        startSim();
        m_teep->Memory = filledImage(0x77);
        // 50 bytes are reported one by one, so the terminal goes away after the second byte, in
        // the middle of the read.
        m_log->onProgress = [this] {
            if (m_log->progressCount == 2)
                m_pty->stop();
        };
        m_teep->ReadMemory({0, 49});
        QVERIFY(m_log->waitForCompletion());
        // Leaves time for late signals: the broken line must end the transfer once, not once per
        // failed call on the port.
        QTest::qWait(100);
        QCOMPARE(m_log->events, QStringList({"start read", "complete error"}));
        QCOMPARE(m_log->progressCount, 2);
        QVERIFY(m_teep->Memory == filledImage(0x77));
        QVERIFY(!m_teep->LastError().isEmpty());
#endif
    }

    void stopWhenIdleDoesNothing()
    {
        startSim();
        m_teep->StopTransfer();
        QCOMPARE(m_log->events, QStringList{});
        // A stop without a transfer must not be remembered and held against the next call.
        QCOMPARE(m_teep->GetVersion(), quint8(4));
    }

    void silentInstrument_data()
    {
        QTest::addColumn<int>("muteAfter");
        QTest::addColumn<int>("progress");
        QTest::newRow("never answers") << 0 << 0;
        QTest::newRow("stops after 3 steps") << 3 << 3;
    }
    void silentInstrument()
    {
        QFETCH(int, muteAfter);
        startSim();
        sim::SimFaults faults;
        faults.muteAfterSteps = muteAfter;
        setFaults(faults);
        m_teep->Memory = filledImage(0x11);
        m_teep->ReadMemory({0, 49});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start read", "complete error"}));
        QTEST(m_log->progressCount, "progress");
        QVERIFY(m_teep->Memory == filledImage(0x11));
        // The error text has to contain the number of steps that were answered, 0 or 3, so that
        // the operator sees how far the read got.
        QVERIFY2(m_teep->LastError().contains(QString::number(muteAfter)), qPrintable(m_teep->LastError()));
    }

    void queries_data()
    {
        QTest::addColumn<Query>("query");
        QTest::addColumn<Fault>("fault");
        QTest::addColumn<bool>("succeeds");
        QTest::addColumn<QStringList>("events");
        const QStringList none;
        const QStringList noAnswer{"no answer"};
        // Three queries times five faults give 15 rows, each with the query in its name.
        const struct
        {
            Query query;
            const char *name;
        } queries[] = {{Query::Version, "version"}, {Query::GetTime, "clock read"}, {Query::SetTime, "clock set"}};
        for (const auto &q : queries) {
            QTest::addRow("%s answered", q.name) << q.query << Fault::None << true << none;
            // No signal is expected here: an instrument did answer, only with another number, and
            // that is told by the return value and the error text alone.
            QTest::addRow("%s wrong echo", q.name) << q.query << Fault::WrongEcho << false << none;
            QTest::addRow("%s short reply", q.name) << q.query << Fault::ShortReply << false << noAnswer;
            QTest::addRow("%s mute", q.name) << q.query << Fault::Mute << false << noAnswer;
            // The simulator keeps silent when another number is addressed, so to the component
            // this looks the same as a mute instrument.
            QTest::addRow("%s other instrument", q.name) << q.query << Fault::OtherNumber << false << noAnswer;
        }
    }
    void queries()
    {
        QFETCH(Query, query);
        QFETCH(Fault, fault);
        QFETCH(bool, succeeds);
        SimOptions options;
        options.deviceNumber = 0x2A5C;
        options.versionCode = 6;
        options.clockStart = QDateTime(QDate(2031, 7, 9), QTime(13, 45, 10));
        startSim(options);
        sim::SimFaults faults;
        faults.wrongEcho = fault == Fault::WrongEcho;
        faults.shortReply = fault == Fault::ShortReply;
        faults.mute = fault == Fault::Mute;
        setFaults(faults);
        // Has to come after startSim(), which gives the component the simulator's own number.
        if (fault == Fault::OtherNumber)
            m_teep->setDeviceNumber(0x2A5D);

        bool succeeded = false;
        switch (query) {
        case Query::Version: {
            const quint8 version = m_teep->GetVersion();
            succeeded = version != 0;
            if (succeeded)
                QCOMPARE(version, quint8(6));
            // The header of the last request stays readable after the query, with the command code
            // at index 4, whether or not an answer came.
            QCOMPARE(m_teep->CommandHeader()[4], quint8(CmdGetVersion));
            break;
        }
        case Query::GetTime: {
            const QDateTime clock = m_teep->GetDeviceTime();
            succeeded = !clock.isNull();
            if (succeeded) {
                QCOMPARE(clock.date(), QDate(2031, 7, 9));
                // The simulated clock runs on from its start value, so up to two seconds of test
                // time are allowed.
                QVERIFY(qAbs(clock.time().secsTo(QTime(13, 45, 10))) <= 2);
            }
            break;
        }
        case Query::SetTime: {
            succeeded = m_teep->SetDeviceTime();
            // Compares the instrument's clock with the computer's now, again with two seconds of
            // room for the exchange.
            if (succeeded)
                QVERIFY(qAbs(m_sim->clock().secsTo(QDateTime::currentDateTime())) <= 2);
            break;
        }
        }
        QCOMPARE(succeeded, succeeds);
        QTEST(m_log->events, "events");
        // The error text is empty after a success and only then, so a caller can rely on it
        // instead of the return value.
        QCOMPARE(m_teep->LastError().isEmpty(), succeeds);
        // The first header byte follows the number addressed: 0x9C for 0x2A5C and, as the bool
        // adds 1, 0x9D for 0x2A5D.
        QCOMPARE(m_teep->CommandHeader()[0], quint8(0x9C + (fault == Fault::OtherNumber)));
    }

    void portCannotBeOpened_data()
    {
        QTest::addColumn<bool>("heldElsewhere");
        QTest::newRow("missing") << false;
        QTest::newRow("held by another opener") << true;
    }
    void portCannotBeOpened()
    {
        QFETCH(bool, heldElsewhere);
        startSim();
        QSerialPort holder;
        if (heldElsewhere) {
            if (m_line != Line::PseudoTerminal)
                QSKIP("about the pseudo-terminal");
            // QSerialPort opens a port for itself alone, so the component's own attempt to open
            // the same terminal must fail while the holder lives.
            holder.setPortName(m_teep->Port());
            QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        } else {
            m_teep->setPort(QStringLiteral("/dev/tamers2-no-such-port"));
        }

        QCOMPARE(m_teep->GetVersion(), quint8(0));
        // A query raises this signal when the port does not open; a transfer does not and leaves
        // the report to its completion, as the second half of the test shows.
        QCOMPARE(m_log->events, QStringList{"error open port"});
        QVERIFY(m_teep->LastError().contains(m_teep->Port()));
        // Kept because the transfer below sets the error anew, and its text must be the same as
        // the query's.
        const QString openError = m_teep->LastError();

        // A transfer reports the same only through its completion.
        m_teep->ReadMemory({0, 9});
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"error open port", "start read", "complete error"}));
        QCOMPARE(m_teep->LastError(), openError);
        QCOMPARE(m_sim->stepCount(), 0);
    }

    // Every fault ends in its own kind, for a query and for a transfer alike,
    // so that a front end can decide what to say without watching events.
    void lastFailure_data()
    {
        QTest::addColumn<Trouble>("trouble");
        QTest::addColumn<sim::SimFaults>("faults");
        QTest::addColumn<LinkFailure>("queryFailure");
        QTest::addColumn<LinkFailure>("transferFailure");
        const sim::SimFaults none;
        sim::SimFaults mute;
        mute.mute = true;
        sim::SimFaults wrongEcho;
        wrongEcho.wrongEcho = true;
        sim::SimFaults shortReply;
        shortReply.shortReply = true;
        sim::SimFaults stopsAfter5;
        stopsAfter5.muteAfterSteps = 5;
        sim::SimFaults wrongWriteEcho;
        wrongWriteEcho.wrongWriteEcho = true;
        sim::SimFaults slow;
        slow.replyDelayMs = 20;
        // Each row gives the kind expected from a version query first and from a transfer second.
        // The two differ where a fault touches only one of them.
        QTest::newRow("sound") << Trouble::Instrument << none << LinkFailure::None << LinkFailure::None;
        QTest::newRow("mute") << Trouble::Instrument << mute << LinkFailure::NoAnswer << LinkFailure::NoAnswer;
        // Only the query's reply carries the instrument's number. A read of memory does not check
        // it and so succeeds with this fault.
        QTest::newRow("wrong echo") << Trouble::Instrument << wrongEcho << LinkFailure::WrongDevice
                                    << LinkFailure::None;
        QTest::newRow("short reply") << Trouble::Instrument << shortReply << LinkFailure::NoAnswer
                                     << LinkFailure::NoAnswer;
        // The version query is answered before the transfer begins, and the transfer then breaks
        // off after its fifth byte.
        QTest::newRow("stops after 5 steps")
            << Trouble::Instrument << stopsAfter5 << LinkFailure::None << LinkFailure::NoAnswer;
        QTest::newRow("wrong write echo")
            << Trouble::Instrument << wrongWriteEcho << LinkFailure::None << LinkFailure::WrongWriteEcho;
        QTest::newRow("port missing") << Trouble::PortMissing << none << LinkFailure::PortMissing
                                      << LinkFailure::PortMissing;
        QTest::newRow("port held by another opener")
            << Trouble::PortHeld << none << LinkFailure::PortBusy << LinkFailure::PortBusy;
        // The late replies keep the transfer of 100 bytes going for about two seconds, so the stop
        // surely meets it running.
        QTest::newRow("stopped by the operator")
            << Trouble::OperatorStop << slow << LinkFailure::None << LinkFailure::Stopped;
    }
    void lastFailure()
    {
        QFETCH(Trouble, trouble);
        QFETCH(sim::SimFaults, faults);
        SimOptions options;
        options.deviceNumber = 0x2A5C;
        startSim(options);
        setFaults(faults);
        QSerialPort holder;
        if (trouble == Trouble::PortHeld) {
            // Only a port outside the program can be held by another opener.
#ifdef TAMERS2_HAVE_PTY
            if (m_line != Line::PseudoTerminal)
                QSKIP("needs a port outside the program");
            holder.setPortName(m_pty->portName());
            QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
#else
            QSKIP("needs a port outside the program");
#endif
        } else if (trouble == Trouble::PortMissing) {
            // Swaps in the real serial port on both lines, since the kind PortMissing is to come
            // from the operating system's refusal and not from the simulated port.
            m_teep->setPortFactory(&QtSerialPort::create);
            m_teep->setPort(QStringLiteral("/dev/tamers2-no-such-port"));
        }

        m_teep->GetVersion();
        QTEST(m_teep->LastFailure(), "queryFailure");
        // The simulator's wrong echo is one above the number asked for, and the component keeps it
        // so that a front end can name the instrument that answered.
        if (m_teep->LastFailure() == LinkFailure::WrongDevice)
            QCOMPARE(m_teep->EchoedDeviceNumber(), quint16(0x2A5D));

        if (trouble == Trouble::OperatorStop)
            m_log->onProgress = [this] { m_teep->StopTransfer(); };
        // A wrong write echo can only show in a write; every other row uses a read.
        const TransferDirection direction = faults.wrongWriteEcho ? TransferDirection::Write : TransferDirection::Read;
        // 100 bytes are still reported one by one, so in the operator's row the stop comes after
        // the first byte.
        m_teep->Transfer(direction, {{0, 99}});
        QVERIFY(m_log->waitForCompletion());
        QTEST(m_teep->LastFailure(), "transferFailure");
        QCOMPARE(m_teep->LastError().isEmpty(), m_teep->LastFailure() == LinkFailure::None);
    }

    void destroyWhileBusy_data()
    {
        QTest::addColumn<int>("last");
        QTest::addColumn<bool>("slow");
        // Below 100 bytes the worker hands off after every byte, so it is
        // almost always waiting on the owner when the component goes.
        QTest::newRow("worker waiting on a hand-off") << 99 << false;
        QTest::newRow("worker waiting on the line") << 34815 << true;
    }
    void destroyWhileBusy()
    {
        QFETCH(int, last);
        QFETCH(bool, slow);
        startSim();
        if (slow)
            slowReplies();
        m_teep->ReadMemory({0, quint16(last)});
        // Sleeps without running the event loop, on purpose: no hand-off is served meanwhile, so
        // in the first row the worker is stuck waiting for this thread when the component goes.
        QThread::msleep(100);
        m_log.reset();
        // The destructor runs on the very thread the worker may be waiting for. It has to release
        // the worker before waiting for its end, or this line would never return.
        m_teep.reset();
        // The instrument is no longer asked once the worker has gone.
        const int steps = m_sim->stepCount();
        QTest::qWait(100);
        QCOMPARE(m_sim->stepCount(), steps);
        // The worker was cut short and did not finish the range first: in the slow row 100 ms are
        // enough for only about 5 of 34816 replies.
        QVERIFY(steps < last + 1);
    }

    void portFactoryChangesOnlyWhenIdle()
    {
        startSim();
        SimOptions otherOptions;
        // The default simulator answers with version 4, so a 9 tells at once that the other one
        // was reached.
        otherOptions.versionCode = 9;
        const auto other = std::make_shared<sim::SimDevice>(otherOptions);
        const QString port = m_teep->Port();
        // Sends the port name in use to the other simulator and every other name to the real
        // serial port, so the port name can stay the same and only the factory decides.
        const auto toOther = RoutePortName(port, sim::SimSerialPort::Factory(other, port), &QtSerialPort::create);

        slowReplies();
        m_teep->ReadMemory({0, 9});
        // Ignored because the read is running, and not kept for later either: the query after the
        // transfer still reaches the first simulator.
        m_teep->setPortFactory(toOther);
        QVERIFY(m_log->waitForCompletion());
        QCOMPARE(m_log->events, QStringList({"start read", "complete ok"}));
        QCOMPARE(m_teep->GetVersion(), quint8(4));
        QCOMPARE(other->stepCount(), 0);

        m_teep->setPortFactory(toOther);
        QCOMPARE(m_teep->GetVersion(), quint8(9));
        m_teep->ReadMemory({0, 9});
        QVERIFY(m_log->waitForCompletion());
        // The version query before this read did not count: steps are bytes of memory transferred,
        // here 0 to 9.
        QCOMPARE(other->stepCount(), 10);
    }

    // The window's simulator sits among the computer's ports under its own name.
    void routedPortsReachTheirOwnLine()
    {
        if (m_line != Line::PseudoTerminal)
            QSKIP("needs a port outside the program");
        startSim();
        SimOptions options;
        options.versionCode = 9;
        const auto inside = std::make_shared<sim::SimDevice>(options);
        // One factory serves both lines: the simulator's name leads to the one inside the program,
        // and any other name is opened as a port of the computer.
        m_teep->setPortFactory(
            RoutePortName(sim::kSimPortName, sim::SimSerialPort::Factory(inside), &QtSerialPort::create));
        const QString outside = m_teep->Port();
        // The second round goes back to ports that were used before, so a line that stayed open or
        // a choice that stuck would show.
        for (int round = 0; round < 2; ++round) {
            m_teep->setPort(sim::kSimPortName);
            QCOMPARE(m_teep->GetVersion(), quint8(9));
            m_teep->setPort(outside);
            QCOMPARE(m_teep->GetVersion(), quint8(4));
        }
        // A name that is not the simulator's falls through to the real serial port, and the error
        // has to name that port.
        m_teep->setPort(QStringLiteral("/dev/tamers2-no-such-port"));
        QCOMPARE(m_teep->GetVersion(), quint8(0));
        QVERIFY(m_teep->LastError().contains(QStringLiteral("/dev/tamers2-no-such-port")));
    }

    void loadFromFile_data()
    {
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("loaded");
        QTest::newRow("missing") << -1 << false;
        // One byte short of the low bank of 2048 is refused; there is no partial load below that
        // size.
        QTest::newRow("2047 bytes") << 2047 << false;
        QTest::newRow("low bank") << 2048 << true;
        QTest::newRow("whole image") << 34816 << true;
        QTest::newRow("longer than the image") << 40000 << true;
    }
    void loadFromFile()
    {
        QFETCH(int, size);
        QFETCH(bool, loaded);
        QTemporaryDir dir;
        const QString path = dir.filePath("image.bin");
        QByteArray content(qMax(size, 0), '\0');
        // The values run from 0 to 252, so 0xFF never occurs in the file and the filling behind
        // its end can be told from its content.
        for (int i = 0; i < content.size(); ++i)
            content[i] = char(i % 253);
        if (size >= 0) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(content);
        }
        TEEP teep;
        teep.Memory = filledImage(0x42);
        QCOMPARE(teep.LoadFromFile(path), loaded);
        QCOMPARE(teep.LastFileFailure().failed(), !loaded);
        if (!loaded) {
            // A refused file must leave the image as it was, not half overwritten.
            QVERIFY(teep.Memory == filledImage(0x42));
            return;
        }
        for (int a = 0; a < kImageSize; ++a) {
            // Behind a short file the image is filled with 0xFF, so nothing of the 0x42 from
            // before remains; of the 40000-byte file the bytes past the image are ignored.
            const quint8 want = a < size ? quint8(content[a]) : quint8(0xFF);
            QCOMPARE(teep.Memory[std::size_t(a)], want);
        }
    }

    // A snapshot file holds the bytes that came in from address 0, by the
    // last read or load, whatever the version text's marker at 2041 says and
    // whatever a page read or an encoder put into the image since; before
    // either nothing is saved.
    void saveToFile_data()
    {
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("loaded"); // bytes of a snapshot file loaded first; 0: none
        QTest::addColumn<int>("read");   // bytes read from address 0 after it; 0: none
        QTest::addColumn<int>("size");   // of the saved file; -1: nothing saved
        QTest::newRow("nothing read") << int('4') << 0 << 0 << -1;
        QTest::newRow("low bank read, marker 4") << int('4') << 0 << 2048 << 2048;
        QTest::newRow("half loaded, marker 4") << int('4') << 16384 << 0 << 16384;
        QTest::newRow("whole image loaded, marker 3") << int('3') << kImageSize << 0 << kImageSize;
        // The last read from address 0 sets the length, so the snapshot shrinks from the whole
        // image to 2048 bytes.
        QTest::newRow("low bank read after a whole load") << int('3') << kImageSize << 2048 << 2048;
        // Only the sign of the third value matters here; it selects the receipt's range. Such a
        // read does not start at 0, so the snapshot of the loaded file stays as long as it was.
        QTest::newRow("receipt read after a whole load") << int('4') << kImageSize << -kReceiptLast << kImageSize;
    }
    void saveToFile()
    {
        QFETCH(int, marker);
        QFETCH(int, loaded);
        QFETCH(int, read); // below 0: the receipt's range, not from address 0
        QFETCH(int, size);
        startSim();
        MemoryImage image = patternImage();
        // Set in every row to show that the marker has no say: a 4 goes with 2048 and with 16384
        // bytes, a 3 with the whole image and with 2048.
        image[kFullImageMarkerAddress] = quint8(marker);
        QTemporaryDir dir;
        if (loaded > 0) {
            QVERIFY(SaveSnapshotFile(image, dir.filePath("loaded.bin"), loaded));
            QVERIFY(m_teep->LoadFromFile(dir.filePath("loaded.bin")));
        }
        if (read < 0) { // the instrument holds another receipt than the file
            MemoryImage other = image;
            // Makes the receipt read from the instrument differ from the loaded one, so a save
            // that took it over would show in the comparison at the end.
            std::fill(other.begin() + kReceiptFirst, other.begin() + kReceiptLast + 1, quint8(0x20));
            m_sim->setMemory(other);
            m_teep->ReadMemory({kReceiptFirst, kReceiptLast});
        } else if (read > 0) {
            m_sim->setMemory(image);
            m_teep->ReadMemory({0, quint16(read - 1)});
        }
        if (read != 0) {
            QVERIFY(m_log->waitForCompletion());
            QCOMPARE(m_log->events.last(), QStringLiteral("complete ok"));
        }
        // A page saved to a file encodes into the image first.
        std::fill(m_teep->Memory.begin() + kReceiptLinesFirst, m_teep->Memory.begin() + kReceiptLinesFirst + 185,
                  quint8('x'));
        // Changing Memory directly, as just done, does not touch the snapshot; its length is 0
        // when nothing came in.
        QCOMPARE(m_teep->SnapshotLength(), qMax(size, 0));
        const QString path = dir.filePath("image.bin");
        QCOMPARE(m_teep->SaveToFile(path), size >= 0);
        if (size < 0) {
            QCOMPARE(m_teep->LastFileFailure().kind, FileFailureKind::WriteError);
            QVERIFY(!QFile::exists(path));
            return;
        }
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray saved = file.readAll();
        QCOMPARE(int(saved.size()), size);
        // Compares with the image as first made: neither the blanks of the other receipt nor the x
        // bytes may be in the file. The cast is needed because char may be signed.
        QVERIFY(
            std::equal(saved.cbegin(), saved.cend(), image.cbegin(), [](char s, quint8 m) { return quint8(s) == m; }));
    }

    void failedSaveKeepsTheOldFile()
    {
        QTemporaryDir dir;
        QVERIFY(SaveSnapshotFile(patternImage(), dir.filePath("whole.bin"), kImageSize));
        const QString path = dir.filePath("missing-folder/image.bin");
        TEEP teep;
        // Something has to be loaded first. Without a snapshot SaveToFile fails with WriteError,
        // as the test above shows, and would not get as far as the missing folder.
        QVERIFY(teep.LoadFromFile(dir.filePath("whole.bin")));
        QVERIFY(!teep.SaveToFile(path));
        QCOMPARE(teep.LastFileFailure().kind, FileFailureKind::NotFound);
        QCOMPARE(teep.LastFileFailure().fileName, path);
    }
};

// Written by hand in place of the QTEST macro, which runs one test object only, while this program
// runs the same tests over two lines.
int main(int argc, char **argv)
{
    // Has to exist before the first test, as timers, queued signals and the waits of the tests all
    // need it.
    QCoreApplication app(argc, argv);
    int failed = 0;
#ifdef TAMERS2_HAVE_PTY
    TeepTest onPseudoTerminal(Line::PseudoTerminal);
    // qExec returns the number of failed tests, so the sum is 0, and the program's exit code with
    // it, only if both runs pass. Both get the same arguments, so a test chosen on the command
    // line runs on each line.
    failed += QTest::qExec(&onPseudoTerminal, argc, argv);
#endif
    TeepTest inProcess(Line::InProcess);
    failed += QTest::qExec(&inProcess, argc, argv);
    return failed;
}
#include "tst_teep.moc"
