// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/NetworkAddress.h"

#include <QHostAddress>
#include <QStringList>

#include <algorithm>
#include <cctype>

namespace tamers2 {

namespace {

// Recognises network port names by their scheme, splits the rest into host and port, and validates
// both. ParseNetworkPort() gives a finished address or nothing, while CheckTypedAddress() uses the
// same table, splitter and checks to tell a half-typed name from a hopeless one. Sharing them
// keeps the field's verdict in line with what the parser accepts.
struct Scheme
{
    QLatin1String prefix;
    NetworkPortKind kind;
};

const Scheme kSchemes[] = {
    {QLatin1String("tcp://"), NetworkPortKind::Raw},
    {QLatin1String("socket://"), NetworkPortKind::Raw},
    {QLatin1String("rfc2217://"), NetworkPortKind::Rfc2217},
};

const Scheme *SchemeOf(const QString &name)
{
    for (const Scheme &scheme : kSchemes) {
        if (name.startsWith(scheme.prefix, Qt::CaseInsensitive))
            return &scheme;
    }
    return nullptr;
}

// A host name as DNS allows it: labels of ASCII letters, digits and inner hyphens.
bool ValidHostName(const QString &host)
{
    if (host.isEmpty() || host.size() > 253)
        return false;
    const QStringList labels = host.split(QLatin1Char('.'));
    for (int i = 0; i < labels.size(); ++i) {
        const QString &label = labels[i];
        // One trailing dot is a fully qualified name.
        if (label.isEmpty())
            return i == labels.size() - 1 && i > 0;
        if (label.size() > 63 || label.startsWith(QLatin1Char('-')) || label.endsWith(QLatin1Char('-')))
            return false;
        for (const QChar c : label) {
            if (!((c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c.toLatin1() >= 'a' && c.toLatin1() <= 'z')
                  || (c.toLatin1() >= 'A' && c.toLatin1() <= 'Z') || c == QLatin1Char('-')))
                return false;
        }
    }
    return true;
}

// Characters that may still grow into a host. An IPv6 address may end in a
// zone after '%' (fe80::1%eth0), which the parser takes.
bool HostCharacters(const QString &text, bool bracketed)
{
    bool zone = false;
    for (const QChar c : text) {
        const char l = c.toLatin1();
        const auto u = static_cast<unsigned char>(l);
        bool ok = false;
        if (!bracketed)
            ok = std::isalnum(u) || l == '-' || l == '.';
        else if (zone)
            ok = std::isalnum(u) || l == '-' || l == '_' || l == '.';
        else if (l == '%')
            ok = zone = true;
        else
            ok = std::isxdigit(u) || l == ':' || l == '.';
        if (!ok || c.unicode() > 127)
            return false;
    }
    return true;
}

// Qt takes any text as an address's zone; only the characters above are
// taken, so that every address taken can be typed.
bool ValidIpv6(const QString &host)
{
    QHostAddress address;
    return HostCharacters(host, true) && address.setAddress(host)
           && address.protocol() == QAbstractSocket::IPv6Protocol;
}

// The host and port text after the scheme, split at the port's colon;
// false when the text has no colon outside brackets.
bool SplitHostPort(const QString &rest, QString *host, QString *port, bool *bracketed)
{
    *bracketed = rest.startsWith(QLatin1Char('['));
    if (*bracketed) {
        const int close = rest.indexOf(QLatin1Char(']'));
        if (close < 0) {
            *host = rest.mid(1);
            // The unclosed host is still handed back, so that CheckTypedAddress() can judge the
            // characters typed so far.
            return false;
        }
        *host = rest.mid(1, close - 1);
        if (rest.size() == close + 1)
            return false;
        // In "[fe80::1]:4001" the bracket closes at index 8, so the host is the 7 characters from
        // index 1 and the port starts at index 10.
        if (rest.at(close + 1) != QLatin1Char(':')) {
            *port = QStringLiteral("x"); // anything after the bracket but a colon
            return true;
        }
        *port = rest.mid(close + 2);
        return true;
    }
    // The first colon splits, so an IPv6 address without brackets, such as "fe80::1", leaves ":1"
    // as its port and is refused later.
    const int colon = rest.indexOf(QLatin1Char(':'));
    if (colon < 0) {
        *host = rest;
        return false;
    }
    *host = rest.left(colon);
    *port = rest.mid(colon + 1);
    return true;
}

} // namespace

bool IsNetworkPortName(const QString &name) { return SchemeOf(name) != nullptr; }

std::optional<NetworkAddress> ParseNetworkPort(const QString &name)
{
    const Scheme *scheme = SchemeOf(name);
    if (!scheme)
        return std::nullopt;
    QString host, port;
    bool bracketed = false;
    if (!SplitHostPort(name.mid(scheme->prefix.size()), &host, &port, &bracketed))
        return std::nullopt;
    if (bracketed ? !ValidIpv6(host) : !ValidHostName(host))
        return std::nullopt;
    // Digits only: no sign, no blanks, no leading zeros that toUInt would take.
    bool ok = false;
    const uint number = port.toUInt(&ok, 10);
    // toUInt() alone would take "+80" or "080"; the extra tests refuse both. The range test also
    // makes the cast to quint16 below lossless.
    if (!ok || port.isEmpty() || port.startsWith(QLatin1Char('0')) || number < 1 || number > 65535
        || !std::all_of(port.cbegin(), port.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return std::nullopt;
    return NetworkAddress{scheme->kind, host, quint16(number)};
}

TypedAddress CheckTypedAddress(const QString &text)
{
    const Scheme *scheme = SchemeOf(text);
    if (!scheme) {
        for (const Scheme &each : kSchemes) {
            if (QString(each.prefix).startsWith(text, Qt::CaseInsensitive))
                return TypedAddress::Intermediate;
        }
        return TypedAddress::Invalid;
    }
    if (ParseNetworkPort(text))
        return TypedAddress::Acceptable;
    QString host, port;
    bool bracketed = false;
    const bool hasPort = SplitHostPort(text.mid(scheme->prefix.size()), &host, &port, &bracketed);
    if (!HostCharacters(host, bracketed))
        return TypedAddress::Invalid;
    if (!hasPort)
        return TypedAddress::Intermediate;
    // The host is finished once its colon is typed.
    if (bracketed ? !ValidIpv6(host) : !ValidHostName(host))
        return TypedAddress::Invalid;
    if (port.isEmpty())
        return TypedAddress::Intermediate;
    // Shown refused rather than kept from the field digit by digit: 70000
    // must not become 7000.
    if (!port.startsWith(QLatin1Char('0'))
        && std::all_of(port.cbegin(), port.cend(), [](QChar c) { return c.isDigit() && c.unicode() < 128; }))
        return TypedAddress::PortOutOfRange;
    return TypedAddress::Invalid;
}

const char *NetworkPortKindName(NetworkPortKind kind)
{
    switch (kind) {
    case NetworkPortKind::Raw:
        return "raw TCP";
    case NetworkPortKind::Rfc2217:
        return "RFC 2217";
    }
    return "network";
}

} // namespace tamers2
