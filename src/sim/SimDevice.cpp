// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimDevice.h"

#include "sim/Measurements.h"

#include <utility>

namespace tamers2::sim {

namespace {

// Bits a character takes on the line: start, 8 data, parity, stop.
constexpr long long kBitsPerCharacter = 11;

} // namespace

SimDevice::SimDevice(const SimOptions &options)
    : SimDevice(std::vector<SimOptions>{options})
{
}

SimDevice::SimDevice(const std::vector<SimOptions> &instruments)
    : m_states(instruments.begin(), instruments.end())
{
    // The members without a number use front(), which is undefined on an empty vector. Q_ASSERT
    // checks this only in builds that keep assertions.
    Q_ASSERT(!m_states.empty());
}

const InstrumentState *SimDevice::find(quint16 number) const
{
    // The caller must hold m_mutex, as the search does not lock. The first match wins, so of two
    // instruments with equal numbers the later one would never be reached.
    for (const InstrumentState &state : m_states) {
        if (state.options().deviceNumber == number)
            return &state;
    }
    return nullptr;
}

InstrumentState *SimDevice::find(quint16 number)
{
    // std::as_const picks the const overload; without it this function would call itself without
    // end. Casting const away is sound because *this is not const here.
    return const_cast<InstrumentState *>(std::as_const(*this).find(number));
}

std::optional<SimDevice::Reply> SimDevice::answer(const Request &request)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Counted before the lookup, so requests for a number not on the line and requests left
    // unanswered count too.
    ++m_requests;
    InstrumentState *state = find(request.deviceNumber);
    if (!state)
        return std::nullopt;
    // An instrument that stays silent leaves m_lineFreeAt as it was, so its request takes no line
    // time.
    std::optional<std::vector<quint8>> bytes = state->answer(request);
    if (!bytes)
        return std::nullopt;

    const SimOptions &options = state->options();
    SteadyClock::time_point due = request.firstByteAt;
    if (options.lineBaud > 0) {
        // Whole nanoseconds: at 9600 baud 11000000000 / 9600 gives 1145833 ns, about 1.15 ms a
        // character.
        const auto characterTime = std::chrono::nanoseconds(kBitsPerCharacter * 1000000000LL / options.lineBaud);
        // The line carries one character at a time: a request sent while the
        // last reply is still on it starts after that reply. One that follows
        // within a character time is taken to follow it directly, since the
        // line's time is simulated, not the wake-ups of its two ends: the
        // replies of a long transfer keep to the line's schedule and do not drift.
        if (m_lineFreeAt > due - characterTime)
            due = m_lineFreeAt;
        // The reply's share comes from the command, not from the size of the bytes returned. At
        // 9600 baud, 8 characters in all add about 9.17 ms.
        const int characters = request.length + InstrumentState::ReplyLength(request.command);
        due += characters * characterTime;
    }
    // The delay applies without line timing as well; the reply is then due that long after the
    // request's first byte. It also goes into m_lineFreeAt, so under line timing it holds back a
    // request sent before this reply is out.
    due += std::chrono::milliseconds(options.faults.replyDelayMs);
    m_lineFreeAt = due;
    return Reply{std::move(*bytes), due};
}

std::vector<quint16> SimDevice::numbers() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<quint16> numbers;
    for (const InstrumentState &state : m_states)
        numbers.push_back(state.options().deviceNumber);
    return numbers;
}

MemoryImage SimDevice::memory() const
{
    // The lock is held until the return value has been built, so the caller gets a copy no other
    // thread is changing.
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_states.front().memory();
}

void SimDevice::setMemory(const MemoryImage &image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (InstrumentState &state : m_states)
        state.setMemory(image);
}

void SimDevice::takeMeasurements(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // One lock spans reading, changing and storing each image, so no request is answered in
    // between and no write is lost.
    for (InstrumentState &state : m_states) {
        MemoryImage image = state.memory();
        TakeMeasurements(image, count);
        state.setMemory(image);
    }
}

SimOptions SimDevice::options() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_states.front().options();
}

void SimDevice::setOptions(const SimOptions &options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The number in the options is passed on as given, unlike in the overload that takes a number.
    m_states.front().setOptions(options);
}

QDateTime SimDevice::clock() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_states.front().clock();
}

int SimDevice::stepCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_states.front().stepCount();
}

MemoryImage SimDevice::memory(quint16 number) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const InstrumentState *state = find(number);
    return state ? state->memory() : MemoryImage{};
}

void SimDevice::setMemory(quint16 number, const MemoryImage &image)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (InstrumentState *state = find(number))
        state->setMemory(image);
}

std::optional<SimOptions> SimDevice::options(quint16 number) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const InstrumentState *state = find(number);
    return state ? std::optional<SimOptions>(state->options()) : std::nullopt;
}

void SimDevice::setOptions(quint16 number, const SimOptions &options)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (InstrumentState *state = find(number)) {
        // The number argument overrides the one in the options, so the instrument stays reachable
        // under it and cannot take another's number.
        SimOptions numbered = options;
        numbered.deviceNumber = number;
        state->setOptions(numbered);
    }
}

int SimDevice::requestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests;
}

std::vector<SimOptions> NumberedInstruments(const std::vector<quint16> &numbers, const SimOptions &each)
{
    std::vector<SimOptions> instruments;
    // Numbers 3 and 7 give two copies of `each`, numbered 3 and 7 in that order. Duplicates are
    // kept, and an empty list gives an empty result, which SimDevice does not accept.
    for (const quint16 number : numbers) {
        instruments.push_back(each);
        instruments.back().deviceNumber = number;
    }
    return instruments;
}

} // namespace tamers2::sim
