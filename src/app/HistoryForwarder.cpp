// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HistoryForwarder.h"

#include <QEventLoop>
#include <QSqlDatabase>
#include <QTimer>

namespace tamers2 {

// Pushes the local history file to a server, and reads that server, through one worker made on
// first need. Jobs start only behind active(), which makes the worker, so the code after it uses
// m_worker without a null test. Answers come back to pushed() and serverRead(), which keep the
// outcome, emit it and let scheduleRetry() start or stop the timer; a tick of that timer pushes
// again unless a push is running.
HistoryForwarder::HistoryForwarder(QObject *parent)
    : QObject(parent)
    , m_retry(new QTimer(this))
{
    m_retry->setInterval(kRetryMs);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (!pushing())
            forward();
    });
}

HistoryForwarder::~HistoryForwarder() = default;

bool HistoryForwarder::ServersReachable() { return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")); }

ServerHistoryWorker *HistoryForwarder::worker() const
{
    if (!m_worker && ServersReachable()) {
        auto *self = const_cast<HistoryForwarder *>(this);
        m_worker = new ServerHistoryWorker(self);
        // Options may have been set before there was a worker; setOptions() keeps them for this
        // moment.
        if (m_options)
            m_worker->setOptions(*m_options);
        connect(m_worker, &ServerHistoryWorker::pushed, self, &HistoryForwarder::pushed);
        connect(m_worker, &ServerHistoryWorker::readDone, self, &HistoryForwarder::serverRead);
    }
    return m_worker;
}

void HistoryForwarder::setOptions(const SqlHistoryStore::Options &options)
{
    m_options = options;
    if (m_worker)
        m_worker->setOptions(options);
}

void HistoryForwarder::setLocalFile(const QString &file)
{
    m_localFile = file;
    forward();
}

void HistoryForwarder::setServer(const std::optional<HistoryLocation> &server, bool pushNow)
{
    m_server = server;
    // Unknown counts as owed: while this is -1, forwardIfOwed(0) still pushes.
    m_waiting = -1;
    m_lastPush.reset();
    m_readFailure = HistoryFailure::None;
    m_retry->stop();
    if (pushNow)
        forward();
}

void HistoryForwarder::forward()
{
    if (active())
        m_worker->push(m_localFile, *m_server->server());
}

void HistoryForwarder::forwardIfOwed(int added)
{
    // A push that failed earlier is tried again with every merge.
    if (added > 0 || m_waiting != 0)
        forward();
}

bool HistoryForwarder::pushing() const { return m_worker && m_worker->pushing(); }

void HistoryForwarder::waitForPush()
{
    // A push asked while one ran starts as that one's end is handed over.
    while (pushing()) {
        QEventLoop loop;
        // Connected after the forwarder's own slot, which therefore runs first: the result is
        // recorded before the loop quits.
        const QMetaObject::Connection ended = connect(m_worker, &ServerHistoryWorker::pushed, &loop, &QEventLoop::quit);
        loop.exec();
        disconnect(ended);
    }
}

void HistoryForwarder::pushed(const PushResult &result)
{
    if (!active())
        return;
    m_waiting = result.pending;
    m_lastPush = result;
    emit pushEnded(result);
    scheduleRetry();
}

void HistoryForwarder::read(const HistoryFilter &filter)
{
    if (active())
        m_readTicket = m_worker->read(*m_server->server(), filter);
}

void HistoryForwarder::serverRead(quint64 ticket, const ServerRead &read)
{
    // Drops the answer to an earlier question: with ticket 5 asked last, the answer to 4 ends
    // here.
    if (ticket != m_readTicket || !active())
        return;
    m_readFailure = read.failure;
    emit readEnded(read);
    if (!read.ok())
        scheduleRetry();
}

void HistoryForwarder::setRetryInterval(int ms) { m_retry->setInterval(ms); }

void HistoryForwarder::scheduleRetry()
{
    const bool owed = active() && m_retry->interval() > 0 && (m_waiting != 0 || m_readFailure != HistoryFailure::None);
    // A running timer is not started again, since that would begin its interval anew and put the
    // retry off.
    if (!owed)
        m_retry->stop();
    else if (!m_retry->isActive())
        m_retry->start();
}

} // namespace tamers2
