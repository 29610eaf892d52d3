// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool's one platform file for the system's requests to stop: a POSIX
// branch (signals) and a Windows branch (the console's control handler).

namespace tamers2::cli::platform {

// From now until the exit turns every request to stop into setting the stop
// flag: Ctrl-C, and on POSIX SIGTERM and SIGHUP (the terminal went away), on
// Windows Ctrl-Break, the closing console and the end of the session (the
// program then has about 5 s to end before the system ends it). None of them
// ends the program any more, a second Ctrl-C neither: the program ends its
// work the clean way when it sees the flag. Called once, first thing in main().
void CatchStopRequests();
// True once a request came since CatchStopRequests(). Safe from any thread.
bool StopRequested();
// Clears the flag, for a process that runs one command after another (the
// tests); the tool runs one command and never does.
void ForgetStopRequests();

// A write beyond a file size limit (ulimit -f) fails with an error the save
// reports, instead of ending the program by SIGXFSZ. Nothing to do on Windows.
void IgnoreFileSizeSignal();

} // namespace tamers2::cli::platform
