// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Quoting.h"

namespace tamers2 {

namespace {

// C0 and C1 controls, DEL, and the Unicode line and paragraph separators.
bool isControl(char32_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029; }

QString escaped(char32_t c)
{
    switch (c) {
    case '\n':
        return QStringLiteral("\\n");
    case '\r':
        return QStringLiteral("\\r");
    case '\t':
        return QStringLiteral("\\t");
    default:
        break;
    }
    if (c <= 0xFF)
        return QStringLiteral("\\x%1").arg(uint(c), 2, 16, QLatin1Char('0'));
    return QStringLiteral("\\u{%1}").arg(uint(c), 4, 16, QLatin1Char('0'));
}

// Appends the text with controls escaped; with quoting, the quote and the
// backslash too, so the quoted value reads back unambiguously.
void appendEscaped(QString &out, QStringView text, bool quoting)
{
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        if (isControl(unit))
            out += escaped(unit);
        else if (quoting && (unit == u'"' || unit == u'\\'))
            out += QLatin1Char('\\') + c;
        else
            out += c; // surrogate pairs pass through unit by unit, whole
    }
}

} // namespace

QString QuoteInput(const QString &value, int maxChars)
{
    QStringView shown(value);
    bool cut = false;
    if (maxChars >= 0 && shown.size() > maxChars) {
        qsizetype end = maxChars;
        // Never split a surrogate pair.
        if (end > 0 && shown.at(end - 1).isHighSurrogate())
            --end;
        shown = shown.left(end);
        cut = true;
    }
    QString out = QStringLiteral("\"");
    appendEscaped(out, shown, true);
    if (cut)
        out += QChar(0x2026); // …
    out += QLatin1Char('"');
    return out;
}

QString EscapeControls(const QString &text)
{
    QString out;
    out.reserve(text.size());
    appendEscaped(out, text, false);
    return out;
}

} // namespace tamers2
