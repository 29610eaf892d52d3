// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/HistoryMigration.h"

#include <QSqlQuery>
#include <QVariant>

#include "history/sql/HistorySchema.h"
#include "history/sql/InstrumentIdentity.h"
#include "history/sql/SqlStatements.h"

namespace tamers2 {

std::optional<int> HistorySchemaVersion(SqlConnection &connection)
{
    QSqlQuery query(connection.database());
    switch (connection.dialect()) {
    case SqlDialect::Sqlite:
        if (!connection.database().tables().contains(QStringLiteral("schema_version")))
            return 0;
        break;
    case SqlDialect::Postgres:
        // In the schema the tables are made in. Read from the catalog table
        // itself, so a migration just committed by another program is seen
        // after waiting for its lock (the server's name cache may not yet).
        if (!query.exec(QStringLiteral("SELECT COUNT(*) = 0 FROM pg_catalog.pg_tables "
                                       "WHERE schemaname = current_schema() AND tablename = 'schema_version'"))
            || !query.next()) {
            connection.fail(query.lastError());
            return std::nullopt;
        }
        if (query.value(0).toBool())
            return 0;
        break;
    }
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next()) {
        connection.fail(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toInt();
}

HistoryFailure MigrateHistory(SqlConnection &connection, bool unmarked)
{
    SqlStatements sql(connection);
    auto version = [&connection]() { return HistorySchemaVersion(connection); };
    connection.setFailure(HistoryFailure::None);
    std::optional<int> current = version();
    if (!current)
        return connection.failure();
    if (*current > kHistorySchemaVersion)
        return HistoryFailure::TooNew;
    if (*current == kHistorySchemaVersion && !unmarked)
        return HistoryFailure::None;
    // Under the write lock, again: another program may have migrated meanwhile.
    if (!sql.begin())
        return connection.failure();
    current = version();
    if (!current) {
        sql.rollback();
        return connection.failure();
    }
    for (int step = *current + 1; step <= kHistorySchemaVersion; ++step) {
        if (step == kJoinedInstrumentsVersion && !InstrumentIdentity(connection).joinSplitInstruments()) {
            sql.rollback();
            return connection.failure();
        }
        for (const QString &statement : MigrationStatements(step, connection.dialect())) {
            QSqlQuery query(connection.database());
            if (!query.exec(statement)) {
                connection.fail(query.lastError());
                sql.rollback();
                return connection.failure();
            }
        }
    }
    // The mark goes with the tables: a file never holds them without it.
    QSqlQuery mark(connection.database());
    if (unmarked && !mark.exec(QStringLiteral("PRAGMA application_id = %1").arg(kHistoryApplicationId))) {
        connection.fail(mark.lastError());
        sql.rollback();
        return connection.failure();
    }
    if (!sql.commit()) {
        sql.rollback();
        return connection.failure();
    }
    return HistoryFailure::None;
}

} // namespace tamers2
