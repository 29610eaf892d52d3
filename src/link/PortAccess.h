#pragma once

#include <QString>

namespace tamers2 {

// True when the port's device file exists but this user may not read and
// write it: on Linux, a user outside the dialout group. A port name without
// a folder is looked for in /dev.
bool PortAccessDenied(const QString &portName);

} // namespace tamers2
