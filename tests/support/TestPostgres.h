// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The private PostgreSQL cluster of the tests: scripts/test-postgres starts
// it (the ctest fixture postgres_start, or ./test) and writes its address
// into the folder TAMERS2_TEST_SERVER_STATE names. A test using it defines
// TAMERS2_TEST_POSTGRES, the script's path.

#include <QFile>
#include <QProcess>

#include "history/ServerAddress.h"

#include <optional>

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
