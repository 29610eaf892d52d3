// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVector>

#include "history/sql/SqlConnection.h"

#include <map>
#include <optional>

namespace tamers2 {

// Statements and transactions on one connection: every failure is kept in
// the connection (SqlConnection::failure) and told by a false result.
class SqlStatements
{
public:
    explicit SqlStatements(SqlConnection &connection)
        : m_connection(connection)
    {
    }

    // Prepares `sql`, binds `values` in their order and runs it; false, with
    // the failure kept, when that fails.
    bool run(QSqlQuery &query, const QString &sql, const QVariantList &values);
    // After the last next() of a query: false, with the failure kept, when
    // the rows stopped on an error rather than at their end.
    bool rowsEnded(const QSqlQuery &query);
    // The next row of a query: false at the end of its rows, and false too,
    // with the failure kept (a damaged page: Damaged), when they stopped on
    // an error; the connection's failure tells the two apart.
    bool nextRow(QSqlQuery &query);
    // A write transaction: on a server, writers from every computer go one
    // after the other.
    bool begin();
    bool commit();
    void rollback();
    // `sql` run once for each of `rows`, in one write transaction: all or
    // nothing. No rows: nothing begun, true.
    bool runEach(const QString &sql, const QVector<QVariantList> &rows);
    // The time (ms since 1970) for a new setting row: now, or just after the
    // newest that `newestSql` (a SELECT MAX(set_at) … with `values`) finds,
    // so a setting is later than any kept whatever the computer's clock did.
    // None, with the failure kept, when the statement fails.
    std::optional<qint64> settingTime(const QString &newestSql, const QVariantList &values);
    // `statement` (its %1 the rows) prepared for `rows` rows of `columns`
    // values, made once for each number of rows.
    QSqlQuery &batchInsert(std::map<int, QSqlQuery> &cache, const QString &statement, int columns, int rows);

private:
    SqlConnection &m_connection;
};

// Values as the history binds them: NULL of the column's type for nothing.
QVariant MomentValue(const std::optional<QDateTime> &moment); // seconds since 1970
QVariant NumberValue(const std::optional<double> &number);
// The computer's clock as the history keeps it: seconds since 1970, UTC.
qint64 NowSeconds();
// "?, ?, ?" for an IN list of n values.
QString Marks(qsizetype n);

} // namespace tamers2
