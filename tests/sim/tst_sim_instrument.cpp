// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "InProcessEnd.h"
#ifdef TAMERS2_HAVE_PTY
#include "SlavePort.h"
#endif

#include <QElapsedTimer>
#include <QSet>
#include <QTest>

#ifdef TAMERS2_HAVE_PTY
#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>
#endif

using namespace tamers2;
using namespace tamers2::sim;

// Talks to the simulated instrument byte by byte, as a program on the serial line would, and
// compares the replies with literal frames. The same tests run over an in-process port and, where
// the platform offers it, over a pseudo-terminal; startSim() hides the difference and returns the
// device for looking inside plus a way to open the line. A request is the instrument's number in
// four bytes, a command byte and the command's data. Tests change the device through setMemory()
// and setOptions() while the line stays open, so the order of those calls and the exchanges
// matters.
Q_DECLARE_METATYPE(tamers2::sim::SimFaults)

namespace {

// fromHex skips the spaces, so the frames can be written byte by byte.
QByteArray Hex(const char *text) { return QByteArray::fromHex(text); }

// Frame beginnings for instrument 0 and instrument 25.
const QByteArray kNumber0 = Hex("90 A0 A0 A0");
// The number goes out as four nibbles, lowest first, tagged 9 on the first byte and A on the
// others: 25 is 0x0019, hence 99 A1 A0 A0. The differing tag marks where a frame starts.
const QByteArray kNumber25 = Hex("99 A1 A0 A0");

// Waiting this long without a byte counts as no answer.
constexpr int kSilenceMs = 300;

enum class Line { PseudoTerminal, InProcess };

// A started instrument: its state through ->, its line through open().
struct Sim
{
#ifdef TAMERS2_HAVE_PTY
    // Null for the in-process line, which is how open() tells the two apart.
    std::unique_ptr<SimInstrument> pty;
#endif
    std::shared_ptr<SimDevice> device;

    SimDevice *operator->() const { return device.get(); }
    // Each call opens a new end on the same instrument, owned by the caller. Over a
    // pseudo-terminal it goes through the port name, so the instrument must still be running.
    std::unique_ptr<LineEnd> open() const
    {
#ifdef TAMERS2_HAVE_PTY
        if (pty)
            return std::make_unique<SlavePort>(pty->portName());
#endif
        return std::make_unique<InProcessEnd>(device);
    }
};

} // namespace

class TestSimInstrument : public QObject
{
    Q_OBJECT

public:
    explicit TestSimInstrument(Line line)
        : m_line(line)
    {
    }

private:
    const Line m_line;

    Sim startSim(const SimOptions &options) { return startSim(std::vector<SimOptions>{options}); }
    Sim startSim(const std::vector<SimOptions> &instruments)
    {
        Sim sim;
        if (m_line == Line::InProcess) {
            sim.device = std::make_shared<SimDevice>(instruments);
            return sim;
        }
#ifdef TAMERS2_HAVE_PTY
        sim.pty = std::make_unique<SimInstrument>(instruments);
        QString error;
        if (!sim.pty->start(&error))
            qFatal("cannot start the simulated instrument: %s", qPrintable(error));
        sim.device = sim.pty->device();
#endif
        return sim;
    }

private slots:
    void initTestCase() { qInfo("line: %s", m_line == Line::PseudoTerminal ? "pseudo-terminal" : "in-process port"); }
    void readsAndWritesBothBanks_data();
    void readsAndWritesBothBanks();
    void readReplyCarriesBothNibbles();
    void versionReply();
    void setThenGetTime();
    void clockRunsAndRejectsImpossibleDates();
    void faults_data();
    void faults();
    void muteAfterSteps();
    void severalInstrumentsOnOneLine_data();
    void severalInstrumentsOnOneLine();
    void randomHighNibblesKeepTheData();
    void repliesWaitForTheLineAndTheDelay();
    void resynchronises_data();
    void resynchronises();
    void stalledFrameIsDropped();
    void survivesReopenAndStopsPromptly();
    void killedClientLeavesTheLineUsable();
};

