// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/PortAccess.h"

#include <QFileInfo>

namespace tamers2 {

bool PortAccessDenied(const QString &portName)
{
#ifdef Q_OS_LINUX
    if (portName.isEmpty())
        return false;
    const QFileInfo device(portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName);
    return device.exists() && !(device.isReadable() && device.isWritable());
#else
    // Elsewhere a port is refused to a user for no reason a group would mend.
    Q_UNUSED(portName);
    return false;
#endif
}

} // namespace tamers2
