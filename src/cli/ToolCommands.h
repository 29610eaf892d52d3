// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "link/SerialPort.h"

#include "cli/CommandLine.h"
#include "cli/Outcome.h"

namespace tamers2::cli {

class InterruptWatcher;

// How a command that talks to an instrument reaches it: the port (or the
// simulated one), the ports it opens, and the watcher that stops it cleanly.
struct InstrumentLine
{
    QString port;
    SerialPortFactory ports;
    InterruptWatcher *interrupts = nullptr;
};

// The tool's commands, one row each: the word that names it, how many file
// arguments follow it (after the page for read and write; -1: the command
// parses its own words), whether the call needs --port or --sim, and what
// runs it. Parsing, the usage check and the
// dispatch all read this table; a new command is one more row.
struct ToolCommand
{
    const char *name;
    Command command;
    int fileCount;
    bool (*needsInstrument)(const Invocation &call);
    // `line` is empty for a command that needs no instrument.
    Outcome (*run)(const Invocation &call, const InstrumentLine &line);
};

// The row named `name`; null when no command is called so.
const ToolCommand *ToolCommandNamed(const QString &name);

// The row of a command.
const ToolCommand &ToolCommandOf(Command command);

} // namespace tamers2::cli
