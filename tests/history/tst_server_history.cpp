// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's shared history on a real PostgreSQL server: the private cluster
// that scripts/test-postgres starts (a ctest fixture, or ./test). Its folder
// comes in TAMERS2_TEST_SERVER_STATE; without it every case fails.
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include "texts/Quoting.h"

#include "model/DeviceGates.h"

#include "history/core/HistoryExport.h"
#include "history/core/HistoryMerge.h"
#include "history/core/MeasurementText.h"
#include "history/server/HistoryFailureText.h"
#include "history/server/HistoryPush.h"
#include "history/server/PasswordFile.h"
#include "history/server/ServerHistoryStore.h"
#include "history/sql/SqlHistoryStore.h"

#include "sim/Measurements.h"
#include "sim/SimInstrument.h"

#include "ArchiveSyncRun.h"
#include "ManyRecords.h"
#include "SplitHistory.h"
#include "TestPostgres.h"
#include "ToolRun.h"

#include <atomic>
#include <thread>
#include <type_traits>
#include <utility>

using namespace tamers2;

namespace {

// Only a store on a server takes a push: a local history file has no
// acceptPush to call, so pushing into one does not build.
template <typename Store, typename = void> struct TakesPush : std::false_type
{
};
template <typename Store>
struct TakesPush<
    Store, std::void_t<decltype(std::declval<Store &>().acceptPush(
               std::declval<const QVector<PendingRecord> &>(), std::declval<const QHash<qint64, HistoryInstrument> &>(),
               std::declval<const QHash<qint64, ArchiveRecord> &>(), std::declval<QHash<qint64, qint64> &>()))>>
    : std::true_type
{
};
static_assert(TakesPush<ServerHistoryStore>::value);
static_assert(!TakesPush<SqlHistoryStore>::value);

constexpr int kSlots = 50; // the demonstration archive's ring
const AddressRange kArchiveRead = PlanRead(4, Page::LastMeas).range;

// The superuser's connection to one database: sets up what an administrator
// would and looks at the tables directly.
class Admin
{
public:
    explicit Admin(const ServerAddress &address, const QString &name = QStringLiteral("admin"))
        : m_name(name)
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        db.setHostName(address.host);
        db.setPort(address.port);
        db.setUserName(address.user);
        db.setDatabaseName(address.database);
        m_open = db.open();
        if (!m_open)
            m_error = db.lastError().text();
    }
    ~Admin() { QSqlDatabase::removeDatabase(m_name); }
    bool open() const { return m_open; }
    QString error() const { return m_error; }
    bool exec(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        if (query.exec(sql))
            return true;
        m_error = query.lastError().text();
        return false;
    }
    qint64 number(const QString &sql)
    {
        QSqlQuery query(QSqlDatabase::database(m_name));
        if (!query.exec(sql) || !query.next()) {
            m_error = query.lastError().text();
            return -1;
        }
        return query.value(0).toLongLong();
    }

private:
    QString m_name;
    bool m_open = false;
    QString m_error;
};

// What a server history holds: records, fields, records held twice, instruments.
struct ServerCheck
{
    qint64 records = -1;
    qint64 fields = -1;
    qint64 duplicates = -1;
    qint64 instruments = -1;
};

ServerCheck check(const ServerAddress &address)
{
    Admin admin(address, QStringLiteral("check"));
    ServerCheck result;
    result.records = admin.number(QStringLiteral("SELECT COUNT(*) FROM record"));
    result.fields = admin.number(QStringLiteral("SELECT COUNT(*) FROM field"));
    result.duplicates = admin.number(
        QStringLiteral("SELECT COUNT(*) - (SELECT COUNT(*) FROM (SELECT DISTINCT instrument_id, field_codes, bytes "
                       "FROM record) AS d) FROM record"));
    result.instruments = admin.number(QStringLiteral("SELECT COUNT(*) FROM instrument"));
    return result;
}

std::unique_ptr<SqlHistoryStore> openLocal(const QString &file)
{
    HistoryFailure failure = HistoryFailure::None;
    return SqlHistoryStore::OpenSqlite(file, &failure);
}

InstrumentSeen seenAt(const QString &host, const QString &port = QStringLiteral("ttyUSB0"))
{
    return {0, port, QStringLiteral("M4.21"), host};
}

constexpr int kRecords = 40000; // a push of many batches

// A server database and a local history of kRecords records of one
// instrument, none pushed yet.
struct WaitingPush
{
    explicit WaitingPush(const ServerAddress &server)
        : address(server)
        , key(ServerHistoryKey(server))
        , file(dir.filePath(QStringLiteral("local.sqlite")))
    {
        auto local = openLocal(file);
        filled =
            local
            && local
                   ->merge(seenAt(QStringLiteral("pc")),
                           ManyRecords(kRecords, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), 2), std::nullopt)
                   .ok();
    }
    ServerAddress address;
    QString key;
    QTemporaryDir dir;
    QString file;
    bool filled = false;
};

// A TCP server that answers every SSLRequest with 'N', as a PostgreSQL
// server without TLS does. The test cluster has no TCP listener, and libpq
// never uses TLS on a socket file: this stands in for such a server.
class NoTlsServer : public QThread
{
public:
    quint16 start()
    {
        QThread::start();
        while (!m_port.loadAcquire())
            QThread::msleep(5);
        return quint16(m_port.loadRelaxed());
    }
    ~NoTlsServer() override
    {
        requestInterruption();
        wait();
    }

protected:
    void run() override
    {
        QTcpServer server;
        if (!server.listen(QHostAddress::LocalHost))
            return;
        m_port.storeRelease(server.serverPort());
        while (!isInterruptionRequested()) {
            if (!server.waitForNewConnection(50))
                continue;
            std::unique_ptr<QTcpSocket> client(server.nextPendingConnection());
            while (client->bytesAvailable() < 8 && client->waitForReadyRead(2000)) {
            }
            client->read(8);
            client->write("N");
            client->waitForBytesWritten(2000);
            client->disconnectFromHost();
        }
    }

private:
    QAtomicInt m_port;
};

// Time-outs short enough for a test to wait them out.
SqlHistoryStore::Options quickOptions()
{
    SqlHistoryStore::Options options;
    options.connectTimeoutS = 2;
    options.answerTimeoutMs = 2000;
    return options;
}

// A local history of `count` records, one every 2 minutes from 2024-01-01.
bool fillLocal(const QString &file, int count)
{
    auto local = openLocal(file);
    return local
           && local
                  ->merge(seenAt(QStringLiteral("pc")),
                          ManyRecords(count, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), 2), std::nullopt)
                  .ok();
}

