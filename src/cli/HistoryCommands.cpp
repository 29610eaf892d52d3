// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/HistoryCommands.h"

#include <QFileInfo>
#include <QRegularExpression>

#include "texts/Quoting.h"

#include "model/ArchiveSync.h"
#include "model/DeviceGates.h"
#include "model/HistoryExport.h"
#include "model/HistoryPeriod.h"
#include "model/ImageFiles.h"
#include "model/Pages.h"

#include "history/HistoryFile.h"
#include "history/HistoryImport.h"
#include "history/HistoryMerge.h"
#include "history/HistoryPush.h"
#include "history/SqlHistoryStore.h"

#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/GapsAndHealth.h"
#include "cli/InterruptWatcher.h"
#include "cli/ReportCommands.h"

#include "print/ReportPages.h"

#include <memory>

namespace tamers2::cli {

namespace {

QString historyFile(const HistoryOptions &options)
{
    return options.file.isEmpty() ? DefaultHistoryFile() : options.file;
}

SqlHistoryStore::Options serverOptions(const HistoryOptions &options)
{
    SqlHistoryStore::Options server;
    if (options.serverTimeoutS) {
        server.connectTimeoutS = *options.serverTimeoutS;
        server.answerTimeoutMs = *options.serverTimeoutS * 1000;
    }
    return server;
}

} // namespace

std::unique_ptr<SqlHistoryStore> OpenHistory(const HistoryOptions &options, Outcome &outcome,
                                             SqlHistoryStore::Access access)
{
    HistoryFailure failure = HistoryFailure::None;
    QString location = historyFile(options);
    std::unique_ptr<SqlHistoryStore> store;
    if (IsServerAddressText(location)) {
        QString error;
        const auto address = ParseServerAddress(location, &error);
        location = ServerAddressText(*address); // checked with the command line
        store = SqlHistoryStore::OpenServer(*address, &failure, serverOptions(options));
    } else {
        SqlHistoryStore::Options open;
        open.access = access;
        store = SqlHistoryStore::OpenSqlite(location, &failure, open);
    }
    if (!store)
        outcome = Outcome::failed(HistoryFailureSentence(failure, location));
    return store;
}

namespace {

QString waiting(qint64 pending)
{
    return pending == 1 ? QStringLiteral("1 record waits to be pushed")
                        : QStringLiteral("%1 records wait to be pushed").arg(pending);
}

} // namespace

Outcome PushLocalHistory(SqlHistoryStore &local, const HistoryOptions &options)
{
    QString error;
    const auto address = ParseServerAddress(options.server, &error); // checked with the command line
    const PushResult pushed = PushToServer(local, *address, serverOptions(options));
    if (!pushed.ok()) {
        QString sentence = HistoryFailureSentence(pushed.failure, pushed.failedAt);
        if (pushed.pending > 0)
            sentence += QStringLiteral("; ") + waiting(pushed.pending);
        return Outcome::failed(sentence);
    }
    PrintLine(QStringLiteral("pushed: %1 records, %2 new on the server").arg(pushed.sent).arg(pushed.added));
    return Outcome::success();
}

void PushAfterMerge(SqlHistoryStore &local, const HistoryOptions &options)
{
    if (options.server.isEmpty())
        return;
    const Outcome pushed = PushLocalHistory(local, options);
    if (!pushed.ok())
        PrintErrorLine(QStringLiteral("warning: kept in the local history, not pushed: %1").arg(pushed.error));
}

namespace {

Outcome storeFailed(const HistoryStore &store)
{
    return Outcome::failed(HistoryFailureSentence(store.lastFailure(), store.location()));
}

std::optional<QDate> dateOf(const QString &text, const char *option, QString &error)
{
    if (text.isNull())
        return std::nullopt;
    // Exactly YYYY-MM-DD: Qt's ISO reading would pass "2024-03-05x".
    static const QRegularExpression shape(QStringLiteral("^[0-9]{4}-[0-9]{2}-[0-9]{2}$"));
    const QDate date = shape.match(text).hasMatch() ? QDate::fromString(text, Qt::ISODate) : QDate();
    if (!date.isValid())
        error = QStringLiteral("--%1 wants a date as YYYY-MM-DD, not %2").arg(QLatin1String(option), QuoteInput(text));
    return date;
}

HistoryFilter filterOf(const HistoryOptions &options)
{
    HistoryFilter filter;
    filter.number = options.number;
    const PeriodBounds bounds = HistoryPeriodBounds(HistoryPeriod::Between, QDate(), options.from, options.to);
    filter.from = bounds.from;
    filter.to = bounds.to;
    return filter;
}

// Every file is read and checked before any is merged: a file refused
// stores nothing of any file.
Outcome importFiles(HistoryStore &store, const QStringList &files, quint16 device)
{
    QVector<ImportedFile> read;
    for (const QString &file : files) {
        read << ReadImportedFile(file, device);
        if (read.constLast().failure.failed())
            return FileFailed(read.constLast().failure);
    }
    for (const ImportedFile &file : read) {
        const MergeResult merged = MergeImportedFile(store, file);
        if (!merged.ok())
            return storeFailed(store);
        const QVector<quint16> numbers = FiledNumbers(file);
        PrintLine(QStringLiteral("%1\t%2 new records\t%3 %4")
                      .arg(EscapeControls(file.fileName))
                      .arg(merged.added)
                      .arg(numbers.size() == 1 ? QStringLiteral("instrument") : QStringLiteral("instruments"),
                           NumberList(numbers)));
    }
    return Outcome::success();
}

Outcome exportRows(HistoryStore &store, const HistoryOptions &options)
{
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
        return Outcome::usage(QStringLiteral("--format pdf belongs to history report"));
    }
    FileFailure failure;
    if (!SaveBytesToFile(HistoryExportBytes(*rows, format), options.files.at(0), &failure))
        return FileFailed(failure);
    return Outcome::success();
}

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

Outcome startAfresh(const HistoryOptions &options)
{
    const QString file = historyFile(options);
    const NewHistory started = StartNewHistory(file);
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
        return Outcome::failed(HistoryFailureSentence(started.found, file) + QStringLiteral("; nothing was moved"));
    }
    if (started.movedTo.isEmpty())
        return Outcome::failed(QStringLiteral("cannot move the damaged history file %1 aside").arg(QuoteInput(file)));
    if (!started.ok())
        return Outcome::failed(HistoryFailureSentence(started.started, file));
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
    return options.action == HistoryAction::Limits
           && (!options.report.setLimits.isEmpty() || !options.report.clearLimits.isEmpty());
}

} // namespace

