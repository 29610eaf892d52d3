// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Frames.h"

namespace tamers2 {

namespace {

constexpr quint8 kFirstNumberTag = 0x90;
constexpr quint8 kNumberTag = 0xA0;
constexpr quint8 kDataTag = 0x80;

quint8 nibble(unsigned value, int index) { return quint8((value >> (4 * index)) & 0x0F); }

// Instrument number bytes followed by the command code.
template <std::size_t N> void putHeader(std::array<quint8, N> &frame, quint16 deviceNumber, quint8 command)
{
    frame[0] = quint8(kFirstNumberTag + nibble(deviceNumber, 0));
    for (int i = 1; i < 4; ++i)
        frame[i] = quint8(kNumberTag + nibble(deviceNumber, i));
    frame[4] = command;
}

template <std::size_t N> void putAddress(std::array<quint8, N> &frame, quint16 addressSent)
{
    for (int i = 0; i < 4; ++i)
        frame[5 + i] = quint8(kDataTag + nibble(addressSent, i));
}

bool isHighBank(quint16 address) { return address >= kHighBankFirst; }

quint16 addressSent(quint16 address) { return isHighBank(address) ? quint16(address - kHighBankFirst) : address; }

// The reply's copy of the four number bytes, starting at offset.
template <std::size_t N>
bool numberEchoed(const FrameHeader &header, const std::array<quint8, N> &reply, std::size_t offset)
{
    for (std::size_t i = 0; i < 4; ++i) {
        if (reply[offset + i] != header[i])
            return false;
    }
    return true;
}

// Tens in the high four bits, units in the low four, kept to 8 bits.
quint8 bcd(int n) { return quint8(((n / 10) * 16 + n % 10) & 0xFF); }

} // namespace

FrameHeader BuildHeader(quint16 deviceNumber, quint8 command)
{
    FrameHeader header{};
    putHeader(header, deviceNumber, command);
    return header;
}

ReadRequest BuildReadRequest(quint16 deviceNumber, quint16 address)
{
    ReadRequest request{};
    putHeader(request, deviceNumber, isHighBank(address) ? CmdReadHigh : CmdReadLow);
    putAddress(request, addressSent(address));
    return request;
}

WriteRequest BuildWriteRequest(quint16 deviceNumber, quint16 address, quint8 data)
{
    WriteRequest request{};
    putHeader(request, deviceNumber, isHighBank(address) ? CmdWriteHigh : CmdWriteLow);
    putAddress(request, addressSent(address));
    request[9] = quint8(kDataTag + nibble(data, 0));
    request[10] = quint8(kDataTag + nibble(data, 1));
    return request;
}

quint8 DecodeReadReply(const StepReply &reply) { return quint8((reply[0] & 0x0F) + 16 * (reply[1] & 0x0F)); }

bool WriteReplyMatches(const WriteRequest &request, const StepReply &reply)
{
    return reply[0] == request[9] && reply[1] == request[10];
}

quint8 VersionFromReply(const FrameHeader &header, const VersionReply &reply)
{
    return numberEchoed(header, reply, 1) ? reply[0] : quint8(0);
}

bool SetTimeConfirmed(const FrameHeader &header, const SetTimeReply &reply) { return numberEchoed(header, reply, 0); }

QDateTime ClockFromReply(const FrameHeader &header, const GetTimeReply &reply)
{
    if (!numberEchoed(header, reply, 16))
        return {};
    std::array<int, 16> n{};
    for (std::size_t i = 0; i < n.size(); ++i) {
        if (reply[i] < 0x80)
            return {};
        n[i] = reply[i] & 0x0F;
    }
    // Only three bits of the seconds' tens nibble count; a units nibble
    // above 9 simply adds its value.
    const int seconds = (n[1] & 7) * 10 + n[0];
    const int minutes = n[3] * 10 + n[2];
    const int hours = n[5] * 10 + n[4];
    const int day = n[7] * 10 + n[6];
    const int month = n[9] * 10 + n[8];
    const int year = 2000 + n[13] * 10 + n[12];
    if (!QDate::isValid(year, month, day) || !QTime::isValid(hours, minutes, seconds))
        return {};
    // The instrument's clock is a plain wall-clock reading with no time zone:
    // kept as such, a reading inside a daylight-saving gap stays valid and
    // adding a second adds exactly one second.
    return QDateTime(QDate(year, month, day), QTime(hours, minutes, seconds), Qt::UTC);
}

quint16 EchoedNumber(const quint8 *numberBytes)
{
    unsigned number = 0;
    for (int i = 3; i >= 0; --i)
        number = number * 16 + (numberBytes[i] & 0x0F);
    return quint16(number);
}

ClockBytes BuildClockBytes(const QDateTime &now)
{
    const QDate date = now.date();
    const QTime time = now.time();
    // The instrument counts weekdays from Sunday = 1; Qt from Monday = 1.
    const int weekday = date.dayOfWeek() % 7 + 1;
    return {bcd(time.second()), bcd(time.minute()), bcd(time.hour()),        bcd(date.day()),
            bcd(date.month()),  quint8(weekday),    bcd(date.year() - 2000), 0};
}

} // namespace tamers2
