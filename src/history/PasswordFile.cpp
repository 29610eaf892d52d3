// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/PasswordFile.h"

#include <QDir>

namespace tamers2 {

// Builds the path of the libpq password file without checking that the file exists; an empty
// PGPASSFILE counts as unset.
QString PasswordFilePath()
{
    const QString named = qEnvironmentVariable("PGPASSFILE");
    if (!named.isEmpty())
        return QDir::toNativeSeparators(named);
#ifdef Q_OS_WIN
    return QDir::toNativeSeparators(qEnvironmentVariable("APPDATA") + QStringLiteral("/postgresql/pgpass.conf"));
#else
    return QDir::homePath() + QStringLiteral("/.pgpass");
#endif
}

} // namespace tamers2
