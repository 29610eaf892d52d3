// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ClockOffset.h"

namespace tamers2 {

// Relabels both wall-clock readings as UTC before subtracting, so equal dates and times give 0
// whatever their zones.
qint64 ClockOffsetS(const QDateTime &instrumentClock, const QDateTime &computerNow)
{
    const QDateTime computer(computerNow.date(), computerNow.time(), Qt::UTC);
    const QDateTime instrument(instrumentClock.date(), instrumentClock.time(), Qt::UTC);
    return computer.secsTo(instrument);
}

} // namespace tamers2
