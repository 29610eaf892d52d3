// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>

#include "history/core/HistoryStore.h"
#include "history/core/QualityLimits.h"
#include "history/sql/HistoryOutbox.h"
#include "history/sql/InstrumentIdentity.h"
#include "history/sql/SqlConnection.h"
#include "history/sql/SqlStatements.h"

#include <memory>

namespace tamers2 {

// The history in a database reached through Qt Sql. Every query is
// parameterised and written once for every dialect; a merge adds records
// with ON CONFLICT DO NOTHING on the record key, so two writers at once, or
// a merge repeated after a lost reply, keep each record once.
class SqlHistoryStore : public HistoryStore
{
public:
    // How a local history file is opened, as every opening function takes it.
    using Access = HistoryAccess;
    using Options = HistoryOpenOptions;

    // Opens the SQLite history file. Only a history of this program is
    // written to: a file marked as one (kHistoryApplicationId), an unmarked
    // one of an earlier version (IsUnmarkedHistory; marked as it is brought
    // up to date), or a new or empty file, which becomes one (its folder
    // made when missing; a new file's mode is the umask's, as for any other
    // file, and its -wal and -shm files take the same). Its schema is then
    // brought up to date and the file
    // put in write-ahead-log mode. Any other database fails as NotHistory,
    // a file that is no database, or whose instrument and record tables fail
    // SQLite's integrity check, as Damaged; either is left byte for byte as it
    // was. With Access::ReadOnly the file is opened read-only and nothing is
    // made: a file that is not there or empty reads as an empty history
    // (held in memory). On failure the result is null and *failure says why;
    // a file that exists is never removed or replaced.
    static std::unique_ptr<SqlHistoryStore> OpenSqlite(const QString &file, HistoryFailure *failure,
                                                       const Options &options);
    static std::unique_ptr<SqlHistoryStore> OpenSqlite(const QString &file, HistoryFailure *failure)
    {
        return OpenSqlite(file, failure, Options{});
    }
    ~SqlHistoryStore() override;

    HistoryLocation location() const override { return m_location; }
    HistoryFailure lastFailure() const override { return m_connection->failure(); }
    MergeResult merge(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                      const std::optional<ArchiveShape> &shape) override;
    ReadMerge mergeRead(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records, const ArchiveShape &shape,
                        const ReadFacts &facts) override;
    bool noteFailure(const InstrumentSeen &seen, const QString &why) override;
    std::optional<QVector<HistoryGap>> gaps(const HistoryFilter &filter) override;
    std::optional<QVector<InstrumentHealth>> health(std::optional<qint64> instrumentId) override;
    std::optional<ArchiveShape> knownShape(const InstrumentSeen &seen) override;
    bool holds(quint16 number, const ArchiveRecord &record) override;
    std::optional<QVector<HistoryRow>> rows(const HistoryFilter &filter) override;
    std::optional<QVector<HistoryInstrument>> instruments() override;
    bool renameInstrument(qint64 id, const QString &name) override;

    // What SQLite's full integrity check finds of the history file, opened
    // read-only: None for a sound history (or none there: an empty one),
    // Damaged, NotHistory, or the failure that kept it from being read.
    static HistoryFailure CheckSqlite(const QString &file);

    // The open database and its dialect, for the read-only queries of
    // HistoryReport; used on the thread that opened the store.
    QSqlDatabase database() const { return m_connection->database(); }
    SqlDialect dialect() const { return m_connection->dialect(); }

    // What this history has still to push to each server.
    HistoryOutbox &outbox() { return m_outbox; }

    // The lab's names of record groups and its quality limits, shared by
    // the window and the tool (SqlHistoryStoreGroups.cpp).

    // The setting in force of each group number named or marked control
    // (its newest), by number; nothing, with lastFailure() set, on failure.
    std::optional<QVector<RecordGroup>> groups();
    // Every setting kept, oldest first: what a push sends to a server.
    std::optional<QVector<RecordGroup>> groupSettings();
    // Names a group (BoundedName; empty takes its name away) and marks it
    // the control milk or not, from now on. number: 0..255.
    bool setGroup(int number, const QString &name, bool control);
    // Makes `wanted` the groups in force: each one that differs from its
    // setting in force is set anew, each one in force that `wanted` leaves
    // out loses its name and mark; nothing is written for the others.
    bool setGroups(const QVector<RecordGroup> &wanted);
    // Takes settings pushed from another history, keeping those it holds
    // (ON CONFLICT DO NOTHING): INSERT and SELECT are enough.
    bool acceptGroups(const QVector<RecordGroup> &settings);
    // The limits in force (each column's newest setting with a bound), by
    // column; none set: empty (HistoryLimits.cpp).
    std::optional<QVector<QualityLimit>> qualityLimits();
    // Every setting kept, oldest first: what a push sends to a server.
    std::optional<QVector<QualityLimitSetting>> limitSettings();
    // Makes these the limits in force (a limit open at both ends is none):
    // a column whose limit differs from the one in force gets a setting of
    // its own, one in force that `limits` leaves out a setting that takes
    // it away; nothing is written for the others. One transaction.
    bool setQualityLimits(const QVector<QualityLimit> &limits);
    // Takes settings pushed from another history, as acceptGroups.
    bool acceptLimits(const QVector<QualityLimitSetting> &settings);

protected:
    SqlHistoryStore(std::unique_ptr<SqlConnection> connection, const HistoryLocation &location);
    SqlConnection &connection() { return *m_connection; }
    SqlStatements &statements() { return m_sql; }
    InstrumentIdentity &identity() { return m_identity; }
    // A merge that failed: rolled back, nothing added, the failure kept.
    MergeResult abandon(MergeResult result);

private:
    // merge() inside a transaction begun by the caller; false, with the
    // failure kept, when a statement fails.
    bool mergeWithin(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                     const std::optional<ArchiveShape> &shape, MergeResult &result);
    // mergeRead()'s gap, when the facts and the instrument's records before
    // the merge (ids up to `lastIdBefore`) show one; inside its transaction.
    std::optional<std::optional<HistoryGap>> gapOf(const ReadFacts &facts, const QVector<ArchiveRecord> &records,
                                                   const ArchiveShape &shape, const MergeResult &merged,
                                                   qint64 lastIdBefore);

    std::unique_ptr<SqlConnection> m_connection;
    SqlStatements m_sql;
    InstrumentIdentity m_identity;
    HistoryOutbox m_outbox;
    HistoryLocation m_location;
};

} // namespace tamers2
