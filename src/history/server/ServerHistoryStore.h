// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QHash>

#include "history/core/ServerAddress.h"
#include "history/sql/SqlHistoryStore.h"

#include <memory>

namespace tamers2 {

class ServerAnswerWatch;

// The history on the lab's PostgreSQL server (Qt's QPSQL driver): a history
// as any other, that alone takes what other histories push to it.
class ServerHistoryStore : public SqlHistoryStore
{
public:
    // Opens the history on the server, creating its tables when the
    // database has none and bringing them up to date. The password comes
    // from libpq's password file, never from the program. On failure the
    // result is null and *failure says why: DriverMissing, Unreachable,
    // NoAnswer, LoginRefused, PasswordFileIgnored, TlsUnavailable,
    // CertificateNotForHost, RootCertificateMissing, CertificateUntrusted
    // (each told by asking the server and the files libpq reads, see
    // ServerProbe.h), NotPermitted (tables to create or migrate, and a login
    // allowed only INSERT and SELECT), TooNew. Every call on the store it
    // returns is bounded by options.answerTimeoutMs. A login with INSERT and
    // SELECT on the tables (and USAGE on their sequences) is enough once the
    // tables are up to date.
    static std::unique_ptr<ServerHistoryStore> OpenServer(const ServerAddress &address, HistoryFailure *failure,
                                                          const Options &options);
    static std::unique_ptr<ServerHistoryStore> OpenServer(const ServerAddress &address, HistoryFailure *failure)
    {
        return OpenServer(address, failure, Options{});
    }
    ~ServerHistoryStore() override;

    // What tells this server's history from another's (ServerHistoryKey):
    // the name a pushing history keeps its progress by.
    QString serverKey() const { return m_serverKey; }
    // A call still running at `deadline`, or begun after it, fails as
    // NoAnswer with the connection cut (what it had begun is rolled back by
    // the server); every later call fails so as well.
    void setBound(QDeadlineTimer deadline);

    // Takes records pushed from another history in one transaction,
    // skipping those it holds (ON CONFLICT DO NOTHING), and updates no row,
    // so a login with INSERT and SELECT is enough. Each pushed instrument
    // goes to the one here that holds its records (those pushed and the one
    // of `pushedBefore`, by the pushing history's instrument id: a record of
    // it the server took in an earlier push), else the one of its number,
    // computer and port, else a new one with its name; `mapping` (pushing
    // history's id to this one's) remembers them.
    MergeResult acceptPush(const QVector<PendingRecord> &records, const QHash<qint64, HistoryInstrument> &instruments,
                           const QHash<qint64, ArchiveRecord> &pushedBefore, QHash<qint64, qint64> &mapping);

private:
    ServerHistoryStore(std::unique_ptr<SqlConnection> connection, const ServerAddress &address);

    QString m_serverKey;
    ServerAnswerWatch *m_watch = nullptr; // the connection's
};

} // namespace tamers2
