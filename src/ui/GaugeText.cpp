// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/GaugeText.h"

#include "texts/Texts.h"

namespace tamers2 {

// Limits the percentage to 0..100, then scales the elapsed time by remaining over finished
// percent.
QString GaugeText(int percent, qint64 elapsedMs)
{
    const int shown = qBound(0, percent, 100);
    QString text = QString::number(shown) + QLatin1Char('%');
    if (shown <= 0 || shown >= 100 || elapsedMs <= 0)
        return text;
    // Rounded up to whole seconds: 42% after 47000 ms leaves 64904 ms, shown as 1:05.
    const qint64 leftSeconds = (elapsedMs * (100 - shown) / shown + 999) / 1000;
    text += QStringLiteral("  ") + Text(TextId::TimeLeft) + QLatin1Char(' ')
            + QStringLiteral("%1:%2").arg(leftSeconds / 60).arg(leftSeconds % 60, 2, 10, QLatin1Char('0'));
    return text;
}

} // namespace tamers2
