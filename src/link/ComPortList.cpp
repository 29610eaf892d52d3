#include "ComPortList.h"

#include "TEEP.h"

#include <QSerialPortInfo>

#include <algorithm>

namespace tamers2 {

namespace {

bool needsQuotes(const QString &name)
{
    return std::any_of(name.cbegin(), name.cend(), [](QChar c) {
        return c == u' ' || c == u',' || c == u'"' || c.category() == QChar::Other_Control;
    });
}

QString quoted(QString name)
{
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
        const auto at = std::lower_bound(sorted.begin(), sorted.end(), name, [](const QString &a, const QString &b) {
            return QString::compare(a, b, Qt::CaseInsensitive) < 0;
        });
        if (at != sorted.end() && QString::compare(*at, name, Qt::CaseInsensitive) == 0)
            continue;
        sorted.insert(at, name);
    }
    for (QString &name : sorted) {
        if (needsQuotes(name))
            name = quoted(name);
    }
    return sorted.join(u',');
}

QString GetComPortList()
{
    QStringList names;
    for (const QSerialPortInfo &info : QSerialPortInfo::availablePorts())
        names.append(info.portName());
    return ComPortListText(names);
}

} // namespace tamers2
