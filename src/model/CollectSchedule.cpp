// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CollectSchedule.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

// Turns the outcome of each read into the delay before the next. afterSync adds to a short window
// of samples, from which recordsPerHour takes the rate that sets the delay; afterFailure leaves
// the window alone and lengthens the pause. Both share the failure count and the pause, which a
// sync resets.
CollectSchedule::CollectSchedule(Limits limits)
    : m_limits(limits)
{
}

double CollectSchedule::recordsPerHour() const
{
    if (m_samples.size() < 2)
        return -1;
    const qint64 spanMs = m_samples.back().atMs - m_samples.front().atMs;
    if (spanMs <= 0)
        return -1;
    // The first sample's records came before the span began.
    int records = 0;
    for (auto sample = m_samples.begin() + 1; sample != m_samples.end(); ++sample)
        records += sample->newRecords;
    // Samples at 0, 30 and 60 minutes with 9, 4 and 6 records give 10 per hour.
    return records * 3600000.0 / double(spanMs);
}

CollectSchedule::Next CollectSchedule::afterSync(qint64 atMs, int newRecords, int ringSize, bool lostSome)
{
    Next next;
    next.failedRow = m_failedRow;
    next.say = m_failedRow > 0;
    m_failedRow = 0;
    m_pauseS = 0;
    if (lostSome) {
        // Whatever the rate seemed, the ring wrapped between two reads.
        m_samples.clear();
        m_samples.push_back({atMs, newRecords});
        next.delayS = m_limits.minIntervalS;
        return next;
    }
    m_samples.push_back({atMs, newRecords});
    while (m_samples.size() > kSamples)
        m_samples.pop_front();
    const double rate = recordsPerHour();
    if (rate < 0 || ringSize <= 0) {
        // Nothing known yet of how fast it measures: learn it soon.
        next.delayS = m_limits.minIntervalS;
        return next;
    }
    // Handled apart, as the division below needs a rate above zero.
    if (rate == 0) {
        next.delayS = m_limits.maxIntervalS;
        return next;
    }
    const double fillS = ringSize / rate * 3600.0;
    const double third = std::floor(fillS / 3.0);
    // Clamped before the cast, so a huge fill time cannot overflow int.
    next.delayS = int(std::clamp(third, double(m_limits.minIntervalS), double(m_limits.maxIntervalS)));
    return next;
}

CollectSchedule::Next CollectSchedule::afterFailure()
{
    Next next;
    ++m_failedRow;
    next.say = m_failedRow == 1;
    next.failedRow = m_failedRow;
    // With the default limits: 60, 120, 240 and so on, up to 3600.
    m_pauseS = m_pauseS == 0 ? m_limits.minIntervalS : std::min(m_pauseS * 2, m_limits.maxIntervalS);
    next.delayS = m_pauseS;
    return next;
}

} // namespace tamers2
