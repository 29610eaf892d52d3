// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "link/SerialPort.h"

#include "sim/RequestParser.h"

#include <deque>
#include <memory>

namespace tamers2::sim {

class SimDevice;

// The name the in-process simulated port opens under.
inline const QString kSimPortName = QStringLiteral("SIM");

// A serial port inside the program that reaches a SimDevice without any
// pseudo-terminal: what is written is cut into requests as the instrument
// cuts them, and each reply arrives when the device says it is complete on
// the line (at once, or at the line's pace under line timing). It opens only
// under its own name. Used on one thread, like every SerialPort.
class SimSerialPort final : public SerialPort
{
public:
    SimSerialPort(std::shared_ptr<SimDevice> device, QString name);

    bool open(const QString &name) override;
    void close() override;
    // Discards the reply bytes that have arrived; those still on the line arrive later.
    bool clear() override;
    qint64 write(const quint8 *data, qint64 count) override;
    qint64 read(quint8 *buffer, qint64 count) override;
    QString errorText() const override;

    // Ports to `device` named `name`, for TEEP.
    static SerialPortFactory Factory(std::shared_ptr<SimDevice> device, const QString &name = kSimPortName);

private:
    qint64 fail(const char *operation);

    struct Incoming
    {
        quint8 value;
        SteadyClock::time_point arrivesAt;
    };

    const std::shared_ptr<SimDevice> m_device;
    const QString m_name;
    bool m_open = false;
    RequestParser m_parser;
    std::deque<Incoming> m_input;
    QString m_error;
};

} // namespace tamers2::sim