void TestSimInstrument::readsAndWritesBothBanks_data()
{
    QTest::addColumn<quint8>("writeCode");
    QTest::addColumn<quint8>("readCode");
    QTest::addColumn<QByteArray>("addressBytes");
    QTest::addColumn<int>("imageAddress");

    QTest::newRow("low bank start") << quint8(1) << quint8(10) << Hex("80 80 80 80") << 0;
    QTest::newRow("low bank end") << quint8(1) << quint8(10) << Hex("8F 8F 87 80") << 2047;
    QTest::newRow("high bank start") << quint8(2) << quint8(11) << Hex("80 80 80 80") << 2048;
    // An address is four nibbles tagged 8, lowest first, and codes 2 and 11 add 2048 to it. Here
    // 86 81 84 83 is 0x3416 = 13334, and 13334 + 2048 = 15382.
    QTest::newRow("archive") << quint8(2) << quint8(11) << Hex("86 81 84 83") << 15382;
    QTest::newRow("high bank end") << quint8(2) << quint8(11) << Hex("8F 8F 8F 87") << 34815;
    // The low codes are not limited to their bank: 0x0A10 is taken as 2576 with nothing added.
    QTest::newRow("low code reaches past 2047") << quint8(1) << quint8(10) << Hex("80 81 8A 80") << 2576;
}

void TestSimInstrument::readsAndWritesBothBanks()
{
    QFETCH(quint8, writeCode);
    QFETCH(quint8, readCode);
    QFETCH(QByteArray, addressBytes);
    QFETCH(int, imageAddress);

    SimOptions options;
    options.deviceNumber = 25;
    auto sim = startSim(options);
    const auto port = sim.open();
    QVERIFY(port->isOpen());

    const QByteArray data = Hex("85 8A"); // 0xA5
    // Eleven bytes: number, command, address and the value's two nibbles, low one first. The
    // instrument confirms a write by sending back the two data bytes alone, without its number.
    const QByteArray write = kNumber25 + char(writeCode) + addressBytes + data;
    QCOMPARE(port->exchange(write, 2), data);
    QCOMPARE(sim->memory()[imageAddress], quint8(0xA5));
    QCOMPARE(sim->stepCount(), 1);

    // A value put there from outside comes back through a read.
    MemoryImage image = sim->memory();
    // The copy was taken after the write, so it carries that change too. It goes back with only
    // this address altered.
    image[imageAddress] = 0x3C;
    sim->setMemory(image);
    QCOMPARE(port->exchange(kNumber25 + char(readCode) + addressBytes, 2), Hex("8C 83"));
    QCOMPARE(sim->stepCount(), 2);

    // Only the one byte changed.
    image[imageAddress] = 0;
    // The memory started out as zeros, so once the tested address is cleared a byte written
    // anywhere else would be the only thing left.
    QVERIFY(std::all_of(image.begin(), image.end(), [](quint8 b) { return b == 0; }));
}

void TestSimInstrument::readReplyCarriesBothNibbles()
{
    SimOptions options;
    auto sim = startSim(options);
    MemoryImage image{};
    for (int i = 0; i < 16; ++i)
        image[std::size_t(i)] = quint8(i * 17 ^ 0x5A);
    sim->setMemory(image);
    const auto port = sim.open();
    // Requests back to back in one write: each is answered in order.
    QByteArray requests;
    QByteArray expected;
    for (int i = 0; i < 16; ++i) {
        requests += kNumber0 + char(10) + char(0x80 | i) + Hex("80 80 80");
        expected += char(0x80 | (image[i] & 0x0F));
        expected += char(0x80 | (image[i] >> 4));
    }
    port->send(requests);
    QCOMPARE(port->receive(32), expected);
}

