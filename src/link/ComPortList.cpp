// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/ComPortList.h"

#include <QSerialPortInfo>

#include "link/SystemPorts.h"

#include <algorithm>

namespace tamers2 {

namespace {

bool needsQuotes(const QString &name)
{
    // Unquoted, a comma would split the name in SplitComPortList, a leading double quote would
    // open a quoted entry, and blanks or tabs at the ends would be trimmed away.
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == u' ' || c == u',' || c == u'"' || c.category() == QChar::Other_Control;
    });
}

QString quoted(QString name)
{
    // Inner quotes are doubled before the outer pair goes on, so the outer pair stays single: a"b
    // becomes "a""b".
    name.replace(u'"', QStringLiteral("\"\""));
    return u'"' + name + u'"';
}

} // namespace

QString ComPortListText(const QStringList &names)
{
    QStringList sorted;
    for (const QString &name : names) {
        if (name.isEmpty())
            continue;
        // The list stays sorted after each insert, which the binary search relies on; one position
        // serves both the duplicate test and the insert.
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        // The first spelling wins: COM3 followed by com3 keeps COM3.
        if (at != sorted.end() && QString::compare(*at, name, Qt::CaseInsensitive) == 0)
            continue;
        sorted.insert(at, name);
    }
    // Quoting waits until the order is settled, so an added quote can't affect sorting or the
    // duplicate test.
    for (QString &name : sorted) {
        if (needsQuotes(name))
            name = quoted(name);
    }
    return sorted.join(u',');
}

QStringList SplitComPortList(const QString &text)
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
            // Without a closing quote the entry runs to the end of the text, commas included.
            while (i < size) {
                if (text.at(i) == QLatin1Char('"')) {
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
            // Anything between the closing quote and the next comma is dropped: "A"x,B gives A and
            // B.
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

QString GetComPortList()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    return ComPortListText(names);
}

} // namespace tamers2
