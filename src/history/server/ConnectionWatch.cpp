// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/ConnectionWatch.h"

#include <QLibrary>

#include <chrono>

namespace tamers2 {

// Runs a thread that cuts the armed socket once its deadline passes, to bound a call that blocks
// on it. The owner arms before the call and disarms after it; socket, deadline and end flag pass
// to the thread under m_mutex. The thread starts with m_thread, so the members watch uses must be
// declared before it. The functions at the end reach libpq through the driver's handle.
ConnectionWatch::ConnectionWatch()
    : m_thread([this] { watch(); })
{
}

ConnectionWatch::~ConnectionWatch()
{
    {
        // Set under the lock, so the thread cannot miss it between its test and its wait.
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_ending = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void ConnectionWatch::arm(qintptr socket, QDeadlineTimer deadline)
{
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        m_socket = socket;
        m_deadline = deadline;
    }
    m_changed.notify_all();
}

// Once this returns, the old socket cannot be cut. No wake-up is needed: at the old deadline the
// thread finds no socket and waits on.
void ConnectionWatch::disarm()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_socket.reset();
}

bool ConnectionWatch::cut() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_cut;
}

void ConnectionWatch::watch()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_ending) {
        if (!m_socket || m_deadline.isForever()) {
            m_changed.wait(lock);
            continue;
        }
        if (m_deadline.hasExpired()) {
            // Under the lock: the call it bounds cannot end and hand the
            // socket back to its owner meanwhile.
            CutSocket(*m_socket);
            m_cut = true;
            m_socket.reset();
            continue;
        }
        // An early wake, by arm or spurious, just reads the state anew.
        m_changed.wait_for(lock, std::chrono::milliseconds(m_deadline.remainingTime()));
    }
}

namespace {

QFunctionPointer resolveLibpq(const char *symbol)
{
#ifdef Q_OS_WIN
    QLibrary libpq(QStringLiteral("libpq"));
#else
    QLibrary libpq(QStringLiteral("pq"), 5);
#endif
    // The driver has loaded it already: this finds the same library.
    return libpq.resolve(symbol);
}

// libpq's PGconn behind the driver's handle; Qt names the type by either of
// libpq's names for it.
const void *postgresConnection(const QVariant &driverHandle)
{
    const QByteArray type = driverHandle.isValid() ? QByteArray(driverHandle.typeName()) : QByteArray();
    if (type != "PGconn*" && type != "pg_conn*")
        return nullptr;
    // The variant holds the pointer itself, hence the double indirection; for another type this
    // cast would misread the data.
    return *static_cast<void *const *>(driverHandle.constData());
}

void noticeToDebug(void *, const char *message) { qDebug("%s", message); }

} // namespace

std::optional<qintptr> PostgresSocket(const QVariant &driverHandle)
{
    using SocketOf = int (*)(const void *);
    // Looked up once: a failed lookup stays failed until the program ends.
    static const auto socketOf = reinterpret_cast<SocketOf>(resolveLibpq("PQsocket"));
    const void *connection = postgresConnection(driverHandle);
    const int socket = socketOf && connection ? socketOf(connection) : -1;
    if (socket < 0)
        return std::nullopt;
    return qintptr(socket);
}

void QuietPostgresNotices(const QVariant &driverHandle)
{
    using Processor = void (*)(void *, const char *);
    using SetProcessor = Processor (*)(const void *, Processor, void *);
    static const auto setProcessor = reinterpret_cast<SetProcessor>(resolveLibpq("PQsetNoticeProcessor"));
    if (const void *connection = postgresConnection(driverHandle); setProcessor && connection)
        setProcessor(connection, &noticeToDebug, nullptr);
}

} // namespace tamers2
