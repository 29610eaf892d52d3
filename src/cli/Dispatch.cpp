// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Dispatch.h"

#include "cli/DeviceCommands.h"
#include "cli/DeviceSession.h"
#include "cli/FileCommands.h"
#include "cli/HistoryCommands.h"
#include "cli/InterruptWatcher.h"
#include "cli/PortList.h"
#include "cli/ScanCommand.h"
#include "link/PortRoute.h"
#include "sim/SimSerialPort.h"
#include "cli/SimulatedInstrument.h"

#include "link/ComPortList.h"
#include "link/SystemPorts.h"

#include <QLoggingCategory>

#include <memory>

namespace tamers2::cli {

namespace {

Outcome runDeviceCommand(const Invocation &call, DeviceSession &session, const QString &port)
{
    switch (call.command) {
    case Command::Info:
        return ShowInfo(session);
    case Command::Clock:
        return call.setClock ? SetClock(session) : ShowClock(session);
    case Command::Snapshot:
    case Command::Read: {
        const Outcome read = call.command == Command::Snapshot ? TakeSnapshot(session, call.files.at(0))
                                                               : ReadPage(session, call.page, call.files.at(0));
        if (read.ok() && (call.command == Command::Snapshot || call.page == PageKind::Archive))
            MergeAfterRead(session, call.history, call.line.device, port);
        return read;
    }
    case Command::History:
        return SyncHistory(session, call.history, call.line.device, port);
    case Command::Write:
        return WritePage(session, call.page, call.files.at(0), call.verify);
    case Command::Ports:
    case Command::Decode:
    case Command::ExportArchive:
    case Command::EncodeReceipt:
    case Command::Preview:
    case Command::Scan:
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
    case Command::Preview:
        return PreviewReceipt(call.files.at(0), call.paperWidth, call.valuesFile);
    case Command::History:
        if (call.history.action != HistoryAction::Sync)
            return RunHistoryCommand(call.history, call.line.device);
        break;
    case Command::Info:
    case Command::Clock:
    case Command::Snapshot:
    case Command::Read:
    case Command::Write:
    case Command::Scan:
        break;
    }

    if (call.line.trace)
        QLoggingCategory::setFilterRules(QStringLiteral("tamers2.link.debug=true"));
    // From here on Ctrl-C, SIGTERM and SIGHUP stop the command the clean way:
    // nothing more is sent to the instrument, and no file is written.
    InterruptWatcher interrupts;
    QString port = call.line.port;
    SerialPortFactory ports = LinePorts();
    if (call.line.sim) {
        std::shared_ptr<sim::SimDevice> simulated;
        const Outcome started = StartSimulatedInstrument(call.line, simulated);
        if (!started.ok())
            return started;
        port = sim::kSimPortName;
        ports = sim::SimSerialPort::Factory(simulated);
    }
    if (call.command == Command::Scan)
        return ScanPorts(call.allPorts ? SplitComPortList(GetComPortList()) : QStringList{port}, ports,
                         {call.scanFrom, call.scanTo}, &interrupts);
    DeviceSession session(port, call.line.device, &interrupts, ports);
    return runDeviceCommand(call, session, port);
}

} // namespace tamers2::cli