// The rest pushed once the server answers again: it then holds every one
// of the local history's `records` records once.
void pushTheRest(SqlHistoryStore &local, const ServerAddress &address, qint64 records)
{
    const PushResult rest = PushToServer(local, address);
    QVERIFY2(rest.ok(), qPrintable(HistoryFailureSentence(rest.failure, rest.failedAt)));
    QCOMPARE(rest.pending, 0);
    const ServerCheck after = check(address);
    QCOMPARE(after.records, records);
    QCOMPARE(after.fields, records * 9);
    QCOMPARE(after.duplicates, 0);
}

// Sessions of the program on the server still inside a transaction: none
// once the server has rolled back what a cut connection had begun.
qint64 openTransactions(const ServerAddress &address)
{
    return Admin(address, QStringLiteral("sessions"))
        .number(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE application_name = 'tamers2' "
                               "AND xact_start IS NOT NULL"));
}

} // namespace

class TestServerHistory : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void createAndMigrate();
    void gapsAndHealthOnTheServer();
    void pushStoresEachRecordOnce();
    void twoPushersAtOnce();
    void serverRestartedMidPush();
    void refusedLogin();
    void tlsRequiredButNotOffered();
    void insertAndSelectOnly();
    void toolSyncsAndPushes();
    void instrumentRecordsReplaceTheirText();
    void movedInstrumentStaysOne();
    void migrationJoinsSplitInstruments();
    void hostileNameFromAnotherPc();
    void toolFailsInOneLineWhenTheServerStops();
    void aStoppedServerDoesNotAnswer();
    void aPushStopsAtItsBound();
    void toolOnAStoppedServer();
    void certificatesAndPasswordFile_data();
    void certificatesAndPasswordFile();
    void cleanup();

private:
    // A new empty database on the cluster, for one case.
    ServerAddress freshDatabase(const char *name);
    std::optional<ServerAddress> m_cluster;
};

void TestServerHistory::initTestCase()
{
    m_cluster = TestClusterAddress();
    QVERIFY2(m_cluster, "no history server: TAMERS2_TEST_SERVER_STATE must name the folder where scripts/test-postgres "
                        "started one (ctest starts it through the fixture postgres_start)");
    QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")), "Qt's QPSQL driver is missing");
    Admin admin(*m_cluster);
    QVERIFY2(admin.open(), qPrintable(admin.error()));
}

void TestServerHistory::cleanup()
{
    TestServerFreeze(false);
    // A case that failed with the server stopped leaves it running for the next.
    Admin admin(*m_cluster, QStringLiteral("alive"));
    if (!admin.open())
        TestServerControl("resume");
}

ServerAddress TestServerHistory::freshDatabase(const char *name)
{
    Admin admin(*m_cluster, QStringLiteral("maker"));
    admin.exec(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QLatin1String(name)));
    if (!admin.exec(QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(name))))
        qWarning("%s", qPrintable(admin.error()));
    ServerAddress address = *m_cluster;
    address.database = QLatin1String(name);
    return address;
}

// A server history is made by the program, migrated from an older one, and
// refused when a newer program wrote it.
void TestServerHistory::createAndMigrate()
{
    const ServerAddress address = freshDatabase("created");
    HistoryFailure failure = HistoryFailure::None;
    {
        auto store = ServerHistoryStore::OpenServer(address, &failure);
        QVERIFY2(store, HistoryFailureName(failure));
        QCOMPARE(store->location().text(), ServerAddressText(address));
        QCOMPARE(store->rows({})->size(), 0);
    }
    Admin admin(address);
    QCOMPARE(admin.number(QStringLiteral("SELECT version FROM schema_version")), qint64(kHistorySchemaVersion));
    // A history of the first version, as the first program left it.
    QVERIFY(admin.exec(QStringLiteral("DROP TABLE gap, instrument_health, field, record, instrument, push_state, "
                                      "schema_version, group_name, quality_limit")));
    for (const QString &statement : MigrationStatements(1, SqlDialect::Postgres))
        QVERIFY2(admin.exec(statement), qPrintable(admin.error()));
    QVERIFY(admin.exec(QStringLiteral("INSERT INTO instrument (name, number, version_text, host, last_port, "
                                      "first_seen, last_seen) VALUES ('old', 7, '', 'pc', 'COM1', 0, 0)")));
    {
        auto store = ServerHistoryStore::OpenServer(address, &failure);
        QVERIFY2(store, HistoryFailureName(failure));
        QCOMPARE(store->instruments()->size(), 1);
    }
    QCOMPARE(admin.number(QStringLiteral("SELECT version FROM schema_version")), qint64(kHistorySchemaVersion));
    QCOMPARE(admin.number(QStringLiteral("SELECT COUNT(*) FROM push_state")), qint64(0));
    QVERIFY(admin.exec(QStringLiteral("UPDATE schema_version SET version = 99")));
    QVERIFY(!ServerHistoryStore::OpenServer(address, &failure));
    QCOMPARE(failure, HistoryFailure::TooNew);
    QVERIFY(HistoryFailureSentence(failure, HistoryLocation::Server(address)).contains(QStringLiteral("server")));
}

// Store and forward: the local history counts what waits, a push moves it
// and the server shows it as the local history does; what a lost commit
// reply left on the server is not stored twice.
// The same gaps and health on PostgreSQL, its tables made by the migration
// from version 3 as a server history of that version holds them.
void TestServerHistory::gapsAndHealthOnTheServer()
{
    const ServerAddress address = freshDatabase("gaps");
    HistoryFailure failure = HistoryFailure::None;
    QVERIFY2(ServerHistoryStore::OpenServer(address, &failure), HistoryFailureName(failure));
    Admin admin(address);
    // Version 3 had neither the tables of gaps and health nor those after them.
    QVERIFY(admin.exec(QStringLiteral("DROP TABLE gap, instrument_health, group_name, quality_limit")));
    QVERIFY(admin.exec(QStringLiteral("UPDATE schema_version SET version = 3")));
    auto server = ServerHistoryStore::OpenServer(address, &failure);
    QVERIFY2(server, HistoryFailureName(failure));
    QCOMPARE(admin.number(QStringLiteral("SELECT version FROM schema_version")), qint64(kHistorySchemaVersion));

    MemoryImage instrument = sim::MakeDemoImage();
    const InstrumentSeen seen = seenAt(QStringLiteral("pc"));
    QVERIFY(!sync(*server, instrument, seen).gap);
    sim::TakeMeasurements(instrument, kSlots + 13);
    const SyncRun next = sync(*server, instrument, seen);
    QVERIFY(next.gap);
    QCOMPARE(next.gap->atLeast, 13);
    const auto gaps = server->gaps({});
    QVERIFY(gaps);
    QCOMPARE(gaps->size(), 1);
    QCOMPARE(gaps->constFirst().before, next.gap->before);
    QVERIFY(server->noteFailure(seen, QStringLiteral("no answer")));
    const auto health = server->health(std::nullopt);
    QVERIFY(health);
    QCOMPARE(health->size(), 1);
    QCOMPARE(health->constFirst().records, qint64(2 * kSlots));
    QVERIFY(health->constFirst().lastRead);
    QCOMPARE(health->constFirst().lastFailure, QStringLiteral("no answer"));
}

