// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>
#include <QString>

namespace tamers2 {

// A measured value as the archive shows it: two decimals, at most nine
// significant digits, rounded half away from zero on the exact decimal
// expansion, the locale's decimal separator; scientific form beyond nine
// integer digits; "?" for what is no finite number.
QString FormatMeasuredValue(double value, const QLocale &locale = QLocale());

} // namespace tamers2
