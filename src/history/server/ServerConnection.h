// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>

#include "history/server/ConnectionWatch.h"
#include "history/core/ServerAddress.h"
#include "history/sql/SqlConnection.h"

#include <memory>

namespace tamers2 {

// Cuts the server's connection when a call waits for its answer longer than
// the answer time-out, or past the store's bound.
class ServerAnswerWatch : public AnswerWatch
{
public:
    explicit ServerAnswerWatch(int answerTimeoutMs)
        : m_answerTimeoutMs(answerTimeoutMs)
    {
    }
    void arm(const QSqlDatabase &database) override;
    void disarm() override { m_watch.disarm(); }
    bool cut() const override { return m_watch.cut(); }
    // A call still running at `deadline`, or begun after it, is cut.
    void setBound(QDeadlineTimer deadline) { m_bound = deadline; }

private:
    ConnectionWatch m_watch;
    int m_answerTimeoutMs = 0;
    QDeadlineTimer m_bound{QDeadlineTimer::Forever};
};

// A connection to the history on the server (Qt's QPSQL driver), its
// password from libpq's password file, its calls bounded by `watch` from
// now on. On failure the connection is null and *failure says why, told by
// asking the server and the files libpq reads (see ServerProbe.h).
struct ServerOpening
{
    std::unique_ptr<SqlConnection> connection;
    ServerAnswerWatch *watch = nullptr; // the connection's
};
ServerOpening OpenServerConnection(const ServerAddress &address, const HistoryOpenOptions &options,
                                   HistoryFailure *failure);

} // namespace tamers2
