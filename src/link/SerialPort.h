// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>

namespace tamers2 {

// The line settings every port applies at open, as the instrument needs them.
constexpr const char *kLineSettings = "9600 bit/s, 8 data bits, odd parity, 1 stop bit, no flow control";

// Every read waits at most this long in total, however many bytes it asks for.
constexpr int kReadTimeoutMs = 200;

// Why a port could not be opened.
enum class PortOpenFault {
    Other,   // any reason not below
    Missing, // no such port
    Busy,    // another opener holds it
    Denied,  // this user may not use its device file
};

// The serial line as the link uses it: the instrument's line settings are
// applied at open, and the three exchange operations. One object is used on
// one thread only.
class SerialPort
{
public:
    virtual ~SerialPort() = default;

    // Opens a port by system name (ttyUSB0, COM3) or path (/dev/pts/5).
    // False, with the reason in errorText(), when it cannot be opened.
    virtual bool open(const QString &name) = 0;
    // Does nothing when the port is not open.
    virtual void close() = 0;
    // Discards what waits in the input and the output queue. False on a port error.
    virtual bool clear() = 0;
    // The number of bytes written within the write time-out; -1 on a port error.
    virtual qint64 write(const quint8 *data, qint64 count) = 0;
    // Returns as soon as count bytes have arrived, or kReadTimeoutMs after the
    // call, with the number that arrived; later bytes stay queued. -1 on a
    // port error.
    virtual qint64 read(quint8 *buffer, qint64 count) = 0;
    // What the last failure was, naming the port.
    virtual QString errorText() const = 0;
    // Why the last failed open failed; Other for a port that cannot tell.
    virtual PortOpenFault openFault() const { return PortOpenFault::Other; }
};

// Makes a closed port object on the calling thread.
using SerialPortFactory = std::function<std::unique_ptr<SerialPort>()>;

} // namespace tamers2
