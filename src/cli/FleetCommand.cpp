// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FleetCommand.h"

#include <QSysInfo>

#include "texts/Quoting.h"

#include "model/ImageFiles.h"

#include "cli/Console.h"
#include "cli/HistoryCommands.h"
#include "cli/InterruptWatcher.h"
#include "cli/ScanCommand.h"

#include <algorithm>

namespace tamers2::cli {

namespace {

void addOnce(std::vector<FleetTarget> &targets, const FleetTarget &target)
{
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
        targets.push_back(target);
}

// The job's instruments in order: typed, then those a scan found, then those the history knows.
Outcome collectTargets(const Invocation &call, const InstrumentLine &line, std::vector<FleetTarget> &targets)
{
    const FleetOptions &fleet = call.fleet;
    for (FleetTarget target : fleet.targets) {
        if (target.port.isEmpty())
            target.port = line.port;
        addOnce(targets, target);
    }
    if (fleet.fromScan) {
        const Outcome scanned = ScanPorts({line.port}, line.ports, {call.scanFrom, call.scanTo}, line.interrupts,
                                          [&](const QString &port, const ScanAnswer &answer) {
                                              addOnce(targets, {port, answer.number});
                                          });
        if (!scanned.ok())
            return scanned;
    }
    if (fleet.fromHistory) {
        Outcome read;
        const auto known = KnownInstruments(call.history, read);
        if (!known)
            return read;
        // Instruments this computer met: on the port given, or on the one each was last met on.
        const QString here = QSysInfo::machineHostName();
        for (const HistoryInstrument &instrument : *known) {
            const QString port = line.port.isEmpty() ? instrument.lastPort : line.port;
            if ((instrument.host.isEmpty() || instrument.host == here) && !port.isEmpty())
                addOnce(targets, {port, instrument.number});
        }
    }
    if (targets.empty())
        return Outcome::failed(fleet.fromHistory
                                   ? QStringLiteral("--devices leaves no instrument to work on: the history knows "
                                                    "none met on this computer")
                                   : QStringLiteral("--devices leaves no instrument to work on"));
    return Outcome::success();
}

} // namespace

Outcome RunFleetCommand(const Invocation &call, const InstrumentLine &line, const FleetAction &action)
{
    std::vector<FleetTarget> targets;
    if (Outcome collected = collectTargets(call, line, targets); !collected.ok())
        return collected;

    const bool showProgress = ErrorIsTerminal();
    const std::vector<FleetRow> rows =
        RunFleetJob(targets, action, line.ports, line.interrupts, [&](int index, const FleetTarget &target) {
            if (showProgress)
                PrintErrorLine(QStringLiteral("instrument %1 of %2: number %3 on %4")
                                   .arg(index + 1)
                                   .arg(targets.size())
                                   .arg(target.number)
                                   .arg(EscapeControls(target.port)));
        });

    if (call.fleet.json)
        PrintLine(QString::fromUtf8(FleetTableJson(rows)).trimmed());
    else
        for (const QString &text : FleetTableLines(rows))
            PrintLine(text);

    const auto failed = std::count_if(rows.begin(), rows.end(), [](const FleetRow &row) { return !row.ok; });
    if (!call.fleet.tableFile.isEmpty()) {
        FileFailure failure;
        if (!SaveBytesToFile(FleetTableCsv(rows), call.fleet.tableFile, &failure))
            return FileFailed(failure);
    }
    if (InterruptWatcher::interrupted())
        return Outcome::failed(QStringLiteral("the job was stopped by the user; %1 of %2 instruments done")
                                   .arg(rows.size() - std::size_t(failed))
                                   .arg(rows.size()));
    if (failed > 0)
        return Outcome::failed(QStringLiteral("%1 of %2 instruments failed").arg(failed).arg(rows.size()));
    PrintErrorLine(QStringLiteral("%1 of %1 instruments done").arg(rows.size()));
    return Outcome::success();
}

} // namespace tamers2::cli
