// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QtGlobal>

#include "protocol/Commands.h"

#include <array>

namespace tamers2 {

// The bytes of the instrument's line protocol: building every request and
// judging every reply. No I/O here; the transfer component runs the exchanges.

using FrameHeader = std::array<quint8, 5>;
using ReadRequest = std::array<quint8, 9>;
using WriteRequest = std::array<quint8, 11>;
using StepReply = std::array<quint8, 2>;
using ClockBytes = std::array<quint8, 8>;
using VersionReply = std::array<quint8, 5>;
using SetTimeReply = std::array<quint8, 4>;
using GetTimeReply = std::array<quint8, 20>;

// First address of the high bank; high-bank addresses go on the line less this.
constexpr quint16 kHighBankFirst = 2048;

// Four number bytes (tagged nibbles, least significant first) and the command code.
FrameHeader BuildHeader(quint16 deviceNumber, quint8 command);

// One-byte read and write steps, with the bank chosen from the address.
ReadRequest BuildReadRequest(quint16 deviceNumber, quint16 address);
WriteRequest BuildWriteRequest(quint16 deviceNumber, quint16 address, quint8 data);

// The data byte of a read reply: the two low nibbles, low first; tags ignored.
quint8 DecodeReadReply(const StepReply &reply);
// A write reply must repeat the request's two data bytes exactly.
bool WriteReplyMatches(const WriteRequest &request, const StepReply &reply);

// The version code of a reply; 0 when its number bytes are not the header's.
quint8 VersionFromReply(const FrameHeader &header, const VersionReply &reply);
// True when the reply repeats the header's number bytes.
bool SetTimeConfirmed(const FrameHeader &header, const SetTimeReply &reply);
// The instrument clock of a reply as a wall-clock reading (held as Qt::UTC, no
// zone: it stays valid in a daylight-saving gap); null when the number bytes
// differ, a clock byte lacks its high bit, or the fields are no valid date
// and time of day.
QDateTime ClockFromReply(const FrameHeader &header, const GetTimeReply &reply);

// The instrument number carried by four number bytes of a reply (low
// nibbles, least significant first; tags ignored).
quint16 EchoedNumber(const quint8 *numberBytes);

// The clock data sent after the set-time header. Date and time come from the
// one value given, so a reading taken at midnight cannot mix two days.
ClockBytes BuildClockBytes(const QDateTime &now);

} // namespace tamers2