void TestSimInstrument::versionReply()
{
    SimOptions options;
    options.versionCode = 3;
    auto sim = startSim(options);
    const auto port = sim.open();
    // The reply starts with the plain version code, followed by the instrument's number as it was
    // sent.
    QCOMPARE(port->exchange(kNumber0 + char(8), 5), Hex("03 90 A0 A0 A0"));

    // Its four nibbles are not all alike, which shows the order: F, E, E, B gives 9F AE AE AB.
    options.deviceNumber = 0xBEEF;
    options.versionCode = 6;
    sim->setOptions(options);
    QCOMPARE(port->exchange(Hex("9F AE AE AB 08"), 5), Hex("06 9F AE AE AB"));
    // A version query is not a step; only reads and writes of memory count.
    QCOMPARE(sim->stepCount(), 0);
}

void TestSimInstrument::setThenGetTime()
{
    SimOptions options;
    options.deviceNumber = 25;
    options.clockStart = QDateTime(QDate(2023, 6, 1), QTime(12, 0));
    auto sim = startSim(options);
    const auto port = sim.open();

    // 1 January 2000, 00:00:00, a Saturday.
    QCOMPARE(port->exchange(kNumber25 + char(12) + Hex("00 00 00 01 01 07 00 00"), 4), kNumber25);
    // Here each clock byte comes back as two tagged nibbles, low one first, which makes 16 bytes,
    // and the number follows them.
    QCOMPARE(port->exchange(kNumber25 + char(13), 20),
             Hex("80 80 80 80 80 80 81 80 81 80 87 80 80 80 80 80") + kNumber25);

    // The day of week sent is ignored; the instrument works out its own (Thursday = 5).
    QCOMPARE(port->exchange(kNumber25 + char(12) + Hex("58 59 23 29 02 01 24 00"), 4), kNumber25);
    const QDateTime set(QDate(2024, 2, 29), QTime(23, 59, 58));
    // One second of slack, as the clock goes on running between the setting and this check.
    QVERIFY(qAbs(sim->clock().secsTo(set)) <= 1);
    const QByteArray reply = port->exchange(kNumber25 + char(13), 20);
    QCOMPARE(reply.size(), 20);
    // The seconds are left out here and checked on their own below, since 58 may have become 59 by
    // now.
    QCOMPARE(reply.mid(2), Hex("89 85 83 82 89 82 82 80 85 80 84 82 80 80") + kNumber25);
    QVERIFY(reply.at(0) == char(0x88) || reply.at(0) == char(0x89));
    QCOMPARE(reply.at(1), char(0x85));
}

void TestSimInstrument::clockRunsAndRejectsImpossibleDates()
{
    SimOptions options;
    options.clockStart = QDateTime(QDate(2031, 12, 31), QTime(23, 59, 59, 500));
    auto sim = startSim(options);
    // The clock starts half a second before midnight on New Year's Eve, so the second, day, month
    // and year all have to turn over together.
    QTRY_COMPARE_WITH_TIMEOUT(sim->clock().date(), QDate(2032, 1, 1), 2000);

    const auto port = sim.open();
    // 30 February: confirmed like any request, but the clock keeps running as before.
    QCOMPARE(port->exchange(kNumber0 + char(12) + Hex("00 00 10 30 02 02 24 00"), 4), kNumber0);
    QCOMPARE(sim->clock().date(), QDate(2032, 1, 1));

    // Without a start the instrument shows the computer's time.
    SimDevice fresh;
    QVERIFY(qAbs(fresh.clock().secsTo(QDateTime::currentDateTime())) <= 1);
}

