// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DeviceCommands.h"

#include "texts/Quoting.h"

#include "model/Archive.h"
#include "model/Backups.h"
#include "model/ByteMismatch.h"
#include "model/DeviceGates.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/PageFiles.h"
#include "model/PageSpecs.h"
#include "model/Pages.h"

#include "cli/Console.h"
#include "cli/DeviceSession.h"

#include "app/PageWriteCheck.h"

#include <algorithm>

namespace tamers2::cli {

namespace {

QString clockText(const QDateTime &clock)
{
    return clock.isNull() ? QStringLiteral("unknown") : clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The version code, or the outcome that ends the command when there is none.
Outcome queryVersion(DeviceSession &session, quint8 &versionCode)
{
    versionCode = session.queryVersion();
    return versionCode == 0 ? Outcome::failed(session.failure()) : Outcome::success();
}

// Both refusals of a gate end a command of the tool with the version message:
// unlike the window, a script must learn that nothing happened.
Outcome readGate(const ReadPlan &plan, quint8 versionCode)
{
    return plan.action == GateAction::Proceed ? Outcome::success() : VersionRefused(versionCode);
}

Outcome saveReadPage(MemoryImage &image, Page page, const QString &file)
{
    const PageFile *pageFile = PageFileOf(page);
    if (!pageFile->imageSlice) {
        TableGrid grid = NewArchiveGrid();
        if (!ShowMeasurements(grid, image, kArchiveAddress))
            return Outcome::failed(QStringLiteral("the instrument holds no measurement archive"));
        FileFailure failure;
        return SaveGridToText(grid, file, &failure) ? Outcome::success() : FileFailed(failure);
    }
    // The window shows what it read and stores it back with the code that
    // refuses nothing before it saves. Only a receipt can still be refused:
    // its lines may no longer fit once every line gets its CR, and a cut
    // template must not be saved as if it were whole.
    const PageSaveResult saved = SavePageFile(image, page, file, SpecOf(page).write->reencode);
    if (!saved.stored)
        return Outcome::failed(QStringLiteral("the receipt template read from the instrument does not fit its area "
                                              "once stored again (row %1); nothing saved")
                                   .arg(saved.stored.row));
    return saved.saved() ? Outcome::success() : FileFailed(saved.failure);
}

// What the instrument holds in `range` before it is written, kept as a
// backup: what the session knows it holds, otherwise read now. Keeps
// session.memory() as it was; none, with the session's failure set, when it
// could not be kept.
std::optional<Backup> keepBackup(DeviceSession &session, Page page, quint8 code, const AddressRange &range,
                                 const BackupFolder &folder)
{
    const InstrumentPlace place = session.place();
    std::optional<QByteArray> held = session.instrument().instrumentHolds(place, range);
    if (!held) {
        const MemoryImage toWrite = session.memory();
        if (!session.read(TransferKind::BackupReadOf(page), range)) {
            session.setFailure(BackupNotReadEnglish(session.failure()));
            return std::nullopt;
        }
        held = session.instrument().instrumentHolds(place, range);
        std::copy(toWrite.begin() + range.first, toWrite.begin() + range.last + 1,
                  session.memory().begin() + range.first);
        session.instrument().encoded(range);
    }
    FileFailure failure;
    const auto backup = folder.save(place, code, page, *held, QDateTime::currentDateTime(), &failure);
    if (!backup)
        session.setFailure(BackupNotKeptEnglish(failure));
    return backup;
}

} // namespace

Outcome ShowInfo(DeviceSession &session)
{
    quint8 code = 0;
    if (Outcome version = queryVersion(session, code); !version.ok())
        return version;
    PrintLine(QStringLiteral("version code: %1").arg(code));

    const ReadPlan plan = PlanRead(code, Page::Main);
    if (Outcome gate = readGate(plan, code); !gate.ok())
        return gate;
    // As on the general page: the clock first, and the version text is read
    // whatever the clock query gave.
    QDateTime clock;
    if (plan.refreshClock)
        clock = session.queryClock();
    if (!session.read(plan.kind, plan.range))
        return Outcome::failed(session.failure());
    // The instrument's own bytes: escaped like every other input.
    PrintLine(QStringLiteral("version text: %1").arg(EscapeControls(VersionText(session.memory()))));
    PrintLine(QStringLiteral("clock: %1").arg(clockText(clock)));
    return Outcome::success();
}

Outcome ShowClock(DeviceSession &session)
{
    quint8 code = 0;
    if (Outcome version = queryVersion(session, code); !version.ok())
        return version;
    // The clock is read only where the general page reads it.
    if (!PlanRead(code, Page::Main).refreshClock)
        return VersionRefused(code);
    const QDateTime clock = session.queryClock();
    if (clock.isNull())
        return Outcome::failed(session.failure());
    PrintLine(clockText(clock));
    return Outcome::success();
}

Outcome SetClock(DeviceSession &session)
{
    quint8 code = 0;
    if (Outcome version = queryVersion(session, code); !version.ok())
        return version;
    const SetTimePlan plan = PlanSetTime(code);
    if (plan.action != GateAction::Proceed)
        return VersionRefused(code);
    if (!session.setClock())
        return Outcome::failed(session.failure());
    if (!PrintLine(QStringLiteral("the instrument's clock was set")))
        return Outcome::failed(
            QStringLiteral("the instrument clock was set, but standard output failed: %1").arg(OutputFailure()));
    if (plan.refreshClock) {
        const QDateTime clock = session.queryClock();
        if (clock.isNull())
            PrintErrorLine(QStringLiteral("warning: %1").arg(session.failure()));
        else
            PrintLine(clockText(clock));
    }
    return Outcome::success();
}

Outcome TakeSnapshot(DeviceSession &session, const QString &binFile)
{
    quint8 code = 0;
    if (Outcome version = queryVersion(session, code); !version.ok())
        return version;
    const ReadPlan plan = PlanSnapshot(code);
    if (Outcome gate = readGate(plan, code); !gate.ok())
        return gate;
    if (!session.read(plan.kind, plan.range))
        return Outcome::failed(session.failure());
    // Exactly the bytes read, whatever the version text's marker says.
    FileFailure failure;
    if (!SaveSnapshotFile(session.memory(), binFile, SnapshotFileLength(plan.range.length()), &failure))
        return FileFailed(failure);
    return Outcome::success();
}

Outcome ReadPage(DeviceSession &session, Page page, const QString &file)
{
    quint8 code = 0;
    if (Outcome version = queryVersion(session, code); !version.ok())
        return version;
    const ReadPlan plan = PlanRead(code, page);
    if (Outcome gate = readGate(plan, code); !gate.ok())
        return gate;
    if (!session.read(plan.kind, plan.range))
        return Outcome::failed(session.failure());
    return saveReadPage(session.memory(), page, file);
}

Outcome LoadPageFile(MemoryImage &image, Page page, const QString &file)
{
    // The window's rule: only a file the program could have written is taken.
    const FileFailure failure = tamers2::LoadPageFile(image, page, file);
    return failure.failed() ? FileFailed(failure) : Outcome::success();
}

Outcome WritePage(DeviceSession &session, Page page, const QString &file, const WriteOptions &options)
{
    // The file first: a file that cannot be opened costs no line time.
    MemoryImage fromFile = session.memory();
    if (Outcome loaded = cli::LoadPageFile(fromFile, page, file); !loaded.ok())
        return loaded;
    return WritePageFrom(session, page, fromFile, QuoteInput(file), options);
}

Outcome WritePageFrom(DeviceSession &session, Page page, const MemoryImage &source, const QString &sourceName,
                      const WriteOptions &options)
{
    quint8 code = 0;
    if (Outcome version = queryVersion(session, code); !version.ok())
        return version;
    const PageWriteCheck check = CheckPageWrite(session.memory(), page, source, code);
    if (!check)
        return Outcome::failed(WriteRefusalEnglish(check, sourceName, code));
    const WritePlan &plan = check.plan;
    // The check put the source's page into the image: an edit, not the instrument's bytes.
    session.instrument().encoded(SpecOf(page).write->range);

    const std::optional<Backup> backup = keepBackup(session, page, code, plan.range, options.backups);
    if (!backup)
        return Outcome::failed(session.failure());

    session.setVerifyWrites(options.verify);
    if (!session.write(plan.kind, plan.range, PartlyWrittenNote(plan.kind)))
        return Outcome::failed(WriteFailedEnglish(session.failure(), backup->file));
    PrintLine(QStringLiteral("backup: %1").arg(EscapeControls(backup->file)));
    PrintLine(QStringLiteral("%1 bytes written to instrument %2 on port %3%4")
                  .arg(plan.range.length())
                  .arg(session.deviceNumber())
                  .arg(EscapeControls(session.port()), session.lastWriteVerified() ? QStringLiteral(" and verified")
                                                                                   : QStringLiteral(", not verified")));
    return Outcome::success();
}

Outcome ListBackups(const BackupFolder &folder, std::optional<quint16> device)
{
    for (const Backup &backup : folder.list(device)) {
        const bool printed = PrintLine(QStringLiteral("%1\t%2\t%3\t%4\t%5\t%6")
                                           .arg(backup.time.toString(Qt::ISODateWithMs))
                                           .arg(backup.place.device)
                                           .arg(EscapeControls(backup.place.port))
                                           .arg(backup.versionCode)
                                           .arg(QLatin1String(SpecOf(backup.page).toolName))
                                           .arg(EscapeControls(backup.file)));
        if (!printed)
            return Outcome::failed(QStringLiteral("standard output failed: %1").arg(OutputFailure()));
    }
    return Outcome::success();
}

Outcome LoadRestorePages(const QString &file, const std::vector<Page> &pages, RestoreSource &source)
{
    // The name whole: a backup's differs from its neighbours' only at its end.
    const QString shown = QuoteInput(file, -1);
    FileFailure failure;
    const std::optional<RestoreSource> loaded = LoadRestoreSource(file, &failure);
    if (!loaded) {
        if (failure.kind == FileFailureKind::WrongSuffix)
            return Outcome::failed(
                QStringLiteral("%1 is neither a snapshot (.bin) nor a backup of a page (.prn, .ind)").arg(shown));
        return FileFailed(failure);
    }
    const std::vector<Page> &held = loaded->pages;
    for (Page page : pages) {
        if (std::find(held.begin(), held.end(), page) == held.end())
            return Outcome::failed(
                QStringLiteral("%1 holds no %2; nothing written").arg(shown, QLatin1String(SpecOf(page).toolName)));
    }
    source = *loaded;
    if (!pages.empty())
        source.pages = pages;
    return Outcome::success();
}

Outcome Restore(DeviceSession &session, const QString &file, const std::vector<Page> &pages, bool setClock,
                const WriteOptions &options)
{
    // Everything is read and checked before anything is sent.
    RestoreSource source;
    if (Outcome loaded = LoadRestorePages(file, pages, source); !loaded.ok())
        return loaded;
    for (Page page : source.pages) {
        if (Outcome written = WritePageFrom(session, page, source.image, QuoteInput(file, -1), options); !written.ok())
            return written;
    }
    return setClock ? SetClock(session) : Outcome::success();
}

} // namespace tamers2::cli
