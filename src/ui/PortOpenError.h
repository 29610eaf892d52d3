#pragma once

#include <QString>

namespace tamers2 {

// "Ошибка открытия порта", the system's reason on a second line when there
// is one, and the dialout hint on a third when access was denied.
QString PortOpenErrorText(const QString &systemReason, bool accessDenied);

} // namespace tamers2
