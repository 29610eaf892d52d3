// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/SqliteFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include "history/sql/HistorySchema.h"
#include "history/sql/SqlStatements.h"

namespace tamers2 {

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");

// What an SQLite file holds, by its mark and its tables.
enum class SqliteFileKind {
    Empty,    // nothing: a new file, or an empty one
    Marked,   // a history of this program
    Unmarked, // a history written before histories were marked
    Foreign,  // another program's database
};

std::optional<SqliteFileKind> KindOf(const QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next()) {
        *error = query.lastError();
        return std::nullopt;
    }
    const qint32 mark = query.value(0).toInt();
    query.finish();
    if (!query.exec(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
        *error = query.lastError();
        return std::nullopt;
    }
    bool empty = true;
    QStringList tables;
    while (query.next()) {
        empty = false;
        const QString name = query.value(1).toString();
        if (query.value(0).toString() == QLatin1String("table") && !name.startsWith(QLatin1String("sqlite_")))
            tables << name;
    }
    if (query.lastError().type() != QSqlError::NoError) {
        *error = query.lastError();
        return std::nullopt;
    }
    if (mark == kHistoryApplicationId)
        return SqliteFileKind::Marked;
    if (mark == 0 && empty)
        return SqliteFileKind::Empty;
    if (mark == 0 && IsUnmarkedHistory(tables))
        return SqliteFileKind::Unmarked;
    return SqliteFileKind::Foreign;
}

// A read of a history file that is not there yet, or empty: an empty
// history in memory, its schema still to be made.
SqliteOpening inMemory(HistoryFailure *failure)
{
    auto connection = std::make_unique<SqlConnection>(kSqliteDriver, SqlDialect::Sqlite);
    connection->database().setDatabaseName(QStringLiteral(":memory:"));
    if (!connection->database().open()) {
        *failure = SqlConnection::FailureOf(connection->database().lastError(), SqlDialect::Sqlite);
        return {};
    }
    return SqliteOpening{std::move(connection), true, false};
}

} // namespace

SqliteOpening OpenSqliteFile(const QString &file, const HistoryOpenOptions &options, HistoryFailure *failure)
{
    *failure = HistoryFailure::None;
    if (!QSqlDatabase::isDriverAvailable(kSqliteDriver)) {
        *failure = HistoryFailure::DriverMissing;
        return {};
    }
    const bool reading = options.access == HistoryAccess::ReadOnly;
    const QFileInfo info(file);
    if (info.exists() && !info.isFile()) {
        *failure = HistoryFailure::CannotCreate;
        return {};
    }
    if (!info.exists() && reading)
        return inMemory(failure);
    if (!info.exists() && !QDir().mkpath(info.absolutePath())) {
        *failure = HistoryFailure::CannotCreate;
        return {};
    }
    // SQLite makes a new file 0644 whatever the umask, and its -wal and -shm
    // files with the mode of the history. Made here, empty, it takes the
    // umask as every other file does: a service's UMask=0002 then lets its
    // group (the window's user) write the history too.
    if (!info.exists() && !QFile(file).open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *failure = HistoryFailure::CannotCreate;
        return {};
    }
    auto connection = std::make_unique<SqlConnection>(kSqliteDriver, SqlDialect::Sqlite);
    QSqlDatabase &db = connection->database();
    db.setDatabaseName(file);
    QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs);
    if (reading)
        connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    db.setConnectOptions(connectOptions);
    // A history that cannot be opened because it may only be read says so:
    // SQLite reports it as a file it cannot open.
    auto openFailure = [&info](HistoryFailure kind) {
        const bool writable = QFileInfo(info.absolutePath()).isWritable() && (!info.exists() || info.isWritable());
        if ((kind == HistoryFailure::CannotCreate || kind == HistoryFailure::Failed) && info.exists() && !writable)
            return HistoryFailure::ReadOnly;
        return kind == HistoryFailure::Failed ? HistoryFailure::CannotCreate : kind;
    };
    if (!db.open()) {
        *failure = openFailure(SqlConnection::FailureOf(db.lastError(), SqlDialect::Sqlite));
        return {};
    }
    // Damaged cells of a page are found when the page is read, not only by
    // an integrity check: a read that meets one fails instead of showing less.
    QSqlQuery pragma(db);
    if (!pragma.exec(QStringLiteral("PRAGMA cell_size_check=ON"))) {
        *failure = openFailure(SqlConnection::FailureOf(pragma.lastError(), SqlDialect::Sqlite));
        return {};
    }
    // Before anything is written: a file that is no database fails here,
    // another program's database is left alone.
    QSqlError error;
    const std::optional<SqliteFileKind> kind = KindOf(db, &error);
    if (!kind) {
        // It opens, but its header or schema cannot be read: damaged.
        const HistoryFailure why = SqlConnection::FailureOf(error, SqlDialect::Sqlite);
        *failure = openFailure(why == HistoryFailure::Failed ? HistoryFailure::Damaged : why);
        return {};
    }
    bool unmarked = false;
    switch (*kind) {
    case SqliteFileKind::Foreign:
        *failure = HistoryFailure::NotHistory;
        return {};
    case SqliteFileKind::Empty:
        if (reading) {
            connection.reset();
            return inMemory(failure);
        }
        unmarked = true;
        break;
    case SqliteFileKind::Unmarked:
        unmarked = true;
        [[fallthrough]];
    case SqliteFileKind::Marked:
        // What every read walks, its pages and the index entries of every
        // row (2.5 s for a million records): a damaged page would show
        // less, or nothing, and a damaged row other values.
        if (!SqliteSound(*connection, QStringLiteral("PRAGMA integrity_check(instrument)"))
            || !SqliteSound(*connection, QStringLiteral("PRAGMA integrity_check(record)"))) {
            *failure = connection->failure();
            return {};
        }
        break;
    }
    if (reading)
        return SqliteOpening{std::move(connection), false, unmarked};
    // The write-ahead log lets readers go on while a merge writes, and a
    // merge killed half-way leaves the last committed state.
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON"))
        || !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        *failure = openFailure(SqlConnection::FailureOf(pragma.lastError(), SqlDialect::Sqlite));
        return {};
    }
    return SqliteOpening{std::move(connection), false, unmarked};
}

bool SqliteSound(SqlConnection &connection, const QString &pragma)
{
    QSqlQuery query(connection.database());
    query.setForwardOnly(true);
    if (!query.exec(pragma))
        return connection.fail(query.lastError());
    // One row "ok", or a row for each fault found.
    bool ok = query.next() && query.value(0).toString() == QLatin1String("ok");
    while (query.next())
        ok = false;
    if (!SqlStatements(connection).rowsEnded(query))
        return false;
    if (!ok)
        connection.setFailure(HistoryFailure::Damaged);
    return ok;
}

} // namespace tamers2