void TestSimInstrument::faults_data()
{
    QTest::addColumn<SimFaults>("faults");
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply"); // empty: no answer at all

    const QByteArray version = kNumber0 + char(8);
    const QByteArray setTime = kNumber0 + char(12) + Hex("00 00 00 01 01 07 00 00");
    const QByteArray read = kNumber0 + char(11) + Hex("86 81 84 83");
    const QByteArray write = kNumber0 + char(1) + Hex("80 80 80 80 85 8A");
    SimFaults mute;
    mute.mute = true;
    // Changes the first byte of the number from 90 to 91. Replies to memory steps carry no number,
    // so this fault cannot show in them.
    SimFaults wrongEcho;
    wrongEcho.wrongEcho = true;
    SimFaults shortReply;
    shortReply.shortReply = true;
    // Sends the data nibbles without their high bits: 85 8A comes back as 05 0A.
    SimFaults wrongWriteEcho;
    wrongWriteEcho.wrongWriteEcho = true;
    SimFaults strayByte;
    // The value is the number of the step that gets the extra byte. With 2, the first step still
    // answers normally.
    strayByte.strayByteAfterStep = 1;
    SimFaults strayByteLater;
    strayByteLater.strayByteAfterStep = 2;

    QTest::newRow("mute version") << mute << version << QByteArray();
    QTest::newRow("mute read") << mute << read << QByteArray();
    QTest::newRow("wrong echo version") << wrongEcho << version << Hex("04 91 A0 A0 A0");
    QTest::newRow("wrong echo set time") << wrongEcho << setTime << Hex("91 A0 A0 A0");
    QTest::newRow("wrong echo leaves steps alone") << wrongEcho << write << Hex("85 8A");
    QTest::newRow("short version") << shortReply << version << Hex("04 90 A0 A0");
    QTest::newRow("short read") << shortReply << read << Hex("87");
    QTest::newRow("short write") << shortReply << write << Hex("85");
    QTest::newRow("wrong write echo") << wrongWriteEcho << write << Hex("05 0A");
    QTest::newRow("wrong write echo leaves reads alone") << wrongWriteEcho << read << Hex("87 80");
    QTest::newRow("stray byte after the read of step 1") << strayByte << read << Hex("87 80 85");
    QTest::newRow("stray byte after the write of step 1") << strayByte << write << Hex("85 8A 85");
    QTest::newRow("stray byte not yet at step 1") << strayByteLater << read << Hex("87 80");
    QTest::newRow("stray byte leaves queries alone") << strayByte << version << Hex("04 90 A0 A0 A0");
    // Without a fault, addresses beyond the memory go unanswered.
    QTest::newRow("no fault, read beyond the memory")
        << SimFaults() << kNumber0 + char(11) + Hex("80 80 80 88") << QByteArray();
    QTest::newRow("no fault, write beyond the memory")
        << SimFaults() << kNumber0 + char(1) + Hex("80 80 88 88 85 8A") << QByteArray();
}

void TestSimInstrument::faults()
{
    QFETCH(SimFaults, faults);
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);

    SimOptions options;
    options.faults = faults;
    auto sim = startSim(options);
    MemoryImage image{};
    // Only this byte differs from zero. It is the address the read request names, so a correct
    // answer is 87 80.
    image[15382] = 0x07;
    sim->setMemory(image);
    const auto port = sim.open();

    port->send(request);
    // Read more than the reply so that a byte too many shows.
    QCOMPARE(port->receive(reply.size() + 1, kSilenceMs), reply);
    // Byte 4 is the command, and 1 is a write. A write that gets an answer has stored its value
    // even if the echo is short or wrong; one without an answer has stored nothing.
    QCOMPARE(sim->memory()[0] == 0xA5, request.at(4) == 1 && !reply.isEmpty());
}

