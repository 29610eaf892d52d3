// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace tamers2 {

// How a network port carries the line.
enum class NetworkPortKind {
    Raw,     // tcp:// or socket://: the bytes as they are; the device server's serial side is set by hand
    Rfc2217, // rfc2217://: Telnet with the com port option; the program sets the server's serial side
};

// A port reached over the network: a serial device server or ser2net.
struct NetworkAddress
{
    NetworkPortKind kind = NetworkPortKind::Raw;
    QString host; // a name or an address; an IPv6 address without its brackets
    quint16 port = 0;
};

// True when the name asks for a network port (it starts with tcp://,
// socket:// or rfc2217://, in any case), whether or not the rest is valid.
bool IsNetworkPortName(const QString &name);

// The address of a network port name such as rfc2217://10.0.0.5:2001 or
// tcp://[fe80::1]:4001; nothing when the name is no such port or its host or
// port (1..65535) is not valid.
std::optional<NetworkAddress> ParseNetworkPort(const QString &name);

// How far a network port name typed into a field has come, for validating as
// it is typed: Acceptable when ParseNetworkPort takes it, Intermediate when
// typing on can still make it so, PortOutOfRange for a whole address whose
// port number, digits without a leading zero, is above 65535, Invalid
// otherwise.
enum class TypedAddress { Invalid, Intermediate, PortOutOfRange, Acceptable };
TypedAddress CheckTypedAddress(const QString &text);

// The kind's name for traces and messages: "raw TCP" or "RFC 2217".
const char *NetworkPortKindName(NetworkPortKind kind);

} // namespace tamers2
