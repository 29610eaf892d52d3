// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/InstrumentState.h"

#include "model/MemoryMap.h"

#include "protocol/Commands.h"

namespace tamers2::sim {

namespace {

// Gives -1 when either nibble is above 9, as in 0x3A; 0x45 gives 45.
int FromBcd(quint8 byte)
{
    const int tens = byte >> 4;
    const int units = byte & 0x0F;
    return tens <= 9 && units <= 9 ? tens * 10 + units : -1;
}

quint8 ToBcd(int value) { return quint8(((value / 10) % 10) << 4 | (value % 10)); }

// The byte the stray-byte fault adds: tagged like a reply nibble, so nothing
// but its position tells it from one.
constexpr quint8 kStrayByte = 0x85;

// 1 = Sunday .. 7 = Saturday, as the instrument counts.
int InstrumentDayOfWeek(const QDate &date) { return date.dayOfWeek() % 7 + 1; }

} // namespace

InstrumentState::InstrumentState(const SimOptions &options)
    : m_options(options)
{
    setClock(options.clockStart.isValid() ? options.clockStart : QDateTime::currentDateTime());
}

void InstrumentState::setOptions(const SimOptions &options)
{
    // Compared before m_options is overwritten. Passing the same start again leaves the clock
    // running, as does an invalid one; memory and step counts carry over in any case.
    const bool clockChanged = options.clockStart != m_options.clockStart;
    m_options = options;
    if (clockChanged && options.clockStart.isValid())
        setClock(options.clockStart);
}

void InstrumentState::setClock(const QDateTime &localTime)
{
    // Takes the date and time fields as they read and labels them UTC, without converting; clock()
    // hands the advanced fields back as local time.
    m_clockBase = QDateTime(localTime.date(), localTime.time(), Qt::UTC);
    m_clockSetAt = SteadyClock::now();
}

QDateTime InstrumentState::clock() const
{
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(SteadyClock::now() - m_clockSetAt);
    const QDateTime fields = m_clockBase.addMSecs(elapsed.count());
    return QDateTime(fields.date(), fields.time());
}

// The version reply is the code plus four number bytes; the clock reply is eight clock bytes as
// sixteen nibbles, plus the number.
int InstrumentState::ReplyLength(quint8 command)
{
    switch (command) {
    case CmdReadLow:
    case CmdReadHigh:
    case CmdWriteLow:
    case CmdWriteHigh:
        return 2;
    case CmdGetVersion:
        return 5;
    case CmdSetTime:
        return 4;
    case CmdGetTime:
        return 20;
    default:
        return 0;
    }
}

bool InstrumentState::muted() const
{
    const SimFaults &faults = m_options.faults;
    // A negative muteAfterSteps turns this fault off and 0 silences from the start. A muted
    // instrument counts no more steps, so it stays silent until the options change.
    return faults.mute || (faults.muteAfterSteps >= 0 && m_steps >= faults.muteAfterSteps);
}

std::vector<quint8> InstrumentState::numberBytes(bool wrong) const
{
    // Another instrument's number differs in its lowest nibble.
    const quint16 number = wrong ? quint16(m_options.deviceNumber ^ 1) : m_options.deviceNumber;
    // Lowest nibble first, the first byte tagged 0x90 and the others 0xA0: number 0x1234 goes out
    // as 0x94 0xA3 0xA2 0xA1.
    return {quint8(0x90 | (number & 0x0F)), quint8(0xA0 | ((number >> 4) & 0x0F)),
            quint8(0xA0 | ((number >> 8) & 0x0F)), quint8(0xA0 | ((number >> 12) & 0x0F))};
}

int InstrumentState::ImageAddress(const Request &request)
{
    const bool high = request.command == CmdReadHigh || request.command == CmdWriteHigh;
    const int address = request.address + (high ? kLowBankSize : 0);
    return address < kImageSize ? address : -1;
}

// Builds the whole reply first and only then applies the faults that shorten, lengthen or drop it.
// A request for another number, or one met while muted, changes no state.
std::optional<std::vector<quint8>> InstrumentState::answer(const Request &request)
{
    if (request.deviceNumber != m_options.deviceNumber || muted())
        return std::nullopt;

    const SimFaults &faults = m_options.faults;
    std::vector<quint8> reply;
    switch (request.command) {
    case CmdReadLow:
    case CmdReadHigh: {
        const int address = ImageAddress(request);
        if (address < 0)
            return std::nullopt;
        const quint8 value = m_memory[std::size_t(address)];
        auto tag = [&]() -> quint8 { return faults.randomHighNibbles ? quint8(m_random() & 0xF0) : quint8(0x80); };
        // Low nibble first: without the random tags, 0x3C is sent as 0x8C 0x83.
        reply = {quint8(tag() | (value & 0x0F)), quint8(tag() | (value >> 4))};
        ++m_steps;
        break;
    }
    case CmdWriteLow:
    case CmdWriteHigh: {
        const int address = ImageAddress(request);
        if (address < 0)
            return std::nullopt;
        m_memory[std::size_t(address)] = request.data;
        // The flip follows the store, so 0x10 written to the bad cell reads back as 0x11, while
        // the echo below still repeats the bytes received.
        if (address == faults.badCell)
            m_memory[std::size_t(address)] ^= 0x01;
        reply = {request.dataBytes[0], request.dataBytes[1]};
        if (faults.wrongWriteEcho) {
            // The bare nibbles without their tags: same values, different bytes.
            reply[0] &= 0x0F;
            reply[1] &= 0x0F;
        }
        ++m_steps;
        break;
    }
    case CmdGetVersion:
        reply = numberBytes(faults.wrongEcho);
        reply.insert(reply.begin(), m_options.versionCode);
        break;
    case CmdSetTime: {
        const auto &c = request.clockBytes;
        // A bad BCD year would come out as 1999 and still make a valid date, so the year byte is
        // tested on its own below. The other fields become invalid through their -1.
        const QDate date(2000 + FromBcd(c[6]), FromBcd(c[4]), FromBcd(c[3]));
        const QTime time(FromBcd(c[2]), FromBcd(c[1]), FromBcd(c[0]));
        // The instrument confirms whatever it got; a clock it cannot run is not taken.
        if (date.isValid() && time.isValid() && FromBcd(c[6]) >= 0)
            setClock(QDateTime(date, time));
        reply = numberBytes(faults.wrongEcho);
        break;
    }
    case CmdGetTime: {
        const QDateTime now = clock();
        const QDate date = now.date();
        const QTime time = now.time();
        // The same byte order as CmdSetTime takes. The double modulo keeps the year within 0..99
        // before 2000 too: 1999 gives 99.
        const quint8 clockBytes[8] = {ToBcd(time.second()),
                                      ToBcd(time.minute()),
                                      ToBcd(time.hour()),
                                      ToBcd(date.day()),
                                      ToBcd(date.month()),
                                      quint8(InstrumentDayOfWeek(date)),
                                      ToBcd(((date.year() - 2000) % 100 + 100) % 100),
                                      0};
        for (quint8 byte : clockBytes) {
            reply.push_back(quint8(0x80 | (byte & 0x0F)));
            reply.push_back(quint8(0x80 | (byte >> 4)));
        }
        const auto number = numberBytes(faults.wrongEcho);
        reply.insert(reply.end(), number.begin(), number.end());
        break;
    }
    default:
        return std::nullopt;
    }
    if (faults.shortReply)
        reply.pop_back();
    const bool step = request.command == CmdReadLow || request.command == CmdReadHigh || request.command == CmdWriteLow
                      || request.command == CmdWriteHigh;
    // m_steps already includes this request, so steps count from 1. Without the step test, a
    // version or clock request, which leaves m_steps alone, could get the stray byte as well.
    if (step && m_steps == faults.strayByteAfterStep)
        reply.push_back(kStrayByte);
    // The reply is dropped after the work is done: a write stays in memory though nothing is sent.
    // A repeated request has the next count and so is not dropped.
    if (step && ++m_stepRequests == faults.dropReplyOfStep)
        return std::nullopt;
    return reply;
}

} // namespace tamers2::sim