// Instruments 1, 3 and 5 on one line: 3 reports version code 3, 5 cuts
// every reply short. Each memory holds its own number at address 0.
void TestSimInstrument::severalInstrumentsOnOneLine_data()
{
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<QByteArray>("reply");    // empty: nobody answers
    QTest::addColumn<QByteArray>("address0"); // then address 0 of instruments 1, 3 and 5

    const QByteArray read0 = Hex("0A 80 80 80 80");
    const QByteArray write0 = Hex("01 80 80 80 80 85 8A"); // 0xA5
    const QByteArray untouched = Hex("01 03 05");
    QTest::newRow("read of 1") << Hex("91 A0 A0 A0") + read0 << Hex("81 80") << untouched;
    QTest::newRow("read of 3") << Hex("93 A0 A0 A0") + read0 << Hex("83 80") << untouched;
    QTest::newRow("read of 5, short") << Hex("95 A0 A0 A0") + read0 << Hex("85") << untouched;
    QTest::newRow("write to 1") << Hex("91 A0 A0 A0") + write0 << Hex("85 8A") << Hex("A5 03 05");
    QTest::newRow("write to 3") << Hex("93 A0 A0 A0") + write0 << Hex("85 8A") << Hex("01 A5 05");
    QTest::newRow("version of 1") << Hex("91 A0 A0 A0 08") << Hex("04 91 A0 A0 A0") << untouched;
    QTest::newRow("version of 3, its own code") << Hex("93 A0 A0 A0 08") << Hex("03 93 A0 A0 A0") << untouched;
    QTest::newRow("version of 5, short") << Hex("95 A0 A0 A0 08") << Hex("04 95 A0 A0") << untouched;
    QTest::newRow("version of 0, not on the line") << Hex("90 A0 A0 A0 08") << QByteArray() << untouched;
    QTest::newRow("write to 2, not on the line") << Hex("92 A0 A0 A0") + write0 << QByteArray() << untouched;
    // 0x13 shares its lowest nibble with 3.
    QTest::newRow("read of 19, not on the line") << Hex("93 A1 A0 A0") + read0 << QByteArray() << untouched;
}

void TestSimInstrument::severalInstrumentsOnOneLine()
{
    QFETCH(QByteArray, request);
    QFETCH(QByteArray, reply);
    QFETCH(QByteArray, address0);

    std::vector<SimOptions> instruments(3);
    instruments[0].deviceNumber = 1;
    instruments[1].deviceNumber = 3;
    instruments[1].versionCode = 3;
    instruments[2].deviceNumber = 5;
    instruments[2].faults.shortReply = true;
    auto sim = startSim(instruments);
    QCOMPARE(sim->numbers(), (std::vector<quint16>{1, 3, 5}));
    for (const quint16 number : sim->numbers()) {
        MemoryImage image{};
        image[0] = quint8(number);
        sim->setMemory(number, image);
    }
    const auto port = sim.open();

    port->send(request);
    // One more byte than the reply: a second instrument answering too would show.
    QCOMPARE(port->receive(reply.size() + 1, kSilenceMs), reply);
    const quint16 numbers[3] = {1, 3, 5};
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(sim->memory(numbers[i])[0], quint8(address0.at(i)));
        // Nothing else of any memory changed.
        MemoryImage rest = sim->memory(numbers[i]);
        rest[0] = 0;
        QCOMPARE(rest, MemoryImage{});
    }
    QCOMPARE(sim->requestCount(), 1);
    // The one that answered is still in step with the line afterwards.
    QCOMPARE(port->exchange(Hex("93 A0 A0 A0 08"), 5), Hex("03 93 A0 A0 A0"));
}

void TestSimInstrument::muteAfterSteps()
{
    SimOptions options;
    // The version query below does not use up a step, but once two steps are done it goes
    // unanswered as well. Requests ignored in this way do not raise the step count.
    options.faults.muteAfterSteps = 2;
    auto sim = startSim(options);
    const auto port = sim.open();
    const QByteArray read = kNumber0 + char(10) + Hex("80 80 80 80");

    QCOMPARE(port->exchange(kNumber0 + char(8), 5), Hex("04 90 A0 A0 A0"));
    QCOMPARE(port->exchange(read, 2), Hex("80 80"));
    QCOMPARE(port->exchange(read, 2), Hex("80 80"));
    QCOMPARE(port->exchange(read, 2, kSilenceMs), QByteArray());
    QCOMPARE(port->exchange(kNumber0 + char(8), 5, kSilenceMs), QByteArray());
    QCOMPARE(sim->stepCount(), 2);

    // Lifting the fault brings the instrument back.
    options.faults.muteAfterSteps = -1;
    sim->setOptions(options);
    QCOMPARE(port->exchange(read, 2), Hex("80 80"));
}

