// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLoggingCategory>

#include "link/SerialPort.h"

#include <memory>

namespace tamers2 {

// "tamers2.link": port open and close with the settings used, every frame in
// hex and the kind of each failure, at debug level. Off unless enabled, for
// example with QT_LOGGING_RULES="tamers2.link.debug=true".
Q_DECLARE_LOGGING_CATEGORY(lcLink)

// The port, with every call traced to lcLink while it is enabled. When it is
// not, a call costs one check of the category.
std::unique_ptr<SerialPort> TracedPort(std::unique_ptr<SerialPort> port);

} // namespace tamers2
