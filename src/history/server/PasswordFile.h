// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/core/ServerAddress.h"

namespace tamers2 {

// Where libpq looks for the password of a history server on this system: the
// file PGPASSFILE names when it is set, else %APPDATA%\postgresql\pgpass.conf
// on Windows and ~/.pgpass elsewhere. The program's settings never hold a
// password; it lives in this file alone.
QString PasswordFilePath();

// True when the password file exists but libpq passes it over: outside
// Windows it must not be readable or writable by anyone but its owner (mode
// 0600). Asked of the file itself, since libpq only warns on standard error.
bool PasswordFileIgnored();

// Puts the address's line ("host:port:database:user:password", ':' and '\'
// escaped as libpq reads them; an empty database or user as '*') into the
// password file: a line for the same host, port, database and user is
// replaced, every other line is kept as it was. The file (and its folder) is
// made when missing, and is written whole or not at all, readable by its
// owner alone (0600) from the first byte on. A password with a line break is
// refused. False when it could not be written; the old file then stands.
bool WritePassword(const ServerAddress &address, const QString &password);

// The CA certificate file libpq verifies a server's certificate against
// (sslmode verify-ca or verify-full): the file PGSSLROOTCERT names when it is
// set, else %APPDATA%\postgresql\root.crt on Windows and
// ~/.postgresql/root.crt elsewhere.
QString RootCertificatePath();

} // namespace tamers2
