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

// The simulated instruments of one line apart from the line itself: what
// each holds, how it answers and when each answer is complete on the line.
// Usually one instrument; several share the line as on RS-485, each with its
// own number, memory, clock, counters and faults, and a request for a number
// none of them has goes unanswered. The pseudo-terminal of SimInstrument and
// the in-process SimSerialPort both reach them through answer(). Every member
// is thread-safe.
class SimDevice
{
public:
    explicit SimDevice(const SimOptions &options = {});
    // One instrument per element, in that order; at least one, their numbers
    // all different. The line's pace is each answering instrument's lineBaud.
    explicit SimDevice(const std::vector<SimOptions> &instruments);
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

    // The instruments' numbers, in the order given.
    std::vector<quint16> numbers() const;

    // Without a number: the first instrument, the only one of a line of one;
    // setMemory() and takeMeasurements() act on every instrument.
    MemoryImage memory() const;
    void setMemory(const MemoryImage &image);
    // The instruments take `count` new measurements into their archive rings.
    void takeMeasurements(int count);
    SimOptions options() const;
    // Takes effect from the next request; a changed clockStart sets the clock anew.
    void setOptions(const SimOptions &options);
    // The instrument clock as it runs now.
    QDateTime clock() const;
    // Read and write steps answered so far.
    int stepCount() const;

    // The memory of the instrument numbered `number`; one not on the line
    // holds only zeros and takes nothing.
    MemoryImage memory(quint16 number) const;
    void setMemory(quint16 number, const MemoryImage &image);
    // The options of the instrument numbered `number`; setting them for a
    // number not on the line does nothing.
    std::optional<SimOptions> options(quint16 number) const;
    void setOptions(quint16 number, const SimOptions &options);

    // Requests received on the line so far, of every command and number, answered or not.
    int requestCount() const;

private:
    InstrumentState *find(quint16 number);
    const InstrumentState *find(quint16 number) const;

    mutable std::mutex m_mutex;
    std::vector<InstrumentState> m_states;
    int m_requests = 0;
    // Under line timing: when the last reply's final character left the line.
    SteadyClock::time_point m_lineFreeAt;
};

// Options for instruments numbered `numbers` on one line, each as `each`
// apart from its number.
std::vector<SimOptions> NumberedInstruments(const std::vector<quint16> &numbers, const SimOptions &each);

} // namespace tamers2::sim
