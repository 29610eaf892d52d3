// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "link/NetworkAddress.h"
#include "link/Telnet.h"

using namespace tamers2;
using namespace tamers2::telnet;

namespace {

// Drives the Telnet layer with byte strings written as hex text: escaping, com port requests, the
// stream decoder, option negotiation, the check of line settings and the parsing of network port
// names. Byte results are turned back into spaced hex before they are compared, so a failure
// prints readable bytes. Decoder, Negotiation and LineSettingsCheck keep state between calls, so a
// test builds a new one per case and feeds it in the order a connection would. The table-driven
// tests take their rows from the function of the same name ending in _data.
QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// Lower-case pairs with a blank between them, so expected values must be written the same way,
// such as "ff fb 00". An empty array gives an empty string, which compares equal to QString().
QString spaced(const QByteArray &bytes) { return QString::fromLatin1(bytes.toHex(' ')); }

// Commands as "what@data bytes before it", so a table shows where each fell.
QStringList described(const std::vector<Command> &commands)
{
    QStringList out;
    for (const Command &command : commands)
        out << QStringLiteral("%1@%2").arg(Describe(command)).arg(command.dataBefore);
    return out;
}

// A command as the decoder would hand it over for a plain negotiation: no payload and no data
// before it.
Command option(quint8 verb, quint8 which) { return {verb, which, {}, 0}; }

// The payload starts with the answer's code, followed by its value. Answer codes are the request
// codes plus 100: data bits are asked with 02 and answered with 66 hex, which is 102.
Command comPortAnswer(const char *payloadHex) { return {kSb, kOptionComPort, hex(payloadHex), 0}; }

} // namespace

class TelnetTest : public QObject
{
    Q_OBJECT

private slots:
    void escapeDoublesEveryFF_data()
    {
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QByteArray>("wire");
        QTest::newRow("nothing") << QByteArray() << QByteArray();
        // Bytes below FF pass unchanged, whatever they are; FF alone has a meaning to Telnet.
        QTest::newRow("no FF") << hex("90a0a0a008") << hex("90a0a0a008");
        QTest::newRow("one FF") << hex("ff") << hex("ffff");
        // Two FF bytes in the data become four. A pair that is already there must not be taken for
        // an escaped one, or the receiver would get a single FF.
        QTest::newRow("FF pair among data") << hex("90ffff41") << hex("90ffffffff41");
    }
    void escapeDoublesEveryFF()
    {
        QFETCH(QByteArray, data);
        QFETCH(QByteArray, wire);
        QCOMPARE(spaced(EscapeData(reinterpret_cast<const quint8 *>(data.constData()), data.size())), spaced(wire));
        // What goes out comes back as it was.
        Decoder decoder;
        QByteArray back;
        std::vector<Command> commands;
        decoder.feed(wire.constData(), wire.size(), &back, &commands);
        QCOMPARE(spaced(back), spaced(data));
        // A doubled FF is data, so the decoder must not report a command for it.
        QVERIFY(commands.empty());
    }

    // The com port requests: the value's 0xFF doubled inside the subnegotiation.
    void comPortRequests()
    {
        // The frame is FF FA, the option 2c, the command 0c and its value 03, closed by FF F0.
        QCOMPARE(spaced(ComPortCommand(kPurgeData, hex("03"))), QStringLiteral("ff fa 2c 0c 03 ff f0"));
        // Without the doubling, the value's FF 00 would be read as a command in the middle of the
        // subnegotiation.
        QCOMPARE(spaced(ComPortCommand(kSetBaudRate, hex("0000ff00"))),
                 QStringLiteral("ff fa 2c 01 00 00 ff ff 00 ff f0"));
        // Five subnegotiations in one write, codes 01 to 05. The first carries the speed as four
        // bytes, high byte first: 00 00 25 80 is 9600.
        QCOMPARE(spaced(LineSettingsRequest()), QStringLiteral("ff fa 2c 01 00 00 25 80 ff f0 "
                                                               "ff fa 2c 02 08 ff f0 "
                                                               "ff fa 2c 03 02 ff f0 "
                                                               "ff fa 2c 04 01 ff f0 "
                                                               "ff fa 2c 05 01 ff f0"));
    }

