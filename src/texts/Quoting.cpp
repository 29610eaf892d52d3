// SPDX-License-Identifier: GPL-3.0-or-later
#include "texts/Quoting.h"

namespace tamers2 {

namespace {

// The Unicode marks, embeddings, overrides and isolates that reorder the text
// around them: a value holding U+202E could show a message backwards.
bool isBidiControl(char32_t c)
{
    return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

// C0 and C1 controls, DEL, the Unicode line and paragraph separators and the
// bidirectional controls.
bool isControl(char32_t c)
{
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x2028 || c == 0x2029 || isBidiControl(c);
}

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

// The text cut to at most `chars` characters, "…" included, never inside a
// surrogate pair; unchanged when it fits.
QString cutTo(QStringView text, qsizetype chars)
{
    if (text.size() <= chars)
        return text.toString();
    qsizetype end = chars - 1;
    if (end > 0 && text.at(end - 1).isHighSurrogate())
        --end;
    return text.left(end).toString() + QChar(0x2026);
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

QString BoundedName(const QString &name)
{
    // Escaping only lengthens: the first kNameLimit + 1 characters decide.
    QString shown;
    appendEscaped(shown, QStringView(name).left(kNameLimit + 1), false);
    return cutTo(shown, kNameLimit);
}

} // namespace tamers2
