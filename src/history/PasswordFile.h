// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// Where libpq looks for the password of a history server on this system: the
// file PGPASSFILE names when it is set, else %APPDATA%\postgresql\pgpass.conf
// on Windows and ~/.pgpass elsewhere. The program never stores a password;
// this only tells the operator where to put it.
QString PasswordFilePath();

} // namespace tamers2
