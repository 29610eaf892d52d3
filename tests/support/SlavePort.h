#pragma once

#include <QByteArray>
#include <QString>

// The program's end of the simulated instrument's line, on plain termios:
// the tests reach the instrument without any of the program's link code.
class SlavePort
{
public:
    explicit SlavePort(const QString &path);
    ~SlavePort();
    SlavePort(const SlavePort &) = delete;
    SlavePort &operator=(const SlavePort &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    void send(const QByteArray &bytes);
    // Waits until count bytes have arrived or timeoutMs has passed; returns what arrived.
    QByteArray receive(int count, int timeoutMs = 500);
    // Sends a request and returns the reply of replyLength bytes (or what came of it).
    QByteArray exchange(const QByteArray &request, int replyLength, int timeoutMs = 500);

private:
    int m_fd = -1;
};
