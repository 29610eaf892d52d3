// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace tamers2::sim {

namespace {

bool Fail(QString *error, const char *step)
{
    if (error)
        *error = QStringLiteral("pseudo-terminal: %1 failed: %2")
                     .arg(QLatin1String(step), QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

// The line's own settings, every flag given. Raw: no echo, no line editing,
// no character translation, no parity. Parity is left to the program, which
// sets its line once when it opens the port: these settings differ from any
// it sets (it sets CLOCAL at least), so its setting always changes something
// and is taken. (glibc refuses a setting that changes nothing the pty keeps.)
termios RawSettings(termios tio)
{
    cfmakeraw(&tio);
    tio.c_iflag = 0;
    tio.c_oflag = 0;
    tio.c_lflag = 0;
    tio.c_cflag = CS8 | CREAD | HUPCL;
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    return tio;
}

bool SameSettings(const termios &a, const termios &b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag;
}

} // namespace

PseudoTerminal::~PseudoTerminal() { close(); }

bool PseudoTerminal::open(QString *error)
{
    close();
    // Close-on-exec, both sides: a program the owner starts (a test running
    // the tool) must not hold the line open, or the end of the simulated
    // instrument would never reach the port as a hang-up.
    m_master = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_master < 0)
        return Fail(error, "posix_openpt");
    char name[128];
    if (grantpt(m_master) != 0 || unlockpt(m_master) != 0) {
        Fail(error, "grantpt/unlockpt");
        close();
        return false;
    }
    if (ptsname_r(m_master, name, sizeof name) != 0) {
        Fail(error, "ptsname");
        close();
        return false;
    }
    m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slave < 0) {
        Fail(error, "opening the slave side");
        close();
        return false;
    }
    if (!restoreLine(error)) {
        close();
        return false;
    }
    // Every close of the slave by a program, also by the system for a
    // program that was killed, shows on this descriptor.
    m_closeWatch = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (m_closeWatch < 0 || inotify_add_watch(m_closeWatch, name, IN_CLOSE_WRITE | IN_CLOSE_NOWRITE) < 0) {
        Fail(error, "watching the slave side");
        close();
        return false;
    }
    const int flags = fcntl(m_master, F_GETFL);
    if (flags < 0 || fcntl(m_master, F_SETFL, flags | O_NONBLOCK) != 0) {
        Fail(error, "making the master non-blocking");
        close();
        return false;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    return true;
}

bool PseudoTerminal::restoreLine(QString *error)
{
    termios now{};
    if (tcgetattr(m_slave, &now) != 0)
        return Fail(error, "tcgetattr");
    const termios raw = RawSettings(now);
    // A program that closed the port the orderly way has put the settings
    // back itself, and the next one may be setting its own already.
    if (m_slavePath.isEmpty() || !SameSettings(now, raw)) {
        if (tcsetattr(m_slave, TCSANOW, &raw) != 0)
            return Fail(error, "tcsetattr");
    }
    // QSerialPort makes the line exclusive while it is open; a killed
    // program never gives that back.
    if (ioctl(m_slave, TIOCNXCL) != 0)
        return Fail(error, "ending exclusive mode");
    return true;
}

bool PseudoTerminal::clientLeft()
{
    bool left = false;
    alignas(inotify_event) char events[4096];
    for (;;) {
        const ssize_t n = ::read(m_closeWatch, events, sizeof events);
        if (n <= 0)
            return left;
        for (ssize_t at = 0; at < n;) {
            const auto *event = reinterpret_cast<const inotify_event *>(events + at);
            left = left || (event->mask & (IN_CLOSE_WRITE | IN_CLOSE_NOWRITE)) != 0;
            at += ssize_t(sizeof(inotify_event) + event->len);
        }
    }
}

void PseudoTerminal::close()
{
    if (m_closeWatch >= 0)
        ::close(m_closeWatch);
    m_closeWatch = -1;
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    m_slavePath.clear();
}

} // namespace tamers2::sim
