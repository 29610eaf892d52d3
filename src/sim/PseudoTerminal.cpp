#include "PseudoTerminal.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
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

} // namespace

PseudoTerminal::~PseudoTerminal()
{
    close();
}

bool PseudoTerminal::open(QString *error)
{
    close();
    m_master = posix_openpt(O_RDWR | O_NOCTTY);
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
    m_slave = ::open(name, O_RDWR | O_NOCTTY);
    if (m_slave < 0) {
        Fail(error, "opening the slave side");
        close();
        return false;
    }
    // Raw: no echo, no line editing, no character translation. Parity is left
    // to the program, which sets its line once when it opens the port.
    termios tio{};
    if (tcgetattr(m_slave, &tio) != 0) {
        Fail(error, "tcgetattr");
        close();
        return false;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, B9600);
    cfsetospeed(&tio, B9600);
    if (tcsetattr(m_slave, TCSANOW, &tio) != 0) {
        Fail(error, "tcsetattr");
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

void PseudoTerminal::close()
{
    if (m_slave >= 0)
        ::close(m_slave);
    if (m_master >= 0)
        ::close(m_master);
    m_slave = m_master = -1;
    m_slavePath.clear();
}

} // namespace tamers2::sim
