// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "history/HistoryMerge.h"
#include "history/HistoryStore.h"

#include "cli/Outcome.h"
#include "cli/ReportCommands.h"

#include <optional>

namespace tamers2::cli {

class DeviceSession;

// The `history` command and the history options of every command.

enum class HistoryAction { Sync, Import, List, Export, New, Push, Report, Qc, Gaps, Instruments };

enum class HistoryFileFormat { Csv, Txt, Json };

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
};

// The words after `history` and the raw values of its options (null when
// not given). Empty on success, else the usage error.
QString ParseHistoryWords(QStringList words, const QString &from, const QString &to, const QString &format,
                          HistoryOptions &options);

// What --history and --server name, checked against the command: the
// addresses parse, a server is never written to but through a push, push
// has a server. Empty when they fit, else the usage error.
QString CheckHistoryLocations(const HistoryOptions &options, bool historyCommand);

// The history commands that need no instrument: import, list, export, new,
// push, report, qc, gaps, instruments.
Outcome RunHistoryCommand(const HistoryOptions &options, quint16 device);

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

// After a snapshot or an archive read that succeeded: the records read go
// into the history unless --no-history. A history that fails only warns on
// standard error: what was read from the instrument stands.
void MergeAfterRead(DeviceSession &session, const HistoryOptions &options, quint16 device, const QString &port);

} // namespace tamers2::cli