void TestServerHistory::pushStoresEachRecordOnce()
{
    const ServerAddress address = freshDatabase("pushed");
    const QString key = ServerHistoryKey(address);
    QTemporaryDir dir;
    auto local = openLocal(dir.filePath(QStringLiteral("local.sqlite")));
    QVERIFY(local);
    MemoryImage first = sim::MakeDemoImage();
    MemoryImage second = sim::MakeDemoImage();
    sim::TakeMeasurements(second, 3 * kSlots);
    QVERIFY(MergeArchiveImage(*local, first, kArchiveRead, seenAt(QStringLiteral("pc1"))).ok());
    QVERIFY(
        MergeArchiveImage(*local, second, kArchiveRead, seenAt(QStringLiteral("pc1"), QStringLiteral("COM2"))).ok());
    const auto instruments = local->instruments();
    QVERIFY(local->renameInstrument(instruments->at(1).id, QStringLiteral("Цех 2")));
    QVERIFY(local->setGroup(4, QStringLiteral("Ферма"), false));
    QVERIFY(local->setGroup(9, QStringLiteral("Контроль"), true));
    QCOMPARE(*local->outbox().pendingCount(key), 2 * kSlots);

    // A batch the server committed though the reply was lost: sent again, kept once.
    {
        HistoryFailure failure = HistoryFailure::None;
        auto server = ServerHistoryStore::OpenServer(address, &failure);
        QVERIFY(server);
        QHash<qint64, HistoryInstrument> byId;
        for (const HistoryInstrument &one : *instruments)
            byId.insert(one.id, one);
        QHash<qint64, qint64> mapping;
        QCOMPARE(server->acceptPush(*local->outbox().pendingRecords(key, 10), byId, {}, mapping).added, 10);
    }
    PushResult pushed = PushToServer(*local, address);
    QVERIFY2(pushed.ok(), qPrintable(HistoryFailureSentence(pushed.failure, pushed.failedAt)));
    QCOMPARE(pushed.sent, 2 * kSlots);
    QCOMPARE(pushed.added, 2 * kSlots - 10);
    QCOMPARE(pushed.pending, 0);
    QCOMPARE(*local->outbox().pendingCount(key), 0);

    // The server shows what the local history shows, names included.
    HistoryFailure failure = HistoryFailure::None;
    auto server = ServerHistoryStore::OpenServer(address, &failure);
    QVERIFY(server);
    const auto there = server->rows({});
    const auto here = local->rows({});
    QVERIFY(there && here);
    QCOMPARE(there->size(), here->size());
    for (int k = 0; k < here->size(); ++k) {
        QCOMPARE(there->at(k).record, here->at(k).record);
        QCOMPARE(there->at(k).measuredAt, here->at(k).measuredAt);
        QCOMPARE(there->at(k).firstRead, here->at(k).firstRead);
        QCOMPARE(there->at(k).instrumentName, here->at(k).instrumentName);
    }
    const auto serverInstruments = server->instruments();
    QCOMPARE(serverInstruments->size(), 2);
    QCOMPARE(serverInstruments->at(1).host, QStringLiteral("pc1"));
    QCOMPARE(serverInstruments->at(1).lastPort, QStringLiteral("COM2"));
    QVERIFY(serverInstruments->at(1).shape);
    QCOMPARE(*server->groups(), *local->groups());

    // Three new measurements: three wait, three go; a group renamed
    // meanwhile arrives too, every setting kept once.
    sim::TakeMeasurements(first, 3);
    QVERIFY(MergeArchiveImage(*local, first, kArchiveRead, seenAt(QStringLiteral("pc1"))).ok());
    QVERIFY(local->setGroup(4, QStringLiteral("Ферма «Заря»"), false));
    QCOMPARE(*local->outbox().pendingCount(key), 3);
    pushed = PushToServer(*local, address);
    QCOMPARE(pushed.added, 3);
    QCOMPARE(*server->groups(), *local->groups());
    QCOMPARE(server->groupSettings()->size(), 3);
    const ServerCheck after = check(address);
    QCOMPARE(after.records, 2 * kSlots + 3);
    QCOMPARE(after.fields, after.records * 9);
    QCOMPARE(after.duplicates, 0);
    QCOMPARE(after.instruments, 2);
}

// Two computers that read the same instrument push at the same moment, in
// small batches: every record once, one instrument.
void TestServerHistory::twoPushersAtOnce()
{
    const ServerAddress address = freshDatabase("shared");
    QTemporaryDir dir;
    const QVector<ArchiveRecord> records = ManyRecords(3200, QDateTime(QDate(2024, 1, 1), QTime(8, 0), Qt::UTC), 5);
    // Both desks read the instrument's records; the second read 200 more later.
    const QStringList files{dir.filePath(QStringLiteral("a.sqlite")), dir.filePath(QStringLiteral("b.sqlite"))};
    const QVector<QVector<ArchiveRecord>> parts{records.mid(0, 3000), records};
    for (int desk = 0; desk < 2; ++desk) {
        auto local = openLocal(files.at(desk));
        QVERIFY(local);
        QVERIFY(local->merge(seenAt(QStringLiteral("pc%1").arg(desk)), parts.at(desk), std::nullopt).ok());
    }
    HistoryFailure failures[2] = {HistoryFailure::None, HistoryFailure::None};
    auto pusher = [&](int desk) {
        auto local = openLocal(files.at(desk));
        auto server = local ? ServerHistoryStore::OpenServer(address, &failures[desk]) : nullptr;
        if (server)
            failures[desk] = PushHistory(*local, *server, 50).failure;
    };
    std::thread first(pusher, 0);
    std::thread second(pusher, 1);
    first.join();
    second.join();
    QCOMPARE(failures[0], HistoryFailure::None);
    QCOMPARE(failures[1], HistoryFailure::None);
    const ServerCheck after = check(address);
    QCOMPARE(after.records, 3200);
    QCOMPARE(after.duplicates, 0);
    QCOMPARE(after.fields, 3200 * 9);
    QCOMPARE(after.instruments, 1);
}

