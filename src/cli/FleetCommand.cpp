// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FleetCommand.h"

#include <QEventLoop>
#include <QSysInfo>

#include "texts/Quoting.h"

#include "model/ImageFiles.h"
#include "model/PageSpecs.h"

#include "cli/Console.h"
#include "cli/DeviceCommands.h"
#include "cli/HistoryCommands.h"
#include "cli/InterruptWatcher.h"
#include "cli/ScanCommand.h"
#include "cli/TransferProgress.h"

#include <algorithm>
#include <memory>
#include <utility>

namespace tamers2::cli {

namespace {

// The job's instruments in order: typed, then those a scan found, then those the history knows.
Outcome collectTargets(const Invocation &call, const InstrumentLine &line, std::vector<FleetTarget> &targets)
{
    const FleetOptions &fleet = call.fleet;
    // Taken by value, so the port can be filled in for this job without changing the parsed
    // options.
    for (FleetTarget target : fleet.targets) {
        if (target.port.isEmpty())
            target.port = line.port;
        AddFleetTarget(targets, target);
    }
    // Scans only the port of the line, over the numbers scanFrom to scanTo. Each answer becomes a
    // target on the port that gave it, and a failed scan ends the command before the job starts.
    if (fleet.fromScan) {
        const Outcome scanned = ScanPorts({line.port}, line.ports, {call.scanFrom, call.scanTo}, line.interrupts,
                                          [&](const QString &port, const ScanAnswer &answer) {
                                              AddFleetTarget(targets, {port, answer.number});
                                          });
        if (!scanned.ok())
            return scanned;
    }
    if (fleet.fromHistory) {
        // Carries the reason when KnownInstruments returns nothing, and is looked at only then.
        Outcome read;
        const auto known = KnownInstruments(call.history, read);
        if (!known)
            return read;
        // Instruments this computer met: on the port given, or on the one each was last met on.
        const QString here = QSysInfo::machineHostName();
        for (const HistoryInstrument &instrument : *known) {
            // A port given on the command line wins over the remembered one: with COM3 given and
            // COM5 remembered, the instrument is tried on COM3.
            const QString port = line.port.isEmpty() ? instrument.lastPort : line.port;
            // A record without a host counts as met here. One from another computer is left out
            // even when a port is given, and so is one for which neither source names a port.
            if ((instrument.host.isEmpty() || instrument.host == here) && !port.isEmpty())
                AddFleetTarget(targets, {port, instrument.number});
        }
    }
    // Comes after all three sources, since any one of them may add nothing as long as another
    // does.
    if (targets.empty())
        return Outcome::failed(fleet.fromHistory
                                   ? QStringLiteral("--devices leaves no instrument to work on: the history knows "
                                                    "none met on this computer")
                                   : QStringLiteral("--devices leaves no instrument to work on"));
    return Outcome::success();
}

// What the table says was done.
QString actionName(const Invocation &call)
{
    // Write and Restore need at least one file in call.files, as at(0) does not check for it. Both
    // values go into one arg() call, so a file name that itself contains %1 is left as it is.
    if (call.command == Command::Write)
        return QStringLiteral("write %1 %2").arg(QLatin1String(SpecOf(call.page).toolName), call.files.at(0));
    if (call.command == Command::Clock && call.setClock)
        return QStringLiteral("clock --set");
    if (call.command == Command::Restore)
        return QStringLiteral("restore %1").arg(call.files.at(0));
    return QLatin1String(ToolCommandOf(call.command).name);
}

// The command as the job's action; its files read once, before any instrument is reached.
Outcome actionOf(const Invocation &call, FleetAction &action)
{
    action.name = actionName(call);
    action.verify = call.verify;
    action.backups = BackupFolder(QString(), call.keepBackups);
    // Has no default, so a compiler that warns about switches can point out a new Command without
    // a case here. The commands grouped with Info get its work.
    switch (call.command) {
    case Command::Write:
        action.work = FleetWork::WritePages;
        action.pages = {call.page};
        action.sourceName = QuoteInput(call.files.at(0));
        return cli::LoadPageFile(action.source, call.page, call.files.at(0));
    case Command::Restore: {
        action.work = FleetWork::WritePages;
        action.sourceName = QuoteInput(call.files.at(0));
        action.setClockAfter = call.restoreClock;
        RestoreSource source;
        const Outcome loaded = LoadRestorePages(call.files.at(0), call.restorePages, source);
        // Image and pages are copied even when loading failed; the failed outcome makes
        // RunFleetCommand return before it uses them.
        action.source = source.image;
        action.pages = source.pages;
        return loaded;
    }
    case Command::Clock:
        action.work = call.setClock ? FleetWork::SetClock : FleetWork::ShowClock;
        return Outcome::success();
    case Command::Info:
    case Command::Ports:
    case Command::Snapshot:
    case Command::Read:
    case Command::Backups:
    case Command::Decode:
    case Command::ExportArchive:
    case Command::EncodeReceipt:
    case Command::Preview:
    case Command::Scan:
    case Command::History:
    case Command::Diff:
    case Command::Collect:
        action.work = FleetWork::Info;
        return Outcome::success();
    }
    // Reached only by a value outside the enumerators, since each case returns.
    return Outcome::success();
}

// Runs the job on the event loop; Ctrl-C stops it. The progress of each
// transfer on a terminal, as for one instrument.
std::vector<FleetRow> runJob(const std::vector<FleetTarget> &targets, const FleetAction &action,
                             const InstrumentLine &line)
{
    // The handlers below hold references to job, progress and the targets, which must therefore
    // live until the loop has ended.
    FleetJob job(targets, action, line.ports);
    const bool showProgress = ErrorIsTerminal();
    std::unique_ptr<TransferProgress> progress;
    // The index counts from 0, so the first of three instruments is shown as 1 of 3. The port is
    // put in last, so a percent sign in its name is not taken for a placeholder.
    QObject::connect(&job, &FleetJob::instrumentStarted, &job, [&](int index) {
        if (showProgress)
            PrintErrorLine(QStringLiteral("instrument %1 of %2: number %3 on %4")
                               .arg(index + 1)
                               .arg(targets.size())
                               .arg(targets.at(std::size_t(index)).number)
                               .arg(EscapeControls(targets.at(std::size_t(index)).port)));
    });
    // One instrument can cause several transfers. The display of the former one is finished before
    // a new one, sized for the new byte total, takes its place.
    QObject::connect(&job, &FleetJob::transferStarted, &job, [&](int, int totalBytes) {
        if (progress)
            progress->finish();
        progress = std::make_unique<TransferProgress>(totalBytes, showProgress);
    });
    QObject::connect(&job, &FleetJob::transferProgressed, &job, [&](int, int) {
        if (progress)
            progress->step();
    });
    // Closes the display of the last transfer, which no further transferStarted would do. The
    // exchange empties the pointer first, so a repeated change of a finished row does not finish
    // the display twice.
    QObject::connect(&job, &FleetJob::rowChanged, &job, [&](int index) {
        if (progress && job.rows().at(std::size_t(index)).stage == FleetStage::Finished)
            std::exchange(progress, nullptr)->finish();
    });
    QObject::connect(&job, &FleetJob::toolNote, &job, [](int, const QString &line) { PrintErrorLine(line); });
    QEventLoop loop;
    // quit() has no effect on a loop that is not running yet, so the wait below relies on finished
    // arriving after exec() has begun.
    QObject::connect(&job, &FleetJob::finished, &loop, &QEventLoop::quit);
    QObject::connect(line.interrupts, &InterruptWatcher::interruptRequested, &job, &FleetJob::stop);
    job.start();
    // An interrupt from before the connection above sent its signal to no one here; the flag still
    // shows it, so the stop is made by hand.
    if (InterruptWatcher::interrupted())
        job.stop();
    loop.exec();
    return job.rows();
}

} // namespace

Outcome RunFleetCommand(const Invocation &call, const InstrumentLine &line)
{
    FleetAction action;
    // Comes before the targets are collected, so an unreadable file ends the command before a scan
    // uses the line.
    if (Outcome made = actionOf(call, action); !made.ok())
        return made;
    std::vector<FleetTarget> targets;
    if (Outcome collected = collectTargets(call, line, targets); !collected.ok())
        return collected;

    const std::vector<FleetRow> rows = runJob(targets, action, line);
    if (call.fleet.json)
        PrintLine(QString::fromUtf8(FleetTableJson(rows)).trimmed());
    else
        for (const QString &text : FleetTableLines(rows))
            PrintLine(text);

    // Counts each row that is not ok, whatever the reason. With 5 rows of which 2 are not ok, a
    // stopped job reports 3 of 5 done.
    const auto failed = std::count_if(rows.begin(), rows.end(), [](const FleetRow &row) { return !row.ok; });
    // Saved before the job's result is judged, so a job with failures still leaves its table. If
    // saving fails, that error is returned in place of the job's own.
    if (!call.fleet.tableFile.isEmpty()) {
        FileFailure failure;
        if (!SaveBytesToFile(FleetTableCsv(rows, FleetWords::Tool), call.fleet.tableFile, &failure))
            return FileFailed(failure);
    }
    // Tested before the failures, so a stopped job is reported as stopped and not as failed
    // instruments. It fails the command even when all rows are ok.
    if (InterruptWatcher::interrupted())
        return Outcome::failed(QStringLiteral("the job was stopped by the user; %1 of %2 instruments done")
                                   .arg(rows.size() - std::size_t(failed))
                                   .arg(rows.size()));
    if (failed > 0)
        return Outcome::failed(QStringLiteral("%1 of %2 instruments failed").arg(failed).arg(rows.size()));
    // One arg() call fills both places: 4 rows give "4 of 4 instruments done".
    PrintErrorLine(QStringLiteral("%1 of %1 instruments done").arg(rows.size()));
    return Outcome::success();
}

} // namespace tamers2::cli
