// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/HistoryCommands.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "texts/Quoting.h"

#include "model/ArchiveSync.h"
#include "model/DeviceGates.h"
#include "model/ImageFiles.h"
#include "model/Pages.h"

#include "history/core/HistoryExport.h"
#include "history/core/HistoryImport.h"
#include "history/core/HistoryMerge.h"
#include "history/core/HistoryPeriod.h"
#include "history/server/HistoryFailureText.h"
#include "history/server/HistoryOpen.h"
#include "history/server/HistoryPush.h"
#include "history/server/ServerHistoryStore.h"
#include "history/sql/HistoryFile.h"
#include "history/sql/SqlHistoryStore.h"

#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/GapsAndHealth.h"
#include "cli/InterruptWatcher.h"
#include "cli/ReportCommands.h"

#include "app/HistoryForwarder.h"
#include "print/ReportPages.h"

#include <memory>

namespace tamers2::cli {

// Parses, checks and runs the history commands, and syncs or merges an instrument's measurements
// into the local history. ParseHistoryWords must come first, since CheckHistoryLocations reads the
// action it sets and then fills in the location and the push target that the running functions
// use. Each run makes one HistoryService from those options, which gives out the store and holds
// the forwarder to a server. Records are written to the local history first and pushed afterwards,
// so a failed push after a merge is only a warning. Syncing needs a DeviceSession and goes through
// SyncHistory, not RunHistoryCommand.
std::unique_ptr<HistoryService> HistoryServiceOf(const HistoryOptions &options)
{
    auto history = std::make_unique<HistoryService>(options.location);
    // The forwarder is given a server only when pushTo is set; PushAfterMerge tests the same field
    // before it waits for a push.
    if (options.pushTo) {
        history->forwarder().setOptions(ServerOptionsOf(*options.pushTo));
        history->forwarder().setServer(options.pushTo, false);
    }
    return history;
}

// Returns null with the failure in outcome; on success outcome is left as it was. Callers do not
// delete the store and keep the service alive for as long as they use it.
SqlHistoryStore *OpenHistory(HistoryService &history, Outcome &outcome, SqlHistoryStore::Access access)
{
    HistoryFailure failure = HistoryFailure::None;
    SqlHistoryStore *store = history.store(access == SqlHistoryStore::Access::ReadWrite, &failure);
    if (!store)
        outcome = Outcome::failed(HistoryFailureSentence(failure, history.location()));
    return store;
}

QString PushedLine(const PushResult &pushed)
{
    return QStringLiteral("pushed: %1 records, %2 new on the server").arg(pushed.sent).arg(pushed.added);
}

// Builds the sentence from the location stored in the result. With 0 records pending nothing is
// added; 1 gives "1 record waits" and 3 gives "3 records wait".
QString PushFailedSentence(const PushResult &pushed)
{
    QString sentence = HistoryFailureSentence(pushed.failure, pushed.failedAt);
    if (pushed.pending > 0)
        sentence += pushed.pending == 1 ? QStringLiteral("; 1 record waits to be pushed")
                                        : QStringLiteral("; %1 records wait to be pushed").arg(pushed.pending);
    return sentence;
}

namespace {

// What the push that ended says: its line, or the failure with what waits.
Outcome pushOutcome(HistoryService &history)
{
    // The result is read only after the wait, so it belongs to a push that has ended.
    history.waitForPush();
    const std::optional<PushResult> &pushed = history.forwarder().lastPush();
    // No result means there was no push to speak of, which counts as success and prints nothing.
    if (!pushed)
        return Outcome::success();
    if (!pushed->ok())
        return Outcome::failed(PushFailedSentence(*pushed));
    PrintLine(PushedLine(*pushed));
    return Outcome::success();
}

} // namespace

// Starts the push itself and returns its failure as the command's outcome, because here the push
// is the whole task.
Outcome PushLocalHistory(HistoryService &history)
{
    history.forwarder().forward();
    return pushOutcome(history);
}

// Does not call forward(), unlike PushLocalHistory: it waits for a push and reports it. A failure
// becomes a warning and the command's own outcome stays, since the records are already in the
// local history.
void PushAfterMerge(HistoryService &history, const HistoryOptions &options)
{
    if (!options.pushTo)
        return;
    const Outcome pushed = pushOutcome(history);
    if (!pushed.ok())
        PrintErrorLine(QStringLiteral("warning: kept in the local history, not pushed: %1").arg(pushed.error));
}

namespace {

// Takes the reason from the store's last failure, so it has to be called straight after the call
// that failed, before the store is used again.
Outcome storeFailed(const HistoryStore &store)
{
    return Outcome::failed(HistoryFailureSentence(store.lastFailure(), store.location()));
}

// For failures the service hands back as a value, where the store's last failure is not asked.
Outcome historyFailed(const HistoryService &history, HistoryFailure failure)
{
    return Outcome::failed(HistoryFailureSentence(failure, history.location()));
}

// A null text means the option was not given and yields nothing; an empty but given text is an
// error. On an error the result still holds an invalid date, so the caller must look at error
// before using it. error is written only on failure, so a good second date does not wipe out the
// message of a bad first one.
std::optional<QDate> dateOf(const QString &text, const char *option, QString &error)
{
    if (text.isNull())
        return std::nullopt;
    // Exactly YYYY-MM-DD: Qt's ISO reading would pass "2024-03-05x".
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    // The shape alone is not enough: 2024-02-30 matches it but gives an invalid QDate, which the
    // next check catches.
    const QDate date = shape.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
    if (!date.isValid())
        error = QStringLiteral("--%1 wants a date as YYYY-MM-DD, not %2").arg(QLatin1String(option), QuoteInput(text));
    return date;
}

// Shared by list, export, report, qc and gaps, so the same --from, --to and number select the same
// way in each of them.
HistoryFilter filterOf(const HistoryOptions &options)
{
    HistoryFilter filter;
    filter.number = options.number;
    const PeriodBounds bounds = HistoryPeriodBounds(HistoryPeriod::Between, QDate(), options.from, options.to);
    filter.from = bounds.from;
    filter.to = bounds.to;
    return filter;
}

Outcome importFiles(HistoryService &history, const QStringList &files, quint16 device)
{
    // Lines are printed from the callback while the import runs, so those already shown stand even
    // if the import then ends in a refusal or failure.
    const HistoryService::ImportEnd end =
        history.importFiles(files, device, [](const ImportedFile &file, const MergeResult &merged) {
            const QVector<quint16> numbers = FiledNumbers(file);
            PrintLine(QStringLiteral("%1\t%2 new records\t%3 %4")
                          .arg(EscapeControls(file.fileName))
                          .arg(merged.added)
                          .arg(numbers.size() == 1 ? QStringLiteral("instrument") : QStringLiteral("instruments"),
                               NumberList(numbers)));
        });
    // A refused file has a reason of its own and is reported ahead of a failure of the history.
    if (end.refused.failed())
        return FileFailed(end.refused);
    if (end.failure != HistoryFailure::None)
        return historyFailed(history, end.failure);
    return Outcome::success();
}

Outcome exportRows(HistoryStore &store, const HistoryOptions &options)
{
    // The rows are read before the file is touched, so a failing store leaves an existing output
    // file as it was.
    const auto rows = store.rows(filterOf(options));
    if (!rows)
        return storeFailed(store);
    HistoryFormat format = HistoryFormat::MachineCsv;
    switch (options.format) {
    case HistoryFileFormat::Csv:
        format = HistoryFormat::MachineCsv;
        break;
    case HistoryFileFormat::Txt:
        format = HistoryFormat::Text;
        break;
    case HistoryFileFormat::Json:
        format = HistoryFormat::Json;
        break;
    case HistoryFileFormat::Pdf:
        // ParseHistoryWords already refuses pdf for an export; the case keeps the switch complete.
        return Outcome::usage(QStringLiteral("--format pdf belongs to history report"));
    }
    FileFailure failure;
    // at(0) relies on ParseHistoryWords having demanded exactly one file for an export.
    if (!SaveBytesToFile(HistoryExportBytes(*rows, format), options.files.at(0), &failure))
        return FileFailed(failure);
    return Outcome::success();
}

// Pdf gives Json only to cover the enumerator: RunHistoryCommand sends Pdf to WriteReportPdf
// before it would come here.
ReportFormat reportFormat(HistoryFileFormat format)
{
    switch (format) {
    case HistoryFileFormat::Csv:
        return ReportFormat::Csv;
    case HistoryFileFormat::Txt:
        return ReportFormat::Text;
    case HistoryFileFormat::Json:
    case HistoryFileFormat::Pdf: // laid out from the same report, see WriteReport
        return ReportFormat::Json;
    }
    return ReportFormat::Csv;
}

// Moves a damaged history file aside and starts a new one. StartNewHistory has done its work by
// the time the answer is examined; the steps below only tell how far it came: what was found,
// whether the file was moved, and whether the new history started.
Outcome startAfresh(const HistoryOptions &options)
{
    const QString file = options.location.file();
    const NewHistory started = StartNewHistory(file);
    // Only Damaged goes on past the switch. The other values are listed without a default, so a
    // compiler can warn when a new HistoryFailure is not handled here.
    switch (started.found) {
    case HistoryFailure::None:
        return Outcome::failed(
            QStringLiteral("the history file %1 is not damaged; nothing was moved").arg(QuoteInput(file)));
    case HistoryFailure::Damaged:
        break;
    case HistoryFailure::DriverMissing:
    case HistoryFailure::CannotCreate:
    case HistoryFailure::Locked:
    case HistoryFailure::DiskFull:
    case HistoryFailure::ReadOnly:
    case HistoryFailure::TooNew:
    case HistoryFailure::NotHistory:
    case HistoryFailure::Failed:
    case HistoryFailure::Unreachable:
    case HistoryFailure::LoginRefused:
    case HistoryFailure::NotPermitted:
    case HistoryFailure::TlsUnavailable:
    case HistoryFailure::NoAnswer:
    case HistoryFailure::CertificateNotForHost:
    case HistoryFailure::RootCertificateMissing:
    case HistoryFailure::CertificateUntrusted:
    case HistoryFailure::PasswordFileIgnored:
        return Outcome::failed(HistoryFailureSentence(started.found, options.location)
                               + QStringLiteral("; nothing was moved"));
    }
    // The file was damaged but no new name came back, so the move failed.
    if (started.movedTo.isEmpty())
        return Outcome::failed(QStringLiteral("cannot move the damaged history file %1 aside").arg(QuoteInput(file)));
    // From here the old file has been moved, so the message is about the new history and not the
    // damaged one.
    if (!started.ok())
        return Outcome::failed(HistoryFailureSentence(started.started, options.location));
    PrintLine(QStringLiteral("the damaged history is kept as %1; a new history was started")
                  .arg(EscapeControls(started.movedTo)));
    return Outcome::success();
}

} // namespace

namespace {

// history limits with --limit or --clear: a write, made in the local history
// and taken to a server by a push, as the group names are.
bool limitsEdited(const HistoryOptions &options)
{
    // Without --limit or --clear the command only shows limits, and then the store is opened
    // read-only and no push follows.
    return options.action == HistoryAction::Limits
           && (!options.report.setLimits.isEmpty() || !options.report.clearLimits.isEmpty());
}

} // namespace

// Returns an empty text on success, else the usage error. from, to and format are null when not
// given, which differs from being given empty. options is filled along the way, so after an error
// it may be half set and must not be used.
QString ParseHistoryWords(QStringList words, const QString &from, const QString &to, const QString &format,
                          HistoryOptions &options)
{
    // minFiles and maxFiles are both inclusive counts of the words after the command's name.
    struct ActionSpec
    {
        const char *name;
        HistoryAction action;
        int minFiles;
        int maxFiles;
    };
    // The 1 << 20 of import stands for "as many as wanted", and the error text calls it "1 or
    // more".
    static const ActionSpec kActions[] = {
        {"sync", HistoryAction::Sync, 0, 0},
        {"import", HistoryAction::Import, 1, 1 << 20},
        {"list", HistoryAction::List, 0, 0},
        {"export", HistoryAction::Export, 1, 1},
        {"new", HistoryAction::New, 0, 0},
        {"push", HistoryAction::Push, 0, 0},
        {"report", HistoryAction::Report, 1, 1},
        {"qc", HistoryAction::Qc, 0, 1},
        {"limits", HistoryAction::Limits, 0, 0},
        {"gaps", HistoryAction::Gaps, 0, 0},
        {"instruments", HistoryAction::Instruments, 0, 0},
    };
    if (words.isEmpty())
        return QStringLiteral(
            "history needs sync, import, list, export, new, push, report, qc, limits, gaps or instruments");
    const QString name = words.takeFirst();
    const ActionSpec *spec = nullptr;
    for (const ActionSpec &candidate : kActions) {
        if (name == QLatin1String(candidate.name))
            spec = &candidate;
    }
    if (!spec)
        return QStringLiteral("unknown history command %1").arg(QuoteInput(name));
    // The wording follows from the two limits: list (0, 0) says "0", qc (0, 1) says "0 or 1",
    // import says "1 or more". Equality is tested first, so export (1, 1) says "1".
    if (words.size() < spec->minFiles || words.size() > spec->maxFiles)
        return QStringLiteral("history %1 takes %2 file argument(s), %3 given")
            .arg(name)
            .arg(spec->minFiles == spec->maxFiles ? QString::number(spec->minFiles)
                 : spec->maxFiles == 1            ? QStringLiteral("0 or 1")
                                                  : QStringLiteral("1 or more"))
            .arg(words.size());
    options.action = spec->action;
    options.files = words;
    const bool filters = spec->action == HistoryAction::List || spec->action == HistoryAction::Export
                         || spec->action == HistoryAction::Report || spec->action == HistoryAction::Qc
                         || spec->action == HistoryAction::Gaps;
    // Refused rather than ignored, so nobody takes a sync or import to be limited to a period.
    if (!filters && (!from.isNull() || !to.isNull()))
        return QStringLiteral("--from and --to belong to history list, export, report, qc and gaps");
    QString error;
    options.from = dateOf(from, "from", error);
    options.to = dateOf(to, "to", error);
    // Checked before the dates are compared, since an invalid date may be held in either of them.
    if (!error.isEmpty())
        return error;
    // The same day in both is allowed and selects within that one day.
    if (options.from && options.to && *options.from > *options.to)
        return QStringLiteral("--from %1 comes after --to %2").arg(from, to);
    // This also catches a file given with no --format at all, because a null format is not "pdf".
    if (spec->action == HistoryAction::Qc && !options.files.isEmpty() && format != QLatin1String("pdf"))
        return QStringLiteral("history qc writes a file only as --format pdf");
    // json is kept as a flag of its own here; options.format serves the commands that write a
    // file.
    if (!format.isNull() && spec->action == HistoryAction::Instruments) {
        if (format != QLatin1String("json"))
            return QStringLiteral("--format of history instruments must be json, not %1").arg(QuoteInput(format));
        options.json = true;
    } else if (!format.isNull()) {
        if (spec->action == HistoryAction::Qc) {
            if (format != QLatin1String("pdf"))
                return QStringLiteral("--format of history qc must be pdf, not %1").arg(QuoteInput(format));
            // The check above covers a file without pdf, this one pdf without a file; together
            // they make the two come only as a pair.
            if (options.files.isEmpty())
                return QStringLiteral("history qc --format pdf needs the PDF file to write");
            options.format = HistoryFileFormat::Pdf;
            // Returns here because the checks below would refuse --format for qc.
            return QString();
        }
        if (spec->action != HistoryAction::Export && spec->action != HistoryAction::Report)
            return QStringLiteral("--format belongs to history export, report, qc and instruments");
        if (format == QLatin1String("csv"))
            options.format = HistoryFileFormat::Csv;
        else if (format == QLatin1String("txt"))
            options.format = HistoryFileFormat::Txt;
        else if (format == QLatin1String("json"))
            options.format = HistoryFileFormat::Json;
        else if (format == QLatin1String("pdf") && spec->action == HistoryAction::Report)
            options.format = HistoryFileFormat::Pdf;
        else
            return QStringLiteral("--format must be csv, txt or json%1, not %2")
                .arg(spec->action == HistoryAction::Report ? QStringLiteral(" or pdf") : QString(), QuoteInput(format));
    }
    return QString();
}

// Resolves --history and --server into location and pushTo, and refuses combinations that would
// write records straight to a server. Returns an empty text on success. For a history command the
// action must already be parsed.
QString CheckHistoryLocations(HistoryOptions &options, bool historyCommand)
{
    QString error;
    // A command outside the history group counts as writing, because what it reads from an
    // instrument may be merged into the history.
    const bool writes = !historyCommand || options.action == HistoryAction::Sync
                        || options.action == HistoryAction::Import || options.action == HistoryAction::Push
                        || options.action == HistoryAction::New || limitsEdited(options);
    // An empty --history means the default file, not an error.
    const auto location = HistoryLocation::Parse(options.file.isEmpty() ? DefaultHistoryFile() : options.file, &error);
    if (!location)
        return error;
    options.location = *location;
    if (options.location.isServer()) {
        // The location is built anew so that it carries the timeout from the options.
        options.location = HistoryLocation::Server(*options.location.server(), options.serverTimeoutS);
        if (writes)
            return QStringLiteral("records go into a local history file first: give --history FILE (or none) and "
                                  "send them to the server with --server ADDRESS");
    }
    // Cleared first, so a target from an earlier call cannot outlive a missing --server.
    options.pushTo.reset();
    if (!options.server.isEmpty()) {
        const auto server = ParseServerAddress(options.server, &error);
        if (!server)
            return QStringLiteral("--server: ") + error;
        options.pushTo = HistoryLocation::Server(*server, options.serverTimeoutS);
        // Only a write to the local history has something to push. New counts as a write above but
        // brings no records, so it is excluded by name.
        if (!historyCommand || !writes || options.action == HistoryAction::New)
            return QStringLiteral(
                "--server belongs to history sync, history import, history push and history limits --limit");
    }
    if (historyCommand && options.action == HistoryAction::Push && options.server.isEmpty())
        return QStringLiteral("history push needs --server postgresql://USER@HOST/DATABASE");
    return QString();
}

// The list is returned by value and outlives the service, which ends with this function. Nothing
// returned means a failure told in outcome; an empty list is a valid answer.
std::optional<QVector<HistoryInstrument>> KnownInstruments(const HistoryOptions &options, Outcome &outcome)
{
    const std::unique_ptr<HistoryService> history = HistoryServiceOf(options);
    SqlHistoryStore *store = OpenHistory(*history, outcome, SqlHistoryStore::Access::ReadOnly);
    if (!store)
        return std::nullopt;
    auto known = store->instruments();
    if (!known)
        outcome = storeFailed(*store);
    return known;
}

Outcome RunHistoryCommand(const HistoryOptions &options, quint16 device)
{
    // Comes before the store is opened: OpenHistory would end the command on a failure, and a
    // damaged file is just what this action deals with.
    if (options.action == HistoryAction::New)
        return startAfresh(options);
    Outcome outcome;
    // These actions open the store read-only. Report and qc are not among them and ask for
    // read-write access, as import, push and edited limits do.
    const bool reads = options.action == HistoryAction::List || options.action == HistoryAction::Export
                       || options.action == HistoryAction::Gaps || options.action == HistoryAction::Instruments
                       || (options.action == HistoryAction::Limits && !limitsEdited(options));
    const std::unique_ptr<HistoryService> history = HistoryServiceOf(options);
    SqlHistoryStore *store =
        OpenHistory(*history, outcome, reads ? SqlHistoryStore::Access::ReadOnly : SqlHistoryStore::Access::ReadWrite);
    if (!store)
        return outcome;
    switch (options.action) {
    case HistoryAction::Import:
        outcome = importFiles(*history, options.files, device);
        // After a failed import its error is the outcome, and no push is waited for.
        if (outcome.ok())
            PushAfterMerge(*history, options);
        return outcome;
    case HistoryAction::Push:
        return PushLocalHistory(*history);
    case HistoryAction::List: {
        const auto rows = store->rows(filterOf(options));
        if (!rows)
            return storeFailed(*store);
        for (const HistoryRow &row : *rows)
            PrintLine(HistoryListLine(row));
        return Outcome::success();
    }
    case HistoryAction::Export:
        return exportRows(*store, options);
    case HistoryAction::Report:
        if (options.format == HistoryFileFormat::Pdf)
            return WriteReportPdf(*store, filterOf(options), options.report.by,
                                  ReportPeriodText(options.from, options.to), options.report.chart,
                                  options.files.at(0));
        return WriteReport(*store, filterOf(options), options.report.by, reportFormat(options.format),
                           options.files.at(0));
    case HistoryAction::Qc:
        // value(0) gives an empty text when qc has no file, where at(0) would need one to exist.
        return CheckControlMilk(*store, filterOf(options), options.report, options.files.value(0),
                                ReportPeriodText(options.from, options.to));
    case HistoryAction::Limits:
        outcome = EditLimits(*store, options.report);
        // Showing the limits changes nothing, so only an edit is followed by a push.
        if (outcome.ok() && limitsEdited(options))
            PushAfterMerge(*history, options);
        return outcome;
    case HistoryAction::Gaps: {
        const auto gaps = store->gaps(filterOf(options));
        if (!gaps)
            return storeFailed(*store);
        for (const HistoryGap &gap : *gaps)
            PrintLine(GapLine(gap));
        return Outcome::success();
    }
    case HistoryAction::Instruments: {
        const auto health = store->health(std::nullopt);
        if (!health)
            return storeFailed(*store);
        if (options.json) {
            // Indented JSON ends in a newline; trimming drops it before the text is printed as a
            // line.
            PrintLine(QString::fromUtf8(HealthJson(*health)).trimmed());
            return Outcome::success();
        }
        for (const InstrumentHealth &one : *health)
            PrintLine(HealthLine(one));
        return Outcome::success();
    }
    // New has returned at the top, and Sync needs a session, which this function does not have.
    case HistoryAction::Sync:
    case HistoryAction::New:
        break;
    }
    return Outcome::usage(QStringLiteral("this history command needs an instrument"));
}

// Reads what the history lacks of the instrument's archive in steps: version, read plan, clock,
// then the ranges the service asks for, and last finishSync. Failures of the line go through
// lineFailed, which also has them kept in the history; refusals and history failures go through
// failed.
ArchiveSynced SyncArchive(DeviceSession &session, HistoryService &history, quint16 device, const QString &port)
{
    ArchiveSynced synced;
    auto lineFailed = [&]() {
        // The byte count is taken before abortSync ends the sync.
        synced.result.bytes = history.syncBytes();
        synced.bytes = synced.result.bytes;
        // After Ctrl-C the session may report a failure of its own, so the interrupt is asked
        // first and kept as Stopped.
        const LinkFailure failure = InterruptWatcher::interrupted() ? LinkFailure::Stopped : session.linkFailure();
        // A sync under way is aborted with its reason. Before beginSync there is none to abort, so
        // the failure is noted with the device and port instead.
        const HistoryFailure notKept =
            history.syncing() ? history.abortSync(failure) : history.noteReadFailure(device, port, failure);
        if (notKept != HistoryFailure::None)
            PrintErrorLine(QStringLiteral("warning: the failure was not kept in the history: %1")
                               .arg(HistoryFailureSentence(notKept, history.location())));
        // The outcome stays the line's failure even if keeping it failed too; that only adds a
        // warning.
        synced.outcome = Outcome::failed(session.failure());
        return synced;
    };
    auto failed = [&synced](Outcome outcome) {
        synced.outcome = std::move(outcome);
        return synced;
    };
    // 0 means no version came. The code is needed before anything else, since both read plans
    // depend on it.
    const quint8 code = session.queryVersion();
    if (code == 0)
        return lineFailed();
    const ReadPlan gate = PlanRead(code, Page::LastMeas);
    if (gate.action != GateAction::Proceed)
        return failed(VersionRefused(code));
    std::optional<qint64> clockOffset;
    // The clock is asked only where the plan for this version's main page refreshes it; otherwise
    // the offset stays empty.
    if (PlanRead(code, Page::Main).refreshClock) {
        // An instrument whose clock holds no valid time still gives its archive.
        const QDateTime clock = session.queryClock();
        if (InterruptWatcher::interrupted())
            return failed(Outcome::failed(session.failure()));
        // A null clock leaves the offset empty rather than wrong, and the sync goes on.
        if (!clock.isNull())
            clockOffset = ClockOffsetS(clock, QDateTime::currentDateTime());
    }

    HistoryFailure failure = HistoryFailure::None;
    // Each pass reads one range into the session's memory, and syncStep looks at that memory to
    // choose the next. An empty range ends the loop, even on the first pass.
    for (auto range = history.beginSync(gate.range, device, port, &failure); range;
         range = history.syncStep(session.memory())) {
        if (!session.read(gate.kind, *range))
            return lineFailed();
    }
    // No range from beginSync can mean that it failed; this tells that apart from having nothing
    // more to read.
    if (failure != HistoryFailure::None)
        return failed(historyFailed(history, failure));
    const SyncEnd end = history.finishSync(clockOffset);
    // Copied before the checks, so the caller gets the result of a sync that ended in a failure as
    // well.
    synced.result = end.result;
    if (end.failure != HistoryFailure::None)
        return failed(historyFailed(history, end.failure));
    if (end.noArchive)
        return failed(Outcome::failed(QStringLiteral("the instrument holds no measurement archive")));
    // These fields are filled only on success; after a failure result is the one to look at.
    synced.added = synced.result.added;
    synced.bytes = synced.result.bytes;
    synced.readWhole = synced.result.wholeArchive;
    synced.knownBefore = end.knownBefore;
    synced.ringSize = end.ringSize;
    return synced;
}

// result may be null when the caller wants only the outcome. The printed lines come after a
// successful sync, in a fixed order: new records, bytes read, then a gap if there is one.
Outcome SyncHistory(DeviceSession &session, const HistoryOptions &options, quint16 device, const QString &port,
                    SyncResult *result)
{
    SyncResult ignored;
    SyncResult &synced = result ? *result : ignored;
    // Reset at the start, so an early return leaves no values from an earlier sync.
    synced = SyncResult{};
    Outcome outcome;
    const std::unique_ptr<HistoryService> history = HistoryServiceOf(options);
    if (!OpenHistory(*history, outcome)) {
        // The result carries just the general Failed; the exact reason is in the outcome's
        // sentence.
        synced.failure = HistoryFailure::Failed;
        return outcome;
    }
    const ArchiveSynced read = SyncArchive(session, *history, device, port);
    // Copied before the outcome is checked, so a failed sync still reports the bytes it read.
    synced = read.result;
    if (!read.outcome.ok())
        return read.outcome;
    PrintLine(QStringLiteral("new records: %1").arg(synced.added));
    PrintLine(QStringLiteral("bytes read: %1%2")
                  .arg(synced.bytes)
                  .arg(synced.wholeArchive ? QStringLiteral(" (whole archive)") : QString()));
    if (synced.gap)
        PrintLine(GapSentence(*synced.gap));
    // The records are already kept here, so a failed push prints a warning and the sync still
    // succeeds.
    PushAfterMerge(*history, options);
    return Outcome::success();
}

// Keeps in the history what another command has just read. It returns nothing, because that read
// has already succeeded and trouble with the history must not turn it into a failure.
void MergeAfterRead(DeviceSession &session, const HistoryOptions &options, const TransferKind &done, quint16 device,
                    const QString &port)
{
    // Nothing is opened when the history is switched off or the session has no completed read to
    // offer.
    if (options.off || !session.lastRead())
        return;
    const std::unique_ptr<HistoryService> history = HistoryServiceOf(options);
    const auto merged = history->afterTransfer(done, session.memory(), *session.lastRead(), device, port);
    // An empty merged holds no result to report, so it passes without a warning.
    if (merged && !merged->ok())
        PrintErrorLine(QStringLiteral("warning: the measurements were read but not kept in the history: %1")
                           .arg(historyFailed(*history, merged->failure).error));
}

} // namespace tamers2::cli