// The server stopped for real while a push runs, and started again: the
// read into the local history stands, the push fails as Unreachable with
// the rest waiting, and the next push completes it with no duplicate.
void TestServerHistory::serverRestartedMidPush()
{
    const WaitingPush waiting(freshDatabase("restarted"));
    QVERIFY(waiting.filled);
    const ServerAddress &address = waiting.address;
    const QString &key = waiting.key;
    const QString &file = waiting.file;
    PushResult cut;
    std::thread push([&]() {
        auto local = openLocal(file);
        HistoryFailure failure = HistoryFailure::None;
        auto server = ServerHistoryStore::OpenServer(address, &failure);
        if (local && server)
            cut = PushHistory(*local, *server, 100);
        else
            cut.failure = failure;
    });
    // Stopped once a few batches are in.
    auto watcher = openLocal(file);
    QVERIFY(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(*watcher->outbox().pendingCount(key) <= kRecords - 500, 60000);
    QVERIFY(TestServerControl("pause"));
    push.join();
    QCOMPARE(cut.failure, HistoryFailure::Unreachable);
    QVERIFY(cut.failedAt.text().startsWith(QStringLiteral("postgresql://")));
    QVERIFY(cut.pending > 0 && cut.pending < kRecords);
    QCOMPARE(*watcher->outbox().pendingCount(key), cut.pending);
    QCOMPARE(watcher->rows({})->size(), kRecords); // the local history as it was

    // While it is down: the same kind, at once, nothing lost.
    PushResult down = PushToServer(*watcher, address);
    QCOMPARE(down.failure, HistoryFailure::Unreachable);
    QCOMPARE(down.pending, cut.pending);

    QVERIFY(TestServerControl("resume"));
    pushTheRest(*watcher, address, kRecords);
}

// A login the server refuses, a server that is not there, and a server
// without TLS when the address requires it: each its own kind, and the
// local history keeps what waits.
void TestServerHistory::refusedLogin()
{
    const ServerAddress created = freshDatabase("guarded");
    Admin admin(created);
    admin.exec(QStringLiteral("DROP ROLE IF EXISTS clerk"));
    QVERIFY(admin.exec(QStringLiteral("CREATE ROLE clerk LOGIN PASSWORD 'right horse'")));
    {
        HistoryFailure failure = HistoryFailure::None;
        QVERIFY(ServerHistoryStore::OpenServer(created, &failure)); // the tables, made by their owner
    }
    QVERIFY(admin.exec(QStringLiteral("GRANT ALL ON ALL TABLES IN SCHEMA public TO clerk")));
    QVERIFY(admin.exec(QStringLiteral("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO clerk")));
    ServerAddress address = created;
    address.user = QStringLiteral("clerk");

    QTemporaryDir dir;
    auto local = openLocal(dir.filePath(QStringLiteral("local.sqlite")));
    QVERIFY(local);
    QVERIFY(MergeArchiveImage(*local, sim::MakeDemoImage(), kArchiveRead, seenAt(QStringLiteral("pc"))).ok());

    // The password file libpq reads, with the wrong password, then the right one.
    const QString passwords = dir.filePath(QStringLiteral("pgpass"));
    auto writePasswords = [&](const QByteArray &password) {
        QFile file(passwords);
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("*:*:*:clerk:" + password + "\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    };
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    writePasswords("wrong horse");
    PushResult pushed = PushToServer(*local, address);
    QCOMPARE(pushed.failure, HistoryFailure::LoginRefused);
    QCOMPARE(pushed.pending, kSlots);
    QVERIFY(HistoryFailureSentence(pushed.failure, pushed.failedAt).contains(QStringLiteral("refused the login")));
    QVERIFY(HistoryFailureDetail(pushed.failure, pushed.failedAt).contains(QStringLiteral("не принял вход")));

    ServerAddress nowhere = address;
    nowhere.host = dir.path(); // a folder with no server's socket in it
    QCOMPARE(PushToServer(*local, nowhere).failure, HistoryFailure::Unreachable);

    writePasswords("right horse");
    pushed = PushToServer(*local, address);
    QVERIFY2(pushed.ok(), qPrintable(HistoryFailureSentence(pushed.failure, pushed.failedAt)));
    QCOMPARE(pushed.added, kSlots);
    qunsetenv("PGPASSFILE");
}

// An address that requires TLS, at a server that offers none: its own kind,
// not a refused login.
void TestServerHistory::tlsRequiredButNotOffered()
{
    NoTlsServer fake;
    ServerAddress address;
    address.user = QStringLiteral("lab");
    address.host = QStringLiteral("127.0.0.1");
    address.port = fake.start();
    address.database = QStringLiteral("milk");
    address.tls = ServerTls::Require;
    HistoryFailure failure = HistoryFailure::None;
    QVERIFY(!ServerHistoryStore::OpenServer(address, &failure));
    QCOMPARE(failure, HistoryFailure::TlsUnavailable);
    QVERIFY(HistoryFailureDetail(failure, HistoryLocation::Server(address)).contains(QStringLiteral("TLS")));
}

// The role README gives the lab's administrator: INSERT and SELECT on the
// tables, USAGE on their sequences, once the tables exist. It pushes and
// lists; it cannot make the tables of an empty database.
void TestServerHistory::insertAndSelectOnly()
{
    const ServerAddress created = freshDatabase("restricted");
    {
        HistoryFailure failure = HistoryFailure::None;
        QVERIFY(ServerHistoryStore::OpenServer(created, &failure));
    }
    Admin admin(created);
    admin.exec(QStringLiteral("DROP OWNED BY pusher"));
    admin.exec(QStringLiteral("DROP ROLE IF EXISTS pusher"));
    for (const char *statement : {
             "CREATE ROLE pusher LOGIN PASSWORD 'pusher secret'",
             "GRANT CONNECT ON DATABASE restricted TO pusher",
             "GRANT USAGE ON SCHEMA public TO pusher",
             "GRANT SELECT, INSERT ON ALL TABLES IN SCHEMA public TO pusher",
             "GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO pusher",
         })
        QVERIFY2(admin.exec(QLatin1String(statement)), qPrintable(admin.error()));
    QTemporaryDir dir;
    const QString passwords = dir.filePath(QStringLiteral("pgpass"));
    QFile file(passwords);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("*:*:*:pusher:pusher secret\n");
    file.close();
    QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::WriteOwner));
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    ServerAddress address = created;
    address.user = QStringLiteral("pusher");

    auto local = openLocal(dir.filePath(QStringLiteral("local.sqlite")));
    QVERIFY(local);
    MemoryImage image = sim::MakeDemoImage();
    QVERIFY(MergeArchiveImage(*local, image, kArchiveRead, seenAt(QStringLiteral("pc"))).ok());
    PushResult pushed = PushToServer(*local, address);
    QVERIFY2(pushed.ok(), qPrintable(HistoryFailureSentence(pushed.failure, pushed.failedAt)));
    QCOMPARE(pushed.added, kSlots);
    // Known instrument, new records, a group named: still no UPDATE needed.
    QVERIFY(local->setGroup(4, QStringLiteral("Ферма"), false));
    sim::TakeMeasurements(image, 4);
    QVERIFY(MergeArchiveImage(*local, image, kArchiveRead, seenAt(QStringLiteral("pc"))).ok());
    pushed = PushToServer(*local, address);
    QVERIFY2(pushed.ok(), qPrintable(HistoryFailureSentence(pushed.failure, pushed.failedAt)));
    QCOMPARE(pushed.added, 4);
    HistoryFailure failure = HistoryFailure::None;
    auto server = ServerHistoryStore::OpenServer(address, &failure);
    QVERIFY2(server, HistoryFailureName(failure));
    QCOMPARE(server->rows({})->size(), kSlots + 4);

    // An empty database is no place this role may make tables in.
    ServerAddress empty = freshDatabase("unmade");
    empty.user = QStringLiteral("pusher");
    QVERIFY(!ServerHistoryStore::OpenServer(empty, &failure));
    QCOMPARE(failure, HistoryFailure::NotPermitted);
    qunsetenv("PGPASSFILE");
}

// The tool as two desks use it: each syncs its simulated instrument into its
// own history and pushes; the server lists both; a sync while the server is
// down keeps the read and says what waits; the next push sends the rest.
void TestServerHistory::toolSyncsAndPushes()
{
    const ServerAddress address = freshDatabase("lab");
    const QString server = ServerAddressText(address);
    QTemporaryDir dir;
    struct Result
    {
        int code;
        QString out;
        QString err;
    };
    auto tool = [&](const QStringList &arguments) {
        QProcess process;
        process.start(QStringLiteral(TAMERS2CTL_PATH), arguments);
        process.waitForFinished(120000);
        return Result{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };
    const QString a = dir.filePath(QStringLiteral("a.sqlite"));
    const QString b = dir.filePath(QStringLiteral("b.sqlite"));
    const QString sim = QStringLiteral("--sim");
    const QString history = QStringLiteral("--history");
    // Two instruments, numbered 1 and 2, at two desks.
    const QString device = QStringLiteral("--device");
    Result r = tool({history, a, sim, device, QStringLiteral("1"), QStringLiteral("history"), QStringLiteral("sync"),
                     QStringLiteral("--server"), server});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("pushed: 50 records")), qPrintable(r.out));
    r = tool({history, b, sim, device, QStringLiteral("2"), QStringLiteral("history"), QStringLiteral("sync"),
              QStringLiteral("--server"), server});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    r = tool({history, server, QStringLiteral("history"), QStringLiteral("list")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QCOMPARE(r.out.count(QLatin1Char('\n')), 2 * kSlots);

    // The server down: the sync keeps what it read, and says so.
    QVERIFY(TestServerControl("pause"));
    r = tool({history, b, sim, device, QStringLiteral("2"), QStringLiteral("--sim-measure"), QStringLiteral("3"),
              QStringLiteral("history"), QStringLiteral("sync"), QStringLiteral("--server"), server});
    QVERIFY(TestServerControl("resume"));
    QCOMPARE(r.code, 0);
    QVERIFY2(r.out.contains(QStringLiteral("new records: 3")), qPrintable(r.out));
    QVERIFY2(r.err.contains(QStringLiteral("cannot be reached")) && r.err.contains(QStringLiteral("3 records wait")),
             qPrintable(r.err));
    r = tool({history, b, QStringLiteral("history"), QStringLiteral("push"), QStringLiteral("--server"), server});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    QVERIFY2(r.out.contains(QStringLiteral("pushed: 3 records, 3 new on the server")), qPrintable(r.out));
    const QString json = dir.filePath(QStringLiteral("lab.json"));
    r = tool({history, server, QStringLiteral("history"), QStringLiteral("export"), json, QStringLiteral("--format"),
              QStringLiteral("json")});
    QVERIFY2(r.code == 0, qPrintable(r.err));
    const ServerCheck after = check(address);
    QCOMPARE(after.records, 2 * kSlots + 3);
    QCOMPARE(after.duplicates, 0);
    QCOMPARE(after.instruments, 2);
    // Usage: push needs a server; a password in the address is refused.
    QCOMPARE(tool({history, a, QStringLiteral("history"), QStringLiteral("push")}).code, 2);
    r = tool({history, QStringLiteral("postgresql://tamers2:secret@/lab"), QStringLiteral("history"),
              QStringLiteral("list")});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("password file")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("secret")), qPrintable(r.err));
    r = tool({history, a, QStringLiteral("history"), QStringLiteral("push"), QStringLiteral("--server"),
              QStringLiteral("postgresql://lab:S3cretPW@db.plant.local/milk")});
    QCOMPARE(r.code, 2);
    QVERIFY2(r.err.contains(QStringLiteral("postgresql://lab:***@db.plant.local/milk")), qPrintable(r.err));
    QVERIFY2(!r.err.contains(QStringLiteral("S3cretPW")), qPrintable(r.err));
}

