#pragma once

#include <QString>

namespace tamers2 {

// True when the port's device file exists but this user may not read and
// write it: on Linux, a user outside the dialout group.
bool PortAccessDenied(const QString &portName);

// "Ошибка открытия порта", the system's reason on a second line when there
// is one, and the dialout hint on a third when access was denied.
QString PortOpenErrorText(const QString &systemReason, bool accessDenied);

} // namespace tamers2
