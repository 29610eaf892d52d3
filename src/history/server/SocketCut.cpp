// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/ConnectionWatch.h"

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <sys/socket.h>
#endif

namespace tamers2 {

// Shuts down both directions of a socket, through Winsock or POSIX, without closing its
// descriptor.
void CutSocket(qintptr socket)
{
#ifdef Q_OS_WIN
    ::shutdown(SOCKET(socket), SD_BOTH);
#else
    ::shutdown(int(socket), SHUT_RDWR);
#endif
}

} // namespace tamers2
