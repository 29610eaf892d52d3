// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/PortList.h"

#include <QSerialPortInfo>

#include "texts/Quoting.h"

#include "link/ComPortList.h"
#include "link/SystemPorts.h"

#include "cli/Console.h"

namespace tamers2::cli {

// Prints the names from the link layer's port list, in its order, and looks each one up among Qt's
// ports for a description.
Outcome ListPorts()
{
    const QList<QSerialPortInfo> ports = QSerialPortInfo::availablePorts();
    for (const QString &name : SplitComPortList(GetComPortList())) {
        QString description;
        // The name may be Qt's short port name or its full system location, so both are compared;
        // without a match the description stays empty.
        for (const QSerialPortInfo &port : ports) {
            if (port.portName() == name || port.systemLocation() == name)
                description = port.description();
        }
        // Names and descriptions come from the system and its drivers.
        PrintLine(description.isEmpty() ? EscapeControls(name)
                                        : EscapeControls(name) + QLatin1Char('\t') + EscapeControls(description));
    }
    return Outcome::success();
}

} // namespace tamers2::cli
