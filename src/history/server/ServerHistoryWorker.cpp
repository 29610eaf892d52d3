// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/ServerHistoryWorker.h"

#include <QMutex>
#include <QThread>

#include <atomic>

namespace tamers2 {

namespace {

// Runs pushes, reads and checks of a server's history on one worker thread and brings their
// results back to the thread of the object that asked. run() queues a job on m_context; its result
// is queued back to the receiver held in Shared, which the destructor clears under the mutex. The
// options are copied when a job is queued, so a later change leaves waiting jobs as they were.
SqlHistoryStore::Options workerOptions()
{
    SqlHistoryStore::Options options;
    options.connectTimeoutS = ServerHistoryWorker::kConnectTimeoutS;
    options.answerTimeoutMs = ServerHistoryWorker::kAnswerTimeoutMs;
    options.pushBoundMs = ServerHistoryWorker::kPushBoundMs;
    return options;
}

ServerRead readServer(const ServerAddress &address, const HistoryFilter &filter,
                      const SqlHistoryStore::Options &options)
{
    ServerRead result;
    result.location = HistoryLocation::Server(address);
    const std::unique_ptr<ServerHistoryStore> server =
        ServerHistoryStore::OpenServer(address, &result.failure, options);
    if (!server)
        return result;
    auto instruments = server->instruments();
    auto rows = instruments ? server->rows(filter) : std::nullopt;
    if (!rows) {
        // Missing rows with no failure recorded still count as Failed, or ok() would take the
        // empty result for a good one.
        result.failure = server->lastFailure() == HistoryFailure::None ? HistoryFailure::Failed : server->lastFailure();
        return result;
    }
    result.instruments = std::move(*instruments);
    result.rows = std::move(*rows);
    return result;
}

} // namespace

// What the jobs on the worker's thread share with the object that asked for
// them: whom to hand a result to, null once it is gone.
struct ServerHistoryWorker::Shared
{
    QMutex mutex;
    QObject *receiver = nullptr;
    std::atomic<bool> closing{false};
};

ServerHistoryWorker::ServerHistoryWorker(QObject *parent)
    : QObject(parent)
    , m_shared(std::make_shared<Shared>())
    , m_thread(new QThread)
    , m_context(new QObject)
    , m_options(workerOptions())
{
    m_shared->receiver = this;
    m_thread->setObjectName(QStringLiteral("history server"));
    m_context->moveToThread(m_thread);
    // Whether the thread ends while this object waits or long after it.
    connect(m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    connect(m_thread, &QThread::finished, m_thread, &QObject::deleteLater);
    m_thread->start();
}

// Clears the receiver first, so a job that ends during the wait delivers nothing; `closing` makes
// jobs still queued return without running. If the wait runs out, the thread is left to itself and
// its finished signal has it deleted later.
ServerHistoryWorker::~ServerHistoryWorker()
{
    {
        QMutexLocker lock(&m_shared->mutex);
        m_shared->receiver = nullptr;
    }
    m_shared->closing = true;
    m_thread->quit();
    if (m_thread->wait(kCloseWaitMs))
        delete m_thread; // m_context went with the thread's end
}

template <typename Result, typename Job, typename Deliver> void ServerHistoryWorker::run(Job job, Deliver deliver)
{
    const std::shared_ptr<Shared> shared = m_shared;
    QMetaObject::invokeMethod(
        m_context,
        [shared, job, deliver]() {
            if (shared->closing)
                return;
            const Result result = job();
            // The lock spans both the check and the posting, so the destructor cannot clear the
            // receiver between them. The job itself has run unlocked, so a slow server does not
            // hold the mutex.
            QMutexLocker lock(&shared->mutex);
            if (shared->receiver)
                QMetaObject::invokeMethod(
                    shared->receiver, [deliver, result]() { deliver(result); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}

void ServerHistoryWorker::push(const QString &localFile, const ServerAddress &address)
{
    if (m_pushing) {
        // Keeps just the latest request: with A running, and B and then C asked, C alone follows.
        m_pushAgain.emplace(localFile, address);
        return;
    }
    startPush(localFile, address);
}

void ServerHistoryWorker::startPush(const QString &localFile, const ServerAddress &address)
{
    m_pushing = true;
    run<PushResult>(
        [localFile, address, options = m_options]() { return PushFileToServer(localFile, address, options); },
        [this](const PushResult &result) {
            // Cleared before the signal, so a slot that calls push() starts one at once; the push
            // taken from m_pushAgain then waits behind it.
            m_pushing = false;
            const auto again = std::exchange(m_pushAgain, std::nullopt);
            emit pushed(result);
            if (again)
                push(again->first, again->second);
        });
}

quint64 ServerHistoryWorker::read(const ServerAddress &address, const HistoryFilter &filter)
{
    // Tickets count from 1. The answer comes through the event queue, so the caller has its ticket
    // before readDone is emitted for it.
    const quint64 ticket = ++m_ticket;
    run<ServerRead>([address, filter, options = m_options]() { return readServer(address, filter, options); },
                    [this, ticket](const ServerRead &result) { emit readDone(ticket, result); });
    return ticket;
}

void ServerHistoryWorker::check(const ServerAddress &address)
{
    run<HistoryFailure>(
        [address, options = m_options]() {
            HistoryFailure failure = HistoryFailure::None;
            // The store returned is a temporary, destroyed at the end of this statement; the
            // failure is all that is kept.
            ServerHistoryStore::OpenServer(address, &failure, options);
            return failure;
        },
        [this, address](HistoryFailure failure) { emit checked(address, failure); });
}

} // namespace tamers2
