// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/FleetOptions.h"
#include "cli/ToolCommands.h"

namespace tamers2::cli {

// An instrument command given --devices (info, clock, write, restore): the
// list made whole (typed, from a scan of the line's port over --from..--to,
// from the history), the files read once, the job run, its table printed
// (TAB-separated, or JSON with --format json) and saved as CSV with --table.
// Fails when any instrument failed, or when the list is empty, cannot be
// made or a file cannot be read (then before any instrument is reached);
// the table is printed all the same once the job ran.
Outcome RunFleetCommand(const Invocation &call, const InstrumentLine &line);

} // namespace tamers2::cli
