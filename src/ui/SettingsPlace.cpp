// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/SettingsPlace.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#include "model/DataFolder.h"

namespace tamers2 {

// Works out where the settings file lies, a portable folder taking precedence over the system's
// own place. Outside Windows that place is built from the organisation and application names, so
// both must be set before the call.
QString SettingsFilePath()
{
    const QString portable = PortableFolder();
    if (!portable.isEmpty())
        return QDir(portable).filePath(QLatin1String(kPortableMarker));
#ifdef Q_OS_WIN
    return {};
#else
    // Where QSettings' native format keeps them on this system.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/')
           + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName()
           + QStringLiteral(".conf");
#endif
}

} // namespace tamers2
