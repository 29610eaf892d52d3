// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QSqlError>

#include "history/HistorySchema.h"
#include "history/HistoryStore.h"

#include <memory>

namespace tamers2 {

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

private:
    SqlHistoryStore(QSqlDatabase database, SqlDialect dialect, const QString &location);
    HistoryFailure migrate();
    bool begin();
    bool commit();
    void rollback();
    // Records the error's kind and returns false.
    bool fail(const QSqlError &error);
    std::optional<qint64> instrumentFor(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                        const QString &host);

    QString m_connection;
    QSqlDatabase m_db;
    SqlDialect m_dialect;
    QString m_location;
    HistoryFailure m_failure = HistoryFailure::None;
};

} // namespace tamers2
