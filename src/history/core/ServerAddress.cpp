// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/ServerAddress.h"

#include <QUrl>

#include "texts/Quoting.h"

#include <array>
#include <utility>

namespace tamers2 {

namespace {

// Reads a PostgreSQL URI into a ServerAddress and writes one back as text. The parser tests the
// scheme, then refuses a text that AddressWithoutPassword would change, and only then splits it
// into query, database, user, host and port. Parameters are read last and so override what stands
// before the '?'. ServerHistoryKey passes a reduced address through the same writer, so a change
// to the written form changes the keys as well. The table below serves both directions of sslmode.
const std::array<std::pair<ServerTls, const char *>, 6> kTlsNames = {{
    {ServerTls::Disable, "disable"},
    {ServerTls::Allow, "allow"},
    {ServerTls::Prefer, "prefer"},
    {ServerTls::Require, "require"},
    {ServerTls::VerifyCa, "verify-ca"},
    {ServerTls::VerifyFull, "verify-full"},
}};

// Percent escapes stand for UTF-8 bytes, so "%C3%A4" becomes one letter; a '+' stays a '+'.
QString decoded(const QString &text) { return QUrl::fromPercentEncoding(text.toUtf8()); }

// A host that is no socket folder: a name or an IP address, which the
// address's text can hold again.
bool NetworkHost(const QString &host)
{
    // A leading 'v' is turned away because URI syntax also brackets addresses of future IP
    // versions, such as "v1.x:y", which are not IPv6.
    if (host.contains(QLatin1Char(':'))) {
        // Only an IPv6 address holds a colon. QUrl brackets and checks one
        // itself (Qt Core alone: the history's values need no network).
        if (host.contains(QLatin1Char('/')) || host.contains(QLatin1Char('[')) || host.contains(QLatin1Char(']'))
            || host.startsWith(QLatin1Char('v'), Qt::CaseInsensitive))
            return false;
        QUrl probe;
        probe.setHost(host, QUrl::StrictMode);
        return probe.isValid() && !probe.host().isEmpty();
    }
    // Turns away blanks, control characters and whatever would end or split the host in a URI.
    for (const QChar c : host) {
        if (c.unicode() <= 0x20 || c.unicode() == 0x7f || QStringLiteral("/?#@[]\\").contains(c))
            return false;
    }
    return true;
}

std::optional<int> portOf(const QString &text)
{
    bool isNumber = false;
    const int port = text.toInt(&isNumber);
    // The comparison with the number's own text refuses spellings that toInt accepts, such as
    // "+5432" or "05432".
    if (!isNumber || port < 1 || port > 65535 || text != QString::number(port))
        return std::nullopt;
    return port;
}

QString encoded(const QString &text, const QByteArray &keep = QByteArray())
{
    return QString::fromLatin1(QUrl::toPercentEncoding(text, keep));
}

const QString kHidden = QStringLiteral("***");
const QString kPasswordRefused =
    QStringLiteral("a password does not belong in it; put it in the password file (~/.pgpass or the file "
                   "PGPASSFILE names)");

bool isPasswordParameter(const QString &pair)
{
    // The name is decoded as the parser decodes it, so "pass%77ord=x" counts as a password too.
    return decoded(pair.left(pair.indexOf(QLatin1Char('=')))) == QLatin1String("password");
}

} // namespace

// Compares the fields as they stand: an empty database and the user's name spelled out are unequal
// here, though ServerHistoryKey gives both the same key.
bool ServerAddress::operator==(const ServerAddress &other) const
{
    return user == other.user && host == other.host && port == other.port && database == other.database
           && tls == other.tls;
}

QString ServerTlsName(ServerTls tls)
{
    for (const auto &[value, name] : kTlsNames) {
        if (value == tls)
            return QLatin1String(name);
    }
    // Reached only by a value that is no enumerator, since the table lists them all.
    return QStringLiteral("prefer");
}

bool IsServerAddressText(const QString &text)
{
    return text.startsWith(QLatin1String("postgresql://"), Qt::CaseInsensitive)
           || text.startsWith(QLatin1String("postgres://"), Qt::CaseInsensitive);
}

QString AddressWithoutPassword(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    if (scheme < 0)
        return text;
    const qsizetype start = scheme + 3;
    qsizetype queryAt = text.indexOf(QLatin1Char('?'), start);
    if (queryAt < 0)
        queryAt = text.size();
    QString shown = text.left(queryAt);
    // The last '@' before the parameters ends the user part, whatever a
    // careless password holds ('/', ':' or '@').
    const qsizetype at = shown.lastIndexOf(QLatin1Char('@'));
    if (at > start) {
        // The first ':' starts the password. In "ann@db:5433" it stands after the '@', belongs to
        // the port and is left alone.
        const qsizetype colon = shown.indexOf(QLatin1Char(':'), start);
        if (colon >= 0 && colon < at)
            shown.replace(colon + 1, at - colon - 1, kHidden);
    }
    if (queryAt < text.size()) {
        // Pairs without a password are joined again exactly as typed; ParseServerAddress relies on
        // this when it compares the result with its input.
        QStringList pairs = text.mid(queryAt + 1).split(QLatin1Char('&'));
        for (QString &pair : pairs) {
            if (pair.contains(QLatin1Char('=')) && isPasswordParameter(pair))
                pair = pair.left(pair.indexOf(QLatin1Char('=')) + 1) + kHidden;
        }
        shown += QLatin1Char('?') + pairs.join(QLatin1Char('&'));
    }
    return shown;
}

std::optional<ServerAddress> ParseServerAddress(const QString &text, QString *error)
{
    auto refuse = [&](const QString &why) -> std::optional<ServerAddress> {
        *error = QStringLiteral("%1 is no server address: %2").arg(QuoteInput(AddressWithoutPassword(text)), why);
        return std::nullopt;
    };
    error->clear();
    if (!IsServerAddressText(text))
        return refuse(QStringLiteral("it must start with postgresql://"));
    // Before anything else: no later message may quote a piece of a password.
    if (AddressWithoutPassword(text) != text)
        return refuse(kPasswordRefused);
    QString rest = text.mid(text.indexOf(QLatin1String("://")) + 3);
    // A bare '#' would begin a URI's fragment; a user or database name can still hold one as %23,
    // which is decoded later.
    if (rest.contains(QLatin1Char('#')))
        return refuse(QStringLiteral("it may not hold '#'"));
    QString query;
    // The query goes first, so that the '/' of host=/run/postgresql is not taken for the start of
    // the database.
    if (const int at = rest.indexOf(QLatin1Char('?')); at >= 0) {
        query = rest.mid(at + 1);
        rest.truncate(at);
    }
    QString authority = rest;
    ServerAddress address;
    // Split first, decode afterwards: "my%2Flab" is the database "my/lab".
    if (const int at = rest.indexOf(QLatin1Char('/')); at >= 0) {
        authority = rest.left(at);
        address.database = decoded(rest.mid(at + 1));
    }
    if (const int at = authority.lastIndexOf(QLatin1Char('@')); at >= 0) {
        const QString user = authority.left(at);
        // Reached by "ann:***@db", which masks to itself and so passes the comparison above;
        // password=*** is refused among the parameters for the same reason.
        if (user.contains(QLatin1Char(':')))
            return refuse(kPasswordRefused);
        address.user = decoded(user);
        authority = authority.mid(at + 1);
    }
    if (authority.contains(QLatin1Char(',')))
        return refuse(QStringLiteral("only one host may be given"));
    // Null means that no port was written, empty that nothing follows the ':'. So "db" keeps 5432,
    // while "db:" is refused.
    QString portText;
    if (authority.startsWith(QLatin1Char('['))) {
        const int close = authority.indexOf(QLatin1Char(']'));
        if (close < 0)
            return refuse(QStringLiteral("the IPv6 address lacks its ']'"));
        // The host is kept without its brackets: "[::1]:5433" gives "::1" and the port text
        // "5433". ServerAddressText puts them back.
        address.host = authority.mid(1, close - 1);
        const QString after = authority.mid(close + 1);
        if (!after.isEmpty() && !after.startsWith(QLatin1Char(':')))
            return refuse(QStringLiteral("only a port may follow the IPv6 address"));
        portText = after.mid(1);
        if (after.isEmpty())
            portText.clear();
    } else if (const int colon = authority.indexOf(QLatin1Char(':')); colon >= 0) {
        // An IPv6 address without brackets ends here: "::1" splits into an empty host and the port
        // text ":1", which is refused.
        address.host = decoded(authority.left(colon));
        portText = authority.mid(colon + 1);
    } else {
        address.host = decoded(authority);
    }
    bool portGiven = !portText.isNull();
    if (portGiven) {
        const auto port = portOf(portText);
        if (!port)
            return refuse(
                QStringLiteral("the port must be a number from 1 to 65535, not %1").arg(QuoteInput(portText)));
        address.port = *port;
    }
    // Empty parts are skipped, so a trailing '&' is accepted. Of a parameter given twice, the last
    // one counts.
    for (const QString &pair : query.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return refuse(QStringLiteral("%1 is no name=value parameter").arg(QuoteInput(pair)));
        const QString name = decoded(pair.left(equals));
        const QString value = decoded(pair.mid(equals + 1));
        if (name == QLatin1String("host")) {
            address.host = value;
        } else if (name == QLatin1String("port")) {
            const auto port = portOf(value);
            if (!port)
                return refuse(
                    QStringLiteral("the port must be a number from 1 to 65535, not %1").arg(QuoteInput(value)));
            address.port = *port;
        } else if (name == QLatin1String("user")) {
            address.user = value;
        } else if (name == QLatin1String("dbname")) {
            address.database = value;
        } else if (name == QLatin1String("sslmode")) {
            bool known = false;
            for (const auto &[tls, tlsName] : kTlsNames) {
                if (value == QLatin1String(tlsName)) {
                    address.tls = tls;
                    known = true;
                }
            }
            if (!known)
                return refuse(QStringLiteral("sslmode must be disable, allow, prefer, require, verify-ca or "
                                             "verify-full, not %1")
                                  .arg(QuoteInput(value)));
        } else if (name == QLatin1String("password")) {
            return refuse(kPasswordRefused);
        } else {
            return refuse(QStringLiteral("unknown parameter %1 (host, port, user, dbname and sslmode are known)")
                              .arg(QuoteInput(name)));
        }
    }
    // Asked again because a comma can also arrive by host=a,b or, encoded, as "a%2Cb".
    if (address.host.contains(QLatin1Char(',')))
        return refuse(QStringLiteral("only one host may be given"));
    // Only now is the host final, as a host= parameter may have replaced it. An empty one counts
    // as a socket and is not checked.
    if (!address.onSocket() && !NetworkHost(address.host))
        return refuse(QStringLiteral("the host %1 is no name, IP address or socket folder starting with '/'")
                          .arg(QuoteInput(address.host)));
    return address;
}

QString ServerAddressText(const ServerAddress &address)
{
    QString text = QStringLiteral("postgresql://");
    if (!address.user.isEmpty())
        text += encoded(address.user) + QLatin1Char('@');
    QStringList parameters;
    if (address.onSocket()) {
        if (!address.host.isEmpty())
            parameters << QStringLiteral("host=") + encoded(address.host, "/");
    } else if (address.host.contains(QLatin1Char(':'))) {
        text += QLatin1Char('[') + address.host + QLatin1Char(']');
    } else {
        text += encoded(address.host, ".");
    }
    if (address.port != 5432) {
        if (address.onSocket())
            parameters << QStringLiteral("port=%1").arg(address.port);
        else
            text += QStringLiteral(":%1").arg(address.port);
    }
    text += QLatin1Char('/') + encoded(address.database);
    if (address.tls != ServerTls::Prefer)
        parameters << QStringLiteral("sslmode=") + ServerTlsName(address.tls);
    if (!parameters.isEmpty())
        text += QLatin1Char('?') + parameters.join(QLatin1Char('&'));
    return text;
}

QString ServerHistoryKey(const ServerAddress &address)
{
    ServerAddress key;
    // Host names ignore case, but the path of a socket folder may not.
    key.host = address.onSocket() ? address.host : address.host.toLower();
    key.port = address.port;
    key.database = address.database.isEmpty() ? address.user : address.database;
    return ServerAddressText(key);
}

} // namespace tamers2