void TestSimInstrument::randomHighNibblesKeepTheData()
{
    SimOptions options;
    options.faults.randomHighNibbles = true;
    auto sim = startSim(options);
    MemoryImage image{};
    image[2040] = 0xA5;
    sim->setMemory(image);
    const auto port = sim.open();

    // Only the low nibbles carry data. Twenty replies give 40 high nibbles out of 16 possible
    // values, so more than two different ones are all but certain, while a constant tag would give
    // just one.
    QSet<int> highNibbles;
    for (int i = 0; i < 20; ++i) {
        const QByteArray reply = port->exchange(kNumber0 + char(10) + Hex("88 8F 87 80"), 2);
        QCOMPARE(reply.size(), 2);
        QCOMPARE(reply.at(0) & 0x0F, 0x5);
        QCOMPARE(reply.at(1) & 0x0F, 0xA);
        highNibbles << (reply.at(0) & 0xF0) << (reply.at(1) & 0xF0);
    }
    QVERIFY2(highNibbles.size() > 2, "the high nibbles do not vary");
    // Write echoes stay exact.
    QCOMPARE(port->exchange(kNumber0 + char(1) + Hex("80 80 80 80 85 8A"), 2), Hex("85 8A"));
}

void TestSimInstrument::repliesWaitForTheLineAndTheDelay()
{
    // Lower bounds only: a reply must never come before its time.
    SimOptions options;
    options.lineBaud = 9600;
    auto sim = startSim(options);
    const auto port = sim.open();
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < 4; ++i)
        QCOMPARE(port->exchange(kNumber0 + char(10) + Hex("80 80 80 80"), 2).size(), 2);
    // 4 exchanges of 9 + 2 characters, 11 bits each, at 9600 bit/s.
    const qint64 readStepNs = 11LL * 11 * 1000000000 / 9600;
    QVERIFY2(timer.nsecsElapsed() >= 4 * readStepNs, qPrintable(QString::number(timer.nsecsElapsed())));

    // Requests sent at once still share one line: their replies come one line
    // time apart. (The pause lets the line fall idle, so the first request
    // is not taken to follow the last reply directly.)
    QTest::qWait(10);
    timer.restart();
    const QByteArray read = kNumber0 + char(10) + Hex("80 80 80 80");
    port->send(read + read + read);
    QCOMPARE(port->receive(6).size(), 6);
    // Three replies need at least 37.8 ms, although the requests were handed over in one go.
    QVERIFY2(timer.nsecsElapsed() >= 3 * readStepNs, qPrintable(QString::number(timer.nsecsElapsed())));

    // Zero baud turns the line's timing off, so what is measured next is the reply delay alone.
    options.lineBaud = 0;
    options.faults.replyDelayMs = 150;
    sim->setOptions(options);
    timer.restart();
    QCOMPARE(port->exchange(kNumber0 + char(8), 5, 1000).size(), 5);
    QVERIFY(timer.elapsed() >= 150);
}

