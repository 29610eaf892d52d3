// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowLocale.h"

#include <QRegularExpression>

namespace tamers2 {

// Supplies the window's regional formats, and the one text form of a moment that shows its
// seconds.
QLocale WindowLocale(const QLocale &system)
{
    if (system.language() == QLocale::C)
        return QLocale(QLocale::Russian, QLocale::Russia);
    return system;
}

QString DateTimeWithSeconds(const QDateTime &moment, const QString &between)
{
    const QLocale locale;
    QString time = locale.timeFormat(QLocale::ShortFormat);
    // Seconds go right after the minutes, before any AM/PM mark: "HH:mm" becomes "HH:mm:ss", "h:mm
    // AP" becomes "h:mm:ss AP".
    if (!time.contains(QLatin1Char('s')))
        time.replace(QRegularExpression(QStringLiteral("(m+)")), QStringLiteral("\\1:ss"));
    return locale.toString(moment.date(), QLocale::ShortFormat) + between + locale.toString(moment.time(), time);
}

} // namespace tamers2
