// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>

namespace tamers2 {

// How the connection to a history server is protected (libpq's sslmode).
enum class ServerTls { Disable, Allow, Prefer, Require, VerifyCa, VerifyFull };

// A PostgreSQL server holding the lab's history, as libpq's URI names it:
//   postgresql://user@host:port/database?sslmode=require
//   postgresql://user@/database?host=/run/postgresql   (a Unix-socket folder)
// It never holds a password: libpq reads it from the password file
// (~/.pgpass, or the file PGPASSFILE names).
struct ServerAddress
{
    QString user;     // empty: libpq's default (the login name)
    QString host;     // a name, an IP address, or a socket folder starting with '/'; empty: libpq's default socket
    int port = 5432;  // also names the socket file in a socket folder
    QString database; // empty: the user's name, as libpq does
    ServerTls tls = ServerTls::Prefer;

    bool onSocket() const { return host.isEmpty() || host.startsWith(QLatin1Char('/')); }
    bool operator==(const ServerAddress &other) const;
};

// True when the text is meant as a server address (postgresql:// or
// postgres://), so a front end can tell it from a history file's name.
bool IsServerAddressText(const QString &text);

// The address in the text, or nothing with *error saying what is wrong in
// English. A password in the text is refused: it belongs in the password
// file, never in a command line or a settings file.
std::optional<ServerAddress> ParseServerAddress(const QString &text, QString *error);

// The text of an address with any password in it (USER:PASSWORD@, or a
// password= parameter) replaced by "***": what a message may show of it.
QString AddressWithoutPassword(const QString &text);

// The address written back as a URI that ParseServerAddress reads, for
// settings and messages.
QString ServerAddressText(const ServerAddress &address);

// What tells one server history from another (host, port, database): the
// key of the local history's push state. Another user or TLS mode reaching
// the same database keeps its push state.
QString ServerHistoryKey(const ServerAddress &address);

// libpq's name of the TLS mode.
QString ServerTlsName(ServerTls tls);

} // namespace tamers2
