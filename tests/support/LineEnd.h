// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

// The program's end of the simulated instrument's line, as the tests drive it.
class LineEnd
{
public:
    virtual ~LineEnd() = default;

    virtual bool isOpen() const = 0;
    virtual void send(const QByteArray &bytes) = 0;
    // Waits until count bytes have arrived or timeoutMs has passed; returns what arrived.
    virtual QByteArray receive(int count, int timeoutMs = 500) = 0;
    // Sends a request and returns the reply of replyLength bytes (or what came of it).
    QByteArray exchange(const QByteArray &request, int replyLength, int timeoutMs = 500)
    {
        send(request);
        return receive(replyLength, timeoutMs);
    }
};
