// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "link/Frames.h"

using namespace tamers2;

namespace {

// The explicit length keeps zero bytes, which a length taken from a terminator would cut off;
// clock frames such as 00 00 00 01 contain them.
template <std::size_t N> QByteArray bytes(const std::array<quint8, N> &frame)
{
    return QByteArray(reinterpret_cast<const char *>(frame.data()), int(N));
}

// N comes from the caller because the hex text cannot fix the array size at compile time. fromHex
// skips characters that are not hex digits, so fixtures may have spaces between bytes.
template <std::size_t N> std::array<quint8, N> frame(const QByteArray &hex)
{
    const QByteArray raw = QByteArray::fromHex(hex);
    std::array<quint8, N> out{};
    // A wrong length aborts the whole test program, since a short fixture would otherwise leave
    // zeros at the end of the array and test a frame nobody wrote.
    if (raw.size() != int(N))
        qFatal("fixture of %d bytes where %d are needed", int(raw.size()), int(N));
    std::copy(raw.cbegin(), raw.cend(), out.begin());
    return out;
}

// A valid clock reply of instrument 0 for 2024-02-29 23:59:58 with the
// weekday and spare nibbles set; rows below change single bytes of it.
const QByteArray kClockReply = "88 85 89 85 83 82 89 82 82 80 85 80 84 82 80 80 90 a0 a0 a0";

} // namespace

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name
// ending in _data. QFETCH and QTEST find columns by their text name, so a column and its uses must
// be renamed together.
class FramesTest : public QObject
{
    Q_OBJECT

private slots:
    void header_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("command");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("number 0") << 0 << int(CmdGetVersion) << QByteArray("90a0a0a008");
        QTest::newRow("number 25") << 25 << int(CmdGetTime) << QByteArray("99a1a0a00d");
        // The number goes out low nibble first: 0x4321 becomes 91 a2 a3 a4, with high nibble 9 on
        // the first byte and a on the other three. Four different nibbles reveal a swapped order
        // that 0 or 0xFFFF would hide.
        QTest::newRow("all nibbles differ") << 0x4321 << int(CmdSetTime) << QByteArray("91a2a3a40c");
        QTest::newRow("number 65535") << 0xFFFF << int(CmdGetVersion) << QByteArray("9fafafaf08");
    }
    void header()
    {
        QFETCH(int, number);
        QFETCH(int, command);
        QFETCH(QByteArray, expected);
        const FrameHeader header = BuildHeader(quint16(number), quint8(command));
        // toHex gives lower case without separators, so the expected text must be written the same
        // way here.
        QCOMPARE(bytes(header).toHex(), expected);
        // A reply's echo of these bytes names the same instrument.
        QCOMPARE(int(EchoedNumber(header.data())), number);
    }

    void readRequest_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<int>("address");
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("address 0") << 0 << 0 << QByteArray("90a0a0a00a80808080");
        QTest::newRow("last low 2047") << 0 << 2047 << QByteArray("90a0a0a00a8f8f8780");
        // From 2048 on, the command byte changes from 0a to 0b and the address is sent relative to
        // 2048, again low nibble first. So 15382 gives 13334, or 0x3416, sent as 86 81 84 83, and
        // 34815 gives 0x7FFF.
        QTest::newRow("first high 2048") << 0 << 2048 << QByteArray("90a0a0a00b80808080");
        QTest::newRow("archive 15382") << 0 << 15382 << QByteArray("90a0a0a00b86818483");
        QTest::newRow("last 34815") << 0 << 34815 << QByteArray("90a0a0a00b8f8f8f87");
        QTest::newRow("number 25") << 25 << 180 << QByteArray("99a1a0a00a848b8080");
    }
    void readRequest()
    {
        QFETCH(int, number);
        QFETCH(int, address);
        QFETCH(QByteArray, expected);
        QCOMPARE(bytes(BuildReadRequest(quint16(number), quint16(address))).toHex(), expected);
    }

    void writeRequest_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("data");
        QTest::addColumn<QByteArray>("expected");
        // Writes split at the same address as reads, with command 01 below 2048 and 02 from there
        // on. The data byte follows the address, low nibble first: A5 becomes 85 8a.
        QTest::newRow("low bank A5") << 2047 << 0xA5 << QByteArray("90a0a0a0018f8f8780858a");
        QTest::newRow("high bank 00") << 2048 << 0x00 << QByteArray("90a0a0a0028080808080 80");
        QTest::newRow("high bank FF") << 34815 << 0xFF << QByteArray("90a0a0a0028f8f8f878f8f");
    }
    void writeRequest()
    {
        QFETCH(int, address);
        QFETCH(int, data);
        QFETCH(QByteArray, expected);
        // The expected text is decoded and encoded again because one row contains a space, which a
        // direct comparison with toHex output would reject.
        QCOMPARE(bytes(BuildWriteRequest(0, quint16(address), quint8(data))).toHex(),
                 QByteArray::fromHex(expected).toHex());
    }

    void readReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("data");
        // Only the low nibbles count, the first byte holding the lower half: 35 4a gives 5 and a,
        // hence A5.
        QTest::newRow("tags ignored") << QByteArray("354a") << 0xA5;
        QTest::newRow("plain nibbles") << QByteArray("0f0f") << 0xFF;
        QTest::newRow("data tags") << QByteArray("8081") << 0x10;
    }
    void readReply()
    {
        QFETCH(QByteArray, reply);
        QTEST(int(DecodeReadReply(frame<2>(reply))), "data");
    }

    void writeReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("exact echo") << QByteArray("858a") << true;
        // Unlike a read reply, the echo must match in its high nibbles too, so 05 0a is refused
        // although it carries the same data.
        QTest::newRow("tags missing") << QByteArray("050a") << false;
        QTest::newRow("swapped") << QByteArray("8a85") << false;
        QTest::newRow("second differs") << QByteArray("858b") << false;
    }
    void writeReply()
    {
        QFETCH(QByteArray, reply);
        QTEST(WriteReplyMatches(BuildWriteRequest(0, 100, 0xA5), frame<2>(reply)), "accepted");
    }

    void versionReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("version");
        QTest::newRow("echo matches") << QByteArray("0390a0a0a0") << 3;
        // The version is the first byte and the number echo follows it. A mismatch anywhere in the
        // echo yields 0, whatever version was sent.
        QTest::newRow("first number byte differs") << QByteArray("0391a0a0a0") << 0;
        QTest::newRow("last number byte differs") << QByteArray("0690a0a0a1") << 0;
        QTest::newRow("version byte is plain") << QByteArray("ff90a0a0a0") << 255;
    }
    void versionReply()
    {
        QFETCH(QByteArray, reply);
        QTEST(int(VersionFromReply(BuildHeader(0, CmdGetVersion), frame<5>(reply))), "version");
    }

    void setTimeReply_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("confirmed");
        // The reply repeats only the four number bytes of the header, without its command byte.
        QTest::newRow("echo matches") << QByteArray("99a1a0a0") << true;
        QTest::newRow("echo of number 0") << QByteArray("90a0a0a0") << false;
    }
    void setTimeReply()
    {
        QFETCH(QByteArray, reply);
        QTEST(SetTimeConfirmed(BuildHeader(25, CmdSetTime), frame<4>(reply)), "confirmed");
    }

    void clockBytes_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QByteArray>("expected");
        // Two decimal digits are packed per byte, in the order seconds, minutes, hours, day,
        // month, weekday, two-digit year and a closing 00. Saturday is 7 here, whereas QDate
        // counts it as 6.
        QTest::newRow("2000-01-01 Saturday midnight")
            << QDateTime(QDate(2000, 1, 1), QTime(0, 0, 0)) << QByteArray("0000000101070000");
        // The 999 milliseconds are dropped, not rounded up, so the time stays at 59 seconds and
        // the date does not move.
        QTest::newRow("Sunday is 1") << QDateTime(QDate(2024, 3, 31), QTime(23, 59, 59, 999))
                                     << QByteArray("5959233103012400");
        QTest::newRow("Monday is 2") << QDateTime(QDate(2099, 12, 28), QTime(12, 34, 56))
                                     << QByteArray("5634122812029900");
    }
    void clockBytes()
    {
        QFETCH(QDateTime, now);
        QTEST(bytes(BuildClockBytes(now)).toHex(), "expected");
    }

    // One reading gives date and time together: the last second of a day
    // never goes out with the next day's date.
    void clockBytesAtMidnightComeFromOneReading()
    {
        const QDateTime lastSecond(QDate(2023, 12, 31), QTime(23, 59, 59));
        const ClockBytes clock = BuildClockBytes(lastSecond);
        // The fields are packed decimal, so hour 23 and year 2023 both read 0x23; the day and
        // month checks between them show that the date did not roll over.
        QCOMPARE(int(clock[2]), 0x23);
        QCOMPARE(int(clock[3]), 0x31);
        QCOMPARE(int(clock[4]), 0x12);
        QCOMPARE(int(clock[6]), 0x23);
    }

    void clockReply_data()
    {
        // Each row replaces the byte at this index of kClockReply with value; -1 leaves the reply
        // as it is.
        QTest::addColumn<int>("at");
        QTest::addColumn<int>("value");
        QTest::addColumn<QDateTime>("expected");
        const QDate leapDay(2024, 2, 29);
        // Expected times are UTC because QDateTime equality compares instants, not displayed
        // fields. An empty QDateTime marks a reply that must be refused.
        QTest::newRow("hours 83 82 give 23") << -1 << 0 << QDateTime(leapDay, QTime(23, 59, 58), Qt::UTC);
        // Only three bits of the seconds tens count: D is 1101 in binary, its lower three bits
        // give 5, and the result stays 58 seconds.
        QTest::newRow("seconds tens 8D count as 5") << 1 << 0x8D << QDateTime(leapDay, QTime(23, 59, 58), Qt::UTC);
        // Units above 9 are added as they are, so 50 plus 12 makes 62 seconds, which is no valid
        // time.
        QTest::newRow("units nibble 12 adds 12") << 0 << 0x8C << QDateTime();
        QTest::newRow("weekday nibbles ignored") << 10 << 0xFF << QDateTime(leapDay, QTime(23, 59, 58), Qt::UTC);
        QTest::newRow("spare nibbles ignored") << 15 << 0xF3 << QDateTime(leapDay, QTime(23, 59, 58), Qt::UTC);
        QTest::newRow("byte below 80") << 9 << 0x7F << QDateTime();
        QTest::newRow("first byte 7F") << 0 << 0x7F << QDateTime();
        // The check for bytes below 80 also covers the spare positions, even though their nibbles
        // are otherwise ignored.
        QTest::newRow("spare byte 7F") << 15 << 0x7F << QDateTime();
        QTest::newRow("hour 24") << 4 << 0x84 << QDateTime();
        QTest::newRow("minutes 69") << 3 << 0x86 << QDateTime();
        QTest::newRow("echo differs") << 19 << 0xA1 << QDateTime();
        QTest::newRow("first echo byte differs") << 16 << 0x91 << QDateTime();
    }
    void clockReply()
    {
        QFETCH(int, at);
        QFETCH(int, value);
        GetTimeReply reply = frame<20>(kClockReply);
        if (at >= 0)
            reply[std::size_t(at)] = quint8(value);
        QTEST(ClockFromReply(BuildHeader(0, CmdGetTime), reply), "expected");
    }

    void clockReplyFieldEdges_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<QDateTime>("expected");
        // seconds bytes 8C 84: units nibble 12 and tens 4 give 52
        QTest::newRow("52 seconds from 8C 84") << QByteArray("8c84808080808181818180808080808090a0a0a0")
                                               << QDateTime(QDate(2000, 11, 11), QTime(0, 0, 52), Qt::UTC);
        // Day 29, month 2 and year 23 are each in range alone; only the calendar check on the
        // whole date refuses them.
        QTest::newRow("29 February of a common year")
            << QByteArray("8080808080808982828080808382808090a0a0a0") << QDateTime();
        QTest::newRow("both day nibbles 0") << QByteArray("8080808080808080818180808080808090a0a0a0") << QDateTime();
        QTest::newRow("month 13") << QByteArray("8080808080808181838180808080808090a0a0a0") << QDateTime();
    }
    void clockReplyFieldEdges()
    {
        QFETCH(QByteArray, reply);
        QTEST(ClockFromReply(BuildHeader(0, CmdGetTime), frame<20>(reply)), "expected");
    }
};

// The main function creates no GUI application, so the tests run without a display. The moc output
// is included after it because the Q_OBJECT class is defined in this source file, not in a header.
QTEST_GUILESS_MAIN(FramesTest)
#include "tst_frames.moc"
