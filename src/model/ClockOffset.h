// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

namespace tamers2 {

// How far the instrument's clock runs ahead of the computer's, in seconds
// (negative: behind). The instrument keeps a wall clock without a time zone
// (the link gives it as UTC); both are compared as wall clocks, so the
// computer's own time zone does not count as the instrument's error.
qint64 ClockOffsetS(const QDateTime &instrumentClock, const QDateTime &computerNow);

} // namespace tamers2
