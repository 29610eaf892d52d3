#include "PortAccess.h"

#include <QFile>

#include <cerrno>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace tamers2 {

bool PortAccessDenied(const QString &portName)
{
#ifdef Q_OS_UNIX
    if (portName.isEmpty())
        return false;
    const QString path = portName.startsWith(QLatin1Char('/')) ? portName : QStringLiteral("/dev/") + portName;
    const QByteArray encoded = QFile::encodeName(path);
    return ::access(encoded.constData(), R_OK | W_OK) != 0 && errno == EACCES;
#else
    Q_UNUSED(portName);
    return false;
#endif
}

} // namespace tamers2