void TestSimInstrument::resynchronises_data()
{
    // Bytes that must neither be answered nor swallow the valid request that follows them.
    QTest::addColumn<QByteArray>("before");

    QTest::newRow("plain garbage") << Hex("00 41 FF 7E 80 A3");
    // The third byte lacks its A tag, so the version command behind it belongs to no number.
    QTest::newRow("broken number") << Hex("99 A1 55 A0 08");
    QTest::newRow("unknown command") << kNumber25 + Hex("33 80 80");
    QTest::newRow("command with its high bit") << kNumber25 + Hex("88");
    QTest::newRow("untagged address") << kNumber25 + Hex("0B 86 11 84 83");
    QTest::newRow("untagged data") << kNumber25 + Hex("01 80 80 80 80 85 0A");
    // The next request's 99 arrives where the fourth number byte is due, and it has to start a new
    // frame there instead of being dropped with the old one.
    QTest::newRow("frame cut short") << Hex("99 A1 A0");
    // 98 A1 is 0x18, instrument 24. Its request is complete and valid, but it is not for this one.
    QTest::newRow("other instrument's version") << Hex("98 A1 A0 A0 08");
    QTest::newRow("other instrument's write") << Hex("99 A2 A0 A0 01 80 80 80 80 85 8A");
    // The eight raw bytes 99 look like the start of number 25. They can only be skipped by
    // following the frame's length even though it is meant for another instrument.
    QTest::newRow("other instrument's clock setting") << Hex("99 A1 A0 AF 0C 99 99 99 99 99 99 99 99");
}

void TestSimInstrument::resynchronises()
{
    QFETCH(QByteArray, before);

    SimOptions options;
    options.deviceNumber = 25;
    auto sim = startSim(options);
    const auto port = sim.open();

    // Garbage and the request in one write, then in two writes. Requests are
    // answered in order, so a reply to anything else would shift what follows.
    const QByteArray version = kNumber25 + char(8);
    const QByteArray reply = Hex("04 99 A1 A0 A0");
    // The reply is five bytes long, so an answer to the garbage would take its place here or push
    // it into the following exchange.
    QCOMPARE(port->exchange(before + version, 5), reply);
    port->send(before);
    QCOMPARE(port->exchange(version, 5), reply);
    QCOMPARE(port->exchange(version, 5), reply);
    // Rows with a write frame must not have stored anything either.
    QCOMPARE(sim->memory(), MemoryImage{});
}

void TestSimInstrument::stalledFrameIsDropped()
{
    SimOptions options;
    auto sim = startSim(options);
    const auto port = sim.open();
    // A clock setting cut short: its clock bytes are raw, so without the
    // stall rule the next request would be taken for the missing clock bytes.
    port->send(kNumber0 + char(12) + Hex("00 00"));
    // The pause of 1200 ms has to be longer than the time after which the instrument gives up an
    // unfinished frame. Six clock bytes are missing at this point, more than the five of the next
    // request, which would otherwise vanish without an answer.
    QTest::qWait(int(1.2 * 1000));
    // Asks for six bytes where five are due, so a late reply to the dropped frame would show.
    QCOMPARE(port->exchange(kNumber0 + char(8), 6, kSilenceMs), Hex("04 90 A0 A0 A0"));
}

void TestSimInstrument::survivesReopenAndStopsPromptly()
{
    // The in-process line has no port name to reopen and no instrument to stop.
    if (m_line != Line::PseudoTerminal)
        QSKIP("about the pseudo-terminal");
#ifdef TAMERS2_HAVE_PTY
    SimOptions options;
    options.faults.replyDelayMs = 60000;
    auto sim = startSim(options);
    const QString path = sim.pty->portName();
    QVERIFY(path.startsWith(QLatin1String("/dev/")));
    {
        // Opens and closes the port once without sending anything; the client below is then the
        // second one on the same path.
        SlavePort first(path);
        QVERIFY(first.isOpen());
    }
    options.faults.replyDelayMs = 0;
    sim->setOptions(options);
    {
        SlavePort again(path);
        QCOMPARE(again.exchange(kNumber0 + char(8), 5), Hex("04 90 A0 A0 A0"));
        // A reply held back for a minute does not hold up stop().
        options.faults.replyDelayMs = 60000;
        sim->setOptions(options);
        again.send(kNumber0 + char(8));
        // Gives the request time to arrive, so that stop() really meets a reply being held back.
        QTest::qWait(50);
        QElapsedTimer timer;
        timer.start();
        sim.pty->stop();
        QVERIFY(timer.elapsed() < 1000);
    }
    QVERIFY(sim.pty->portName().isEmpty());
    // A stopped instrument has no port name and can be started again, after which it has one.
    QVERIFY(sim.pty->start());
    QVERIFY(!sim.pty->portName().isEmpty());
#endif
}

