// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDate>
#include <QString>
#include <QStringList>

#include "cli/Outcome.h"
#include "cli/ReportCommands.h"

#include <optional>

namespace tamers2::cli {

class DeviceSession;

// The `history` command and the history options of every command.

enum class HistoryAction { Sync, Import, List, Export, New, Push, Report, Qc };

enum class HistoryFileFormat { Csv, Txt, Json, Pdf }; // Pdf: history report only

struct HistoryOptions
{
    QString file;   // --history: a file, or a server's postgresql:// address (list, export); empty: the default file
    QString server; // --server: the server sync, import and push send the local history's records to
    std::optional<int> serverTimeoutS; // --server-timeout: to connect to a server and for each of its answers
    bool off = false;                  // --no-history: snapshot and read archive keep nothing
    HistoryAction action = HistoryAction::List;
    QStringList files;                                 // import: snapshot files; export, report: the output file
    std::optional<quint16> number;                     // list, export, report, qc: --device
    std::optional<QDate> from;                         // list and export: --from, inclusive
    std::optional<QDate> to;                           // list and export: --to, inclusive
    HistoryFileFormat format = HistoryFileFormat::Csv; // export and report --format
    ReportOptions report;                              // report and qc
};

// The words after `history` and the raw values of its options (null when
// not given). Empty on success, else the usage error.
QString ParseHistoryWords(QStringList words, const QString &from, const QString &to, const QString &format,
                          HistoryOptions &options);

// What --history and --server name, checked against the command: the
// addresses parse, a server is never written to but through a push, push
// has a server. Empty when they fit, else the usage error.
QString CheckHistoryLocations(const HistoryOptions &options, bool historyCommand);

// The history commands that need no instrument: import, list, export, new, push, report, qc.
Outcome RunHistoryCommand(const HistoryOptions &options, quint16 device);

// history sync: the incremental read of the archive into the history.
Outcome SyncHistory(DeviceSession &session, const HistoryOptions &options, quint16 device, const QString &port);

// After a snapshot or an archive read that succeeded: the records read go
// into the history unless --no-history. A history that fails only warns on
// standard error: what was read from the instrument stands.
void MergeAfterRead(DeviceSession &session, const HistoryOptions &options, quint16 device, const QString &port);

} // namespace tamers2::cli
