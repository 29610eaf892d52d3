// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include "model/ArchiveRecords.h"

#include "history/sql/SqlStatements.h"

#include <optional>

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

// What a history has still to push to each server (see HistoryPush.h). The
// server is named by its ServerHistoryKey; the history keeps how far it has
// pushed to each. A failed call keeps its failure in the connection.
class HistoryOutbox
{
public:
    explicit HistoryOutbox(SqlConnection &connection)
        : m_connection(connection)
        , m_sql(connection)
    {
    }

    // How many records this history holds that were not yet pushed to the
    // server, or nothing with the failure kept.
    std::optional<qint64> pendingCount(const QString &serverKey);
    // Up to `limit` of them, oldest first.
    std::optional<QVector<PendingRecord>> pendingRecords(const QString &serverKey, int limit);
    // The newest record of the instrument pushed to the server before, or
    // nothing (none yet, or the failure kept).
    std::optional<ArchiveRecord> lastPushedRecord(const QString &serverKey, qint64 instrumentId);
    // Every record up to this id has reached the server. Never moves back.
    bool markPushed(const QString &serverKey, qint64 throughId);

private:
    SqlConnection &m_connection;
    SqlStatements m_sql;
};

} // namespace tamers2
