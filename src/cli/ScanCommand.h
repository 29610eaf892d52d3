// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

#include "link/InstrumentScan.h"
#include "link/SerialPort.h"

#include "cli/Outcome.h"

#include <functional>

namespace tamers2::cli {

class InterruptWatcher;

// Asks every number of the range on each port in turn and prints one line per
// instrument that answered: port, number, version code and version text,
// separated by TABs. A port that cannot be opened is reported on standard
// error and the next one tried. Fails when nothing answered on any port, and
// when Ctrl-C stopped the scan (after printing what was found). With
// `answered`, each answer goes to it in place of its line.
using ScanAnswered = std::function<void(const QString &port, const ScanAnswer &answer)>;
Outcome ScanPorts(const QStringList &ports, SerialPortFactory factory, const ScanRange &range,
                  InterruptWatcher *interrupts, const ScanAnswered &answered = {});

} // namespace tamers2::cli
