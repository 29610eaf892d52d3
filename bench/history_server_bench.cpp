// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's history server: pushing 100 000 records from a local history to
// a PostgreSQL server and reading a month of them back, through the
// program's store (Qt Sql), beside COPY of the very same rows through psql
// into the same tables in the same run.
//
//   history_server_bench [ADDRESS]
//
// ADDRESS is a server whose login may create databases
// (postgresql://USER@HOST/postgres); without it the benchmark starts a
// private cluster with scripts/test-postgres and stops it at the end.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "history/server/HistoryFailureText.h"
#include "history/server/HistoryPush.h"
#include "history/server/ServerHistoryStore.h"
#include "history/sql/SqlHistoryStore.h"

#include "ManyRecords.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

using namespace tamers2;

namespace {

constexpr int kRecords = 100000;
constexpr int kMinutesApart = 2; // about 139 days of measurements

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "history_server_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// psql with the statements given, stopping at the first error.
double psqlMs(const ServerAddress &address, const QStringList &commands)
{
    QStringList arguments{QStringLiteral("-X"), QStringLiteral("-q"),
                          QStringLiteral("-v"), QStringLiteral("ON_ERROR_STOP=1"),
                          QStringLiteral("-d"), ServerAddressText(address)};
    for (const QString &command : commands)
        arguments << QStringLiteral("-c") << command;
    QElapsedTimer timer;
    timer.start();
    QProcess psql;
    psql.start(QStringLiteral("psql"), arguments);
    if (!psql.waitForFinished(600000) || psql.exitStatus() != QProcess::NormalExit || psql.exitCode() != 0)
        die(QStringLiteral("psql failed: %1").arg(QString::fromLocal8Bit(psql.readAllStandardError())));
    return timer.nsecsElapsed() / 1e6;
}

// A database of its own for each side, the tables made by the program.
ServerAddress freshDatabase(const ServerAddress &cluster, const QString &name)
{
    psqlMs(cluster,
           {QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name), QStringLiteral("CREATE DATABASE %1").arg(name)});
    ServerAddress address = cluster;
    address.database = name;
    HistoryFailure failure = HistoryFailure::None;
    if (!ServerHistoryStore::OpenServer(address, &failure))
        die(HistoryFailureSentence(failure, HistoryLocation::Server(address)));
    return address;
}

// The private cluster, when no address was given.
class PrivateCluster
{
public:
    PrivateCluster()
    {
        if (QProcess::execute(QStringLiteral(TAMERS2_TEST_POSTGRES), {QStringLiteral("start"), m_state.path()}) != 0)
            die(QStringLiteral("the private cluster did not start"));
        QFile file(m_state.filePath(QStringLiteral("address")));
        if (!file.open(QIODevice::ReadOnly))
            die(QStringLiteral("the private cluster left no address"));
        m_address = QString::fromUtf8(file.readAll()).trimmed();
    }
    ~PrivateCluster()
    {
        QProcess::execute(QStringLiteral(TAMERS2_TEST_POSTGRES), {QStringLiteral("stop"), m_state.path()});
    }
    QString address() const { return m_address; }

private:
    QTemporaryDir m_state;
    QString m_address;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        die(QStringLiteral("no temporary folder"));
    std::unique_ptr<PrivateCluster> cluster;
    QString clusterText = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
    if (clusterText.isEmpty()) {
        cluster = std::make_unique<PrivateCluster>();
        clusterText = cluster->address();
    }
    QString error;
    const auto clusterAddress = ParseServerAddress(clusterText, &error);
    if (!clusterAddress)
        die(error);

    // The local history every push starts from: written first, as always.
    HistoryFailure failure = HistoryFailure::None;
    auto local = SqlHistoryStore::OpenSqlite(dir.filePath(QStringLiteral("local.sqlite")), &failure);
    if (!local)
        die(HistoryFailureSentence(failure, HistoryLocation::File(dir.filePath(QStringLiteral("local.sqlite")))));
    const QDateTime start(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC);
    if (local
            ->merge({0, QStringLiteral("SIM"), QStringLiteral("M4.21"), QStringLiteral("host")},
                    ManyRecords(kRecords, start, kMinutesApart), ArchiveShape{"BDTFFFFFF", 50})
            .added
        != kRecords)
        die(QStringLiteral("the local merge failed"));

    // The push, in the batches the program uses.
    const ServerAddress pushed = freshDatabase(*clusterAddress, QStringLiteral("bench_push"));
    auto cpuMs = []() { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; };
    double cpu = cpuMs();
    QElapsedTimer timer;
    timer.start();
    const PushResult result = PushToServer(*local, pushed);
    const double pushMs = timer.nsecsElapsed() / 1e6;
    const double pushCpu = cpuMs() - cpu;
    if (!result.ok() || result.added != kRecords)
        die(QStringLiteral("the push failed: %1").arg(HistoryFailureSentence(result.failure, result.failedAt)));

    // The same rows, as the push left them, copied into a second database.
    const QStringList tables{QStringLiteral("instrument"), QStringLiteral("record"), QStringLiteral("field")};
    QStringList out;
    QStringList in{QStringLiteral("BEGIN")};
    for (const QString &table : tables) {
        const QString file = dir.filePath(table + QStringLiteral(".copy"));
        out << QStringLiteral("\\copy %1 TO '%2'").arg(table, file);
        in << QStringLiteral("\\copy %1 FROM '%2'").arg(table, file);
    }
    in << QStringLiteral("COMMIT");
    psqlMs(pushed, out);
    const ServerAddress copied = freshDatabase(*clusterAddress, QStringLiteral("bench_copy"));
    const double copyMs = psqlMs(copied, in);

    // A month back: through the store, and as COPY out through psql.
    auto server = ServerHistoryStore::OpenServer(pushed, &failure);
    if (!server)
        die(HistoryFailureSentence(failure, HistoryLocation::Server(pushed)));
    HistoryFilter month;
    month.from = QDateTime(QDate(2022, 2, 1), QTime(0, 0), Qt::UTC);
    month.to = QDateTime(QDate(2022, 3, 1), QTime(0, 0), Qt::UTC);
    timer.restart();
    const auto rows = server->rows(month);
    const double monthMs = timer.nsecsElapsed() / 1e6;
    if (!rows || rows->isEmpty())
        die(QStringLiteral("the month read failed"));
    const double monthCopyMs = psqlMs(
        pushed, {QStringLiteral("\\copy (SELECT r.instrument_id, i.name, i.number, r.field_codes, r.bytes, "
                                "r.measured_at, r.first_read FROM record r JOIN instrument i ON i.id = "
                                "r.instrument_id WHERE r.measured_at >= %1 AND r.measured_at < %2 ORDER BY r.id) "
                                "TO '/dev/null'")
                     .arg(month.from->toSecsSinceEpoch())
                     .arg(month.to->toSecsSinceEpoch())});

    std::printf("push of %d records (%d a batch): %.0f ms (processor time here %.0f ms); COPY of the same rows "
                "through psql: %.0f ms; ratio %.2f\n",
                kRecords, kPushBatchRecords, pushMs, pushCpu, copyMs, pushMs / copyMs);
    std::printf("a month (%lld records): store %.1f ms, COPY out through psql %.1f ms, ratio %.2f\n",
                static_cast<long long>(rows->size()), monthMs, monthCopyMs, monthMs / monthCopyMs);
    std::printf("push_ratio=%.2f month_ratio=%.2f\n", pushMs / copyMs, monthMs / monthCopyMs);
    return 0;
}
