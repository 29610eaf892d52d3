// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The private PostgreSQL cluster of the tests: scripts/test-postgres starts
// it (the ctest fixture postgres_start, or ./test) and writes its address
// into the folder TAMERS2_TEST_SERVER_STATE names. A test using it defines
// TAMERS2_TEST_POSTGRES, the script's path.

#include <QDir>
#include <QFile>
#include <QProcess>

#include "history/core/ServerAddress.h"

#include <optional>
#include <signal.h>

inline QString TestServerState() { return qEnvironmentVariable("TAMERS2_TEST_SERVER_STATE"); }

// The cluster's address, its superuser's; nothing when there is no cluster.
inline std::optional<tamers2::ServerAddress> TestClusterAddress()
{
    QFile file(TestServerState() + QStringLiteral("/address"));
    if (TestServerState().isEmpty() || !file.open(QIODevice::ReadOnly))
        return std::nullopt;
    QString error;
    return tamers2::ParseServerAddress(QString::fromUtf8(file.readAll()).trimmed(), &error);
}

// Stops ("pause") or starts ("resume") the server as the script does, for real.
inline bool TestServerControl(const char *action)
{
    return QProcess::execute(QStringLiteral(TAMERS2_TEST_POSTGRES), {QString::fromLatin1(action), TestServerState()})
           == 0;
}

// The port of the cluster's TLS listener on 127.0.0.1 (its certificate is
// for "localhost", TestServerState()/root.crt), 0 when it has none.
inline int TestServerTlsPort()
{
    QFile file(TestServerState() + QStringLiteral("/tls-port"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).trimmed().toInt() : 0;
}

// Stops (SIGSTOP) or lets go on (SIGCONT) the server's postmaster and every
// process of it, as a hung server or machine would: connections stay open,
// nothing answers. True when the postmaster was found and signalled.
inline bool TestServerFreeze(bool stop)
{
    QFile clusterFile(TestServerState() + QStringLiteral("/cluster"));
    if (!clusterFile.open(QIODevice::ReadOnly))
        return false;
    QFile pidFile(QString::fromLocal8Bit(clusterFile.readAll()).trimmed() + QStringLiteral("/data/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly))
        return false;
    const pid_t postmaster = pid_t(pidFile.readLine().trimmed().toLongLong());
    if (postmaster <= 0)
        return false;
    const int signal = stop ? SIGSTOP : SIGCONT;
    if (stop && ::kill(postmaster, signal) != 0)
        return false;
    // Its children: the backends and the helper processes.
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool number = false;
        const pid_t pid = pid_t(entry.toLongLong(&number));
        QFile stat(QStringLiteral("/proc/%1/stat").arg(entry));
        if (!number || !stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (name) state ppid ...": the name may hold spaces, the last ')' ends it.
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (after.size() > 1 && after.at(1).toLongLong() == postmaster)
            ::kill(pid, signal);
    }
    return stop || ::kill(postmaster, signal) == 0;
}
