// SPDX-License-Identifier: GPL-3.0-or-later
#include "SlavePort.h"

#include <QElapsedTimer>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

// Opens a terminal device without making it the controlling terminal, puts it in raw mode and
// drops bytes left over from earlier. send() loops over partial writes and gives up silently on an
// error, while receive() polls until it has the bytes asked for or the time runs out, so callers
// must check the length they get.
SlavePort::SlavePort(const QString &path)
{
    m_fd = ::open(path.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
    if (m_fd < 0)
        return;
    termios tio{};
    tcgetattr(m_fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(m_fd, TCSANOW, &tio);
    tcflush(m_fd, TCIOFLUSH);
}

SlavePort::~SlavePort()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SlavePort::send(const QByteArray &bytes)
{
    qsizetype sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::write(m_fd, bytes.constData() + sent, size_t(bytes.size() - sent));
        if (n <= 0)
            return;
        sent += n;
    }
}

QByteArray SlavePort::receive(int count, int timeoutMs)
{
    QByteArray bytes;
    QElapsedTimer timer;
    timer.start();
    while (bytes.size() < count) {
        const int left = timeoutMs - int(timer.elapsed());
        if (left <= 0)
            break;
        pollfd in{m_fd, POLLIN, 0};
        if (::poll(&in, 1, left) <= 0)
            continue;
        char buffer[64];
        // Asking only for the bytes still missing leaves later ones queued for the next receive().
        const ssize_t n = ::read(m_fd, buffer, size_t(std::min<qsizetype>(count - bytes.size(), sizeof buffer)));
        if (n > 0)
            bytes.append(buffer, n);
    }
    return bytes;
}
