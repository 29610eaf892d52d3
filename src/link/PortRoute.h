// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "link/SerialPort.h"

#include <QString>

namespace tamers2 {

// Ports that open `name` through `special` and every other name through
// `others`, such as a simulated port among the computer's own. Each port
// object makes its inner port at open, so either kind may follow the other.
SerialPortFactory RoutePortName(const QString &name, SerialPortFactory special, SerialPortFactory others);

} // namespace tamers2
