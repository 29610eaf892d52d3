// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include "model/MemoryImage.h"

#include "sim/RequestParser.h"
#include "sim/SimInstrument.h"

#include <optional>
#include <random>
#include <vector>

namespace tamers2::sim {

// What the simulated instrument holds (memory, number, version code, running
// clock, faults to play) and how it answers one request. No I/O and no
// locking: the owner serialises every call.
class InstrumentState
{
public:
    explicit InstrumentState(const SimOptions &options);

    // The reply bytes for a request, or nothing when the instrument stays silent.
    std::optional<std::vector<quint8>> answer(const Request &request);
    // The bytes a reply to this command takes on the line when nothing is wrong.
    static int ReplyLength(quint8 command);

    const MemoryImage &memory() const { return m_memory; }
    void setMemory(const MemoryImage &image) { m_memory = image; }
    const SimOptions &options() const { return m_options; }
    void setOptions(const SimOptions &options);
    QDateTime clock() const;
    int stepCount() const { return m_steps; }

private:
    void setClock(const QDateTime &localTime);
    bool muted() const;
    std::vector<quint8> numberBytes(bool wrong) const;
    // Image address of a read or write, or -1 beyond the image.
    static int ImageAddress(const Request &request);

    SimOptions m_options;
    MemoryImage m_memory{};
    // The clock runs as wall-clock fields (kept in UTC, so no daylight-saving
    // jump moves it) advanced by the monotonic time since it was last set.
    QDateTime m_clockBase;
    SteadyClock::time_point m_clockSetAt;
    int m_steps = 0;
    int m_stepRequests = 0; // read/write requests answered or dropped, for dropReplyOfStep
    std::minstd_rand m_random{20240305};
};

} // namespace tamers2::sim
