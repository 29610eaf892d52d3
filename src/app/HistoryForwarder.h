// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "history/core/HistoryLocation.h"
#include "history/core/HistoryStore.h"
#include "history/server/ServerHistoryWorker.h"

#include <optional>

class QTimer;

namespace tamers2 {

// Store and forward to the lab's server: every record is kept in the local
// history file first; this pushes what the server lacks, on the thread of a
// ServerHistoryWorker, and reads the server's history there as well. It
// keeps what the last push and the last read of the server found, and while
// something is owed (records wait, or the server could not be pushed to or
// read) tries again every so often. Lives on one thread; results come as
// signals on it.
class HistoryForwarder : public QObject
{
    Q_OBJECT

public:
    static constexpr int kRetryMs = 60000;

    explicit HistoryForwarder(QObject *parent = nullptr);
    ~HistoryForwarder() override;

    // Whether this build can reach a server at all (Qt's PostgreSQL driver).
    static bool ServersReachable();

    // The local history file pushed from: what waits in it is pushed at once.
    void setLocalFile(const QString &file);
    // The server pushed to (none: nothing is pushed or read). Forgets what
    // the last push and read found and, unless `pushNow` is false (a tool
    // that pushes after its merge), pushes at once what waits: the same
    // server set again is reached anew.
    void setServer(const std::optional<HistoryLocation> &server, bool pushNow = true);
    const std::optional<HistoryLocation> &server() const { return m_server; }
    // A server is set and this build can reach one.
    bool active() const { return m_server && worker(); }
    // The time-outs of the jobs from now on (the worker's own by default).
    void setOptions(const SqlHistoryStore::Options &options);

    // Pushes what waits, now, or once more after the push that runs.
    void forward();
    // After a merge into the local history that added `added` records: a
    // push when it added some or records are owed (their count is not known
    // yet, or some wait, as after a push that failed).
    void forwardIfOwed(int added);
    bool pushing() const;
    // Until the push that runs (and one asked meanwhile) has ended.
    void waitForPush();
    // Records waiting, as the last push counted them; -1 before one ended.
    qint64 waiting() const { return m_waiting; }
    // What the last push found, when one ended since the server was set.
    const std::optional<PushResult> &lastPush() const { return m_lastPush; }

    // Reads the server's instruments and records by the filter: readEnded
    // comes with the answer to the last question asked only.
    void read(const HistoryFilter &filter);
    // Why the last read of the server failed; None when it succeeded (or none ended).
    HistoryFailure readFailure() const { return m_readFailure; }

    // The retry timer's interval (kRetryMs); 0: no retry by time (a
    // collector tries again after its next read).
    void setRetryInterval(int ms);

    // Null where this build has no PostgreSQL driver (made when first asked).
    ServerHistoryWorker *worker() const;

signals:
    void pushEnded(const tamers2::PushResult &result);
    void readEnded(const tamers2::ServerRead &read);

private:
    void pushed(const PushResult &result);
    void serverRead(quint64 ticket, const ServerRead &read);
    // The retry timer runs while something is owed to or from the server.
    void scheduleRetry();

    QString m_localFile;
    std::optional<HistoryLocation> m_server;
    mutable ServerHistoryWorker *m_worker = nullptr;
    std::optional<SqlHistoryStore::Options> m_options;
    QTimer *m_retry;
    qint64 m_waiting = -1;
    std::optional<PushResult> m_lastPush;
    HistoryFailure m_readFailure = HistoryFailure::None;
    quint64 m_readTicket = 0;
};

} // namespace tamers2
