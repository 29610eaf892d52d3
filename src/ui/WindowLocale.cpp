// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowLocale.h"

namespace tamers2 {

// Swaps the C locale for Russian and returns other locales unchanged.
QLocale WindowLocale(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return system;
}

} // namespace tamers2
