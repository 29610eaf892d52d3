/*
 * Splits comma-separated text into its entries, reading left to right with one index. A quoted
 * entry keeps its commas and spaces, an unquoted one is trimmed, and empty entries are dropped.
 */
#include "CommaText.h"

namespace tamers2 {

QStringList SplitCommaText(const QString &text)
{
    QStringList entries;
    const int size = int(text.size());
    int i = 0;
    while (i < size) {
        while (i < size && text.at(i) == QLatin1Char(' '))
            ++i;
        QString entry;
        if (i < size && text.at(i) == QLatin1Char('"')) {
            ++i;
            while (i < size) {
                if (text.at(i) == QLatin1Char('"')) {
                    // A doubled quote stands for one literal quote, so "a""b" yields a"b; a single
                    // one ends the entry, and anything after it up to the comma is skipped.
                    if (i + 1 < size && text.at(i + 1) == QLatin1Char('"')) {
                        entry += QLatin1Char('"');
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                entry += text.at(i++);
            }
            while (i < size && text.at(i) != QLatin1Char(','))
                ++i;
        } else {
            const int start = i;
            while (i < size && text.at(i) != QLatin1Char(','))
                ++i;
            entry = text.mid(start, i - start).trimmed();
        }
        if (!entry.isEmpty())
            entries << entry;
        ++i; // past the comma
    }
    return entries;
}

} // namespace tamers2
