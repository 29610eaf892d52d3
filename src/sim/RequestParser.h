// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>
#include <chrono>
#include <cstddef>
#include <deque>
#include <optional>

namespace tamers2::sim {

using SteadyClock = std::chrono::steady_clock;

// One request frame as the instrument received it.
struct Request
{
    std::array<quint8, 4> numberBytes{}; // the four tagged number bytes, as sent
    quint16 deviceNumber = 0;
    quint8 command = 0;
    quint16 address = 0;                 // read and write: the address as sent
    std::array<quint8, 2> dataBytes{};   // write: the two tagged data nibbles, as sent
    quint8 data = 0;                     // write: the data byte they carry
    std::array<quint8, 8> clockBytes{};  // set time: the raw clock bytes
    int length = 0;                      // bytes the frame took on the line
    SteadyClock::time_point firstByteAt; // when its first byte arrived
};

// Cuts the byte stream from the program into request frames. A frame starts
// with a 0x9X byte and three 0xAX bytes (the instrument number, least
// significant nibble first), then a known command code and its payload. Bytes
// that cannot belong to a frame are dropped one by one until the next 0x9X, so
// the parser falls back into step after garbage or a broken frame.
class RequestParser
{
public:
    // A frame still incomplete this long after its first byte is dropped.
    static constexpr std::chrono::milliseconds kStallLimit{1000};

    void feed(const quint8 *bytes, std::size_t count, SteadyClock::time_point arrivedAt);
    // The next complete frame, if one is buffered.
    std::optional<Request> next();
    // Drops the start of a frame that has stalled; returns when the frame
    // still waiting would stall, or nothing when no bytes wait.
    std::optional<SteadyClock::time_point> dropStalled(SteadyClock::time_point now);

private:
    struct Received
    {
        quint8 value;
        SteadyClock::time_point at;
    };
    std::deque<Received> m_bytes;
};

} // namespace tamers2::sim
