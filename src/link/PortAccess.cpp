#include "PortAccess.h"

#include <QFileInfo>

namespace tamers2 {

bool PortAccessDenied(const QString &portName)
{
    if (portName.isEmpty())
        return false;
    // Windows port names (COM3) have no device file to look at: no such file
    // is found, and nothing is denied.
    const QString path = portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    const QFileInfo device(path);
    return device.exists() && !(device.isReadable() && device.isWritable());
}

} // namespace tamers2
