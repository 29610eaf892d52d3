// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>

#include "sim/SimSerialPort.h"

#include "LineEnd.h"

// The line's end inside the program: SimSerialPort, as TEEP uses it.
class InProcessEnd final : public LineEnd
{
public:
    // The device is shared, so a test can look at its memory and clock while this end of the line
    // is open.
    explicit InProcessEnd(std::shared_ptr<tamers2::sim::SimDevice> device)
        : m_port(std::move(device), tamers2::sim::kSimPortName)
    {
        m_open = m_port.open(tamers2::sim::kSimPortName);
    }

    bool isOpen() const override { return m_open; }
    void send(const QByteArray &bytes) override
    {
        m_port.write(reinterpret_cast<const quint8 *>(bytes.constData()), bytes.size());
    }
    // Polls until count bytes have come or the time is up, and returns what it has, so a short
    // result means silence and not an error code. It asks the port only for the bytes still
    // missing, at most 64 at a time.
    QByteArray receive(int count, int timeoutMs = 500) override
    {
        QByteArray received;
        QElapsedTimer timer;
        timer.start();
        while (received.size() < count && !timer.hasExpired(timeoutMs)) {
            quint8 buffer[64];
            const qint64 n = m_port.read(buffer, qMin<qint64>(qint64(sizeof buffer), count - received.size()));
            if (n < 0)
                break;
            received.append(reinterpret_cast<const char *>(buffer), int(n));
        }
        return received;
    }

private:
    tamers2::sim::SimSerialPort m_port;
    bool m_open = false;
};
