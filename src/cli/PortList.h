// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "cli/Outcome.h"

namespace tamers2::cli {

// Prints the serial ports one a line, in the order of GetComPortList, each
// followed by a TAB and the system's description of it when there is one.
Outcome ListPorts();

} // namespace tamers2::cli
