// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CommandLine.h"
#include "cli/Outcome.h"

namespace tamers2::cli {

// Runs one parsed command: starts the simulated instrument when asked,
// reaches the instrument for the device commands, and returns how it ended.
Outcome RunInvocation(const Invocation &invocation);

} // namespace tamers2::cli
