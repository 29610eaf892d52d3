// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/ServerConnection.h"

#include <QSqlDriver>

#include "history/server/PasswordFile.h"
#include "history/server/ServerProbe.h"

#include <algorithm>

namespace tamers2 {

namespace {

// Opens a QPSQL connection to a history server and limits how long its answers may take. The
// driver is checked first, then the address and options are set, since they only count if given
// before open(). When opening fails, a probe of the address sorts the failure into a kind. On
// success the connection owns the watch, and the caller also gets a plain pointer to it, which
// must not outlive it.
const QString kPostgresDriver = QStringLiteral("QPSQL");

} // namespace

void ServerAnswerWatch::arm(const QSqlDatabase &database)
{
    const std::optional<qintptr> socket = PostgresSocket(database.driver()->handle());
    if (!socket)
        return;
    // Whichever ends first counts: with an answer time-out of 30000 ms and 5000 ms left of the
    // bound, the socket is cut after 5000.
    m_watch.arm(*socket, std::min(QDeadlineTimer(m_answerTimeoutMs), m_bound));
}

ServerOpening OpenServerConnection(const ServerAddress &address, const HistoryOpenOptions &options,
                                   HistoryFailure *failure)
{
    *failure = HistoryFailure::None;
    if (!QSqlDatabase::isDriverAvailable(kPostgresDriver)) {
        *failure = HistoryFailure::DriverMissing;
        return {};
    }
    auto connection = std::make_unique<SqlConnection>(kPostgresDriver, SqlDialect::Postgres);
    QSqlDatabase &db = connection->database();
    // Empty parts of the address are not set, which leaves them to libpq's own defaults.
    if (!address.host.isEmpty())
        db.setHostName(address.host);
    db.setPort(address.port);
    if (!address.database.isEmpty())
        db.setDatabaseName(address.database);
    if (!address.user.isEmpty())
        db.setUserName(address.user);
    // No password: libpq reads it from the password file. Keepalives and
    // the user time-out give up a TCP connection whose host is gone.
    const int keepaliveS = std::max(1, options.answerTimeoutMs / 3000);
    // The keepalive times are a third of the answer time-out in whole seconds: 30000 ms gives 10,
    // while 2000 ms would give 0 and is raised to 1.
    db.setConnectOptions(QStringLiteral("sslmode=%1;connect_timeout=%2;application_name=tamers2;keepalives=1;"
                                        "keepalives_idle=%3;keepalives_interval=%3;keepalives_count=3;"
                                        "tcp_user_timeout=%4")
                             .arg(ServerTlsName(address.tls))
                             .arg(options.connectTimeoutS)
                             .arg(keepaliveS)
                             .arg(options.answerTimeoutMs));
    if (!db.open()) {
        // libpq says why only in words; ask the address itself.
        const int probeMs = std::max(options.connectTimeoutS * 1000, 2000);
        // The probe gets the connect time-out in milliseconds but no less than 2000: 1 s becomes
        // 2000, 5 s becomes 5000.
        switch (ProbeServer(address, probeMs)) {
        // The address itself answers, so the login is to blame, unless libpq passed over the
        // password file and had no password from it.
        case ServerReach::Answers:
            *failure = PasswordFileIgnored() ? HistoryFailure::PasswordFileIgnored : HistoryFailure::LoginRefused;
            break;
        case ServerReach::Absent:
            *failure = HistoryFailure::Unreachable;
            break;
        case ServerReach::Silent:
            *failure = HistoryFailure::NoAnswer;
            break;
        case ServerReach::NoTls:
            *failure = HistoryFailure::TlsUnavailable;
            break;
        case ServerReach::CertificateNotForHost:
            *failure = HistoryFailure::CertificateNotForHost;
            break;
        case ServerReach::RootCertificateMissing:
            *failure = HistoryFailure::RootCertificateMissing;
            break;
        case ServerReach::CertificateUntrusted:
            *failure = HistoryFailure::CertificateUntrusted;
            break;
        }
        return {};
    }
    QuietPostgresNotices(db.driver()->handle());
    auto watch = std::make_unique<ServerAnswerWatch>(options.answerTimeoutMs);
    // Taken before the move below, which leaves watch empty.
    ServerAnswerWatch *bound = watch.get();
    connection->setWatch(std::move(watch));
    return ServerOpening{std::move(connection), bound};
}

} // namespace tamers2
