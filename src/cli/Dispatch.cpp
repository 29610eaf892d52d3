#include "Dispatch.h"

#include "DeviceCommands.h"
#include "DeviceSession.h"
#include "FileCommands.h"
#include "InterruptWatcher.h"
#include "PortList.h"
#include "SimulatedInstrument.h"

#include <memory>

namespace tamers2::cli {

namespace {

Outcome runDeviceCommand(const Invocation &call, DeviceSession &session)
{
    switch (call.command) {
    case Command::Info:
        return ShowInfo(session);
    case Command::Clock:
        return call.setClock ? SetClock(session) : ShowClock(session);
    case Command::Snapshot:
        return TakeSnapshot(session, call.files.at(0));
    case Command::Read:
        return ReadPage(session, call.page, call.files.at(0));
    case Command::Write:
        return WritePage(session, call.page, call.files.at(0));
    case Command::Ports:
    case Command::Decode:
    case Command::ExportArchive:
    case Command::EncodeReceipt:
        break;
    }
    return Outcome::usage(QStringLiteral("this command needs no instrument"));
}

} // namespace

Outcome RunInvocation(const Invocation &call)
{
    switch (call.command) {
    case Command::Ports:
        return ListPorts();
    case Command::Decode:
        return DecodeSnapshot(call.files.at(0));
    case Command::ExportArchive:
        return ExportArchive(call.files.at(0), call.files.at(1));
    case Command::EncodeReceipt:
        return EncodeReceipt(call.files.at(0), call.files.at(1), call.versionCode);
    case Command::Info:
    case Command::Clock:
    case Command::Snapshot:
    case Command::Read:
    case Command::Write:
        break;
    }

    // From here on Ctrl-C, SIGTERM and SIGHUP stop the command the clean way:
    // nothing more is sent to the instrument, and no file is written.
    InterruptWatcher interrupts;
    // Declared before the session, destroyed after it: the instrument outlives the session's port.
    std::unique_ptr<sim::SimInstrument> simulated;
    QString port = call.line.port;
    if (call.line.sim) {
        const Outcome started = StartSimulatedInstrument(call.line, simulated);
        if (!started.ok())
            return started;
        port = simulated->portName();
    }
    DeviceSession session(port, call.line.device, &interrupts);
    return runDeviceCommand(call, session);
}

} // namespace tamers2::cli
