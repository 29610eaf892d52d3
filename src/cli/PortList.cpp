#include "PortList.h"

#include "Console.h"

#include "TEEP.h"

#include <QSerialPortInfo>

namespace tamers2::cli {

QStringList SplitCommaText(const QString &text)
{
    QStringList names;
    if (text.isEmpty())
        return names;
    QString name;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (quoted) {
            if (c != QLatin1Char('"'))
                name += c;
            else if (i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"'))
                name += text.at(++i);
            else
                quoted = false;
        } else if (c == QLatin1Char('"')) {
            quoted = true;
        } else if (c == QLatin1Char(',')) {
            names << name;
            name.clear();
        } else {
            name += c;
        }
    }
    names << name;
    return names;
}

Outcome ListPorts()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QString &name : SplitCommaText(GetComPortList())) {
        QString description;
        for (const QSerialPortInfo &port : ports) {
            if (port.portName() == name || port.systemLocation() == name)
                description = port.description();
        }
        PrintLine(description.isEmpty() ? name : name + QLatin1Char('\t') + description);
    }
    return Outcome::success();
}

} // namespace tamers2::cli
