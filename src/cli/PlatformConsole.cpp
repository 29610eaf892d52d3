// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PlatformConsole.h"

#ifdef _WIN32
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#endif

namespace tamers2::cli::platform {

#ifdef _WIN32

void GuardStandardStreams()
{
    // The C runtime reports writes to a missing standard handle as failures
    // and never hands its descriptor to a file opened later. What it must not
    // do is turn every LF into CR LF: the tool's output is the same bytes on
    // every system, so a file made with `>` compares equal.
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    // The tool writes UTF-8; a console shows it as such only when told.
    if (_isatty(_fileno(stdout)) || _isatty(_fileno(stderr)))
        SetConsoleOutputCP(CP_UTF8);
}

bool ErrorIsTerminal() { return _isatty(_fileno(stderr)) != 0; }

#else

void GuardStandardStreams()
{
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // Read-only: a write to it fails with EBADF as on the closed stream.
        const int standIn = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (standIn >= 0 && standIn != fd) {
            ::dup2(standIn, fd);
            ::close(standIn);
        }
    }
}

bool ErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

#endif

} // namespace tamers2::cli::platform
