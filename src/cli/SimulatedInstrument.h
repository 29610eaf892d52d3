#pragma once

#include "CommandLine.h"
#include "Outcome.h"

#include "SimInstrument.h"

#include <memory>

namespace tamers2::cli {

// Starts the built-in simulated instrument of --sim: its memory from
// --sim-image (read like a snapshot file) or the demonstration image, its
// version code from --sim-version-code, the instrument number of --device,
// and no line delay, so scripts run fast. On failure `instrument` stays empty.
Outcome StartSimulatedInstrument(const LineOptions &options, std::unique_ptr<sim::SimInstrument> &instrument);

} // namespace tamers2::cli
