// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <deque>

namespace tamers2 {

// When an unattended collector reads one instrument next. The instrument
// keeps only its last ringSize records, so the next read must come well
// before the ring could wrap: a third of the time the instrument needs to
// fill it, at the rate it measured over the last syncs, bounded by the
// interval limits. An instrument that fails is tried again after a pause
// that doubles with every failure in a row, from the shortest interval up
// to the longest; only the first failure of a row is to be said, and the
// first sync after it.
class CollectSchedule
{
public:
    struct Limits
    {
        int minIntervalS = 60;
        int maxIntervalS = 3600;
    };

    // minIntervalS >= 1 and maxIntervalS >= minIntervalS (the caller checks).
    explicit CollectSchedule(Limits limits);

    struct Next
    {
        int delayS = 0;    // seconds until the next read
        bool say = false;  // a failure: the first of its row; a sync: the first after failures
        int failedRow = 0; // a sync: how many failures came before it in a row
    };

    // A sync that ended at `atMs` (a steady clock in milliseconds) with
    // `newRecords` records the history lacked, from a ring of `ringSize`.
    // `lostSome`: the sync walked the whole ring without meeting a record
    // the history held, so it came too late; the rate is not to be trusted
    // and the shortest interval follows.
    Next afterSync(qint64 atMs, int newRecords, int ringSize, bool lostSome);
    // A sync that failed (no answer, the port held by another program, the
    // history not writable).
    Next afterFailure();

    // Records per hour over the syncs remembered; negative while fewer than
    // two syncs span some time.
    double recordsPerHour() const;

private:
    struct Sample
    {
        qint64 atMs;
        int newRecords;
    };
    static constexpr std::size_t kSamples = 6; // the rate is taken over the last five intervals

    Limits m_limits;
    std::deque<Sample> m_samples;
    int m_failedRow = 0;
    int m_pauseS = 0;
};

} // namespace tamers2