// Records imported from text into the server history, then read from the
// instrument: the server keeps each once, with the instrument's bytes, in
// the rows the text made.
void TestServerHistory::instrumentRecordsReplaceTheirText()
{
    const ServerAddress address = freshDatabase("upgraded");
    HistoryFailure failure = HistoryFailure::None;
    auto server = ServerHistoryStore::OpenServer(address, &failure);
    QVERIFY2(server, HistoryFailureName(failure));
    QTemporaryDir dir;
    const MemoryImage instrument = sim::MakeDemoImage();
    auto local = openLocal(dir.filePath(QStringLiteral("l.sqlite")));
    QVERIFY(MergeArchiveImage(*local, instrument, kArchiveRead, seenAt(QStringLiteral("pc"))).ok());
    const MeasurementTextRead text = ReadMeasurementText(
        HistoryExportBytes(*local->rows({}), HistoryFormat::Text, QLocale(QLocale::Russian)), QStringLiteral("h.txt"));
    QVERIFY(text.table);
    QCOMPARE(
        MergeTextRecords(*server, seenAt(QStringLiteral("pc"), QStringLiteral("h.txt")), text.table->records).added,
        kSlots);
    const qint64 lastId = Admin(address).number(QStringLiteral("SELECT MAX(id) FROM record"));

    QCOMPARE(MergeArchiveImage(*server, instrument, kArchiveRead, seenAt(QStringLiteral("pc"))).added, 0);
    const ServerCheck after = check(address);
    QCOMPARE(after.records, qint64(kSlots));
    QCOMPARE(after.instruments, qint64(1));
    QCOMPARE(after.duplicates, qint64(0));
    const QVector<ArchiveRecord> own = ReadArchiveRecords(instrument, kArchiveAddress);
    QCOMPARE(after.fields, qint64(kSlots * own.first().fieldCodes.size()));
    QCOMPARE(Admin(address).number(QStringLiteral("SELECT MAX(id) FROM record")), lastId);
    const auto rows = server->rows({});
    QVERIFY(rows);
    QCOMPARE(rows->size(), own.size());
    for (int k = 0; k < own.size(); ++k)
        QCOMPARE(rows->at(k).record.bytes, own.at(k).bytes);
}

