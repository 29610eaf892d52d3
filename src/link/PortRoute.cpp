// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortRoute.h"

#include "link/NetworkAddress.h"
#include "link/NetworkPort.h"
#include "link/QtSerialPort.h"

namespace tamers2 {

namespace {

class RoutedPort final : public SerialPort
{
public:
    RoutedPort(std::function<bool(const QString &)> isSpecial, SerialPortFactory special, SerialPortFactory others)
        : m_isSpecial(std::move(isSpecial))
        , m_special(std::move(special))
        , m_others(std::move(others))
    {
    }

    bool open(const QString &name) override
    {
        close();
        m_port = m_isSpecial(name) ? m_special() : m_others();
        return m_port->open(name);
    }
    void close() override
    {
        if (m_port)
            m_port->close();
    }
    bool clear() override { return m_port && m_port->clear(); }
    qint64 write(const quint8 *data, qint64 count) override { return m_port ? m_port->write(data, count) : -1; }
    qint64 read(quint8 *buffer, qint64 count) override { return m_port ? m_port->read(buffer, count) : -1; }
    QString errorText() const override { return m_port ? m_port->errorText() : QString(); }
    PortOpenFault openFault() const override { return m_port ? m_port->openFault() : PortOpenFault::Other; }
    PortLineFault lineFault() const override { return m_port ? m_port->lineFault() : PortLineFault::Broken; }

private:
    const std::function<bool(const QString &)> m_isSpecial;
    const SerialPortFactory m_special;
    const SerialPortFactory m_others;
    std::unique_ptr<SerialPort> m_port;
};

} // namespace

SerialPortFactory RoutePortName(const QString &name, SerialPortFactory special, SerialPortFactory others)
{
    const auto isSpecial = [name](const QString &opened) { return opened == name; };
    return [=]() -> std::unique_ptr<SerialPort> { return std::make_unique<RoutedPort>(isSpecial, special, others); };
}

SerialPortFactory WithNetworkPorts(SerialPortFactory others)
{
    return [others = std::move(others)]() -> std::unique_ptr<SerialPort> {
        return std::make_unique<RoutedPort>(&IsNetworkPortName, &NetworkPort::create, others);
    };
}

SerialPortFactory LinePorts() { return WithNetworkPorts(&QtSerialPort::create); }

} // namespace tamers2
