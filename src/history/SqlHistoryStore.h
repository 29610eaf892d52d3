// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

#include "model/QualityLimits.h"

#include "history/ConnectionWatch.h"
#include "history/HistorySchema.h"
#include "history/HistoryStore.h"
#include "history/ServerAddress.h"

#include <map>
#include <memory>

namespace tamers2 {

// A record of a history on its way to a server: its id in the history it
// comes from, and what a server keeps of it.
struct PendingRecord
{
    qint64 id = 0;
    qint64 instrumentId = 0;
    ArchiveRecord record;
    std::optional<qint64> measuredAt; // seconds since 1970 on the instrument's clock
    qint64 firstRead = 0;             // seconds since 1970, UTC
};

// The history in a database reached through Qt Sql. Every query is
// parameterised and written once for every dialect; a merge adds records
// with ON CONFLICT DO NOTHING on the record key, so two writers at once, or
// a merge repeated after a lost reply, keep each record once.
class SqlHistoryStore : public HistoryStore
{
public:
    // How a local history file is opened.
    enum class Access {
        ReadWrite, // merges, renames and pushes
        ReadOnly,  // commands that only read: nothing is created or written
    };
    struct Options
    {
        // How long a write waits for another writer before it fails as Locked.
        int busyTimeoutMs = 5000;
        // A server: how long a connection may take before it fails as
        // Unreachable (libpq counts whole seconds, at least 2).
        int connectTimeoutS = 10;
        Access access = Access::ReadWrite;
        // A server: how long a call may wait for the server's answer before
        // the connection is cut and the call fails as NoAnswer. The server
        // ends a statement running longer itself (statement_timeout), and
        // TCP keepalives and libpq's tcp_user_timeout give a connection
        // whose host is gone up within about the same time.
        int answerTimeoutMs = 30000;
        // A push to a server (PushToServer): how long it may run as a whole
        // before it stops as NoAnswer, the batch under way rolled back on
        // the server and every record not yet committed there waiting for
        // the next push.
        int pushBoundMs = 600000;
    };

    // Opens the SQLite history file. Only a history of this program is
    // written to: a file marked as one (kHistoryApplicationId), an unmarked
    // one of an earlier version (IsUnmarkedHistory; marked as it is brought
    // up to date), or a new or empty file, which becomes one (its folder
    // made when missing). Its schema is then brought up to date and the file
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
    // Opens the history on a PostgreSQL server (Qt's QPSQL driver), creating
    // its tables when the database has none and bringing them up to date.
    // The password comes from libpq's password file, never from the program.
    // On failure the result is null and *failure says why: DriverMissing,
    // Unreachable, NoAnswer, LoginRefused, PasswordFileIgnored,
    // TlsUnavailable, CertificateNotForHost, RootCertificateMissing,
    // CertificateUntrusted (each told by asking the server and the files
    // libpq reads, see ServerProbe.h), NotPermitted (tables to create or
    // migrate, and a login allowed only INSERT and SELECT), TooNew. Every
    // call on the store it returns is bounded by options.answerTimeoutMs.
    // A login with INSERT and SELECT on the tables (and USAGE on their
    // sequences) is enough once the tables are up to date.
    static std::unique_ptr<SqlHistoryStore> OpenServer(const ServerAddress &address, HistoryFailure *failure,
                                                       const Options &options);
    static std::unique_ptr<SqlHistoryStore> OpenServer(const ServerAddress &address, HistoryFailure *failure)
    {
        return OpenServer(address, failure, Options{});
    }
    ~SqlHistoryStore() override;

    QString location() const override { return m_location; }
    HistoryFailure lastFailure() const override { return m_failure; }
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

    // The kind of a database error.
    static HistoryFailure FailureOf(const QSqlError &error, SqlDialect dialect);

    // What SQLite's full integrity check finds of the history file, opened
    // read-only: None for a sound history (or none there: an empty one),
    // Damaged, NotHistory, or the failure that kept it from being read.
    static HistoryFailure CheckSqlite(const QString &file);

    // The open database and its dialect, for the read-only queries of
    // HistoryReport; used on the thread that opened the store.
    QSqlDatabase database() const { return m_db; }
    SqlDialect dialect() const { return m_dialect; }

    // Pushing to a server (see HistoryPush.h). The server is named by its
    // ServerHistoryKey; this history keeps how far it has pushed to each.

