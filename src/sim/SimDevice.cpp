// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimDevice.h"

namespace tamers2::sim {

namespace {

// Bits a character takes on the line: start, 8 data, parity, stop.
constexpr long long kBitsPerCharacter = 11;

} // namespace

SimDevice::SimDevice(const SimOptions &options)
    : m_state(options)
{
}

std::optional<SimDevice::Reply> SimDevice::answer(const Request &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::optional<std::vector<quint8>> bytes = m_state.answer(request);
    if (!bytes)
        return std::nullopt;

    const SimOptions &options = m_state.options();
    SteadyClock::time_point due = request.firstByteAt;
    if (options.lineBaud > 0) {
        const auto characterTime = std::chrono::nanoseconds(kBitsPerCharacter * 1000000000LL / options.lineBaud);
        // The line carries one character at a time: a request sent while the
        // last reply is still on it starts after that reply. One that follows
        // within a character time is taken to follow it directly, since the
        // line's time is simulated, not the wake-ups of its two ends: the
        // replies of a long transfer keep to the line's schedule and do not drift.
        if (m_lineFreeAt > due - characterTime)
            due = m_lineFreeAt;
        const int characters = request.length + InstrumentState::ReplyLength(request.command);
        due += characters * characterTime;
    }
    due += std::chrono::milliseconds(options.faults.replyDelayMs);
    m_lineFreeAt = due;
    return Reply{std::move(*bytes), due};
}

MemoryImage SimDevice::memory() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.memory();
}

void SimDevice::setMemory(const MemoryImage &image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.setMemory(image);
}

SimOptions SimDevice::options() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.options();
}

void SimDevice::setOptions(const SimOptions &options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_state.setOptions(options);
}

QDateTime SimDevice::clock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.clock();
}

int SimDevice::stepCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.stepCount();
}

int SimDevice::requestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_state.requestCount();
}

} // namespace tamers2::sim
