// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSerialPort>

#include "link/SerialPort.h"

namespace tamers2 {

// The serial line on QSerialPort: 9600 bit/s, 8 data bits, odd parity, one
// stop bit, no flow control, DTR and RTS off, exclusive access. Create and
// use it on one thread: QSerialPort works only on the thread it lives on.
class QtSerialPort final : public SerialPort
{
public:
    QtSerialPort();
    ~QtSerialPort() override;

    bool open(const QString &name) override;
    void close() override;
    bool clear() override;
    qint64 write(const quint8 *data, qint64 count) override;
    qint64 read(quint8 *buffer, qint64 count) override;
    QString errorText() const override;
    PortOpenFault openFault() const override;

    static std::unique_ptr<SerialPort> create();

private:
    qint64 fail(const char *operation);
    // The line went away under the open port: an adapter was pulled out
    // (its device file is gone), or the other end of a pseudo-terminal
    // closed (the line is hung up). A read then mostly only times out.
    bool lineGone();

    QSerialPort port_;
    QString error_;
    PortOpenFault openFault_ = PortOpenFault::Other;
    QString name_;       // as given to open()
    QString devicePath_; // its device file, where there is one
};

} // namespace tamers2