    // The received stream in packets as they may arrive: the data bytes
    // come out exactly, and every command whole, wherever a packet ended.
    void decoderSplitsDataAndCommands_data()
    {
        QTest::addColumn<QStringList>("packets");
        // The data expected from all packets joined together, with the escapes and commands taken
        // out.
        QTest::addColumn<QByteArray>("data");
        QTest::addColumn<QStringList>("commands");
        QTest::newRow("data only") << QStringList{"354a"} << hex("354a") << QStringList{};
        QTest::newRow("doubled FF") << QStringList{"03ffff90"} << hex("03ff90") << QStringList{};
        // The first packet ends on a lone FF. The decoder has to remember it, since only the next
        // byte tells whether it is data or starts a command.
        QTest::newRow("doubled FF split") << QStringList{"03ff", "ff90"} << hex("03ff90") << QStringList{};
        // FF FB 00 sits between 35 and 4a, so one data byte precedes it: @1.
        QTest::newRow("negotiation among data")
            << QStringList{"35fffb004a"} << hex("354a") << QStringList{"WILL BINARY@1"};
        // The command is spread over three packets, and its option byte 2c shares the last one
        // with data byte 4a.
        QTest::newRow("negotiation split after IAC")
            << QStringList{"35ff", "fd", "2c4a"} << hex("354a") << QStringList{"DO COM-PORT-OPTION@1"};
        QTest::newRow("subnegotiation between reply bytes")
            << QStringList{"35fffa2c6b00fff04a"} << hex("354a") << QStringList{"SB COM-PORT-OPTION 6b 00@1"};
        // The cut falls inside the value and again between the closing FF and F0, so both the
        // payload so far and the pending FF must survive a call.
        QTest::newRow("subnegotiation over three packets") << QStringList{"fffa2c6500", "002580ff", "f04a"} << hex("4a")
                                                           << QStringList{"SB COM-PORT-OPTION 65 00 00 25 80@0"};
        // The payload comes out with a single FF; the pair inside it does not end the
        // subnegotiation.
        QTest::newRow("doubled FF inside a subnegotiation") << QStringList{"fffa2c650000ffff00fff0"} << QByteArray()
                                                            << QStringList{"SB COM-PORT-OPTION 65 00 00 ff 00@0"};
        // The position @1 separates the stale 77, which came before the purge answer, from the
        // reply 35 4a after it.
        QTest::newRow("purge answer after stale data")
            << QStringList{"77fffa2c7003fff0354a"} << hex("77354a") << QStringList{"SB COM-PORT-OPTION 70 03@1"};
        // F1 takes no option byte, so the 4a behind it is data and must not be swallowed.
        QTest::newRow("no-operation command") << QStringList{"35fff14a"} << hex("354a") << QStringList{"IAC 241@1"};
        // Inside a subnegotiation, FF followed by neither FF nor F0 closes it. What was collected,
        // 6b, is delivered first, then FD 00 is read as a command of its own and 35 as data.
        QTest::newRow("command ends an unfinished subnegotiation")
            << QStringList{"fffa2c6bfffd0035"} << hex("35") << QStringList{"SB COM-PORT-OPTION 6b@0", "DO BINARY@0"};
    }
    void decoderSplitsDataAndCommands()
    {
        QFETCH(QStringList, packets);
        QFETCH(QByteArray, data);
        QFETCH(QStringList, commands);
        // One decoder for all packets of a row: its memory between calls is what the split rows
        // test.
        Decoder decoder;
        QByteArray gotData;
        QStringList gotCommands;
        for (const QString &packet : packets) {
            // Offsets count from the start of each packet's data.
            QByteArray piece;
            std::vector<Command> found;
            const QByteArray bytes = QByteArray::fromHex(packet.toLatin1());
            decoder.feed(bytes.constData(), bytes.size(), &piece, &found);
            // Turns the offset within this packet into one within the whole stream. It must run
            // before the piece is appended, or the packet's own bytes would be counted twice. In
            // "35ff", "fd", "2c4a" the command is found at 0 in the third packet, and the one byte
            // received earlier makes it 1.
            for (Command &command : found)
                command.dataBefore += int(gotData.size());
            gotData += piece;
            gotCommands += described(found);
        }
        QCOMPARE(spaced(gotData), spaced(data));
        QCOMPARE(gotCommands, commands);
    }

