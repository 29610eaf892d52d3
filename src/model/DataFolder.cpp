// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DataFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace tamers2 {

QString ProgramDataFolder()
{
    const QString portable = PortableFolder();
    if (!portable.isEmpty())
        return QDir(portable).filePath(QStringLiteral("data"));
    // The folder follows the application's names: ask under the window's.
    const QString organization = QCoreApplication::organizationName();
    const QString application = QCoreApplication::applicationName();
    QCoreApplication::setOrganizationName(QStringLiteral("tamers2"));
    QCoreApplication::setApplicationName(QStringLiteral("tamers2"));
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    QCoreApplication::setOrganizationName(organization);
    QCoreApplication::setApplicationName(application);
    return folder;
}

QString PortableFolder() { return PortableFolder(QCoreApplication::applicationDirPath()); }

QString PortableFolder(const QString &programFolder)
{
    if (programFolder.isEmpty())
        return {};
    // A folder of that name is no marker: the settings could not be kept in it.
    const QFileInfo marker(QDir(programFolder).filePath(QLatin1String(kPortableMarker)));
    return marker.isFile() ? QDir::cleanPath(programFolder) : QString();
}

} // namespace tamers2
