// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/CommandLine.h"
#include "cli/Outcome.h"
#include "sim/SimDevice.h"

#include <memory>

namespace tamers2::cli {

// Starts the built-in simulated instrument of --sim: its memory from
// --sim-image (read like a snapshot file) or the demonstration image, its
// version code from --sim-version-code, the instrument number of --device
// or the several of --sim-device on one line (each its own copy of the
// memory), and no line delay, so scripts run fast. It lives inside the tool and is
// reached through SimSerialPort under sim::kSimPortName. On failure
// `instrument` stays empty.
Outcome StartSimulatedInstrument(const LineOptions &options, std::shared_ptr<sim::SimDevice> &instrument);

} // namespace tamers2::cli
