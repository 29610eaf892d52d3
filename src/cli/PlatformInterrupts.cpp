// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PlatformInterrupts.h"

#include <atomic>
#include <csignal>

#ifdef _WIN32
#include <windows.h>
#endif

namespace tamers2::cli::platform {

namespace {

// Set from a signal handler (POSIX) or the console's handler thread (Windows).
std::atomic<bool> g_stopRequested{false};
static_assert(std::atomic<bool>::is_always_lock_free, "the stop flag is set inside a signal handler");

} // namespace

bool StopRequested() { return g_stopRequested.load(); }

void ForgetStopRequests() { g_stopRequested.store(false); }

#ifdef _WIN32

namespace {

// Within the 5 s the system gives a closing console before it ends the program.
constexpr DWORD kCloseAllowanceMs = 4500;

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_stopRequested.store(true);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        // The system ends the program when this returns, and at the latest
        // 5 s after the event: the main thread gets that time to stop the
        // transfer after its byte and finish a merge under way. Its exit
        // ends this thread with the process, so a quick stop does not wait.
        g_stopRequested.store(true);
        Sleep(kCloseAllowanceMs);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void CatchStopRequests() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

void IgnoreFileSizeSignal() {}

#else

namespace {

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void onStopSignal(int) { g_stopRequested.store(true); }

void install(int signalNumber, void (*handler)(int))
{
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    // Restarted: a read or write of the port in progress goes on, and the
    // transfer stops after the byte in progress.
    action.sa_flags = SA_RESTART;
    ::sigaction(signalNumber, &action, nullptr);
}

} // namespace

void CatchStopRequests()
{
    for (const int signalNumber : kStopSignals)
        install(signalNumber, onStopSignal);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

#endif

} // namespace tamers2::cli::platform
