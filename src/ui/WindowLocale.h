// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QLocale>

namespace tamers2 {

// The locale whose date, time and number formats the window shows: the
// operator's own, except that a system without regional settings (the C or
// POSIX locale, LANG unset) gets Russian ones, so that a Russian window shows
// no English month names.
QLocale WindowLocale(const QLocale &system = QLocale::system());

} // namespace tamers2
