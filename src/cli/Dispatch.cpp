// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Dispatch.h"

#include <QLoggingCategory>

#include "link/PortRoute.h"

#include "cli/InterruptWatcher.h"
#include "cli/SimulatedInstrument.h"
#include "cli/ToolCommands.h"
#include "sim/SimSerialPort.h"

#include <memory>

namespace tamers2::cli {

Outcome RunInvocation(const Invocation &call)
{
    const ToolCommand &command = ToolCommandOf(call.command);
    if (!command.needsInstrument(call))
        return command.run(call, {});

    if (call.line.trace)
        QLoggingCategory::setFilterRules(QStringLiteral("tamers2.link.debug=true"));
    // From here on Ctrl-C, SIGTERM and SIGHUP stop the command the clean way:
    // nothing more is sent to the instrument, and no file is written.
    InterruptWatcher interrupts;
    InstrumentLine line{call.line.port, LinePorts(), &interrupts};
    if (call.line.sim) {
        std::shared_ptr<sim::SimDevice> simulated;
        const Outcome started = StartSimulatedInstrument(call.line, simulated);
        if (!started.ok())
            return started;
        line.port = sim::kSimPortName;
        line.ports = sim::SimSerialPort::Factory(simulated);
    }
    return command.run(call, line);
}

} // namespace tamers2::cli
