// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/NetworkPort.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QHostInfo>

#include "link/LineDeadline.h"
#include "link/LinkTrace.h"

namespace tamers2 {

// Carries the instrument's line over a TCP socket, either as plain bytes or inside Telnet with the
// RFC 2217 com port option. Opening connects, derives the read time-out from the handshake and,
// for Telnet, negotiates options and line settings before the port is usable. Bytes from the
// socket pass through receive(), which sends data to take() and Telnet commands to handle();
// read() then serves callers from the held data. Calls block the calling thread up to their
// deadlines, and a failure leaves its text and fault kind in members for the caller to fetch.
NetworkPort::NetworkPort() = default;

NetworkPort::~NetworkPort() { close(); }

std::unique_ptr<SerialPort> NetworkPort::create() { return std::make_unique<NetworkPort>(); }

bool NetworkPort::open(const QString &name)
{
    // Drops an earlier connection and its held data, so a port object can be opened again under
    // another name.
    close();
    error_.clear();
    openFault_ = PortOpenFault::Other;
    lineFault_ = PortLineFault::Broken;
    name_ = name;
    const std::optional<NetworkAddress> address = ParseNetworkPort(name);
    if (!address)
        return failOpen(PortOpenFault::Other,
                        QStringLiteral("%1 is not a network port: HOST:PORT with a port from 1 to 65535").arg(name));
    address_ = *address;
    telnet_ = address_.kind == NetworkPortKind::Rfc2217;
    // Decoder, option and settings states belong to one connection; an agreement or setting from
    // the last one must not count for the new server.
    decoder_ = {};
    negotiation_ = {};
    settings_ = {};
    received_.clear();
    awaitingPurge_ = false;
    // Assumes the server answers purges until one wait in clear() proves otherwise, and makes the
    // first clear() send a purge.
    purgeAnswered_ = true;
    purgeNext_ = true;
    // The steps below report through failOpen(), so the fault, the text and the closed socket are
    // already in place when they return false.
    if (!connectToServer(address_))
        return false;
    if (telnet_ && !negotiate())
        return false;
    if (!telnet_)
        qCDebug(lcLink).noquote() << "raw TCP: the server's serial side must be set to" << kLineSettings;
    // Logged last because connectToServer() sets the time-out from the measured round trip.
    qCDebug(lcLink).noquote() << QStringLiteral("read time-out %1 ms: %2 ms for the instrument + %3 ms round trip to "
                                                "the server")
                                     .arg(readTimeoutMs_)
                                     .arg(kReadTimeoutMs)
                                     .arg(readTimeoutMs_ - kReadTimeoutMs);
    return true;
}

bool NetworkPort::connectToServer(const NetworkAddress &address)
{
    // Starts before the name lookup, so a slow lookup shortens the time left for connecting.
    const QDeadlineTimer deadline(kConnectTimeoutMs);
    qCDebug(lcLink).noquote() << QStringLiteral("connecting to %1 port %2 (%3)")
                                     .arg(address.host)
                                     .arg(address.port)
                                     .arg(QLatin1String(NetworkPortKindName(address.kind)));
    // The name is looked up first, so that the connection alone is timed:
    // its handshake is one round trip to the server.
    QHostAddress host(address.host);
    // A literal IP address has parsed by now and skips the lookup.
    if (host.isNull()) {
        const QHostInfo info = QHostInfo::fromName(address.host);
        if (info.addresses().isEmpty())
            return failOpen(PortOpenFault::HostNotFound,
                            QStringLiteral("host %1 of %2 not found").arg(address.host, name_));
        // Only the first address found is tried.
        host = info.addresses().constFirst();
    }
    QElapsedTimer handshake;
    handshake.start();
    socket_.setReadBufferSize(kReceiveChunk);
    // Unbuffered: a write goes to the system at once and a read comes from
    // it, without Qt's buffers and their wait for the socket to be writable,
    // which cost more processor time than the exchange of a few bytes itself.
    socket_.connectToHost(host, address.port, QIODevice::ReadWrite | QIODevice::Unbuffered);
    if (!socket_.waitForConnected(RemainingMs(deadline))) {
        // Error and text are copied first, because abort() resets the socket.
        const QAbstractSocket::SocketError error = socket_.error();
        const QString reason = socket_.errorString();
        socket_.abort();
        switch (error) {
        case QAbstractSocket::HostNotFoundError:
            return failOpen(PortOpenFault::HostNotFound,
                            QStringLiteral("host %1 of %2 not found").arg(address.host, name_));
        case QAbstractSocket::ConnectionRefusedError:
            return failOpen(PortOpenFault::ConnectionRefused,
                            QStringLiteral("the server refused the connection to %1").arg(name_));
        case QAbstractSocket::SocketTimeoutError:
            return failOpen(
                PortOpenFault::ServerSilent,
                QStringLiteral("no answer from the server of %1 within %2 s").arg(name_).arg(kConnectTimeoutMs / 1000));
        default:
            return failOpen(PortOpenFault::Other, QStringLiteral("cannot connect to %1: %2").arg(name_, reason));
        }
    }
    // Whole milliseconds, rounded up: a loopback connection still counts 1.
    const int roundTripMs = int((handshake.nsecsElapsed() + 999999) / 1000000);
    // Measured once for each connection. A handshake of 1.2 ms counts as 2 ms: (1200000 + 999999)
    // / 1000000 in whole numbers.
    readTimeoutMs_ = NetworkReadTimeoutMs(roundTripMs);
    // Switches off Nagle's algorithm, which could hold a short request back until earlier data is
    // acknowledged.
    socket_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    qCDebug(lcLink).noquote() << QStringLiteral("connected to %1 in %2 ms")
                                     .arg(socket_.peerAddress().toString())
                                     .arg(double(handshake.nsecsElapsed()) / 1e6, 0, 'f', 2);
    return true;
}

// Runs as a loop over state that handle() updates: each turn judges what has arrived so far, sends
// the settings once the options are agreed, then waits in receive() for more. One deadline covers
// both stages.
bool NetworkPort::negotiate()
{
    const QDeadlineTimer deadline(kNegotiationTimeoutMs);
    // While this is set, take() discards line data and receive() counts the incoming bytes.
    negotiating_ = true;
    negotiationBytes_ = 0;
    const QByteArray options = negotiation_.start();
    qCDebug(lcLink).noquote() << "telnet: sent WILL BINARY, DO BINARY, WILL COM-PORT-OPTION";
    if (!sendRaw(options))
        return failOpen(PortOpenFault::ServerClosed, error_);
    bool settingsSent = false;
    for (;;) {
        if (negotiation_.refused()) {
            negotiating_ = false;
            return failOpen(
                PortOpenFault::SettingsRefused,
                QStringLiteral("the server of %1 refused binary mode or the com port option (RFC 2217)").arg(name_));
        }
        // Tested before completion, so a server that answered every setting but chose another
        // value is still refused.
        if (!settings_.mismatch().isEmpty()) {
            negotiating_ = false;
            return failOpen(PortOpenFault::SettingsRefused, QStringLiteral("the server of %1 refused the line "
                                                                           "settings: it set %2")
                                                                .arg(name_, settings_.mismatch()));
        }
        // The settings travel as com port commands, so they wait until the options are agreed; the
        // flag keeps later turns from sending them again.
        if (negotiation_.agreed() && !settingsSent) {
            qCDebug(lcLink).noquote() << "com port: asking for" << kLineSettings;
            if (!sendRaw(telnet::LineSettingsRequest()))
                return failOpen(PortOpenFault::ServerClosed, error_);
            settingsSent = true;
        }
        if (settingsSent && settings_.complete())
            break;
        // Ends the loop early for a server that floods the connection with something else. The
        // count is of raw bytes, Telnet commands included.
        if (negotiationBytes_ > kNegotiationLimit) {
            negotiating_ = false;
            return failOpen(PortOpenFault::SettingsRefused,
                            QStringLiteral("the server of %1 sent more than %2 bytes without agreeing to binary mode, "
                                           "the com port option and the line settings (is it an RFC 2217 server?)")
                                .arg(name_)
                                .arg(kNegotiationLimit));
        }
        // Comes after the completion test, so answers taken in by the last receive() still count
        // even if time has just run out.
        if (deadline.hasExpired()) {
            negotiating_ = false;
            return failOpen(PortOpenFault::ServerSilent,
                            QStringLiteral("the server of %1 did not answer the %2 within %3 s")
                                .arg(name_, settingsSent ? QStringLiteral("line settings")
                                                         : QStringLiteral("telnet options (is it an RFC 2217 server?)"))
                                .arg(kNegotiationTimeoutMs / 1000));
        }
        // A time-out returns true here and is left to the deadline test of the next turn; false
        // means the connection failed.
        if (!receive(RemainingMs(deadline))) {
            negotiating_ = false;
            return failOpen(PortOpenFault::ServerClosed, error_);
        }
    }
    negotiating_ = false;
    qCDebug(lcLink).noquote() << "com port: the server set" << kLineSettings;
    // Whatever the line held before its settings were made is no reply.
    received_.clear();
    return true;
}

// Records the failure and drops the connection. It returns false so that callers can pass its
// result straight on.
bool NetworkPort::failOpen(PortOpenFault fault, const QString &text)
{
    // A server that closes the connection while it is being set up will not
    // have this client: for the operator that is a refused connection.
    openFault_ = fault == PortOpenFault::ServerClosed ? PortOpenFault::ConnectionRefused : fault;
    error_ = text;
    qCDebug(lcLink).noquote() << "failed:" << text;
    socket_.abort();
    return false;
}

// Reads the socket's error and state as they stand, so it must run before anything resets the
// socket. A socket that is no longer connected counts as closed by the server, whatever its last
// error.
qint64 NetworkPort::failLine(const char *operation)
{
    if (socket_.error() == QAbstractSocket::RemoteHostClosedError
        || socket_.state() != QAbstractSocket::ConnectedState) {
        lineFault_ = PortLineFault::ServerClosed;
        error_ = QStringLiteral("the server closed the connection of %1").arg(name_);
    } else {
        lineFault_ = PortLineFault::Broken;
        error_ = QStringLiteral("cannot %1 %2: %3").arg(QLatin1String(operation), name_, socket_.errorString());
    }
    return -1;
}

// Takes in at most one chunk, waiting only when nothing is there yet. True means the line still
// works, not that bytes came, so callers loop and check their own condition.
bool NetworkPort::receive(int waitMs)
{
    if (socket_.bytesAvailable() == 0 && !socket_.waitForReadyRead(waitMs)) {
        // Silence on a live connection is no failure; how long to go on waiting is the caller's
        // decision.
        if (socket_.error() == QAbstractSocket::SocketTimeoutError
            && socket_.state() == QAbstractSocket::ConnectedState)
            return true;
        failLine("read from");
        return false;
    }
    const QByteArray bytes = socket_.read(kReceiveChunk);
    if (negotiating_)
        negotiationBytes_ += bytes.size();
    if (!telnet_) {
        take(bytes);
        return true;
    }
    QByteArray data;
    std::vector<telnet::Command> commands;
    decoder_.feed(bytes.constData(), bytes.size(), &data, &commands);
    // Data and commands in the order the server sent them.
    int at = 0;
    // The order decides which data survives a purge. With data ABCD and a purge answer whose
    // dataBefore is 2, AB is dropped while the wait is on, handle() ends the wait, and CD is kept.
    for (const telnet::Command &command : commands) {
        take(data.mid(at, command.dataBefore - at));
        at = command.dataBefore;
        handle(command);
    }
    // The data after the last command, or all of it when there was none.
    take(data.mid(at));
    return true;
}

void NetworkPort::take(const QByteArray &data)
{
    // Data from before the line was set up or purged is stale. Beyond kHeldDataLimit the newest
    // bytes are dropped, which bounds memory if the server sends without pause.
    if (!negotiating_ && !awaitingPurge_)
        received_ += data.left(kHeldDataLimit - received_.size());
}

void NetworkPort::handle(const telnet::Command &command)
{
    // Sent for every clear(): not worth a line of the trace each.
    if (telnet::IsPurgeAnswer(command)) {
        // Ends the wait in clear(). An answer that arrives after the wait was given up changes
        // nothing.
        awaitingPurge_ = false;
        return;
    }
    qCDebug(lcLink).noquote() << "telnet: received" << telnet::Describe(command);
    // Both trackers see the command, and negotiate() reads their verdicts on its next turn. Since
    // receive() also serves read() and clear(), option requests that come later are answered too.
    settings_.take(command);
    const QByteArray answer = negotiation_.answer(command);
    if (!answer.isEmpty()) {
        qCDebug(lcLink).noquote() << "telnet: answered" << QString::fromLatin1(answer.toHex(' '));
        sendRaw(answer);
    }
}

// Sends bytes exactly as given, so Telnet data must be escaped beforehand, and returns once the
// socket holds nothing unsent.
bool NetworkPort::sendRaw(const QByteArray &bytes)
{
    if (socket_.state() != QAbstractSocket::ConnectedState) {
        failLine("write to");
        return false;
    }
    // A partial write counts as a failure, as the rest is not sent again.
    if (socket_.write(bytes) != bytes.size()) {
        failLine("write to");
        return false;
    }
    // One deadline for the whole write, not for each wait: 8 bytes get 1000 + 8 * 100 = 1800 ms.
    const QDeadlineTimer deadline = WriteDeadline(bytes.size());
    while (socket_.bytesToWrite() > 0) {
        if (!socket_.waitForBytesWritten(RemainingMs(deadline))) {
            failLine("write to");
            return false;
        }
    }
    return true;
}

// Drops the connection at once without waiting for unsent data. It does nothing to an unconnected
// socket, so the destructor and open() can call it in any state.
void NetworkPort::close()
{
    if (socket_.state() != QAbstractSocket::UnconnectedState)
        socket_.abort();
    received_.clear();
}

// Empties the way to the instrument before a new exchange: held data first, then the server's
// buffers if a purge is due, then whatever waits in the socket.
bool NetworkPort::clear()
{
    received_.clear();
    // A purge is due after opening and after a read that came up short. Exchanges that got their
    // full reply skip it and save the round trip.
    if (telnet_ && purgeNext_) {
        purgeNext_ = false;
        if (!sendRaw(telnet::ComPortCommand(telnet::kPurgeData, QByteArray(1, char(telnet::kPurgeBoth)))))
            return false;
        // The request must not reach the server's line before the purge has
        // been done there, or the purge may take it away; and whatever came
        // before the purge's answer is older than it.
        if (purgeAnswered_) {
            const QDeadlineTimer deadline(readTimeoutMs_);
            // Makes take() discard data until handle() sees the purge answer.
            awaitingPurge_ = true;
            while (awaitingPurge_ && !deadline.hasExpired()) {
                if (!receive(RemainingMs(deadline))) {
                    awaitingPurge_ = false;
                    return false;
                }
            }
            // One missed answer ends the waiting for the rest of this connection, so later purges
            // are sent without a delay. Data that follows them is kept by take() until the final
            // clear below.
            if (awaitingPurge_) {
                awaitingPurge_ = false;
                purgeAnswered_ = false;
                qCDebug(lcLink).noquote() << "the server does not answer purges; no longer waiting for them";
            }
        }
    }
    // What has arrived here is dropped; of a server that never stops
    // sending, a few chunks. Asking the system what waits is one call where
    // a wait of no time is two: this runs before every step. (A connection
    // the server closed meanwhile shows at the step's write or read.)
    constexpr int kDroppedChunks = 8;
    for (int chunk = 0; chunk < kDroppedChunks && socket_.bytesAvailable() > 0; ++chunk) {
        if (!receive(0))
            return false;
    }
    // The loop above may have added data through take(), so the first clear was not enough.
    received_.clear();
    return true;
}

// Returns the caller's count, not the number of bytes sent: 4 bytes that escaping turns into 5
// still report 4.
qint64 NetworkPort::write(const quint8 *data, qint64 count)
{
    const QByteArray bytes =
        telnet_ ? telnet::EscapeData(data, count) : QByteArray(reinterpret_cast<const char *>(data), int(count));
    return sendRaw(bytes) ? count : -1;
}

// Returns as soon as `count` bytes are held, or with fewer, even 0, when the time is up; -1 means
// the connection failed. The buffer must have room for `count` bytes.
qint64 NetworkPort::read(quint8 *buffer, qint64 count)
{
    const QDeadlineTimer deadline(readTimeoutMs_);
    for (;;) {
        if (received_.size() >= count || deadline.hasExpired()) {
            const qint64 taken = qMin<qint64>(count, received_.size());
            // The missing part may still arrive. With 5 bytes asked and 3 held at the deadline, 3
            // are returned and the next clear() purges the server, so the late 2 are not taken for
            // the next reply.
            if (taken < count)
                purgeNext_ = true;
            std::copy(received_.cbegin(), received_.cbegin() + taken, buffer);
            // Bytes beyond `count` stay held for the next read.
            received_.remove(0, int(taken));
            return taken;
        }
        if (!receive(RemainingMs(deadline)))
            return -1;
    }
}

QString NetworkPort::errorText() const { return error_; }

// Describes the last open() that returned false; after a successful one it holds only the preset
// Other.
PortOpenFault NetworkPort::openFault() const { return openFault_; }

// Describes the last failed read, write or clear; open() presets it to Broken.
PortLineFault NetworkPort::lineFault() const { return lineFault_; }

} // namespace tamers2