// The instrument moved to another port between two pushes: the server
// keeps it as one, as the local history does, though the records of the
// second push are all new to the server.
void TestServerHistory::movedInstrumentStaysOne()
{
    const ServerAddress address = freshDatabase("moved");
    QTemporaryDir dir;
    auto local = openLocal(dir.filePath(QStringLiteral("local.sqlite")));
    QVERIFY(local);
    MemoryImage instrument = sim::MakeDemoImage();
    QCOMPARE(sync(*local, instrument, seenAt(QStringLiteral("pc1"), QStringLiteral("ttyUSB0"))).added, kSlots);
    QVERIFY(PushToServer(*local, address).ok());
    sim::TakeMeasurements(instrument, 3);
    QCOMPARE(sync(*local, instrument, seenAt(QStringLiteral("pc1"), QStringLiteral("ttyUSB1"))).added, 3);
    const PushResult pushed = PushToServer(*local, address);
    QVERIFY2(pushed.ok(), qPrintable(HistoryFailureSentence(pushed.failure, pushed.failedAt)));
    QCOMPARE(pushed.added, 3);
    const ServerCheck after = check(address);
    QCOMPARE(after.instruments, 1);
    QCOMPARE(after.records, kSlots + 3);
    QCOMPARE(after.duplicates, 0);
}

// A server history an earlier version split is joined when the owner's
// program opens it, as a local file is.
void TestServerHistory::migrationJoinsSplitInstruments()
{
    const ServerAddress address = freshDatabase("split");
    {
        Admin admin(address, QStringLiteral("old"));
        QVERIFY2(admin.open(), qPrintable(admin.error()));
        const QString error = WriteVersion2History(QSqlDatabase::database(QStringLiteral("old")), SqlDialect::Postgres,
                                                   SplitDemoInstrument());
        QVERIFY2(error.isEmpty(), qPrintable(error));
    }
    HistoryFailure failure = HistoryFailure::None;
    auto server = ServerHistoryStore::OpenServer(address, &failure);
    QVERIFY2(server, HistoryFailureName(failure));
    const auto instruments = server->instruments();
    QVERIFY(instruments);
    QCOMPARE(instruments->size(), 3);
    QCOMPARE(instruments->at(0).name, QStringLiteral("Цех 1"));
    QCOMPARE(instruments->at(0).lastPort, QStringLiteral("ttyUSB1"));
    HistoryFilter filter;
    filter.instrumentId = instruments->at(0).id;
    QCOMPARE(server->rows(filter)->size(), kSlots + 3);
    const ServerCheck after = check(address);
    QCOMPARE(after.records, kSlots + 3 + 2 * kSlots);
    QCOMPARE(after.fields, after.records * 9);
    QCOMPARE(after.duplicates, 0);
    Admin admin(address);
    QCOMPARE(admin.number(QStringLiteral("SELECT version FROM schema_version")), qint64(kHistorySchemaVersion));
}

// The server stopped (SIGSTOP: its connections stay open, nothing answers)
// in the middle of a push, before a connection and in the middle of a read:
// each fails as NoAnswer within the answer time-out, never as a refused
// login and never for good; what the cut batch began is rolled back, and
// once the server runs again the next push sends every record once.
void TestServerHistory::aStoppedServerDoesNotAnswer()
{
    const ServerAddress address = freshDatabase("stopped");
    const QString key = ServerHistoryKey(address);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("local.sqlite"));
    constexpr int kRecords = 40050;
    QVERIFY(fillLocal(file, kRecords));
    PushResult cut;
    std::atomic<bool> done{false};
    std::thread push([&]() {
        auto local = openLocal(file);
        HistoryFailure failure = HistoryFailure::None;
        auto server = ServerHistoryStore::OpenServer(address, &failure, quickOptions());
        if (local && server)
            cut = PushHistory(*local, *server, 100);
        else
            cut.failure = failure;
        done = true;
    });
    auto watcher = openLocal(file);
    QVERIFY(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(*watcher->outbox().pendingCount(key) <= kRecords - 500, 60000);
    QVERIFY(TestServerFreeze(true));
    // A generous bound: a push that hangs fails here, not by hanging the test.
    if (!QTest::qWaitFor([&done] { return done.load(); }, 60000)) {
        TestServerFreeze(false);
        push.join();
        QFAIL("the push hung on a stopped server");
    }
    push.join();
    QCOMPARE(cut.failure, HistoryFailure::NoAnswer);
    QVERIFY(cut.pending > 0 && cut.pending < kRecords);
    QCOMPARE(*watcher->outbox().pendingCount(key), cut.pending);
    QVERIFY(HistoryFailureSentence(cut.failure, cut.failedAt).contains(QStringLiteral("does not answer")));
    QVERIFY(HistoryFailureDetail(cut.failure, cut.failedAt).contains(QStringLiteral("не отвечает")));

    // Still stopped: a new connection is not taken for a refused login.
    PushResult again = PushToServer(*watcher, address, quickOptions());
    QCOMPARE(again.failure, HistoryFailure::NoAnswer);
    QCOMPARE(again.pending, cut.pending);

    // A read on a connection made while the server ran.
    QVERIFY(TestServerFreeze(false));
    HistoryFailure failure = HistoryFailure::None;
    auto reader = ServerHistoryStore::OpenServer(address, &failure, quickOptions());
    QVERIFY2(reader, HistoryFailureName(failure));
    QVERIFY(TestServerFreeze(true));
    QVERIFY(!reader->rows({}));
    QCOMPARE(reader->lastFailure(), HistoryFailure::NoAnswer);
    QVERIFY(!reader->instruments());
    QCOMPARE(reader->lastFailure(), HistoryFailure::NoAnswer);
    reader.reset();

    QVERIFY(TestServerFreeze(false));
    QTRY_COMPARE_WITH_TIMEOUT(openTransactions(address), qint64(0), 30000);
    pushTheRest(*watcher, address, kRecords);
}

