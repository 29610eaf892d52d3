// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DataFolder.h"

#include <QCoreApplication>
#include <QStandardPaths>

namespace tamers2 {

QString ProgramDataFolder()
{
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

} // namespace tamers2
