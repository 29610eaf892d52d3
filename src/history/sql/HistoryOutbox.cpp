// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/HistoryOutbox.h"

#include <QSqlQuery>
#include <QVariant>

namespace tamers2 {

// Keeps one mark per server, push_state.pushed_through: records with a greater id are pending, the
// others count as pushed. A caller takes a batch from pendingRecords and, once it has arrived,
// raises the mark with markPushed. A server without a row counts as mark 0, so everything is
// pending for it.
std::optional<qint64> HistoryOutbox::pendingCount(const QString &serverKey)
{
    m_connection.setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection.database());
    if (!m_sql.run(query,
                   QStringLiteral("SELECT COUNT(*) FROM record WHERE id > "
                                  "COALESCE((SELECT pushed_through FROM push_state WHERE server = ?), 0)"),
                   {serverKey}))
        return std::nullopt;
    // COUNT gives a row even when nothing is pending, so a missing row is a failure and not a
    // zero.
    if (!query.next()) {
        m_connection.fail(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// The ascending ids let one mark cover a batch. With mark 40 and limit 3, ids 41, 43 and 44 come
// back; markPushed(44) then leaves 45 and later pending.
std::optional<QVector<PendingRecord>> HistoryOutbox::pendingRecords(const QString &serverKey, int limit)
{
    m_connection.setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!m_sql.run(query,
                   QStringLiteral("SELECT id, instrument_id, field_codes, bytes, measured_at, first_read FROM record "
                                  "WHERE id > COALESCE((SELECT pushed_through FROM push_state WHERE server = ?), 0) "
                                  "ORDER BY id LIMIT ?"),
                   {serverKey, limit}))
        return std::nullopt;
    QVector<PendingRecord> result;
    while (query.next()) {
        PendingRecord one;
        one.id = query.value(0).toLongLong();
        one.instrumentId = query.value(1).toLongLong();
        one.record = {query.value(2).toByteArray(), query.value(3).toByteArray()};
        // A NULL time stays unset; converted, it would be 0 and read as a real time in 1970.
        if (!query.value(4).isNull())
            one.measuredAt = query.value(4).toLongLong();
        one.firstRead = query.value(5).toLongLong();
        result << one;
    }
    // next() returns false at the end and on an error alike. A batch cut short by an error is
    // dropped, not returned as if complete.
    if (!m_sql.rowsEnded(query))
        return std::nullopt;
    return result;
}

std::optional<ArchiveRecord> HistoryOutbox::lastPushedRecord(const QString &serverKey, qint64 instrumentId)
{
    m_connection.setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection.database());
    if (!m_sql.run(query,
                   QStringLiteral("SELECT field_codes, bytes FROM record WHERE instrument_id = ? AND id <= "
                                  "COALESCE((SELECT pushed_through FROM push_state WHERE server = ?), 0) "
                                  "ORDER BY id DESC LIMIT 1"),
                   {instrumentId, serverKey}))
        return std::nullopt;
    // No row usually means nothing was pushed yet for this instrument. Both cases return nothing,
    // so a caller must look at the connection's failure to tell them apart.
    if (!query.next()) {
        m_sql.rowsEnded(query);
        return std::nullopt;
    }
    return ArchiveRecord{query.value(0).toByteArray(), query.value(1).toByteArray()};
}

// A single statement inserts the server's first mark or raises the stored one: with 50 stored, 40
// leaves 50 and 60 makes it 60.
bool HistoryOutbox::markPushed(const QString &serverKey, qint64 throughId)
{
    m_connection.setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection.database());
    return m_sql.run(query,
                     QStringLiteral("INSERT INTO push_state (server, pushed_through) VALUES (?, ?) "
                                    "ON CONFLICT (server) DO UPDATE SET pushed_through = CASE "
                                    "WHEN excluded.pushed_through > push_state.pushed_through "
                                    "THEN excluded.pushed_through ELSE push_state.pushed_through END"),
                     {serverKey, throughId});
}

} // namespace tamers2
