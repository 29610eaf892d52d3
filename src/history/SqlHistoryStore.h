// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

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
    struct Options
    {
        // How long a write waits for another writer before it fails as Locked.
        int busyTimeoutMs = 5000;
        // A server: how long a connection may take before it fails as Unreachable.
        int connectTimeoutS = 10;
    };

    // Opens the SQLite history file, creating it (and its folder) when it
    // does not exist, and brings its schema up to date. The file is put in
    // write-ahead-log mode. On failure the result is null and *failure says
    // why; a file that exists is never removed or replaced.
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
    // Unreachable, LoginRefused, TlsUnavailable, NotPermitted (tables to
    // create or migrate, and a login allowed only INSERT and SELECT), TooNew.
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
    std::optional<ArchiveShape> knownShape(const InstrumentSeen &seen) override;
    bool holds(quint16 number, const ArchiveRecord &record) override;
    std::optional<QVector<HistoryRow>> rows(const HistoryFilter &filter) override;
    std::optional<QVector<HistoryInstrument>> instruments() override;
    bool renameInstrument(qint64 id, const QString &name) override;

    // The kind of a database error.
    static HistoryFailure FailureOf(const QSqlError &error, SqlDialect dialect);

    // The open database and its dialect, for the read-only queries of
    // HistoryReport; used on the thread that opened the store.
    QSqlDatabase database() const { return m_db; }
    SqlDialect dialect() const { return m_dialect; }

    // Pushing to a server (see HistoryPush.h). The server is named by its
    // ServerHistoryKey; this history keeps how far it has pushed to each.

    // The server's key when this store is on a server, else empty.
    QString serverKey() const { return m_serverKey; }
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

private:
    SqlHistoryStore(QSqlDatabase database, SqlDialect dialect, const QString &location);
    HistoryFailure migrate();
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
    QSqlQuery &batchInsert(std::map<int, QSqlQuery> &cache, const QString &head, int columns, int rows);

    QString m_connection;
    QSqlDatabase m_db;
    SqlDialect m_dialect;
    QString m_location;
    QString m_serverKey;
    HistoryFailure m_failure = HistoryFailure::None;
};

} // namespace tamers2
