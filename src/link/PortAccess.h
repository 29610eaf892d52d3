// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// True on Linux when the port's device file exists but this user may not
// read and write it, as for a user outside the dialout group. A port name
// without a folder is looked for in /dev. Always false elsewhere: COM3 or
// \\.\COM12 has no device file to ask.
bool PortAccessDenied(const QString &portName);

} // namespace tamers2
