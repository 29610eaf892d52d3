// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QVariant>

#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace tamers2 {

// Gives up a server connection that keeps a call waiting past its time. A
// server process that is stopped (or a host that is gone) holds libpq's
// read for good: the server's statement_timeout cannot act while it is
// stopped, and TCP keepalives are answered by its kernel all the same. Cut
// from this watch's own thread, the socket ends the read at once, libpq
// reports the connection lost, and the server rolls back what the
// connection had begun once it runs again.
class ConnectionWatch
{
public:
    ConnectionWatch();
    ~ConnectionWatch();
    ConnectionWatch(const ConnectionWatch &) = delete;
    ConnectionWatch &operator=(const ConnectionWatch &) = delete;

    // Until disarm(): the socket is cut when `deadline` passes (at once when
    // it has passed already).
    void arm(qintptr socket, QDeadlineTimer deadline);
    void disarm();
    // Whether the socket was cut; it stays cut.
    bool cut() const;

private:
    void watch();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::optional<qintptr> m_socket;
    QDeadlineTimer m_deadline;
    bool m_cut = false;
    bool m_ending = false;
    std::thread m_thread;
};

// The socket of a QPSQL connection, from its driver's handle (libpq's
// PGconn); nothing when there is none (not connected, or libpq not found).
std::optional<qintptr> PostgresSocket(const QVariant &driverHandle);

// libpq writes what the server says outside an answer (a notice, or the
// FATAL of a server shutting down between two statements) straight to
// standard error; this sends it to Qt's messages instead, so a front end
// decides where it goes (the tool: its trace). Does nothing for a handle that
// is no PostgreSQL connection.
void QuietPostgresNotices(const QVariant &driverHandle);

// Shuts the socket down both ways without closing it: a thread blocked on it
// returns, and its descriptor stays valid for whoever owns it.
void CutSocket(qintptr socket);

} // namespace tamers2