// A push still running at its bound stops as NoAnswer, though the server
// answers: the committed batches stay, the rest waits for the next push.
void TestServerHistory::aPushStopsAtItsBound()
{
    const ServerAddress address = freshDatabase("bounded");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("local.sqlite"));
    constexpr int kRecords = 40000;
    QVERIFY(fillLocal(file, kRecords));
    auto local = openLocal(file);
    QVERIFY(local);
    SqlHistoryStore::Options options;
    options.pushBoundMs = 300;
    const PushResult cut = PushToServer(*local, address, options);
    QCOMPARE(cut.failure, HistoryFailure::NoAnswer);
    QVERIFY(cut.pending > 0);
    QCOMPARE(cut.sent, kRecords - cut.pending);
    pushTheRest(*local, address, kRecords);
}

// The tool as a real process, its server stopped in the middle of a push
// and before a list: each ends within a generous bound, saying the server
// does not answer and what waits; nothing is lost.
void TestServerHistory::toolOnAStoppedServer()
{
    const ServerAddress address = freshDatabase("toolstopped");
    const QString server = ServerAddressText(address);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("local.sqlite"));
    constexpr int kRecords = 40050;
    QVERIFY(fillLocal(file, kRecords));
    const QStringList timeout{QStringLiteral("--server-timeout"), QStringLiteral("2")};
    QProcess tool;
    tool.start(QStringLiteral(TAMERS2CTL_PATH),
               QStringList{QStringLiteral("--history"), file, QStringLiteral("history"), QStringLiteral("push"),
                           QStringLiteral("--server"), server}
                   + timeout);
    auto watcher = openLocal(file);
    QVERIFY(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(*watcher->outbox().pendingCount(ServerHistoryKey(address)) <= kRecords - 1000, 60000);
    QVERIFY(TestServerFreeze(true));
    const bool ended = tool.waitForFinished(60000);
    const QString err = QString::fromUtf8(tool.readAllStandardError());
    QVERIFY2(ended, "the push hung on a stopped server");
    QCOMPARE(tool.exitCode(), 1);
    const qint64 pending = *watcher->outbox().pendingCount(ServerHistoryKey(address));
    QVERIFY(pending > 0);
    QVERIFY2(err.contains(QStringLiteral("does not answer"))
                 && err.contains(QStringLiteral("%1 records wait to be pushed").arg(pending)),
             qPrintable(err));

    QProcess list;
    list.start(QStringLiteral(TAMERS2CTL_PATH),
               QStringList{QStringLiteral("--history"), server, QStringLiteral("history"), QStringLiteral("list")}
                   + timeout);
    QVERIFY2(list.waitForFinished(60000), "the list hung on a stopped server");
    QCOMPARE(list.exitCode(), 1);
    QVERIFY2(QString::fromUtf8(list.readAllStandardError()).contains(QStringLiteral("does not answer")),
             "the list's failure was not that the server does not answer");

    QVERIFY(TestServerFreeze(false));
    pushTheRest(*watcher, address, kRecords);
}

// Why a TLS connection or a login failed, told apart: the certificate for
// another name, no CA certificate file, a CA that does not vouch for the
// server, a password file libpq ignores (mode 0644), a wrong password. The
// password is put into the file by WritePassword, which keeps the file's
// other lines.
void TestServerHistory::certificatesAndPasswordFile_data()
{
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("tls");
    QTest::addColumn<QString>("rootCertificate"); // "server", "other", "none"
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("worldReadable");
    QTest::addColumn<int>("expected");
    QTest::addColumn<QString>("saying"); // in the English sentence
    QTest::addColumn<QString>("ru");     // in the Russian detail
    const QString right = QStringLiteral("a:b\\c d");
    const QString localhost = QStringLiteral("localhost");
    QTest::newRow("verified") << localhost << int(ServerTls::VerifyFull) << "server" << right << false
                              << int(HistoryFailure::None) << QString() << QString();
    QTest::newRow("another host") << QStringLiteral("127.0.0.1") << int(ServerTls::VerifyFull) << "server" << right
                                  << false << int(HistoryFailure::CertificateNotForHost)
                                  << "the server's certificate is not for this host"
                                  << "выдан для другого имени";
    QTest::newRow("no root.crt") << localhost << int(ServerTls::VerifyFull) << "none" << right << false
                                 << int(HistoryFailure::RootCertificateMissing)
                                 << "the server's certificate is not trusted"
                                 << "нет файла корневого сертификата";
    QTest::newRow("another CA") << localhost << int(ServerTls::VerifyCa) << "other" << right << false
                                << int(HistoryFailure::CertificateUntrusted)
                                << "the server's certificate is not trusted"
                                << "нет доверия";
    QTest::newRow("password file 0644") << localhost << int(ServerTls::Require) << "server" << right << true
                                        << int(HistoryFailure::PasswordFileIgnored)
                                        << "is ignored: its mode must be 0600"
                                        << "chmod 600";
    QTest::newRow("wrong password") << localhost << int(ServerTls::Require) << "server" << QStringLiteral("a:b")
                                    << false << int(HistoryFailure::LoginRefused) << "refused the login"
                                    << "не принял вход";
}

