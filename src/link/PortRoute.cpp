// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortRoute.h"

namespace tamers2 {

namespace {

// Chooses its inner port when it is opened: one exact name goes to the special factory, every
// other name to the general one, and later calls pass to the port that open made. Before the first
// open, clear, write and read report failure.
class RoutedPort final : public SerialPort
{
public:
    RoutedPort(QString name, SerialPortFactory special, SerialPortFactory others)
        : m_name(std::move(name))
        , m_special(std::move(special))
        , m_others(std::move(others))
    {
    }

    bool open(const QString &name) override
    {
        // The old inner port gives up its line first: the assignment below destroys it only after
        // its replacement has been made.
        close();
        m_port = name == m_name ? m_special() : m_others();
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

private:
    const QString m_name;
    const SerialPortFactory m_special;
    const SerialPortFactory m_others;
    std::unique_ptr<SerialPort> m_port;
};

} // namespace

SerialPortFactory RoutePortName(const QString &name, SerialPortFactory special, SerialPortFactory others)
{
    return [=]() -> std::unique_ptr<SerialPort> { return std::make_unique<RoutedPort>(name, special, others); };
}

} // namespace tamers2
