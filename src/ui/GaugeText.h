// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// The gauge's text for a running transfer: the percentage, and once the
// transfer has moved, the time left estimated from the pace so far
// ("42%  осталось 1:05").
QString GaugeText(int percent, qint64 elapsedMs);

} // namespace tamers2
