// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ToolCommands.h"

#include "model/PageSpecs.h"

#include "link/ComPortList.h"
#include "link/SystemPorts.h"

#include "cli/CollectCommand.h"
#include "cli/DeviceCommands.h"
#include "cli/DeviceSession.h"
#include "cli/DiffCommand.h"
#include "cli/FileCommands.h"
#include "cli/FleetCommand.h"
#include "cli/HistoryCommands.h"
#include "cli/PortList.h"
#include "cli/ScanCommand.h"

#include <array>

namespace tamers2::cli {

namespace {

// A command that works on one session with the instrument.
template <Outcome (*Job)(const Invocation &, DeviceSession &)>
Outcome OnSession(const Invocation &call, const InstrumentLine &line)
{
    // The session lives on the stack for exactly one job and ends with it. Taking the job as a
    // template argument gives each instance the plain function signature that the table's run
    // column needs.
    DeviceSession session(line.port, call.line.device, line.interrupts, line.ports);
    return Job(call, session);
}

// info, clock, write and restore: with --devices the same command on each instrument
// of the list, one session each, and a table of how each ended.
template <Outcome (*Job)(const Invocation &, DeviceSession &)>
Outcome OnSessions(const Invocation &call, const InstrumentLine &line)
{
    // The job is used only for a single instrument; with a fleet requested, RunFleetCommand gets
    // the whole call and works out the command from it.
    return call.fleet.requested() ? RunFleetCommand(call, line) : OnSession<Job>(call, line);
}

Outcome Info(const Invocation &, DeviceSession &session) { return ShowInfo(session); }
Outcome Clock(const Invocation &call, DeviceSession &session)
{
    return call.setClock ? SetClock(session) : ShowClock(session);
}
// A snapshot and an archive read keep the measurements they brought in the history.
Outcome Snapshot(const Invocation &call, DeviceSession &session)
{
    // The file index relies on the command's table row asking for one file. The merge runs only
    // after a successful read, and the outcome returned is the read's own, so the exit status
    // tells whether the snapshot was taken, not how the merge went.
    const Outcome read = TakeSnapshot(session, call.files.at(0));
    if (read.ok())
        MergeAfterRead(session, call.history, TransferKind::Snapshot(), call.line.device, session.port());
    return read;
}
Outcome Read(const Invocation &call, DeviceSession &session)
{
    // Same order as in Snapshot: read first, merge only on success, return the read's outcome. The
    // page goes along in the transfer kind, so the merge knows what was read.
    const Outcome read = ReadPage(session, call.page, call.files.at(0));
    if (read.ok())
        MergeAfterRead(session, call.history, TransferKind::ReadOf(call.page), call.line.device, session.port());
    return read;
}
Outcome SyncHistory(const Invocation &call, DeviceSession &session)
{
    // The qualified name picks the function declared in cli itself, not this wrapper of the same
    // name in the unnamed namespace.
    return cli::SyncHistory(session, call.history, call.line.device, session.port());
}
// Shared by Write and RestoreFile, so that verification and the number of backups kept follow the
// same options in both.
WriteOptions WriteOptionsOf(const Invocation &call) { return {call.verify, BackupFolder(QString(), call.keepBackups)}; }

Outcome Write(const Invocation &call, DeviceSession &session)
{
    return WritePage(session, call.page, call.files.at(0), WriteOptionsOf(call));
}

Outcome RestoreFile(const Invocation &call, DeviceSession &session)
{
    return Restore(session, call.files.at(0), call.restorePages, call.restoreClock, WriteOptionsOf(call));
}

Outcome Backups(const Invocation &call, const InstrumentLine &) { return ListBackups(BackupFolder(), call.backupsOf); }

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
// history sync talks to the instrument; the other history commands only to the history.
Outcome History(const Invocation &call, const InstrumentLine &line)
{
    // The same condition as ForSync, which the table uses to demand an instrument. The two must
    // agree: sync opens a session on the line, and the line is empty for calls that need no
    // instrument.
    if (call.history.action == HistoryAction::Sync)
        return OnSession<&SyncHistory>(call, line);
    return RunHistoryCommand(call.history, call.line.device);
}
// Reaches its instruments itself, each port on a thread of its own.
Outcome Collect(const Invocation &call, const InstrumentLine &)
{
    // The line is left unused because the table says this command needs none; tracing is therefore
    // taken from the call's own options.
    return RunCollect(call.collect, call.history, call.line.trace);
}
Outcome Scan(const Invocation &call, const InstrumentLine &line)
{
    // With all ports asked for, the system's port list replaces the line's port. That list may be
    // empty, which ScanPorts reports as no port found.
    return ScanPorts(call.allPorts ? SplitComPortList(GetComPortList()) : QStringList{line.port}, line.ports,
                     {call.scanFrom, call.scanTo}, line.interrupts);
}

Outcome Diff(const Invocation &call, const InstrumentLine &line)
{
    // The line is passed on even when both sides are files; ForDeviceSide tells beforehand whether
    // one of them needs the instrument.
    return DiffSides(call.files, call.diffJson, line, call.line.device);
}

// These four fill the needsInstrument column. They look only at the parsed call, so the question
// can be answered before any port is opened.
bool Always(const Invocation &) { return true; }
bool Never(const Invocation &) { return false; }
bool ForSync(const Invocation &call) { return call.history.action == HistoryAction::Sync; }
bool ForDeviceSide(const Invocation &call) { return DiffNeedsInstrument(call.files); }

// The array size must grow with each new row: too small a size does not compile, while too large a
// one leaves a zeroed row with null function pointers at the end. Row order has no effect on the
// lookups, which compare names or commands, but each name and command should appear once, since
// the first match wins.
const std::array<ToolCommand, 16> kToolCommands{{
    {"ports", Command::Ports, 0, &Never, &Ports},
    {"info", Command::Info, 0, &Always, &OnSessions<&Info>},
    {"clock", Command::Clock, 0, &Always, &OnSessions<&Clock>},
    {"snapshot", Command::Snapshot, 1, &Always, &OnSession<&Snapshot>},
    {"read", Command::Read, 1, &Always, &OnSession<&Read>},
    {"write", Command::Write, 1, &Always, &OnSessions<&Write>},
    {"restore", Command::Restore, 1, &Always, &OnSessions<&RestoreFile>},
    {"backups", Command::Backups, 0, &Never, &Backups},
    {"decode", Command::Decode, 1, &Never, &Decode},
    {"export-archive", Command::ExportArchive, 2, &Never, &Export},
    {"encode-receipt", Command::EncodeReceipt, 2, &Never, &Encode},
    {"preview", Command::Preview, 1, &Never, &Preview},
    {"scan", Command::Scan, 0, &Always, &Scan},
    {"history", Command::History, -1, &ForSync, &History}, // its own words: ParseHistoryWords
    {"diff", Command::Diff, 2, &ForDeviceSide, &Diff},
    {"collect", Command::Collect, 0, &Never, &Collect}, // its instruments from --instrument and --config
}};

} // namespace

const ToolCommand *ToolCommandNamed(const QString &name)
{
    // The match is exact and case-sensitive. The pointer returned leads into the constant table,
    // so it stays valid for the whole run and must not be deleted.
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