    // ser2net's opening, then the answers to what the client asked: the
    // client refuses what it does not want, once, and answers nothing that
    // only confirms its own request.
    void negotiationWithAnRfc2217Server()
    {
        Negotiation negotiation;
        // The client opens with WILL BINARY, DO BINARY and WILL COM-PORT-OPTION.
        QCOMPARE(spaced(negotiation.start()), QStringLiteral("ff fb 00 ff fd 00 ff fb 2c"));
        // Pairs of what the server sends and what the client must reply, played in this order on
        // one Negotiation. WILL is refused with DONT (FE) and DO with WONT (FC); an empty reply
        // means silence.
        const QList<QPair<Command, QByteArray>> exchange = {
            {option(kWill, kOptionSuppressGoAhead), hex("fffe03")},
            {option(kDo, kOptionSuppressGoAhead), hex("fffc03")},
            {option(kWill, kOptionEcho), hex("fffe01")},
            {option(kDont, kOptionEcho), {}},
            {option(kWill, kOptionEcho), {}}, // refused once is enough
            {option(kDo, kOptionBinary), {}},
            {option(kWill, kOptionBinary), {}},
        };
        for (const auto &[command, reply] : exchange) {
            // Checked before each step: binary agreed both ways is still not enough while the com
            // port option is open.
            QVERIFY(!negotiation.agreed());
            QCOMPARE(spaced(negotiation.answer(command)), spaced(reply));
        }
        // The last of the three requests is confirmed, which needs no reply but completes the
        // agreement.
        QCOMPARE(spaced(negotiation.answer(option(kDo, kOptionComPort))), QString());
        QVERIFY(negotiation.agreed());
        QVERIFY(!negotiation.refused());
    }

    void negotiationRefused_data()
    {
        // Plain int columns, cast back to quint8 when the command is built.
        QTest::addColumn<int>("verb");
        QTest::addColumn<int>("which");
        QTest::addColumn<QString>("reply");
        // A refusal of what was only asked is its answer; one of what was
        // agreed is acknowledged.
        QTest::newRow("no com port option") << int(kDont) << int(kOptionComPort) << QString();
        // The server takes back its own WILL, so the client acknowledges with DONT, FE 00.
        QTest::newRow("server sends no binary") << int(kWont) << int(kOptionBinary) << QStringLiteral("ff fe 00");
        // Here the server withdraws its DO, and the acknowledgement is WONT, FC 00.
        QTest::newRow("server takes no binary") << int(kDont) << int(kOptionBinary) << QStringLiteral("ff fc 00");
    }
    void negotiationRefused()
    {
        QFETCH(int, verb);
        QFETCH(int, which);
        QFETCH(QString, reply);
        Negotiation negotiation;
        negotiation.start();
        // Binary is agreed in both directions first, while the com port option stays merely asked.
        // That difference decides whether the refusal below gets a reply.
        negotiation.answer(option(kDo, kOptionBinary));
        negotiation.answer(option(kWill, kOptionBinary));
        QCOMPARE(spaced(negotiation.answer(option(quint8(verb), quint8(which)))), reply);
        QVERIFY(negotiation.refused());
        QVERIFY(!negotiation.agreed());
    }

    void lineSettingsAnswers()
    {
        // The values of LineSettingsRequest() under the answer codes 65 to 69 hex, so 6500002580
        // confirms 9600.
        const char *asked[] = {"6500002580", "6608", "6702", "6801", "6901"};
        LineSettingsCheck check;
        for (const char *answer : asked) {
            // Must stay false until the fifth answer has been taken; a partly confirmed line is
            // not ready.
            QVERIFY(!check.complete());
            check.take(comPortAnswer(answer));
        }
        QVERIFY(check.complete());
        QCOMPARE(check.mismatch(), QString());

        // A server that sets what it can: none of it counts as agreed.
        const QList<QPair<const char *, QString>> otherwise = {
            {"6700", QStringLiteral("parity 0 instead of 2")},
            {"650001c200", QStringLiteral("speed 115200 instead of 9600")},
            {"6607", QStringLiteral("data bits 7 instead of 8")},
            {"6903", QStringLiteral("flow control 3 instead of 1")},
        };
        // All five settings are confirmed first, then one is answered again with another value.
        // The later answer must win and take completeness back; 0001c200, for example, is 115200
        // and replaces the confirmed 9600.
        for (const auto &[answer, mismatch] : otherwise) {
            LineSettingsCheck other;
            for (const char *each : asked)
                other.take(comPortAnswer(each));
            other.take(comPortAnswer(answer));
            QCOMPARE(other.mismatch(), mismatch);
            QVERIFY(!other.complete());
        }
        // Notifications and purge answers are not settings.
        LineSettingsCheck notices;
        notices.take(comPortAnswer("6b00"));
        notices.take(comPortAnswer("7003"));
        QCOMPARE(notices.mismatch(), QString());
        QVERIFY(!notices.complete());
        // Told apart by the code: 70 hex is the purge request's 0c plus 100, while 6b is a
        // notification.
        QVERIFY(IsPurgeAnswer(comPortAnswer("7003")));
        QVERIFY(!IsPurgeAnswer(comPortAnswer("6b00")));
    }