    // The server's key when this store is on a server, else empty.
    QString serverKey() const { return m_serverKey; }
    // On a server: a call still running at `deadline`, or begun after it,
    // fails as NoAnswer with the connection cut (what it had begun is
    // rolled back by the server); every later call fails so as well.
    void setBound(QDeadlineTimer deadline) { m_bound = deadline; }
    // How many records this history holds that were not yet pushed to the
    // server, or nothing with lastFailure() set.
    std::optional<qint64> pendingCount(const QString &serverKey);
    // Up to `limit` of them, oldest first.
    std::optional<QVector<PendingRecord>> pendingRecords(const QString &serverKey, int limit);
    // The newest record of the instrument pushed to the server before, or
    // nothing (none yet, or lastFailure() set).
    std::optional<ArchiveRecord> lastPushedRecord(const QString &serverKey, qint64 instrumentId);
    // Every record up to this id has reached the server. Never moves back.
    bool markPushed(const QString &serverKey, qint64 throughId);
    // On a server (PostgreSQL; any other store fails): takes records pushed
    // from another history in one transaction, skipping those it holds (ON
    // CONFLICT DO NOTHING), and updates no row, so a login with INSERT and
    // SELECT is enough. Each
    // pushed instrument goes to the one here that holds its records (those
    // pushed and the one of `pushedBefore`, by the pushing history's
    // instrument id: a record of it the server took in an earlier push),
    // else the one of its number, computer and port, else a new one with
    // its name; `mapping` (pushing history's id to this one's) remembers them.
    MergeResult acceptPush(const QVector<PendingRecord> &records, const QHash<qint64, HistoryInstrument> &instruments,
                           const QHash<qint64, ArchiveRecord> &pushedBefore, QHash<qint64, qint64> &mapping);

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

private:
    // For the length of one call on a server: its connection is cut when
    // the answer takes longer than the answer time-out or the store's bound.
    class Watched
    {
    public:
        explicit Watched(SqlHistoryStore &store);
        ~Watched();
        Watched(const Watched &) = delete;
        Watched &operator=(const Watched &) = delete;

    private:
        SqlHistoryStore &m_store;
    };

    SqlHistoryStore(QSqlDatabase database, SqlDialect dialect, const QString &location);
    // A read of a history file that is not there yet, or empty: an empty
    // history in memory, reported as `file`.
    static std::unique_ptr<SqlHistoryStore> emptyInMemory(const QString &file, HistoryFailure *failure);
    HistoryFailure migrate();
    // merge() inside a transaction begun by the caller; false, with the
    // failure kept, when a statement fails.
    bool mergeWithin(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                     const std::optional<ArchiveShape> &shape, MergeResult &result);
    // mergeRead()'s gap, when the facts and the instrument's records before
    // the merge (ids up to `lastIdBefore`) show one; inside its transaction.
    std::optional<std::optional<HistoryGap>> gapOf(const ReadFacts &facts, const QVector<ArchiveRecord> &records,
                                                   const ArchiveShape &shape, const MergeResult &merged,
                                                   qint64 lastIdBefore);
    // Instruments of one number holding records in common are one, which
    // an earlier version kept as several: each group is joined into its
    // oldest instrument, every record kept once. Inside the migration's
    // transaction; false, with the failure kept, when a statement fails.
    bool joinSplitInstruments();
    bool joinInstruments(const QVariantList &members);
    bool begin();
    bool commit();
    void rollback();
    // A merge that failed: rolled back, nothing added, the failure kept.
    MergeResult abandon(MergeResult result);
    // Records the error's kind and returns false.
    bool fail(const QSqlError &error);
    // Prepares `sql`, binds `values` in their order and runs it; false, with
    // the failure kept, when that fails.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values);
    // After the last next() of a query: false, with the failure kept, when
    // the rows stopped on an error rather than at their end.
    bool rowsEnded(const QSqlQuery &query);
    // The next row of a query: false at the end of its rows, and false too,
    // with the failure kept (a damaged page: Damaged), when they stopped on
    // an error; lastFailure() tells the two apart.
    bool nextRow(QSqlQuery &query);
    // A new instrument takes `name` (empty: the default from number and
    // port) and the archive shape, when known.
    // `textHolder`: the instrument holding text twins of these records,
    // taken when none holds one of the records by its bytes.
    std::optional<qint64> instrumentFor(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                        const QString &host, const QString &name,
                                        const std::optional<ArchiveShape> &shape,
                                        const std::optional<qint64> &textHolder = std::nullopt);
    // Text records (imported from a measurement table's text) of instruments
    // with this number that show the same cells as records of `records` read
    // from the instrument (`moments` their measured_at values), each text
    // record taken once; nothing, with lastFailure() set, when the query fails.
    struct TextTwin
    {
        qint64 recordId = 0;
        qint64 instrumentId = 0;
    };
    struct TextTwins
    {
        QHash<int, TextTwin> byRecord; // by index in `records`
        std::optional<qint64> holder;  // the instrument of the newest twin found
    };
    std::optional<TextTwins> textTwins(quint16 number, const QVector<ArchiveRecord> &records,
                                       const QVector<QVariant> &moments);
    std::optional<int> schemaVersion();
    // Runs `pragma` (an integrity check) and reports whether it found the
    // file sound; a file it finds damaged leaves Damaged as the failure.
    bool sound(const QString &pragma);
    QSqlQuery &batchInsert(std::map<int, QSqlQuery> &cache, const QString &head, int columns, int rows);

    QString m_connection;
    QSqlDatabase m_db;
    SqlDialect m_dialect;
    QString m_location;
    QString m_serverKey;
    HistoryFailure m_failure = HistoryFailure::None;
    bool m_unmarked = false; // a history file still without its mark: the next migration sets it
    // A server's: what bounds its calls.
    std::unique_ptr<ConnectionWatch> m_watch;
    int m_answerTimeoutMs = 0;
    QDeadlineTimer m_bound{QDeadlineTimer::Forever};
    int m_watchDepth = 0;
};

} // namespace tamers2
