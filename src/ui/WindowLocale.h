// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

namespace tamers2 {

// The locale whose date, time and number formats the window shows: the
// operator's own, except that a system without regional settings (the C or
// POSIX locale, LANG unset) gets Russian ones, so that a Russian window shows
// no English month names.
QLocale WindowLocale(const QLocale &system = QLocale::system());

// A moment in the default locale's short date and short time, with seconds
// even where the short time has none ("05.03.2024 09:04:10").
QString DateTimeWithSeconds(const QDateTime &moment, const QString &between = QStringLiteral(" "));

} // namespace tamers2
