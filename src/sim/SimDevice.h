// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include "model/MemoryImage.h"

#include "sim/InstrumentState.h"
#include "sim/RequestParser.h"
#include "sim/SimInstrument.h"

#include <mutex>
#include <optional>
#include <vector>

namespace tamers2::sim {

// The simulated instrument apart from any line: what it holds, how it answers
// and when each answer is complete on the line. The pseudo-terminal of
// SimInstrument and the in-process SimSerialPort both reach it through
// answer(). Every member is thread-safe.
class SimDevice
{
public:
    explicit SimDevice(const SimOptions &options = {});
    SimDevice(const SimDevice &) = delete;
    SimDevice &operator=(const SimDevice &) = delete;

    struct Reply
    {
        std::vector<quint8> bytes;
        // When the reply's last byte has arrived at the program: the line time
        // of request and reply under options().lineBaud (after any reply still
        // on the line), plus the fault's delay. At once without line timing.
        SteadyClock::time_point due;
    };
    // The answer to one request; nothing when the instrument stays silent.
    std::optional<Reply> answer(const Request &request);

    MemoryImage memory() const;
    void setMemory(const MemoryImage &image);
    // The instrument takes `count` new measurements into its archive ring.
    void takeMeasurements(int count);
    SimOptions options() const;
    // Takes effect from the next request; a changed clockStart sets the clock anew.
    void setOptions(const SimOptions &options);
    // The instrument clock as it runs now.
    QDateTime clock() const;
    // Read and write steps answered so far.
    int stepCount() const;
    // Requests received so far, of every command, answered or not.
    int requestCount() const;

private:
    mutable std::mutex m_mutex;
    InstrumentState m_state;
    // Under line timing: when the last reply's final character left the line.
    SteadyClock::time_point m_lineFreeAt;
};

} // namespace tamers2::sim
