// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>

namespace tamers2 {

// How long a write of `count` bytes may take on any port: per byte and once
// per write, as the instrument's line needs.
inline QDeadlineTimer WriteDeadline(qint64 count)
{
    constexpr int kWriteTimeoutPerByteMs = 100;
    constexpr int kWriteTimeoutBaseMs = 1000;
    return QDeadlineTimer(kWriteTimeoutBaseMs + kWriteTimeoutPerByteMs * count);
}

// What is left of a deadline, for Qt's waitFor… calls: never negative, which
// they would take for "wait forever".
inline int RemainingMs(const QDeadlineTimer &deadline) { return int(qMax<qint64>(0, deadline.remainingTime())); }

} // namespace tamers2
