// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "model/TransferKind.h"

#include "history/core/HistoryLocation.h"
#include "history/core/HistoryMerge.h"
#include "history/core/HistoryStore.h"
#include "history/server/HistoryPush.h"
#include "history/sql/SqlHistoryStore.h"

#include "cli/Outcome.h"
#include "cli/ReportCommands.h"

#include "app/HistoryService.h"

#include <memory>
#include <optional>

namespace tamers2::cli {

class DeviceSession;

// The `history` command and the history options of every command.

enum class HistoryAction { Sync, Import, List, Export, New, Push, Report, Qc, Limits, Gaps, Instruments };

enum class HistoryFileFormat { Csv, Txt, Json, Pdf }; // Pdf: history report only

struct HistoryOptions
{
    QString file;   // --history: a file, or a server's postgresql:// address (list, export); empty: the default file
    QString server; // --server: the server sync, import and push send the local history's records to
    std::optional<int> serverTimeoutS; // --server-timeout: to connect to a server and for each of its answers
    bool off = false;                  // --no-history: snapshot and read archive keep nothing
    HistoryAction action = HistoryAction::List;
    QStringList files;                                 // import: snapshot files; export, report: the output file
    std::optional<quint16> number;                     // list, export, report, qc and gaps: --device
    std::optional<QDate> from;                         // list, export, report, qc and gaps: --from, inclusive
    std::optional<QDate> to;                           // list, export, report, qc and gaps: --to, inclusive
    HistoryFileFormat format = HistoryFileFormat::Csv; // export and report --format
    ReportOptions report;                              // report and qc
    bool json = false;                                 // instruments --format json
    // What --history and --server name, as CheckHistoryLocations parsed them:
    // the history (the default file when none is given) and the server
    // pushed to, with --server-timeout.
    HistoryLocation location;
    std::optional<HistoryLocation> pushTo;
};

// The words after `history` and the raw values of its options (null when
// not given). Empty on success, else the usage error.
QString ParseHistoryWords(QStringList words, const QString &from, const QString &to, const QString &format,
                          HistoryOptions &options);

// What --history and --server name, parsed into `location` and `pushTo` (the
// one place their text is read) and checked against the command: the
// addresses parse, a server is never written to but through a push, push
// has a server. Empty when they fit, else the usage error.
QString CheckHistoryLocations(HistoryOptions &options, bool historyCommand);

// The history commands that need no instrument: import, list, export, new,
// push, report, qc, gaps, instruments.
Outcome RunHistoryCommand(const HistoryOptions &options, quint16 device);

// The history service of a command: the history --history names (a
// server's too, for list and export), pushing to --server (none: kept here)
// after its merges.
std::unique_ptr<HistoryService> HistoryServiceOf(const HistoryOptions &options);

// Its store; null, with the failure in `outcome`, when it cannot be opened.
// `access`: a command that only reads opens the file read-only and makes nothing.
SqlHistoryStore *OpenHistory(HistoryService &history, Outcome &outcome,
                             SqlHistoryStore::Access access = SqlHistoryStore::Access::ReadWrite);

// Sends the server (--server) what the local history has not sent it yet,
// and says how many went. A failed push loses nothing: the records wait in
// the local history for the next.
Outcome PushLocalHistory(HistoryService &history);

// How the tool tells a push that ended: "pushed: N records, M new on the
// server", or its failure with the records still waiting.
QString PushedLine(const PushResult &pushed);
QString PushFailedSentence(const PushResult &pushed);

// After records went into the local history, which the service pushes when
// a server is given (--server): waits for the push and says how it went; a
// push that fails only warns, the local history has them.
void PushAfterMerge(HistoryService &history, const HistoryOptions &options);

// What one incremental read of an instrument's archive brought.
struct ArchiveSynced
{
    Outcome outcome;          // failed: nothing was merged
    int added = 0;            // records the history lacked
    int bytes = 0;            // bytes read from the instrument
    bool readWhole = false;   // the whole archive was read
    bool knownBefore = false; // the history knew the instrument's archive before
    int ringSize = 0;         // slots in the instrument's ring
    SyncResult result;        // the merge's: with the gap found and the instrument's rate
};

// The read and merge of history sync, without its lines or the push: the
// version, the clock where the version has one (for the instrument's
// offset), the archive descriptor, the newest records back to one the store
// holds, then one merge with the instrument's health and a gap found. A read
// that fails or is stopped merges nothing; a failure of the line is kept as
// the instrument's last failure.
ArchiveSynced SyncArchive(DeviceSession &session, HistoryService &history, quint16 device, const QString &port);

// history sync: the incremental read of the archive into the history, with
// the instrument's clock where its version has one (one exchange more: 5
// bytes out, 20 back) for its offset. Prints the new records, the bytes and
// a gap found; a failed read is kept as the instrument's last failure.
// `result`, when given, takes what the read brought; its failure is the
// history's only (a failed read of the instrument leaves it None: the
// Outcome says why).
Outcome SyncHistory(DeviceSession &session, const HistoryOptions &options, quint16 device, const QString &port,
                    SyncResult *result = nullptr);

// The instruments the history (--history, read-only) knows, for a job over
// them; nothing, with the outcome that ends the command in `outcome`, when it
// cannot be read.
std::optional<QVector<HistoryInstrument>> KnownInstruments(const HistoryOptions &options, Outcome &outcome);

// After a transfer that succeeded: the records a snapshot or an archive read
// brought go into the history unless --no-history. A history that fails only
// warns on standard error: what was read from the instrument stands.
void MergeAfterRead(DeviceSession &session, const HistoryOptions &options, const TransferKind &done, quint16 device,
                    const QString &port);

} // namespace tamers2::cli