void TestServerHistory::certificatesAndPasswordFile()
{
    QFETCH(QString, host);
    QFETCH(int, tls);
    QFETCH(QString, rootCertificate);
    QFETCH(QString, password);
    QFETCH(bool, worldReadable);
    QFETCH(int, expected);
    QFETCH(QString, saying);
    QFETCH(QString, ru);
    const int port = TestServerTlsPort();
    QVERIFY2(port > 0, "the cluster has no TLS listener (TAMERS2_PG_TLS_PORT=auto when it is started)");
    const ServerAddress created = freshDatabase("certified");
    Admin admin(created);
    admin.exec(QStringLiteral("DROP ROLE IF EXISTS sealed"));
    // A password with the characters the password file escapes.
    QVERIFY(admin.exec(QStringLiteral("CREATE ROLE sealed LOGIN PASSWORD 'a:b\\c d'")));
    QVERIFY(admin.exec(QStringLiteral("GRANT ALL ON DATABASE certified TO sealed")));
    QVERIFY(admin.exec(QStringLiteral("GRANT ALL ON SCHEMA public TO sealed")));

    QTemporaryDir dir;
    const QString passwords = dir.filePath(QStringLiteral("pgpass"));
    {
        QFile file(passwords);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("# the lab's\nelsewhere:5432:milk:lab:other secret\n");
    }
    QVERIFY(QFile::setPermissions(passwords, QFile::ReadOwner | QFile::WriteOwner));
    QString root = TestServerState() + QStringLiteral("/root.crt");
    if (rootCertificate == QLatin1String("none"))
        root = dir.filePath(QStringLiteral("absent.crt"));
    if (rootCertificate == QLatin1String("other")) {
        root = dir.filePath(QStringLiteral("other.crt"));
        QProcess openssl;
        openssl.setStandardErrorFile(QProcess::nullDevice());
        openssl.start(QStringLiteral("openssl"),
                      {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                       QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-days"),
                       QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                       QStringLiteral("-keyout"), dir.filePath(QStringLiteral("other.key")), QStringLiteral("-out"),
                       root});
        QVERIFY(openssl.waitForFinished(60000));
        QCOMPARE(openssl.exitCode(), 0);
    }
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    qputenv("PGSSLROOTCERT", QFile::encodeName(root));
    ServerAddress address;
    address.host = host;
    address.port = port;
    address.database = QStringLiteral("certified");
    address.user = QStringLiteral("sealed");
    address.tls = ServerTls(tls);
    // Written twice: the second replaces the first, the other lines stay.
    QVERIFY(WritePassword(address, QStringLiteral("stale")));
    QVERIFY(WritePassword(address, password));
    {
        QFile file(passwords);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QList<QByteArray> lines = file.readAll().split('\n');
        QCOMPARE(lines.size(), 4); // the last one empty
        QCOMPARE(lines.at(0), QByteArray("# the lab's"));
        QCOMPARE(lines.at(1), QByteArray("elsewhere:5432:milk:lab:other secret"));
        QVERIFY2(lines.at(2).startsWith(host.toUtf8() + ':' + QByteArray::number(port) + ":certified:sealed:"),
                 lines.at(2).constData());
    }
    QCOMPARE(QFile::permissions(passwords) & ~(QFile::ReadUser | QFile::WriteUser),
             QFile::ReadOwner | QFile::WriteOwner);
    if (worldReadable)
        QVERIFY(QFile::setPermissions(passwords,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));

    HistoryFailure failure = HistoryFailure::None;
    const auto store = ServerHistoryStore::OpenServer(address, &failure, quickOptions());
    qunsetenv("PGPASSFILE");
    qunsetenv("PGSSLROOTCERT");
    QCOMPARE(failure, HistoryFailure(expected));
    QCOMPARE(bool(store), failure == HistoryFailure::None);
    if (failure == HistoryFailure::None)
        return;
    qputenv("PGPASSFILE", QFile::encodeName(passwords));
    qputenv("PGSSLROOTCERT", QFile::encodeName(root));
    const QString sentence = HistoryFailureSentence(failure, HistoryLocation::Server(address));
    const QString detail = HistoryFailureDetail(failure, HistoryLocation::Server(address));
    qunsetenv("PGPASSFILE");
    qunsetenv("PGSSLROOTCERT");
    QVERIFY2(sentence.contains(saying), qPrintable(sentence));
    QVERIFY2(detail.contains(ru), qPrintable(detail));
    if (failure == HistoryFailure::PasswordFileIgnored)
        QVERIFY2(detail.contains(QStringLiteral("chmod 600 ") + passwords), qPrintable(detail));
}

QTEST_GUILESS_MAIN(TestServerHistory)
// A name of 200 034 characters with a terminal's title-setting escape,
// written into the server by another PC: the tool's list and the store show
// it escaped and cut, on every line.
void TestServerHistory::hostileNameFromAnotherPc()
{
    const ServerAddress address = freshDatabase("hostile");
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("local.sqlite"));
    {
        auto local = openLocal(file);
        QVERIFY(local);
        QVERIFY(MergeArchiveImage(*local, sim::MakeDemoImage(), kArchiveRead, seenAt(QStringLiteral("pc1"))).ok());
        const PushResult pushed = PushToServer(*local, address);
        QVERIFY2(pushed.ok(), qPrintable(HistoryFailureSentence(pushed.failure, pushed.failedAt)));
    }
    const QString name = QStringLiteral("\x1b]0;owned\x07") + QChar(0x202E) + QString(200023, QLatin1Char('n'));
    QCOMPARE(name.size(), 200034);
    {
        Admin admin(address, QStringLiteral("writer"));
        QSqlQuery query(QSqlDatabase::database(QStringLiteral("writer")));
        query.prepare(QStringLiteral("UPDATE instrument SET name = ?"));
        query.addBindValue(name);
        QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
    }
    const QString shown = BoundedName(name);
    QCOMPARE(shown.size(), kNameLimit);
    QVERIFY(shown.startsWith(QStringLiteral("\\x1b]0;owned\\x07\\u{202e}nnn")));

    const ToolRun run =
        RunProgram(QStringLiteral(TAMERS2CTL_PATH), {QStringLiteral("--history"), ServerAddressText(address),
                                                     QStringLiteral("history"), QStringLiteral("list")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY(!run.out.contains('\x1b') && !run.out.contains('\x07') && !run.out.contains("\xe2\x80\xae"));
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kSlots);
    for (const QString &line : lines)
        QCOMPARE(line.section(QLatin1Char('\t'), 0, 0), shown);

    // What the window lists: the same, and the local history keeps its own name.
    HistoryFailure failure = HistoryFailure::None;
    auto server = ServerHistoryStore::OpenServer(address, &failure);
    QVERIFY(server);
    QCOMPARE(server->instruments()->at(0).name, shown);
    QCOMPARE(server->rows({})->at(0).instrumentName, shown);
    QCOMPARE(openLocal(file)->instruments()->at(0).name, QStringLiteral("Прибор № 0 (ttyUSB0)"));
}

// The server stopped in the middle of the tool's push: one line on standard
// error, saying what happened, and none of Qt's own warnings.
void TestServerHistory::toolFailsInOneLineWhenTheServerStops()
{
    const WaitingPush waiting(freshDatabase("stopped"));
    QVERIFY(waiting.filled);
    QProcess tool;
    tool.setProcessEnvironment(ToolEnvironment());
    tool.start(QStringLiteral(TAMERS2CTL_PATH),
               {QStringLiteral("--history"), waiting.file, QStringLiteral("history"), QStringLiteral("push"),
                QStringLiteral("--server"), ServerAddressText(waiting.address)});
    QVERIFY(tool.waitForStarted());
    auto watcher = openLocal(waiting.file);
    QVERIFY(watcher);
    QTRY_VERIFY_WITH_TIMEOUT(*watcher->outbox().pendingCount(waiting.key) < kRecords, 120000);
    QVERIFY(TestServerControl("pause"));
    const bool ended = tool.waitForFinished(120000);
    QVERIFY(TestServerControl("resume"));
    QVERIFY(ended);
    const QByteArray err = tool.readAllStandardError();
    QCOMPARE(tool.exitCode(), 1);
    QVERIFY2(err.count('\n') == 1 && err.startsWith("tamers2ctl: ") && err.endsWith("wait to be pushed\n"),
             err.constData());
    QVERIFY2(!err.contains("QSql") && !err.contains("statement"), err.constData());
    QVERIFY(*watcher->outbox().pendingCount(waiting.key) > 0);
}

#include "tst_server_history.moc"
