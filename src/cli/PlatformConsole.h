// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The tool's one platform file for its standard streams: a POSIX branch and a
// Windows branch, nothing else of the tool asks the system about them.

namespace tamers2::cli::platform {

// Makes the standard streams safe when the tool was started with one of them
// closed (`tamers2ctl decode IMG >&-`): the free descriptor gets a stand-in
// that refuses every write, so a write to standard output fails, as it must,
// instead of landing in the next file or port the tool opens. On Windows it
// also puts standard output and error in binary mode (no CR added before LF)
// and a console in UTF-8.
void GuardStandardStreams();

// True when standard error is a terminal.
bool ErrorIsTerminal();

} // namespace tamers2::cli::platform
