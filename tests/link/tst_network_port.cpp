// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include "link/LinkFailure.h"
#include "link/NetworkPort.h"
#include "link/Telnet.h"

#include <functional>
#include <future>
#include <thread>

using namespace tamers2;

namespace {

QByteArray hex(const char *text) { return QByteArray::fromHex(text); }

// ser2net's opening and its answers to the settings the program asks for.
const QByteArray kAgreement = hex("fffd00fffb00fffd2c");
const QByteArray kSettingsAnswers = hex("fffa2c6500002580fff0 fffa2c6608fff0 fffa2c6702fff0 fffa2c6801fff0 "
                                        "fffa2c6901fff0");

// A server of one connection on 127.0.0.1, played by a script on a thread of
// its own with blocking socket calls.
class ScriptedServer
{
public:
    using Script = std::function<void(QTcpSocket &)>;

    explicit ScriptedServer(Script script)
    {
        std::promise<quint16> listening;
        auto port = listening.get_future();
        m_thread = std::thread([this, script = std::move(script), &listening] {
            QTcpServer server;
            server.listen(QHostAddress::LocalHost, 0);
            listening.set_value(server.serverPort());
            if (!server.waitForNewConnection(10000))
                return;
            std::unique_ptr<QTcpSocket> socket(server.nextPendingConnection());
            script(*socket);
            // Holds the connection until the client is done with it.
            while (socket->state() == QAbstractSocket::ConnectedState && !m_done.load())
                socket->waitForReadyRead(20);
        });
        m_port = port.get();
    }
    ~ScriptedServer()
    {
        m_done.store(true);
        m_thread.join();
    }
    QString name(const char *scheme) const
    {
        return QStringLiteral("%1://127.0.0.1:%2").arg(QLatin1String(scheme)).arg(m_port);
    }
    // Ends the script's waiting: the connection is then closed.
    void finish() { m_done.store(true); }

private:
    std::thread m_thread;
    quint16 m_port = 0;
    std::atomic<bool> m_done{false};
};

// Reads from the client until `wanted` bytes arrived or 5 s passed.
QByteArray receive(QTcpSocket &socket, int wanted)
{
    QByteArray got;
    QDeadlineTimer deadline(5000);
    while (got.size() < wanted && !deadline.hasExpired()) {
        if (socket.bytesAvailable() == 0)
            socket.waitForReadyRead(int(deadline.remainingTime()));
        got += socket.read(wanted - got.size());
    }
    return got;
}

void send(QTcpSocket &socket, const QByteArray &bytes)
{
    if (socket.state() != QAbstractSocket::ConnectedState)
        return;
    socket.write(bytes);
    socket.waitForBytesWritten(1000);
}

// The client's opening and its settings request, as the server must see them.
const QByteArray kClientOpening = hex("fffb00fffd00fffb2c");

// The server's side of the opening: binary both ways and the line settings
// the client asks for, answered as asked. False when the client said
// something else.
bool agree(QTcpSocket &socket)
{
    send(socket, kAgreement);
    if (receive(socket, kClientOpening.size()) != kClientOpening)
        return false;
    if (receive(socket, telnet::LineSettingsRequest().size()) != telnet::LineSettingsRequest())
        return false;
    send(socket, kSettingsAnswers);
    return true;
}

} // namespace

