// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool's one platform file for the system's requests to stop: a POSIX
// branch (signals) and a Windows branch (the console's control handler).

namespace tamers2::cli::platform {

// Clears the stop flag and from then on turns every request to stop into
// setting it: Ctrl-C, and on POSIX SIGTERM and SIGHUP (the terminal went
// away), on Windows Ctrl-Break and the closing console. None of them ends
// the program any more, a second Ctrl-C neither: the program ends its work
// the clean way when it sees the flag.
void CatchStopRequests();
// Gives the requests back to the system's default.
void ReleaseStopRequests();
// True once a request came since CatchStopRequests(). Safe from any thread.
bool StopRequested();

// A write beyond a file size limit (ulimit -f) fails with an error the save
// reports, instead of ending the program by SIGXFSZ. Nothing to do on Windows.
void IgnoreFileSizeSignal();

} // namespace tamers2::cli::platform
