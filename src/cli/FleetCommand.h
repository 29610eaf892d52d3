// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/FleetJob.h"
#include "cli/ToolCommands.h"

namespace tamers2::cli {

// An instrument command given --devices: the list made whole (typed, from a
// scan of the line's port over --from..--to, from the history), the job
// run, its table printed (TAB-separated, or JSON with --format json) and
// saved as CSV with --table. Fails when any instrument failed, or when the
// list is empty or cannot be made; the table is printed all the same.
Outcome RunFleetCommand(const Invocation &call, const InstrumentLine &line, const FleetAction &action);

} // namespace tamers2::cli
