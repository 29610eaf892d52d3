// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimSerialPort.h"

#include "sim/SimDevice.h"

#include <thread>

namespace tamers2::sim {

SimSerialPort::SimSerialPort(std::shared_ptr<SimDevice> device, QString name)
    : m_device(std::move(device))
    , m_name(std::move(name))
{
}

SerialPortFactory SimSerialPort::Factory(std::shared_ptr<SimDevice> device, const QString &name)
{
    return [device, name]() -> std::unique_ptr<SerialPort> { return std::make_unique<SimSerialPort>(device, name); };
}

bool SimSerialPort::open(const QString &name)
{
    close();
    m_error.clear();
    if (name != m_name) {
        m_error =
            QStringLiteral("cannot open port %1: no such port (the simulated instrument is on %2)").arg(name, m_name);
        return false;
    }
    m_open = true;
    return true;
}

void SimSerialPort::close()
{
    // A fresh line: nothing half-received carries over to the next opener.
    m_open = false;
    m_parser = RequestParser();
    m_input.clear();
}

bool SimSerialPort::clear()
{
    if (!m_open) {
        fail("clear");
        return false;
    }
    const auto now = SteadyClock::now();
    while (!m_input.empty() && m_input.front().arrivesAt <= now)
        m_input.pop_front();
    return true;
}

qint64 SimSerialPort::write(const quint8 *data, qint64 count)
{
    if (!m_open)
        return fail("write to");
    const auto now = SteadyClock::now();
    m_parser.dropStalled(now);
    m_parser.feed(data, std::size_t(count), now);
    while (const auto request = m_parser.next()) {
        if (const auto reply = m_device->answer(*request)) {
            for (const quint8 byte : reply->bytes)
                m_input.push_back({byte, reply->due});
        }
    }
    return count;
}

qint64 SimSerialPort::read(quint8 *buffer, qint64 count)
{
    if (!m_open)
        return fail("read from");
    if (count <= 0)
        return 0;
    const auto deadline = SteadyClock::now() + std::chrono::milliseconds(kReadTimeoutMs);
    // Replies wait in arrival order, so the count-th byte is the last one needed.
    auto until = deadline;
    if (qint64(m_input.size()) >= count)
        until = std::min(until, m_input[std::size_t(count - 1)].arrivesAt);
    // Windows may wake a sleeper up to a clock tick early: a byte due then
    // would be missed and the reply counted as lost.
    while (SteadyClock::now() < until)
        std::this_thread::sleep_until(until);

    const auto now = SteadyClock::now();
    qint64 received = 0;
    while (received < count && !m_input.empty() && m_input.front().arrivesAt <= now) {
        buffer[received++] = m_input.front().value;
        m_input.pop_front();
    }
    return received;
}

QString SimSerialPort::errorText() const { return m_error; }

qint64 SimSerialPort::fail(const char *operation)
{
    m_error = QStringLiteral("cannot %1 port %2: the port is not open").arg(QLatin1String(operation), m_name);
    return -1;
}

} // namespace tamers2::sim
