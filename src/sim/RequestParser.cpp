// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/RequestParser.h"

#include "protocol/Commands.h"

namespace tamers2::sim {

namespace {

// Keeps incoming bytes with their arrival times and cuts request frames off the front of that
// queue. feed() appends, next() removes one complete frame per call, and dropStalled() discards
// bytes that have waited too long. A start that is valid so far stays queued between calls, so a
// frame may arrive in any number of pieces. The caller repeats next() until it returns nothing,
// since one feed can complete several frames.
constexpr int kHeaderLength = 5;

bool HasTag(quint8 byte, quint8 tag) { return (byte & 0xF0) == tag; }

// Payload bytes after the header, or -1 for a code the instrument does not know.
int PayloadLength(quint8 command)
{
    switch (command) {
    case CmdReadLow:
    case CmdReadHigh:
        return 4;
    case CmdWriteLow:
    case CmdWriteHigh:
        return 6;
    case CmdSetTime:
        return 8;
    case CmdGetVersion:
    case CmdGetTime:
        return 0;
    default:
        return -1;
    }
}

// Address and data nibbles carry the tag 0x8; the clock bytes are raw.
bool PayloadTagged(quint8 command) { return command != CmdSetTime; }

} // namespace

void RequestParser::feed(const quint8 *bytes, std::size_t count, SteadyClock::time_point arrivedAt)
{
    // All bytes of one call share one arrival time, which later serves for both the stall limit
    // and the reply timing.
    for (std::size_t i = 0; i < count; ++i)
        m_bytes.push_back({bytes[i], arrivedAt});
}

std::optional<Request> RequestParser::next()
{
    for (;;) {
        while (!m_bytes.empty() && !HasTag(m_bytes.front().value, 0x90))
            m_bytes.pop_front();
        if (m_bytes.empty())
            return std::nullopt;

        const std::size_t available = m_bytes.size();
        auto at = [this](std::size_t i) { return m_bytes[i].value; };

        bool broken = false;
        // Checks only the bytes already here, so a wrong tag is found at once instead of after a
        // full header.
        for (std::size_t i = 1; i < 4 && i < available && !broken; ++i)
            broken = !HasTag(at(i), 0xA0);
        if (broken) {
            // Only the first byte goes, as a real frame may begin inside the broken one: in 95 91
            // A0 A0 A0, the second byte is the true start.
            m_bytes.pop_front();
            continue;
        }
        if (available < kHeaderLength)
            return std::nullopt;

        const quint8 command = at(4);
        const int payload = PayloadLength(command);
        if (payload < 0) {
            m_bytes.pop_front();
            continue;
        }
        const std::size_t frameLength = kHeaderLength + std::size_t(payload);
        if (PayloadTagged(command)) {
            // Clock bytes skip this check because they may hold any value, even one that looks
            // like a frame start.
            for (std::size_t i = kHeaderLength; i < frameLength && i < available && !broken; ++i)
                broken = !HasTag(at(i), 0x80);
            if (broken) {
                m_bytes.pop_front();
                continue;
            }
        }
        if (available < frameLength)
            return std::nullopt;

        Request request;
        for (int i = 0; i < 4; ++i) {
            request.numberBytes[i] = at(i);
            // Lowest nibble first: 94 A3 A2 A1 gives 0x1234.
            request.deviceNumber |= quint16((at(i) & 0x0F) << (4 * i));
        }
        request.command = command;
        request.length = int(frameLength);
        request.firstByteAt = m_bytes.front().at;
        if (command == CmdSetTime) {
            for (int i = 0; i < 8; ++i)
                request.clockBytes[i] = at(kHeaderLength + i);
        } else if (payload >= 4) {
            for (int i = 0; i < 4; ++i)
                request.address |= quint16((at(kHeaderLength + i) & 0x0F) << (4 * i));
            if (payload == 6) {
                // The data nibbles follow 5 header bytes and 4 address nibbles, low one first: 8C
                // 83 gives 0x3C.
                request.dataBytes = {at(9), at(10)};
                request.data = quint8((at(9) & 0x0F) | ((at(10) & 0x0F) << 4));
            }
        }
        // Later bytes stay queued for the next call. The request has copied all it needs by now,
        // its arrival time included.
        m_bytes.erase(m_bytes.begin(), m_bytes.begin() + std::ptrdiff_t(frameLength));
        return request;
    }
}

std::optional<SteadyClock::time_point> RequestParser::dropStalled(SteadyClock::time_point now)
{
    // Age is judged byte by byte, so newer bytes of a stalled frame can remain, and next() then
    // looks for a start among them. Complete frames age as well, so they have to be taken out with
    // next() first.
    while (!m_bytes.empty() && now - m_bytes.front().at >= kStallLimit)
        m_bytes.pop_front();
    if (m_bytes.empty())
        return std::nullopt;
    return m_bytes.front().at + kStallLimit;
}

} // namespace tamers2::sim
