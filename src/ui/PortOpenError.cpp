/*
 * Joins up to three lines of message text; a reason of only whitespace adds no line, so the hint
 * may come second.
 */
#include "PortOpenError.h"

#include "Texts.h"

namespace tamers2 {

QString PortOpenErrorText(const QString &systemReason, bool accessDenied)
{
    QString text = Text(TextId::PortOpenError);
    if (!systemReason.trimmed().isEmpty())
        text += QLatin1Char('\n') + systemReason.trimmed();
    if (accessDenied)
        text += QLatin1Char('\n') + Text(TextId::PortPermissionHint);
    return text;
}

} // namespace tamers2