class NetworkPortTest : public QObject
{
    Q_OBJECT

private slots:
    // Binary both ways and the line settings agreed; then a request with an
    // 0xFF data byte goes out doubled, and the reply comes back split over
    // packets, with the server's notices and an 0xFF inside it.
    void rfc2217ExchangeCarriesTheInstrumentsBytesExactly()
    {
        QByteArray requestSeen;
        ScriptedServer server([&](QTcpSocket &socket) {
            if (!agree(socket))
                return;
            // clear(): the purge, answered after a byte that was on its way
            // before it; the request comes only after the answer.
            if (receive(socket, 7) != hex("fffa2c0c03fff0"))
                return;
            send(socket, hex("77 fffa2c7003fff0"));
            requestSeen = receive(socket, 3);
            send(socket, hex("35 ff"));
            QThread::msleep(30);
            send(socket, hex("ff fffa2c6b00fff0"));
            QThread::msleep(30);
            send(socket, hex("4a"));
        });
        NetworkPort port;
        QVERIFY2(port.open(server.name("rfc2217")), qPrintable(port.errorText()));
        QVERIFY(port.readTimeoutMs() > kReadTimeoutMs);
        QVERIFY(port.clear());
        const quint8 request[] = {0x90, 0xFF};
        QCOMPARE(port.write(request, 2), qint64(2));
        quint8 reply[3] = {};
        QCOMPARE(port.read(reply, 3), qint64(3));
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(reply), 3).toHex(' '), QByteArray("35 ff 4a"));
        QCOMPARE(requestSeen.toHex(' '), QByteArray("90 ff ff"));
        port.close();
    }

    // The server's queues are purged at the start and after a short reply,
    // not before every step: each purge costs a round trip to the server.
    void rfc2217PurgesAtTheStartAndAfterAShortReply()
    {
        const QByteArray purge = hex("fffa2c0c03fff0");
        const QByteArray purged = hex("fffa2c7003fff0");
        QList<QByteArray> seen;
        ScriptedServer server([&](QTcpSocket &socket) {
            if (!agree(socket))
                return;
            seen << receive(socket, 8); // purge and request
            send(socket, purged + hex("11 12"));
            // The next step: its request only; a purge here would show as ff.
            seen << receive(socket, 1);
            send(socket, hex("21"));    // one byte of two: a short reply
            seen << receive(socket, 8); // purge and request again
            send(socket, purged + hex("31 32"));
        });
        NetworkPort port;
        QVERIFY2(port.open(server.name("rfc2217")), qPrintable(port.errorText()));
        quint8 reply[2] = {};
        for (const quint8 request : {quint8(0x01), quint8(0x02), quint8(0x03)}) {
            QVERIFY(port.clear());
            QCOMPARE(port.write(&request, 1), qint64(1));
            const qint64 expected = request == 0x02 ? 1 : 2;
            QCOMPARE(port.read(reply, 2), expected);
        }
        QCOMPARE(reply[0], quint8(0x31));
        QCOMPARE(seen.size(), 3);
        QCOMPARE(seen[0].toHex(' '), (purge + hex("01")).toHex(' '));
        QCOMPARE(seen[1].toHex(' '), hex("02").toHex(' '));
        QCOMPARE(seen[2].toHex(' '), (purge + hex("03")).toHex(' '));
        port.close();
    }

    void rfc2217ServerThatRefuses_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("said");
        QTest::newRow("no com port option") << hex("fffd00fffb00fffe2c") << QStringLiteral("com port option");
        QTest::newRow("no binary") << hex("fffc00fffd2c") << QStringLiteral("binary");
        QTest::newRow("other parity") << kAgreement + hex("fffa2c6500002580fff0 fffa2c6608fff0 fffa2c6700fff0")
                                      << QStringLiteral("parity 0 instead of 2");
        QTest::newRow("other speed") << kAgreement + hex("fffa2c6500004b00fff0") << QStringLiteral("speed 19200");
    }
    void rfc2217ServerThatRefuses()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QString, said);
        ScriptedServer server([&](QTcpSocket &socket) { send(socket, answer); });
        NetworkPort port;
        QVERIFY(!port.open(server.name("rfc2217")));
        QCOMPARE(OpenFailure(port.openFault()), LinkFailure::SettingsRefused);
        QVERIFY2(port.errorText().contains(said), qPrintable(port.errorText()));
        QVERIFY2(port.errorText().contains(server.name("rfc2217")), qPrintable(port.errorText()));
    }

    // A server that never stops negotiating (a stream of NOPs, or of offers
    // of every option) fails the open as no RFC 2217 server once it has
    // sent more than a negotiation takes, long before the time-out; the
    // port reads it a chunk at a time and holds none of it.
    void rfc2217ServerThatFloodsTheNegotiation_data()
    {
        QTest::addColumn<QByteArray>("flood");
        QTest::newRow("IAC NOP") << hex("fff1").repeated(2048);
        QByteArray offers;
        for (int option = 0; option < 256; ++option)
            offers += telnet::OptionCommand(telnet::kWill, quint8(option));
        QTest::newRow("IAC WILL every option") << offers.repeated(5);
        QTest::newRow("agreed, then IAC WILL") << kAgreement + hex("fffb01").repeated(1365);
    }
    void rfc2217ServerThatFloodsTheNegotiation()
    {
        QFETCH(QByteArray, flood);
        ScriptedServer server([&](QTcpSocket &socket) {
            // Up to 64 MiB, until the client hangs up.
            for (int i = 0; i < 8192 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
                socket.write(flood);
                socket.waitForBytesWritten(1000);
            }
        });
        NetworkPort port;
        QVERIFY(!port.open(server.name("rfc2217")));
        QCOMPARE(OpenFailure(port.openFault()), LinkFailure::SettingsRefused);
        QVERIFY2(port.errorText().contains(QStringLiteral("more than %1 bytes").arg(kNegotiationLimit)),
                 qPrintable(port.errorText()));
        QCOMPARE(port.heldBytes(), qint64(0));
        server.finish();
    }

    // A server that sends instrument bytes without end: each read takes its
    // reply, and what waits beyond stays within a few replies.
    void rfc2217ServerThatFloodsData()
    {
        ScriptedServer server([](QTcpSocket &socket) {
            if (!agree(socket) || receive(socket, 7) != hex("fffa2c0c03fff0"))
                return;
            send(socket, hex("fffa2c7003fff0"));
            const QByteArray flood(4096, char(0x55));
            for (int i = 0; i < 4096 && socket.state() == QAbstractSocket::ConnectedState; ++i) {
                socket.write(flood);
                socket.waitForBytesWritten(1000);
            }
        });
        NetworkPort port;
        QVERIFY2(port.open(server.name("rfc2217")), qPrintable(port.errorText()));
        QVERIFY(port.clear());
        for (int step = 0; step < 20; ++step) {
            quint8 reply[2] = {};
            QCOMPARE(port.read(reply, 2), qint64(2));
            QCOMPARE(int(reply[0]), 0x55);
            QVERIFY2(port.heldBytes() <= kHeldDataLimit, qPrintable(QString::number(port.heldBytes())));
        }
        QVERIFY(port.clear());
        QCOMPARE(port.heldBytes(), qint64(0));
        port.close();
        server.finish();
    }

    // A raw TCP server that says nothing is no RFC 2217 server.
    void rfc2217ServerThatIsSilent()
    {
        ScriptedServer server([](QTcpSocket &) {});
        NetworkPort port;
        QVERIFY(!port.open(server.name("rfc2217")));
        QCOMPARE(OpenFailure(port.openFault()), LinkFailure::ServerSilent);
        QVERIFY2(port.errorText().contains(QStringLiteral("telnet options")), qPrintable(port.errorText()));
    }

    // Raw TCP: the bytes as they are, 0xFF included; a read takes only what
    // it asked for; the server closing the connection fails the next read.
    void rawPortAndAServerThatCloses()
    {
        ScriptedServer server([](QTcpSocket &socket) {
            if (receive(socket, 2) != hex("90ff"))
                return;
            send(socket, hex("ff ff 35"));
        });
        NetworkPort port;
        QVERIFY2(port.open(server.name("tcp")), qPrintable(port.errorText()));
        QVERIFY(port.clear());
        const quint8 request[] = {0x90, 0xFF};
        QCOMPARE(port.write(request, 2), qint64(2));
        quint8 reply[2] = {};
        QCOMPARE(port.read(reply, 2), qint64(2));
        QCOMPARE(int(reply[0]), 0xFF);
        QCOMPARE(int(reply[1]), 0xFF);
        server.finish();
        quint8 rest[2] = {};
        QCOMPARE(port.read(rest, 2), qint64(-1));
        QCOMPARE(LineFailure(port.lineFault()), LinkFailure::ServerClosed);
        QVERIFY2(port.errorText().contains(QStringLiteral("closed the connection")), qPrintable(port.errorText()));
    }

    void connectionFailures()
    {
        // A port nobody listens on: taken from a server that has gone.
        quint16 closedPort = 0;
        {
            QTcpServer gone;
            QVERIFY(gone.listen(QHostAddress::LocalHost, 0));
            closedPort = gone.serverPort();
        }
        NetworkPort port;
        QVERIFY(!port.open(QStringLiteral("tcp://127.0.0.1:%1").arg(closedPort)));
        QCOMPARE(OpenFailure(port.openFault()), LinkFailure::ConnectionRefused);
        QVERIFY(!port.open(QStringLiteral("rfc2217://no-such-host.invalid:2001")));
        QCOMPARE(OpenFailure(port.openFault()), LinkFailure::HostNotFound);
        QVERIFY(!port.open(QStringLiteral("tcp://127.0.0.1:0")));
        QCOMPARE(OpenFailure(port.openFault()), LinkFailure::PortNotOpened);
    }
};

QTEST_GUILESS_MAIN(NetworkPortTest)
#include "tst_network_port.moc"