QString ParseHistoryWords(QStringList words, const QString &from, const QString &to, const QString &format,
                          HistoryOptions &options)
{
    struct ActionSpec
    {
        const char *name;
        HistoryAction action;
        int minFiles;
        int maxFiles;
    };
    static const ActionSpec kActions[] = {
        {"sync", HistoryAction::Sync, 0, 0},
        {"import", HistoryAction::Import, 1, 1 << 20},
        {"list", HistoryAction::List, 0, 0},
        {"export", HistoryAction::Export, 1, 1},
        {"new", HistoryAction::New, 0, 0},
        {"push", HistoryAction::Push, 0, 0},
        {"report", HistoryAction::Report, 1, 1},
        {"qc", HistoryAction::Qc, 0, 0},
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
    if (words.size() < spec->minFiles || words.size() > spec->maxFiles)
        return QStringLiteral("history %1 takes %2 file argument(s), %3 given")
            .arg(name)
            .arg(spec->minFiles == spec->maxFiles ? QString::number(spec->minFiles) : QStringLiteral("1 or more"))
            .arg(words.size());
    options.action = spec->action;
    options.files = words;
    const bool filters = spec->action == HistoryAction::List || spec->action == HistoryAction::Export
                         || spec->action == HistoryAction::Report || spec->action == HistoryAction::Qc
                         || spec->action == HistoryAction::Gaps;
    if (!filters && (!from.isNull() || !to.isNull()))
        return QStringLiteral("--from and --to belong to history list, export, report, qc and gaps");
    QString error;
    options.from = dateOf(from, "from", error);
    options.to = dateOf(to, "to", error);
    if (!error.isEmpty())
        return error;
    if (options.from && options.to && *options.from > *options.to)
        return QStringLiteral("--from %1 comes after --to %2").arg(from, to);
    if (!format.isNull() && spec->action == HistoryAction::Instruments) {
        if (format != QLatin1String("json"))
            return QStringLiteral("--format of history instruments must be json, not %1").arg(QuoteInput(format));
        options.json = true;
    } else if (!format.isNull()) {
        if (spec->action != HistoryAction::Export && spec->action != HistoryAction::Report)
            return QStringLiteral("--format belongs to history export, report and instruments");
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

QString CheckHistoryLocations(const HistoryOptions &options, bool historyCommand)
{
    QString error;
    const bool writes = !historyCommand || options.action == HistoryAction::Sync
                        || options.action == HistoryAction::Import || options.action == HistoryAction::Push
                        || options.action == HistoryAction::New || limitsEdited(options);
    if (IsServerAddressText(options.file)) {
        if (!ParseServerAddress(options.file, &error))
            return error;
        if (writes)
            return QStringLiteral("records go into a local history file first: give --history FILE (or none) and "
                                  "send them to the server with --server ADDRESS");
    }
    if (!options.server.isEmpty()) {
        if (!ParseServerAddress(options.server, &error))
            return QStringLiteral("--server: ") + error;
        if (!historyCommand || !writes || options.action == HistoryAction::New)
            return QStringLiteral(
                "--server belongs to history sync, history import, history push and history limits --limit");
    }
    if (historyCommand && options.action == HistoryAction::Push && options.server.isEmpty())
        return QStringLiteral("history push needs --server postgresql://USER@HOST/DATABASE");
    return QString();
}

std::optional<QVector<HistoryInstrument>> KnownInstruments(const HistoryOptions &options, Outcome &outcome)
{
    const std::unique_ptr<SqlHistoryStore> store = OpenHistory(options, outcome, SqlHistoryStore::Access::ReadOnly);
    if (!store)
        return std::nullopt;
    auto known = store->instruments();
    if (!known)
        outcome = storeFailed(*store);
    return known;
}

Outcome RunHistoryCommand(const HistoryOptions &options, quint16 device)
{
    if (options.action == HistoryAction::New)
        return startAfresh(options);
    Outcome outcome;
    const bool reads = options.action == HistoryAction::List || options.action == HistoryAction::Export
                       || options.action == HistoryAction::Gaps || options.action == HistoryAction::Instruments
                       || (options.action == HistoryAction::Limits && !limitsEdited(options));
    const std::unique_ptr<SqlHistoryStore> store =
        OpenHistory(options, outcome, reads ? SqlHistoryStore::Access::ReadOnly : SqlHistoryStore::Access::ReadWrite);
    if (!store)
        return outcome;
    switch (options.action) {
    case HistoryAction::Import:
        outcome = importFiles(*store, options.files, device);
        if (outcome.ok())
            PushAfterMerge(*store, options);
        return outcome;
    case HistoryAction::Push:
        return PushLocalHistory(*store, options);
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
        return CheckControlMilk(*store, filterOf(options), options.report);
    case HistoryAction::Limits:
        outcome = EditLimits(*store, options.report);
        if (outcome.ok() && limitsEdited(options))
            PushAfterMerge(*store, options);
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
            PrintLine(QString::fromUtf8(HealthJson(*health)).trimmed());
            return Outcome::success();
        }
        for (const InstrumentHealth &one : *health)
            PrintLine(HealthLine(one));
        return Outcome::success();
    }
    case HistoryAction::Sync:
    case HistoryAction::New:
        break;
    }
    return Outcome::usage(QStringLiteral("this history command needs an instrument"));
}

ArchiveSynced SyncArchive(DeviceSession &session, SqlHistoryStore &store, quint16 device, const QString &port)
{
    ArchiveSynced synced;
    const InstrumentSeen seen{device, port, QString(), QString()};
    // The instrument's failure, not the operator's stop, is its health.
    auto lineFailed = [&]() {
        if (!InterruptWatcher::interrupted() && session.linkFailure() != LinkFailure::Stopped
            && session.linkFailure() != LinkFailure::None
            && !store.noteFailure(seen, QString::fromLatin1(LinkFailureName(session.linkFailure()))))
            PrintErrorLine(QStringLiteral("warning: the failure was not kept in the history: %1")
                               .arg(HistoryFailureSentence(store.lastFailure(), store.location())));
        synced.outcome = Outcome::failed(session.failure());
        return synced;
    };
    auto failed = [&synced](Outcome outcome) {
        synced.outcome = std::move(outcome);
        return synced;
    };
    const quint8 code = session.queryVersion();
    if (code == 0)
        return lineFailed();
    const ReadPlan gate = PlanRead(code, Page::LastMeas);
    if (gate.action != GateAction::Proceed)
        return failed(VersionRefused(code));
    std::optional<qint64> clockOffset;
    if (PlanRead(code, Page::Main).refreshClock) {
        // An instrument whose clock holds no valid time still gives its archive.
        const QDateTime clock = session.queryClock();
        if (InterruptWatcher::interrupted())
            return failed(Outcome::failed(session.failure()));
        if (!clock.isNull())
            clockOffset = ClockOffsetS(clock, QDateTime::currentDateTime());
    }

    const std::optional<ArchiveShape> shape = store.knownShape(seen);
    if (store.lastFailure() != HistoryFailure::None)
        return failed(storeFailed(store));
    ArchiveSyncPlan plan(gate.range, shape,
                         [&store, device](const ArchiveRecord &record) { return store.holds(device, record); });
    for (auto step = plan.next(); !step.done; step = plan.next()) {
        if (!session.read(step.range)) {
            synced.result.bytes = plan.bytesPlanned();
            synced.bytes = synced.result.bytes;
            return lineFailed();
        }
        plan.received(session.memory());
        if (store.lastFailure() != HistoryFailure::None)
            return failed(storeFailed(store));
    }
    if (!plan.descriptor())
        return failed(Outcome::failed(QStringLiteral("the instrument holds no measurement archive")));
    synced.result = MergeSyncedArchive(store, seen, plan, clockOffset);
    if (!synced.result.ok())
        return failed(storeFailed(store));
    synced.added = synced.result.added;
    synced.bytes = synced.result.bytes;
    synced.readWhole = synced.result.wholeArchive;
    synced.knownBefore = shape.has_value();
    synced.ringSize = plan.descriptor()->recordCount;
    return synced;
}

Outcome SyncHistory(DeviceSession &session, const HistoryOptions &options, quint16 device, const QString &port,
                    SyncResult *result)
{
    SyncResult ignored;
    SyncResult &synced = result ? *result : ignored;
    synced = SyncResult{};
    Outcome outcome;
    const std::unique_ptr<SqlHistoryStore> store = OpenHistory(options, outcome);
    if (!store) {
        synced.failure = HistoryFailure::Failed;
        return outcome;
    }
    const ArchiveSynced read = SyncArchive(session, *store, device, port);
    synced = read.result;
    if (!read.outcome.ok())
        return read.outcome;
    PrintLine(QStringLiteral("new records: %1").arg(synced.added));
    PrintLine(QStringLiteral("bytes read: %1%2")
                  .arg(synced.bytes)
                  .arg(synced.wholeArchive ? QStringLiteral(" (whole archive)") : QString()));
    if (synced.gap)
        PrintLine(GapSentence(*synced.gap));
    PushAfterMerge(*store, options);
    return Outcome::success();
}

void MergeAfterRead(DeviceSession &session, const HistoryOptions &options, quint16 device, const QString &port)
{
    if (options.off || !session.lastRead())
        return;
    Outcome outcome;
    const std::unique_ptr<SqlHistoryStore> store = OpenHistory(options, outcome);
    MergeResult merged;
    if (store) {
        const AddressRange read = *session.lastRead();
        merged = MergeArchiveImage(*store, session.memory(), read, SeenIn(session.memory(), read, device, port));
        if (!merged.ok())
            outcome = storeFailed(*store);
    }
    if (!outcome.ok())
        PrintErrorLine(
            QStringLiteral("warning: the measurements were read but not kept in the history: %1").arg(outcome.error));
}

} // namespace tamers2::cli
