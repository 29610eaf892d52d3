// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include "history/core/HistoryFailure.h"
#include "history/sql/HistorySchema.h"

#include <memory>

namespace tamers2 {

// How a local history file is opened.
enum class HistoryAccess {
    ReadWrite, // merges, renames and pushes
    ReadOnly,  // commands that only read: nothing is created or written
};

struct HistoryOpenOptions
{
    // How long a write waits for another writer before it fails as Locked.
    int busyTimeoutMs = 5000;
    // A server: how long a connection may take before it fails as
    // Unreachable (libpq counts whole seconds, at least 2).
    int connectTimeoutS = 10;
    HistoryAccess access = HistoryAccess::ReadWrite;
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

// What bounds each call on a connection. A server's cuts the connection when
// its answer takes too long (ServerHistoryStore); a file needs none.
class AnswerWatch
{
public:
    virtual ~AnswerWatch() = default;
    // A call begins on the open database.
    virtual void arm(const QSqlDatabase &database) = 0;
    // It ended.
    virtual void disarm() = 0;
    // Whether the connection was cut; it stays cut.
    virtual bool cut() const = 0;
};

// One connection of the history through Qt Sql, under a name of its own, in
// its dialect, and what its last call failed of as a HistoryFailure mapped
// from the driver's error. Used on the thread that made it.
class SqlConnection
{
public:
    // A new connection of the driver (QSQLITE, QPSQL), not yet opened.
    SqlConnection(const QString &driver, SqlDialect dialect);
    ~SqlConnection();
    SqlConnection(const SqlConnection &) = delete;
    SqlConnection &operator=(const SqlConnection &) = delete;

    QSqlDatabase &database() { return m_db; }
    const QSqlDatabase &database() const { return m_db; }
    SqlDialect dialect() const { return m_dialect; }

    HistoryFailure failure() const { return m_failure; }
    bool failed() const { return m_failure != HistoryFailure::None; }
    void setFailure(HistoryFailure failure) { m_failure = failure; }
    // Records the error's kind and returns false.
    bool fail(const QSqlError &error);

    // The kind of a database error.
    static HistoryFailure FailureOf(const QSqlError &error, SqlDialect dialect);

    // From now on every Watched call is bounded by `watch`.
    void setWatch(std::unique_ptr<AnswerWatch> watch) { m_watch = std::move(watch); }

    // For the length of one call: the watch, when there is one, bounds it,
    // and a call it cut fails as NoAnswer. Calls within a call are one.
    class Watched
    {
    public:
        explicit Watched(SqlConnection &connection);
        ~Watched();
        Watched(const Watched &) = delete;
        Watched &operator=(const Watched &) = delete;

    private:
        SqlConnection &m_connection;
    };

private:
    QString m_name;
    QSqlDatabase m_db;
    SqlDialect m_dialect;
    HistoryFailure m_failure = HistoryFailure::None;
    std::unique_ptr<AnswerWatch> m_watch;
    int m_watchDepth = 0;
};

} // namespace tamers2
