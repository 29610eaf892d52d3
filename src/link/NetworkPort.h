// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QTcpSocket>

#include "link/NetworkAddress.h"
#include "link/SerialPort.h"
#include "link/Telnet.h"

namespace tamers2 {

// Connecting, with a host name's lookup, gives up after this long.
constexpr int kConnectTimeoutMs = 5000;
// The server must have agreed to the options and line settings this long after connecting.
constexpr int kNegotiationTimeoutMs = 3000;
// What a server may make the port hold, however much it sends: the socket is
// read this much at a time; a server that has sent this much while the
// options and settings are agreed (ser2net needs about 60 bytes) is no
// RFC 2217 server; and of the instrument's bytes no more than this waits for
// read(), many times the longest reply (the rest, which no request asked
// for, is dropped as clear() would drop it).
constexpr int kReceiveChunk = 1024;
constexpr int kNegotiationLimit = 4096;
constexpr int kHeldDataLimit = 256;

// The instrument's read time-out on a line that runs through a network: the
// instrument's own time plus the round trip to the server measured when the
// port connected.
constexpr int NetworkReadTimeoutMs(int roundTripMs) { return kReadTimeoutMs + roundTripMs; }

// The serial line of an instrument behind a serial device server or ser2net,
// opened by a name such as tcp://host:4001 (socket:// alike) or
// rfc2217://host:2001 (see NetworkAddress.h). On QTcpSocket in blocking
// mode: create and use it on one thread, no event loop needed.
//
// tcp:// carries the bytes as they are; the server's serial side must already
// be set to the instrument's line settings. rfc2217:// speaks Telnet: at open
// the port asks for binary both ways and the com port option, sets 9600 bit/s,
// 8 data bits, odd parity, 1 stop bit and no flow control, and fails unless
// the server answers those; clear() also purges the server's queues at the
// start of a transfer and after a short reply (see purgeNext_); data
// 0xFF bytes are doubled on the way out and Telnet commands taken out of what
// arrives, so read() returns exactly the instrument's bytes.
class NetworkPort final : public SerialPort
{
public:
    NetworkPort();
    ~NetworkPort() override;

    bool open(const QString &name) override;
    void close() override;
    bool clear() override;
    qint64 write(const quint8 *data, qint64 count) override;
    qint64 read(quint8 *buffer, qint64 count) override;
    QString errorText() const override;
    PortOpenFault openFault() const override;
    PortLineFault lineFault() const override;

    // The read time-out in force since the last successful open.
    int readTimeoutMs() const { return readTimeoutMs_; }
    // The instrument's bytes received and not yet read: at most kHeldDataLimit.
    qint64 heldBytes() const { return received_.size(); }

    static std::unique_ptr<SerialPort> create();

private:
    bool connectToServer(const NetworkAddress &address);
    bool negotiate();
    bool failOpen(PortOpenFault fault, const QString &text);
    qint64 failLine(const char *operation);
    // Moves what the socket has received through the Telnet layer; waits up
    // to waitMs for something to arrive. False when the connection failed.
    bool receive(int waitMs);
    // Answers the server's option negotiation, follows its settings answers
    // and purge answers.
    void handle(const telnet::Command &command);
    // Keeps received instrument bytes, unless the negotiation or a purge is under way.
    void take(const QByteArray &data);
    bool sendRaw(const QByteArray &bytes);

    QTcpSocket socket_;
    QString name_;
    NetworkAddress address_;
    bool telnet_ = false;
    telnet::Decoder decoder_;
    telnet::Negotiation negotiation_;
    telnet::LineSettingsCheck settings_;
    bool negotiating_ = false;
    qint64 negotiationBytes_ = 0; // received while negotiating_
    // clear() waits for the purge's answer, unless the server has let one go unanswered.
    bool awaitingPurge_ = false;
    bool purgeAnswered_ = true;
    // The server's queues are purged by the first clear() after an open and
    // by the first after a reply came up short; between the steps of a
    // transfer that goes well, clear() drops what has arrived here, as on a
    // raw TCP port: a purge costs a round trip to the server each time.
    bool purgeNext_ = true;
    QByteArray received_; // the instrument's bytes not yet read
    int readTimeoutMs_ = kReadTimeoutMs;
    QString error_;
    PortOpenFault openFault_ = PortOpenFault::Other;
    PortLineFault lineFault_ = PortLineFault::Broken;
};

} // namespace tamers2
