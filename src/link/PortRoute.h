// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "link/SerialPort.h"

namespace tamers2 {

// Ports that open `name` through `special` and every other name through
// `others`, such as a simulated port among the computer's own. Each port
// object makes its inner port at open, so either kind may follow the other.
SerialPortFactory RoutePortName(const QString &name, SerialPortFactory special, SerialPortFactory others);

// Ports that open network addresses (tcp://, socket://, rfc2217://) as
// NetworkPort and every other name through `others`.
SerialPortFactory WithNetworkPorts(SerialPortFactory others);

// The lines a user can name: the computer's serial ports (QtSerialPort) and network ports.
SerialPortFactory LinePorts();

} // namespace tamers2