// A program killed while it held the port leaves its own settings and its
// exclusive mode on the line. The next program sets the same settings: with
// nothing to change, glibc refuses them ("Invalid argument"), so the
// simulated instrument puts the line back when a program leaves.
void TestSimInstrument::killedClientLeavesTheLineUsable()
{
    if (m_line != Line::PseudoTerminal)
        QSKIP("about the pseudo-terminal");
#ifdef TAMERS2_HAVE_PTY
    auto sim = startSim(SimOptions());
    // Kept as a local copy because the open calls below use a pointer into it.
    const QByteArray path = sim.pty->portName().toLocal8Bit();
    // What QSerialPort sets for the instrument's line: 9600 8O1, raw, local.
    auto programSettings = [](int fd) {
        termios tio{};
        tcgetattr(fd, &tio);
        cfmakeraw(&tio);
        // CLOCAL ignores the modem lines, and PARENB with PARODD selects odd parity.
        tio.c_cflag |= CLOCAL | CREAD | PARENB | PARODD;
        tio.c_iflag |= INPCK;
        cfsetspeed(&tio, B9600);
        return tcsetattr(fd, TCSANOW, &tio);
    };
    // Several clients in a row, because the first one finds a line nobody has changed yet; only
    // from the second on does the clean-up matter.
    for (int client = 1; client <= 3; ++client) {
        // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test.
        const int fd = ::open(path.constData(), O_RDWR | O_NOCTTY);
        QVERIFY2(fd >= 0, qPrintable(QStringLiteral("client %1 cannot open the port").arg(client)));
        QVERIFY2(programSettings(fd) == 0, qPrintable(QStringLiteral("client %1: %2").arg(client).arg(errno)));
        // From here on, opening the port again fails for ordinary users until the mode is cleared.
        QCOMPARE(::ioctl(fd, TIOCEXCL), 0);
        // Leaves as a killed program does: settings and exclusive mode stay.
        ::close(fd);
        // The next program comes a moment later, as a new process would.
        QTest::qWait(50);
        int exclusive = 0;
        // Opening alone does not prove that the mode is gone, since a privileged process may open
        // an exclusive terminal. Hence the flag itself is read.
        const int probe = ::open(path.constData(), O_RDWR | O_NOCTTY);
        QVERIFY(probe >= 0);
        QCOMPARE(::ioctl(probe, TIOCGEXCL, &exclusive), 0);
        QCOMPARE(exclusive, 0);
        ::close(probe);
        // The probe was a client too, so the instrument gets the same moment to notice that it has
        // left.
        QTest::qWait(50);
    }
    SlavePort port(sim.pty->portName());
    QCOMPARE(port.exchange(kNumber0 + char(8), 5), Hex("04 90 A0 A0 A0"));
#endif
}

// Written out because the test class takes the kind of line as an argument and runs once for each
// kind, which the QTEST macros do not offer. The failures of both runs are added up, so the exit
// code is zero only if neither had one.
int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    int failed = 0;
#ifdef TAMERS2_HAVE_PTY
    TestSimInstrument onPseudoTerminal(Line::PseudoTerminal);
    failed += QTest::qExec(&onPseudoTerminal, argc, argv);
#endif
    TestSimInstrument inProcess(Line::InProcess);
    failed += QTest::qExec(&inProcess, argc, argv);
    return failed;
}
#include "tst_sim_instrument.moc"
