#pragma once

#include "Outcome.h"

#include <QString>
#include <QStringList>

namespace tamers2::cli {

// Splits the comma text of GetComPortList back into names: entries joined by
// commas, an entry in double quotes with its inner quotes doubled.
QStringList SplitCommaText(const QString &text);

// Prints the serial ports one a line, in the order of GetComPortList, each
// followed by a TAB and the system's description of it when there is one.
Outcome ListPorts();

} // namespace tamers2::cli
