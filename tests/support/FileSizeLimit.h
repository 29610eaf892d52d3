// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#ifdef _WIN32

// Windows has no limit on a file's size per process: the tests that need one
// skip themselves there.
class FileSizeLimit
{
public:
    static bool supported() { return false; }
    explicit FileSizeLimit(unsigned long long) {}
    bool active() const { return false; }
};

#else

#include <csignal>
#include <sys/resource.h>

// While alive, no file of this process may grow beyond `bytes`: a write past
// that point fails with EFBIG instead of raising SIGXFSZ. Unlike permission
// bits this stops root too, so it makes a save fail midway in any test run.
class FileSizeLimit
{
public:
    static bool supported() { return true; }
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &m_saved);
        m_savedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lowered = m_saved;
        lowered.rlim_cur = bytes;
        m_active = setrlimit(RLIMIT_FSIZE, &lowered) == 0;
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &m_saved);
        std::signal(SIGXFSZ, m_savedHandler);
    }
    FileSizeLimit(const FileSizeLimit &) = delete;
    FileSizeLimit &operator=(const FileSizeLimit &) = delete;

    bool active() const { return m_active; }

private:
    rlimit m_saved{};
    void (*m_savedHandler)(int) = SIG_DFL;
    bool m_active = false;
};

#endif
