// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// The serial ports of the computer as one comma-separated text, sorted
// case-insensitively (COM10 before COM2), duplicates dropped; an entry with a
// blank, a control character, a comma or a double quote is quoted.
QString GetComPortList();

} // namespace tamers2
