// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/QtSerialPort.h"

#include <QDeadlineTimer>
#include <QFileInfo>

#include "link/LineDeadline.h"
#include "link/PortAccess.h"

namespace tamers2 {

QtSerialPort::QtSerialPort() = default;

QtSerialPort::~QtSerialPort() { close(); }

std::unique_ptr<SerialPort> QtSerialPort::create() { return std::make_unique<QtSerialPort>(); }

bool QtSerialPort::open(const QString &name)
{
    close();
    error_.clear();
    openFault_ = PortOpenFault::Other;
    name_ = name;
    // Where the device file of a Unix port name lies; Windows names (COM3)
    // have none to look at.
    devicePath_ = name.startsWith(QLatin1Char('/'))                   ? name
                  : QFileInfo::exists(QStringLiteral("/dev/") + name) ? QStringLiteral("/dev/") + name
                                                                      : QString();
    // Settings are given before open() so that they reach the line in the one
    // set-up at open: a second parity change on a pseudo-terminal is refused
    // by some kernels.
    port_.setPortName(name);
    port_.setBaudRate(QSerialPort::Baud9600);
    port_.setDataBits(QSerialPort::Data8);
    port_.setParity(QSerialPort::OddParity);
    port_.setStopBits(QSerialPort::OneStop);
    port_.setFlowControl(QSerialPort::NoFlowControl);
    // Exclusive: on Unix QSerialPort takes a lock file for the device and sets
    // TIOCEXCL on it, so a second opener is refused while we hold it.
    if (!port_.open(QIODevice::ReadWrite)) {
        QString reason = port_.errorString();
        switch (port_.error()) {
        case QSerialPort::DeviceNotFoundError:
            openFault_ = PortOpenFault::Missing;
            break;
        case QSerialPort::PermissionError:
            // QSerialPort reports a lock or TIOCEXCL held by another opener
            // as a permission error too; only the device file's mode tells.
            if (PortAccessDenied(name)) {
                openFault_ = PortOpenFault::Denied;
            } else {
                openFault_ = PortOpenFault::Busy;
                reason = QStringLiteral("the port is in use by another program");
            }
            break;
        default:
            break;
        }
        error_ = QStringLiteral("cannot open port %1: %2").arg(name, reason);
        port_.clearError();
        return false;
    }
    // A pseudo-terminal has no modem lines and refuses these (unsupported
    // operation); that must not fail the open.
    port_.setDataTerminalReady(false);
    port_.setRequestToSend(false);
    port_.clearError();
    return true;
}

void QtSerialPort::close()
{
    if (port_.isOpen())
        port_.close();
    port_.clearError();
}

bool QtSerialPort::clear()
{
    if (!port_.clear(QSerialPort::AllDirections)) {
        fail("clear");
        return false;
    }
    return true;
}

qint64 QtSerialPort::write(const quint8 *data, qint64 count)
{
    if (port_.write(reinterpret_cast<const char *>(data), count) != count)
        return fail("write to");
    const QDeadlineTimer deadline = WriteDeadline(count);
    while (port_.bytesToWrite() > 0) {
        if (!port_.waitForBytesWritten(RemainingMs(deadline))) {
            if (port_.error() != QSerialPort::TimeoutError)
                return fail("write to");
            port_.clearError();
            break;
        }
    }
    return count - port_.bytesToWrite();
}

qint64 QtSerialPort::read(quint8 *buffer, qint64 count)
{
    const QDeadlineTimer deadline(kReadTimeoutMs);
    qint64 received = 0;
    // waitForReadyRead returns after the first chunk, so keep waiting until
    // all bytes are in or the total time is up.
    for (;;) {
        const qint64 got = port_.read(reinterpret_cast<char *>(buffer) + received, count - received);
        if (got < 0)
            return fail("read from");
        received += got;
        if (received == count)
            return received;
        // A line that went away mostly shows as silence: look before
        // calling it no answer.
        if (deadline.hasExpired())
            return lineGone() ? fail("read from") : received;
        if (!port_.waitForReadyRead(RemainingMs(deadline))) {
            if (port_.error() != QSerialPort::TimeoutError)
                return fail("read from");
            port_.clearError();
        }
    }
}

QString QtSerialPort::errorText() const { return error_; }

PortOpenFault QtSerialPort::openFault() const { return openFault_; }

qint64 QtSerialPort::fail(const char *operation)
{
    // A device that vanished under an open port (an adapter pulled out, the
    // simulated instrument ended) leaves QSerialPort with a read that ended
    // and, as its reason, whatever the system said last, such as
    // "Inappropriate ioctl for device": that says nothing to the operator.
    const QString reason = port_.errorString();
    const bool gone = port_.error() == QSerialPort::ResourceError || lineGone();
    if (gone)
        error_ = QStringLiteral("the port went away: %1 (its adapter unplugged, or the simulated instrument "
                                "ended)")
                     .arg(name_);
    else
        error_ = QStringLiteral("cannot %1 port %2: %3").arg(QLatin1String(operation), port_.portName(), reason);
    port_.clearError();
    return -1;
}

bool QtSerialPort::lineGone()
{
    if (!devicePath_.isEmpty() && !QFileInfo::exists(devicePath_))
        return true;
    if (!port_.isOpen())
        return false;
    // A line that was hung up refuses even to drop its input (EIO, which
    // QSerialPort calls a resource error). What waits in the input is lost:
    // this is asked only when the exchange has failed anyway.
    port_.clearError();
    const bool dropped = port_.clear(QSerialPort::Input);
    const QSerialPort::SerialPortError error = port_.error();
    port_.clearError();
    return !dropped && (error == QSerialPort::ResourceError || error == QSerialPort::DeviceNotFoundError);
}

} // namespace tamers2
