// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "history/server/HistoryPush.h"

#include <memory>
#include <optional>

class QThread;

namespace tamers2 {

// What a read of a server's history brought: its records and instruments,
// or why there are none.
struct ServerRead
{
    HistoryFailure failure = HistoryFailure::None;
    HistoryLocation location; // the server, for messages
    QVector<HistoryRow> rows;
    QVector<HistoryInstrument> instruments;
    bool ok() const { return failure == HistoryFailure::None; }
};

// The history server's work, done on a thread of its own: a server that does
// not answer holds a connection for its whole time-out, and the window must
// neither freeze nor delay a read from the instrument meanwhile. Every job
// opens its own connections on that thread and closes them again, so a
// server restarted between two jobs is simply reached anew. Jobs run one
// after another in the order asked; their results come back as signals on
// the thread that made this object.
class ServerHistoryWorker : public QObject
{
    Q_OBJECT

public:
    // How long a connection may take before it fails as Unreachable, a
    // call may wait for the server's answer and a push may run, before
    // they fail as NoAnswer (see SqlHistoryStore::Options).
    static constexpr int kConnectTimeoutS = 5;
    static constexpr int kAnswerTimeoutMs = 15000;
    static constexpr int kPushBoundMs = 120000;
    // How long going away waits for a job that runs.
    static constexpr int kCloseWaitMs = 2000;

    explicit ServerHistoryWorker(QObject *parent = nullptr);
    // Drops the jobs not begun and waits up to kCloseWaitMs for the one that
    // runs; one still stuck in a connection then ends on its own, its result
    // going nowhere.
    ~ServerHistoryWorker() override;

    // Pushes what the local history file has not pushed to the server yet
    // (PushFileToServer). Asked while a push runs, it runs once more after
    // it, with the last file and address asked: a merge in between is never
    // left waiting for the next one.
    void push(const QString &localFile, const ServerAddress &address);
    bool pushing() const { return m_pushing; }
    // The time-outs of the jobs asked from now on.
    void setOptions(const SqlHistoryStore::Options &options) { m_options = options; }
    // Reads the server's instruments and its records by the filter; the
    // result carries the ticket returned here, so a reader can drop all but
    // the answer to its last question.
    quint64 read(const ServerAddress &address, const HistoryFilter &filter);
    // Opens the server's history (making its tables when it has none) and
    // closes it again.
    void check(const ServerAddress &address);

signals:
    void pushed(const tamers2::PushResult &result);
    void readDone(quint64 ticket, const tamers2::ServerRead &result);
    void checked(const tamers2::ServerAddress &address, tamers2::HistoryFailure failure);

private:
    struct Shared;
    // Runs `job` on the worker's thread; what it returns is handed to
    // `deliver` here, unless this object is gone by then.
    template <typename Result, typename Job, typename Deliver> void run(Job job, Deliver deliver);
    void startPush(const QString &localFile, const ServerAddress &address);

    std::shared_ptr<Shared> m_shared;
    QThread *m_thread;
    QObject *m_context; // lives on m_thread; the jobs are its events
    bool m_pushing = false;
    std::optional<std::pair<QString, ServerAddress>> m_pushAgain;
    quint64 m_ticket = 0;
    SqlHistoryStore::Options m_options;
};

} // namespace tamers2
