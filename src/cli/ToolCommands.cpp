// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ToolCommands.h"

#include "link/ComPortList.h"
#include "link/SystemPorts.h"

#include "cli/DeviceCommands.h"
#include "cli/DeviceSession.h"
#include "cli/FileCommands.h"
#include "cli/PortList.h"
#include "cli/ScanCommand.h"

#include <array>

namespace tamers2::cli {

namespace {

// A command that works on one session with the instrument.
template <Outcome (*Job)(const Invocation &, DeviceSession &)>
Outcome OnSession(const Invocation &call, const InstrumentLine &line)
{
    DeviceSession session(line.port, call.line.device, line.interrupts, line.ports);
    return Job(call, session);
}

Outcome Info(const Invocation &, DeviceSession &session) { return ShowInfo(session); }
Outcome Clock(const Invocation &call, DeviceSession &session)
{
    return call.setClock ? SetClock(session) : ShowClock(session);
}
Outcome Snapshot(const Invocation &call, DeviceSession &session) { return TakeSnapshot(session, call.files.at(0)); }
Outcome Read(const Invocation &call, DeviceSession &session) { return ReadPage(session, call.page, call.files.at(0)); }
Outcome Write(const Invocation &call, DeviceSession &session)
{
    return WritePage(session, call.page, call.files.at(0), call.verify);
}

Outcome Ports(const Invocation &, const InstrumentLine &) { return ListPorts(); }
Outcome Decode(const Invocation &call, const InstrumentLine &) { return DecodeSnapshot(call.files.at(0)); }
Outcome Export(const Invocation &call, const InstrumentLine &)
{
    return ExportArchive(call.files.at(0), call.files.at(1));
}
Outcome Encode(const Invocation &call, const InstrumentLine &)
{
    return EncodeReceipt(call.files.at(0), call.files.at(1), call.versionCode);
}
Outcome Preview(const Invocation &call, const InstrumentLine &)
{
    return PreviewReceipt(call.files.at(0), call.paperWidth, call.valuesFile);
}
Outcome Scan(const Invocation &call, const InstrumentLine &line)
{
    return ScanPorts(call.allPorts ? SplitComPortList(GetComPortList()) : QStringList{line.port}, line.ports,
                     {call.scanFrom, call.scanTo}, line.interrupts);
}

const std::array<ToolCommand, 11> kToolCommands{{
    {"ports", Command::Ports, 0, false, &Ports},
    {"info", Command::Info, 0, true, &OnSession<&Info>},
    {"clock", Command::Clock, 0, true, &OnSession<&Clock>},
    {"snapshot", Command::Snapshot, 1, true, &OnSession<&Snapshot>},
    {"read", Command::Read, 1, true, &OnSession<&Read>},
    {"write", Command::Write, 1, true, &OnSession<&Write>},
    {"decode", Command::Decode, 1, false, &Decode},
    {"export-archive", Command::ExportArchive, 2, false, &Export},
    {"encode-receipt", Command::EncodeReceipt, 2, false, &Encode},
    {"preview", Command::Preview, 1, false, &Preview},
    {"scan", Command::Scan, 0, true, &Scan},
}};

} // namespace

const ToolCommand *ToolCommandNamed(const QString &name)
{
    for (const ToolCommand &row : kToolCommands) {
        if (name == QLatin1String(row.name))
            return &row;
    }
    return nullptr;
}

const ToolCommand &ToolCommandOf(Command command)
{
    for (const ToolCommand &row : kToolCommands) {
        if (row.command == command)
            return row;
    }
    // Every command has its row; reaching here is a command left out of the table.
    Q_UNREACHABLE();
    return kToolCommands.front();
}

} // namespace tamers2::cli