    void networkPortNames_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("parsed"); // kind host port; empty: refused
        QTest::addColumn<int>("typed");
        // The enum values go through the table as int, so the type needs no registration with the
        // meta-type system.
        const int invalid = int(TypedAddress::Invalid);
        const int intermediate = int(TypedAddress::Intermediate);
        const int acceptable = int(TypedAddress::Acceptable);
        QTest::newRow("rfc2217") << "rfc2217://127.0.0.1:2001"
                                 << "rfc2217 127.0.0.1 2001" << acceptable;
        QTest::newRow("tcp with a name") << "tcp://lab-server.local:4001"
                                         << "tcp lab-server.local 4001" << acceptable;
        // The scheme is matched without regard to case, and "socket" is another spelling of tcp.
        QTest::newRow("socket, upper case") << "SOCKET://gw:1"
                                            << "tcp gw 1" << acceptable;
        // The brackets keep the address's colons apart from the one before the port and are not
        // part of the host. 65535 is the highest port.
        QTest::newRow("IPv6") << "tcp://[::1]:65535"
                              << "tcp ::1 65535" << acceptable;
        QTest::newRow("port 0") << "tcp://gw:0"
                                << "" << invalid;
        // Has a result of its own, unlike port 0, which is plainly invalid.
        QTest::newRow("port 65536") << "tcp://gw:65536"
                                    << "" << int(TypedAddress::PortOutOfRange);
        QTest::newRow("port 70000 after a zero") << "tcp://gw:070000"
                                                 << "" << invalid;
        // Number parsing such as QString::toInt would accept the sign, so the port has to be
        // checked as digits.
        QTest::newRow("port with a sign") << "tcp://gw:+80"
                                          << "" << invalid;
        QTest::newRow("blank in the host") << "tcp://lab server:80"
                                           << "" << invalid;
        // U+06F5 counts as a digit in Unicode, so a test such as QChar::isDigit would let it
        // through.
        QTest::newRow("digit of another script in the host") << QString::fromUtf8("tcp://gw\u06f5:80") << "" << invalid;
        // Not yet a port that can be opened, so parsing refuses it, but more typing can complete
        // it: intermediate, not invalid.
        QTest::newRow("no port") << "tcp://gw"
                                 << "" << intermediate;
        QTest::newRow("colon typed") << "rfc2217://gw:"
                                     << "" << intermediate;
        QTest::newRow("scheme begun") << "rfc"
                                      << "" << intermediate;
        QTest::newRow("scheme whole") << "tcp://"
                                      << "" << intermediate;
        QTest::newRow("open bracket") << "tcp://[fe80::"
                                      << "" << intermediate;
        // An address with a zone is taken, so it can be typed too.
        QTest::newRow("IPv6 with a zone") << "rfc2217://[fe80::1%eth0]:2001"
                                          << "rfc2217 fe80::1%eth0 2001" << acceptable;
        QTest::newRow("zone being typed") << "rfc2217://[fe80::1%et"
                                          << "" << intermediate;
        // A colon within the zone can't be repaired by typing on, so this is invalid where the
        // unfinished zone above is intermediate.
        QTest::newRow("zone of other characters") << "rfc2217://[fe80::1%et::]:2001"
                                                  << "" << invalid;
        // Starts with the t of "tcp" but leaves it at the second letter, so it is no scheme being
        // typed.
        QTest::newRow("serial port") << "ttyUSB0"
                                     << "" << invalid;
        QTest::newRow("path") << "/dev/pts/5"
                              << "" << invalid;
    }
    void networkPortNames()
    {
        QFETCH(QString, name);
        QFETCH(QString, parsed);
        QFETCH(int, typed);
        const std::optional<NetworkAddress> address = ParseNetworkPort(name);
        // A refused name becomes an empty string, which matches the table's empty column.
        const QString got = address ? QStringLiteral("%1 %2 %3")
                                          .arg(address->kind == NetworkPortKind::Rfc2217 ? QStringLiteral("rfc2217")
                                                                                         : QStringLiteral("tcp"),
                                               address->host)
                                          .arg(address->port)
                                    : QString();
        QCOMPARE(got, parsed);
        // The same name goes through the check used while typing, so each row ties both functions
        // together: a name that parses is Acceptable, a refused one is not.
        QCOMPARE(int(CheckTypedAddress(name)), typed);
    }
};

QTEST_GUILESS_MAIN(TelnetTest)
#include "tst_telnet.moc"
