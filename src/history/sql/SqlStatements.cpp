// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/SqlStatements.h"

#include <QSqlError>
#include <QStringList>

#include <algorithm>

namespace tamers2 {

namespace {

// The key of the transaction-level advisory lock every write to a server
// history takes first: writers from many computers go one after the other,
// so two of them never make two instruments of one, nor deadlock on the
// record key. Any number another application is unlikely to pick.
constexpr qint64 kServerWriteLock = 0x74616D6572733248; // "tamers2H"

} // namespace

QVariant MomentValue(const std::optional<QDateTime> &moment)
{
    return moment ? QVariant(moment->toSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant NumberValue(const std::optional<double> &number)
{
    return number ? QVariant(*number) : QVariant(QMetaType(QMetaType::Double));
}

qint64 NowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

QString Marks(qsizetype n)
{
    QStringList all;
    for (qsizetype k = 0; k < n; ++k)
        all << QStringLiteral("?");
    return all.join(QStringLiteral(", "));
}

bool SqlStatements::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return m_connection.fail(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec() || m_connection.fail(query.lastError());
}

bool SqlStatements::rowsEnded(const QSqlQuery &query)
{
    return query.lastError().type() == QSqlError::NoError || m_connection.fail(query.lastError());
}

bool SqlStatements::nextRow(QSqlQuery &query)
{
    if (query.next())
        return true;
    rowsEnded(query);
    return false;
}

bool SqlStatements::begin()
{
    // SQLite: take the write lock at once, so a second writer waits for the
    // busy time-out instead of failing when its read turns into a write.
    QSqlQuery query(m_connection.database());
    switch (m_connection.dialect()) {
    case SqlDialect::Sqlite:
        return query.exec(QStringLiteral("BEGIN IMMEDIATE")) || m_connection.fail(query.lastError());
    case SqlDialect::Postgres:
        if (!query.exec(QStringLiteral("BEGIN")))
            return m_connection.fail(query.lastError());
        if (!run(query, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kServerWriteLock})) {
            rollback();
            return false;
        }
        return true;
    }
    return false;
}

bool SqlStatements::commit()
{
    QSqlQuery query(m_connection.database());
    return query.exec(QStringLiteral("COMMIT")) || m_connection.fail(query.lastError());
}

void SqlStatements::rollback()
{
    QSqlQuery query(m_connection.database());
    query.exec(QStringLiteral("ROLLBACK"));
}

QSqlQuery &SqlStatements::batchInsert(std::map<int, QSqlQuery> &cache, const QString &statement, int columns, int rows)
{
    auto found = cache.find(rows);
    if (found != cache.end())
        return found->second;
    QStringList placeholders;
    for (int k = 0; k < columns; ++k)
        placeholders << QStringLiteral("?");
    const QString row = QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    for (int k = 0; k < rows; ++k)
        all << row;
    QSqlQuery query(m_connection.database());
    query.prepare(statement.arg(all.join(QStringLiteral(", "))));
    return cache.emplace(rows, query).first->second;
}

bool SqlStatements::runEach(const QString &sql, const QVector<QVariantList> &rows)
{
    if (rows.isEmpty())
        return true;
    if (!begin())
        return false;
    for (const QVariantList &values : rows) {
        QSqlQuery query(m_connection.database());
        if (!run(query, sql, values)) {
            rollback();
            return false;
        }
    }
    if (!commit()) {
        rollback();
        return false;
    }
    return true;
}

std::optional<qint64> SqlStatements::settingTime(const QString &newestSql, const QVariantList &values)
{
    QSqlQuery latest(m_connection.database());
    if (!run(latest, newestSql, values))
        return std::nullopt;
    qint64 at = QDateTime::currentMSecsSinceEpoch();
    if (nextRow(latest) && !latest.value(0).isNull())
        at = std::max(at, latest.value(0).toLongLong() + 1);
    if (m_connection.failed())
        return std::nullopt;
    return at;
}

} // namespace tamers2
