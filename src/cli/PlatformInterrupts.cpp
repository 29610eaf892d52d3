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

#ifdef _WIN32

namespace {

BOOL WINAPI onConsoleEvent(DWORD event)
{
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        g_stopRequested.store(true);
        return TRUE;
    case CTRL_CLOSE_EVENT:
        // The system ends the program when this returns: leave the transfer
        // a moment to stop after its current byte and close the port.
        g_stopRequested.store(true);
        Sleep(1000);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void CatchStopRequests()
{
    g_stopRequested.store(false);
    SetConsoleCtrlHandler(onConsoleEvent, TRUE);
}

void ReleaseStopRequests() { SetConsoleCtrlHandler(onConsoleEvent, FALSE); }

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
    g_stopRequested.store(false);
    for (const int signalNumber : kStopSignals)
        install(signalNumber, onStopSignal);
}

void ReleaseStopRequests()
{
    for (const int signalNumber : kStopSignals)
        install(signalNumber, SIG_DFL);
}

void IgnoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

#endif

} // namespace tamers2::cli::platform
