// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/SqlHistoryStore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/MeasurementText.h"

#include "history/HistoryFilterSql.h"
#include "history/PasswordFile.h"
#include "history/PostgresArray.h"
#include "history/ServerProbe.h"

#include <algorithm>
#include <map>

namespace tamers2 {

namespace {

// Keeps the measurement history in an SQLite file or on a PostgreSQL server, with one named Qt
// connection per store and a switch on the dialect where the two differ. Opening checks the
// target, then migrate() brings the tables up to date. A merge runs between begin() and commit():
// it picks an instrument, inserts records with their decoded fields, and rolls back through
// abandon() on failure. The helpers report through m_failure, which has to be cleared before a
// call and read after a false or empty answer. Pushes carry records to a server in the order of
// their ids.
const QString kSqliteDriver = QStringLiteral("QSQLITE");
const QString kPostgresDriver = QStringLiteral("QPSQL");

// The key of the transaction-level advisory lock every write to a server
// history takes first: writers from many computers go one after the other,
// so two of them never make two instruments of one, nor deadlock on the
// record key. Any number another application is unlikely to pick.
constexpr qint64 kServerWriteLock = 0x74616D6572733248; // "tamers2H"

// Qt keeps connections in one registry for the whole process, and adding a second one under a name
// already in use replaces the first. The atomic counter gives tamers2-history-0, tamers2-history-1
// and so on, so stores open at the same time, even on different threads, have different names.
QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tamers2-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

// An empty host is replaced by this machine's name before it is stored or compared, so that a
// later lookup by number, host and port matches what an earlier merge from here wrote.
QString hostOf(const InstrumentSeen &seen) { return seen.host.isEmpty() ? QSysInfo::machineHostName() : seen.host; }

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

// A missing moment becomes a null of a 64-bit integer type, which binds as SQL NULL. Moments are
// stored as whole seconds since 1970 UTC, so milliseconds are dropped.
QVariant momentValue(const std::optional<QDateTime> &moment)
{
    return moment ? QVariant(moment->toSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

// The same rule for doubles: a field without a number is stored as NULL, which stays distinct from
// a measured 0.
QVariant numberValue(const std::optional<double> &number)
{
    return number ? QVariant(*number) : QVariant(QMetaType(QMetaType::Double));
}

// batchInsert replaces %1 with one bracketed group of question marks per field. The order of the
// columns here must match the order in which bindField binds its values.
const QString kFieldInsert =
    QStringLiteral("INSERT INTO field (record_id, position, code, bytes, number, moment) VALUES %1");
// Must equal the number of columns named above and of values bindField binds, or question marks
// and values no longer line up.
constexpr int kFieldColumns = 6;

// Appends one row of values to those already bound, so the calls must come in field order.
// Positions are stored from 1: the first field of a record, index 0, gets position 1. The cast
// through quint8 keeps the code within 0 to 255 even where its type is signed.
void bindField(QSqlQuery &query, qint64 recordId, int position, const RecordField &field)
{
    query.addBindValue(recordId);
    query.addBindValue(position + 1);
    query.addBindValue(int(quint8(field.code)));
    query.addBindValue(field.bytes);
    query.addBindValue(numberValue(field.number));
    query.addBindValue(momentValue(field.moment));
}

// SQLite's primary result codes the history tells apart.
enum SqliteCode {
    kPerm = 3,
    kBusy = 5,
    kLocked = 6,
    kReadOnly = 8,
    kIoError = 10,
    kCorrupt = 11,
    kFull = 13,
    kCantOpen = 14,
    kNotADatabase = 26,
};

// The kind of a server's SQLSTATE. A statement that failed without one
// failed in the client: the connection was lost.
HistoryFailure postgresFailure(const QString &state)
{
    // Class 08 holds the connection errors; the states that begin with 57P include the shutdown of
    // the server, such as 57P01 when an administrator ends the session.
    if (state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return HistoryFailure::Unreachable;
    // Class 28 is a refused authorization; 3D000 means that the named database does not exist.
    if (state.startsWith(QLatin1String("28")) || state == QLatin1String("3D000"))
        return HistoryFailure::LoginRefused;
    // 42501 is a missing privilege, 25006 a write inside a read-only transaction.
    if (state == QLatin1String("42501") || state == QLatin1String("25006"))
        return HistoryFailure::NotPermitted;
    if (state == QLatin1String("53100"))
        return HistoryFailure::DiskFull;
    // 55P03 comes when lock_timeout runs out while waiting. Class 40 holds forced rollbacks, such
    // as 40P01 for a deadlock and 40001 for a serialization failure.
    if (state == QLatin1String("55P03") || state.startsWith(QLatin1String("40")))
        return HistoryFailure::Locked;
    if (state == QLatin1String("57014")) // statement_timeout
        return HistoryFailure::NoAnswer;
    return HistoryFailure::Failed;
}

// What an SQLite file holds, by its mark and its tables.
enum class SqliteFileKind {
    Empty,    // nothing: a new file, or an empty one
    Marked,   // a history of this program
    Unmarked, // a history written before histories were marked
    Foreign,  // another program's database
};

// Classifies the file by its application_id and table names, without writing to it. The mark
// decides first. With mark 0 the file is Empty when its schema has no entry, Unmarked when
// IsUnmarkedHistory accepts its tables, and Foreign otherwise; any other mark is Foreign too.
// Nullopt means a query failed, with the cause in error.
std::optional<SqliteFileKind> KindOf(const QSqlDatabase &db, QSqlError *error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("PRAGMA application_id")) || !query.next()) {
        *error = query.lastError();
        return std::nullopt;
    }
    // SQLite holds application_id as a signed 32-bit number, and it is 0 in a file where nobody
    // has set it.
    const qint32 mark = query.value(0).toInt();
    query.finish();
    if (!query.exec(QStringLiteral("SELECT type, name FROM sqlite_master"))) {
        *error = query.lastError();
        return std::nullopt;
    }
    bool empty = true;
    QStringList tables;
    while (query.next()) {
        // Any schema entry, even a view or an index, makes the file not empty. Only tables are
        // collected for recognising an old history, without those SQLite itself names with the
        // prefix sqlite_.
        empty = false;
        const QString name = query.value(1).toString();
        if (query.value(0).toString() == QLatin1String("table") && !name.startsWith(QLatin1String("sqlite_")))
            tables << name;
    }
    // next() returns false at the end and on an error alike. Without this check a schema that
    // cannot be read to its end would pass for a shorter one and be classified wrongly.
    if (query.lastError().type() != QSqlError::NoError) {
        *error = query.lastError();
        return std::nullopt;
    }
    if (mark == kHistoryApplicationId)
        return SqliteFileKind::Marked;
    if (mark == 0 && empty)
        return SqliteFileKind::Empty;
    if (mark == 0 && IsUnmarkedHistory(tables))
        return SqliteFileKind::Unmarked;
    return SqliteFileKind::Foreign;
}

} // namespace

// Sorts a driver error into the kinds callers tell apart: PostgreSQL errors by their SQLSTATE,
// SQLite errors by number. An error object that holds no error gives None; fail() then puts a real
// kind in its place.
HistoryFailure SqlHistoryStore::FailureOf(const QSqlError &error, SqlDialect dialect)
{
    if (error.type() == QSqlError::NoError)
        return HistoryFailure::None;
    switch (dialect) {
    case SqlDialect::Sqlite:
        break;
    case SqlDialect::Postgres:
        return postgresFailure(error.nativeErrorCode());
    }
    bool isNumber = false;
    // An extended SQLite code carries the primary code in its low byte: 261, busy during recovery,
    // is 0x105, and the mask leaves 5, busy. A text that is no number converts to 0, so isNumber
    // has to be asked before the code is used.
    const int code = error.nativeErrorCode().toInt(&isNumber) & 0xFF;
    if (!isNumber)
        return HistoryFailure::Failed;
    switch (code) {
    case kBusy:
    case kLocked:
        return HistoryFailure::Locked;
    case kCorrupt:
    case kNotADatabase:
        return HistoryFailure::Damaged;
    case kFull:
        return HistoryFailure::DiskFull;
    case kReadOnly:
    case kPerm:
        return HistoryFailure::ReadOnly;
    case kCantOpen:
        return HistoryFailure::CannotCreate;
    case kIoError:
        return HistoryFailure::Failed;
    default:
        return HistoryFailure::Failed;
    }
}

// Works through the path, the opening, the kind of file and its integrity before it changes the
// journal mode or migrates. Read-only access leaves before those last steps, and for it a missing
// or empty file becomes an empty history in memory. A null result comes with the reason in
// failure; a store comes with None there.
std::unique_ptr<SqlHistoryStore> SqlHistoryStore::OpenSqlite(const QString &file, HistoryFailure *failure,
                                                             const Options &options)
{
    *failure = HistoryFailure::None;
    if (!QSqlDatabase::isDriverAvailable(kSqliteDriver)) {
        *failure = HistoryFailure::DriverMissing;
        return nullptr;
    }
    const bool reading = options.access == Access::ReadOnly;
    const QFileInfo info(file);
    // A folder or another thing that is no regular file cannot be opened as a history, so it is
    // refused before SQLite sees it.
    if (info.exists() && !info.isFile()) {
        *failure = HistoryFailure::CannotCreate;
        return nullptr;
    }
    // A reader must not leave a new file behind, so a missing history is shown as one without
    // records.
    if (!info.exists() && reading)
        return emptyInMemory(file, failure);
    // mkpath also succeeds when the folder exists already, so this fails only when the folder is
    // missing and cannot be made.
    if (!info.exists() && !QDir().mkpath(info.absolutePath())) {
        *failure = HistoryFailure::CannotCreate;
        return nullptr;
    }
    // SQLite makes a new file 0644 whatever the umask, and its -wal and -shm
    // files with the mode of the history. Made here, empty, it takes the
    // umask as every other file does: a service's UMask=0002 then lets its
    // group (the window's user) write the history too.
    if (!info.exists() && !QFile(file).open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        *failure = HistoryFailure::CannotCreate;
        return nullptr;
    }
    const QString connection = newConnectionName();
    // From here on the store owns the connection. Every early return below destroys the store, and
    // its destructor closes the connection and takes its name out of Qt's registry.
    std::unique_ptr<SqlHistoryStore> store(
        new SqlHistoryStore(QSqlDatabase::addDatabase(kSqliteDriver, connection), SqlDialect::Sqlite, file));
    store->m_db.setDatabaseName(file);
    // The time SQLite waits for another program's lock before it reports busy. begin() depends on
    // it, as it asks for the write lock at once.
    QString connectOptions = QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs);
    if (reading)
        connectOptions += QStringLiteral(";QSQLITE_OPEN_READONLY");
    store->m_db.setConnectOptions(connectOptions);
    // A history that cannot be opened because it may only be read says so:
    // SQLite reports it as a file it cannot open.
    auto openFailure = [&info](HistoryFailure kind) {
        // SQLite also writes its journal files in the folder, so a writable file in a folder that
        // is not writable counts as read-only. QFileInfo caches its answers: a file made in this
        // call still counts as missing here, and the rule below does not turn its failure into
        // ReadOnly.
        const bool writable = QFileInfo(info.absolutePath()).isWritable() && (!info.exists() || info.isWritable());
        if ((kind == HistoryFailure::CannotCreate || kind == HistoryFailure::Failed) && info.exists() && !writable)
            return HistoryFailure::ReadOnly;
        // A failure without a clearer kind becomes CannotCreate while opening; the other kinds
        // pass through unchanged.
        return kind == HistoryFailure::Failed ? HistoryFailure::CannotCreate : kind;
    };
    if (!store->m_db.open()) {
        *failure = openFailure(FailureOf(store->m_db.lastError(), SqlDialect::Sqlite));
        return nullptr;
    }
    // Damaged cells of a page are found when the page is read, not only by
    // an integrity check: a read that meets one fails instead of showing less.
    QSqlQuery pragma(store->m_db);
    if (!pragma.exec(QStringLiteral("PRAGMA cell_size_check=ON"))) {
        *failure = openFailure(FailureOf(pragma.lastError(), SqlDialect::Sqlite));
        return nullptr;
    }
    // Before anything is written: a file that is no database fails here,
    // another program's database is left alone.
    QSqlError error;
    const std::optional<SqliteFileKind> kind = KindOf(store->m_db, &error);
    if (!kind) {
        // It opens, but its header or schema cannot be read: damaged.
        const HistoryFailure why = FailureOf(error, SqlDialect::Sqlite);
        *failure = openFailure(why == HistoryFailure::Failed ? HistoryFailure::Damaged : why);
        return nullptr;
    }
    switch (*kind) {
    case SqliteFileKind::Foreign:
        *failure = HistoryFailure::NotHistory;
        return nullptr;
    case SqliteFileKind::Empty:
        if (reading) {
            // Closes the connection to the empty file first; the store returned instead works in
            // memory and keeps only the file's name.
            store.reset();
            return emptyInMemory(file, failure);
        }
        // A new file needs the mark as well as the tables; the flag makes migrate() write both.
        store->m_unmarked = true;
        break;
    case SqliteFileKind::Unmarked:
        // An old history may already have the current schema version. The flag keeps migrate()
        // from returning early, so that the mark is still added.
        store->m_unmarked = true;
        // An unmarked history goes through the same integrity checks as a marked one.
        [[fallthrough]];
    case SqliteFileKind::Marked:
        // What every read walks, its pages and the index entries of every
        // row (2.5 s for a million records): a damaged page would show
        // less, or nothing, and a damaged row other values.
        if (!store->sound(QStringLiteral("PRAGMA integrity_check(instrument)"))
            || !store->sound(QStringLiteral("PRAGMA integrity_check(record)"))) {
            *failure = store->m_failure;
            return nullptr;
        }
        break;
    }
    // A reader does not migrate: tables of an older version are taken as they are, tables of a
    // newer one are refused as TooNew.
    if (reading) {
        const std::optional<int> version = store->schemaVersion();
        *failure = !version ? store->m_failure
                            : (*version > kHistorySchemaVersion ? HistoryFailure::TooNew : HistoryFailure::None);
        if (*failure != HistoryFailure::None)
            return nullptr;
        return store;
    }
    // The write-ahead log lets readers go on while a merge writes, and a
    // merge killed half-way leaves the last committed state.
    if (!pragma.exec(QStringLiteral("PRAGMA journal_mode=WAL"))
        || !pragma.exec(QStringLiteral("PRAGMA foreign_keys=ON"))
        || !pragma.exec(QStringLiteral("PRAGMA synchronous=NORMAL"))) {
        *failure = openFailure(FailureOf(pragma.lastError(), SqlDialect::Sqlite));
        return nullptr;
    }
    *failure = store->migrate();
    if (*failure != HistoryFailure::None)
        return nullptr;
    return store;
}

// Gives a reader a store with the current tables and no rows, so that queries need no special case
// for a missing file. location() still names the file that was asked for, while the data lives in
// SQLite's :memory: database and is gone when the connection closes.
std::unique_ptr<SqlHistoryStore> SqlHistoryStore::emptyInMemory(const QString &file, HistoryFailure *failure)
{
    std::unique_ptr<SqlHistoryStore> store(
        new SqlHistoryStore(QSqlDatabase::addDatabase(kSqliteDriver, newConnectionName()), SqlDialect::Sqlite, file));
    store->m_db.setDatabaseName(QStringLiteral(":memory:"));
    *failure = store->m_db.open() ? store->migrate() : FailureOf(store->m_db.lastError(), SqlDialect::Sqlite);
    if (*failure != HistoryFailure::None)
        return nullptr;
    return store;
}

// Opens the file read-only, which already checks the instrument and record tables of a history,
// then checks the whole database. A missing or empty file passes, because opening it gives an
// empty history in memory.
HistoryFailure SqlHistoryStore::CheckSqlite(const QString &file)
{
    HistoryFailure failure = HistoryFailure::None;
    Options options;
    options.access = Access::ReadOnly;
    const std::unique_ptr<SqlHistoryStore> store = OpenSqlite(file, &failure, options);
    if (!store)
        return failure;
    return store->sound(QStringLiteral("PRAGMA integrity_check")) ? HistoryFailure::None : store->m_failure;
}

bool SqlHistoryStore::sound(const QString &pragma)
{
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!query.exec(pragma))
        return fail(query.lastError());
    // One row "ok", or a row for each fault found.
    bool ok = query.next() && query.value(0).toString() == QLatin1String("ok");
    while (query.next())
        ok = false;
    if (!rowsEnded(query))
        return false;
    if (!ok)
        m_failure = HistoryFailure::Damaged;
    return ok;
}

// Opens the connection, sets the time limits of the session and migrates, in that order: migrate()
// may have to wait for the write lock, so the limits must stand before it. When opening fails, the
// kind of failure comes from ProbeServer. Each early return destroys the store and with it the
// connection.
std::unique_ptr<SqlHistoryStore> SqlHistoryStore::OpenServer(const ServerAddress &address, HistoryFailure *failure,
                                                             const Options &options)
{
    *failure = HistoryFailure::None;
    if (!QSqlDatabase::isDriverAvailable(kPostgresDriver)) {
        *failure = HistoryFailure::DriverMissing;
        return nullptr;
    }
    std::unique_ptr<SqlHistoryStore> store(
        new SqlHistoryStore(QSqlDatabase::addDatabase(kPostgresDriver, newConnectionName()), SqlDialect::Postgres,
                            ServerAddressText(address)));
    store->m_serverKey = ServerHistoryKey(address);
    QSqlDatabase &db = store->m_db;
    // An empty host, database or user is not set at all, which leaves the choice to libpq's
    // defaults.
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
    // Idle time and interval are a third of the answer time-out: 30000 ms gives 10 s, so a host
    // that is gone is given up after 10 s of silence and three probes 10 s apart. The lower limit
    // of 1 s matters because libpq reads 0 as the system's default, which can be hours.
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
        // The probe gets the connect time-out, but no less than two seconds: a setting of 1 s
        // still probes for 2000 ms.
        switch (ProbeServer(address, probeMs)) {
        // Something accepts connections at the address, so what is left is the login. An ignored
        // password file is the more exact reason and is asked for first.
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
        return nullptr;
    }
    QuietPostgresNotices(db.driver()->handle());
    // Only a server store has a watch. For SQLite m_watch stays null, and the Watched guards in
    // the calls below do nothing.
    store->m_watch = std::make_unique<ConnectionWatch>();
    store->m_answerTimeoutMs = options.answerTimeoutMs;
    {
        // Covers both the session settings and the migration; the end of the block disarms the
        // watch before the store is handed to the caller.
        const Watched watched(*store);
        // A writer waits for another one as long as a SQLite writer would,
        // and no statement runs longer than its answer may take.
        QSqlQuery wait(db);
        if (!wait.exec(QStringLiteral("SET lock_timeout = %1").arg(options.busyTimeoutMs))
            || !wait.exec(QStringLiteral("SET statement_timeout = %1").arg(options.answerTimeoutMs))) {
            store->fail(wait.lastError());
            *failure = store->m_failure;
            return nullptr;
        }
        *failure = store->migrate();
    }
    if (*failure != HistoryFailure::None)
        return nullptr;
    return store;
}

// Puts a time limit on the server calls made while the guard lives. m_watchDepth counts nested
// guards, and only the outermost arms the watch, so an inner call does not extend the time of the
// outer one. The deadline is the earlier of the answer time-out and m_bound. Without a socket
// nothing is armed.
SqlHistoryStore::Watched::Watched(SqlHistoryStore &store)
    : m_store(store)
{
    // The depth changes only when there is a watch. The destructor tests in the same order, which
    // keeps the count balanced.
    if (!store.m_watch || store.m_watchDepth++ > 0)
        return;
    const std::optional<qintptr> socket = PostgresSocket(store.m_db.driver()->handle());
    if (!socket)
        return;
    store.m_watch->arm(*socket, std::min(QDeadlineTimer(store.m_answerTimeoutMs), store.m_bound));
}

// The outermost guard disarms the watch. If the watch has cut the connection and the call failed,
// the failure becomes NoAnswer, since the driver itself saw only a lost connection. A call that
// finished without a failure keeps its success.
SqlHistoryStore::Watched::~Watched()
{
    if (!m_store.m_watch || --m_store.m_watchDepth > 0)
        return;
    m_store.m_watch->disarm();
    if (m_store.m_watch->cut() && m_store.m_failure != HistoryFailure::None)
        m_store.m_failure = HistoryFailure::NoAnswer;
}

// The connection's name is kept apart from m_db, because the destructor still needs it after m_db
// has been emptied.
SqlHistoryStore::SqlHistoryStore(QSqlDatabase database, SqlDialect dialect, const QString &location)
    : m_connection(database.connectionName())
    , m_db(database)
    , m_dialect(dialect)
    , m_location(location)
{
}

// removeDatabase must come last. Qt warns that a connection is still in use when a QSqlDatabase
// refers to it, so the handle is closed and replaced with an empty one first. Queries made on this
// connection must be gone by then too.
SqlHistoryStore::~SqlHistoryStore()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

// Stores the kind of a failure and returns false, so that callers can return its result directly.
// It does not leave None behind: an error without a kind becomes Unreachable when the server
// connection is gone and Failed otherwise. If the watch cut the connection, the kind is NoAnswer
// whatever the driver said.
bool SqlHistoryStore::fail(const QSqlError &error)
{
    m_failure = FailureOf(error, m_dialect);
    // Once the driver has given up a lost server connection, Qt refuses
    // every statement without an error of its own.
    const bool lost = m_dialect == SqlDialect::Postgres && (!m_db.isOpen() || m_db.isOpenError());
    if (m_failure == HistoryFailure::None)
        m_failure = lost ? HistoryFailure::Unreachable : HistoryFailure::Failed;
    if (m_watch && m_watch->cut())
        m_failure = HistoryFailure::NoAnswer;
    return false;
}

// Prepares, binds and executes in one call. The values must come in the order of the question
// marks. After success the query stands before its first row, so a SELECT still needs next() or
// nextRow(). A query object may be passed again with other SQL, which replaces its statement.
bool SqlHistoryStore::run(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    if (!query.prepare(sql))
        return fail(query.lastError());
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec() || fail(query.lastError());
}

// Belongs after each loop over next(): true when the rows really ended, false with m_failure set
// when an error stopped the reading. Without it a broken read would look like a shorter result.
bool SqlHistoryStore::rowsEnded(const QSqlQuery &query)
{
    return query.lastError().type() == QSqlError::NoError || fail(query.lastError());
}

// False means either no row or a failed read. A caller tells them apart by m_failure, which
// therefore has to be None before the call.
bool SqlHistoryStore::nextRow(QSqlQuery &query)
{
    if (query.next())
        return true;
    rowsEnded(query);
    return false;
}

// Undoes the transaction and makes the result a failed one. The count goes back to 0 because the
// rows counted so far are gone. rollback() leaves m_failure alone, so the first cause is the one
// returned. After a failed begin() there is nothing to undo, and the rollback changes nothing.
MergeResult SqlHistoryStore::abandon(MergeResult result)
{
    rollback();
    result.failure = m_failure;
    result.added = 0;
    return result;
}

// Opens a write transaction in which only one writer at a time can be: SQLite gives the file's
// write lock, a server an advisory lock. Lookups made after it therefore stay true until commit().
bool SqlHistoryStore::begin()
{
    // SQLite: take the write lock at once, so a second writer waits for the
    // busy time-out instead of failing when its read turns into a write.
    QSqlQuery query(m_db);
    switch (m_dialect) {
    case SqlDialect::Sqlite:
        return query.exec(QStringLiteral("BEGIN IMMEDIATE")) || fail(query.lastError());
    case SqlDialect::Postgres:
        if (!query.exec(QStringLiteral("BEGIN")))
            return fail(query.lastError());
        // This kind of lock ends by itself with COMMIT or ROLLBACK, so there is no call to release
        // it. When the wait fails, the transaction is already open and has to be ended here.
        if (!run(query, QStringLiteral("SELECT pg_advisory_xact_lock(?)"), {kServerWriteLock})) {
            rollback();
            return false;
        }
        return true;
    }
    return false;
}

// A COMMIT that fails can leave the transaction open, as SQLite does when it reports busy, so
// callers roll back when this returns false.
bool SqlHistoryStore::commit()
{
    QSqlQuery query(m_db);
    return query.exec(QStringLiteral("COMMIT")) || fail(query.lastError());
}

// Its own error is dropped: it runs after another failure, and m_failure must go on naming that
// one.
void SqlHistoryStore::rollback()
{
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("ROLLBACK"));
}

// Returns 0 for a database without the schema_version table, so that migrate() starts with step 1.
// Nullopt means the question itself failed, with the kind in m_failure.
std::optional<int> SqlHistoryStore::schemaVersion()
{
    QSqlQuery query(m_db);
    switch (m_dialect) {
    case SqlDialect::Sqlite:
        if (!m_db.tables().contains(QStringLiteral("schema_version")))
            return 0;
        break;
    case SqlDialect::Postgres:
        // In the schema the tables are made in. Read from the catalog table
        // itself, so a migration just committed by another program is seen
        // after waiting for its lock (the server's name cache may not yet).
        if (!query.exec(QStringLiteral("SELECT COUNT(*) = 0 FROM pg_catalog.pg_tables "
                                       "WHERE schemaname = current_schema() AND tablename = 'schema_version'"))
            || !query.next()) {
            fail(query.lastError());
            return std::nullopt;
        }
        // The query asks whether the table is absent, so true means version 0.
        if (query.value(0).toBool())
            return 0;
        break;
    }
    // A table without a row ends here too. The driver then has no error to give, and fail() makes
    // it Failed, or Unreachable if the server is gone.
    if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next()) {
        fail(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toInt();
}

// Brings the tables to kHistorySchemaVersion in one transaction, so a failed step leaves the
// history as it was. The first look at the version takes no lock, which lets an up-to-date history
// open without waiting for a writer. The second, under the lock, decides which steps run.
HistoryFailure SqlHistoryStore::migrate()
{
    auto version = [this]() { return schemaVersion(); };
    m_failure = HistoryFailure::None;
    std::optional<int> current = version();
    if (!current)
        return m_failure;
    if (*current > kHistorySchemaVersion)
        return HistoryFailure::TooNew;
    if (*current == kHistorySchemaVersion && !m_unmarked)
        return HistoryFailure::None;
    // Under the write lock, again: another program may have migrated meanwhile.
    if (!begin())
        return m_failure;
    current = version();
    if (!current) {
        rollback();
        return m_failure;
    }
    // Steps run one by one from the version found: version 2 with a target of 5 runs steps 3, 4
    // and 5. If another program finished the migration while this one waited for the lock, no step
    // is left.
    for (int step = *current + 1; step <= kHistorySchemaVersion; ++step) {
        // The joining runs before the statements of its step, so it works on the tables as the
        // step before left them.
        if (step == kJoinedInstrumentsVersion && !joinSplitInstruments()) {
            rollback();
            return m_failure;
        }
        for (const QString &statement : MigrationStatements(step, m_dialect)) {
            QSqlQuery query(m_db);
            if (!query.exec(statement)) {
                fail(query.lastError());
                rollback();
                return m_failure;
            }
        }
    }
    // The mark goes with the tables: a file never holds them without it.
    QSqlQuery mark(m_db);
    if (m_unmarked && !mark.exec(QStringLiteral("PRAGMA application_id = %1").arg(kHistoryApplicationId))) {
        fail(mark.lastError());
        rollback();
        return m_failure;
    }
    if (!commit()) {
        rollback();
        return m_failure;
    }
    // Cleared only after the commit; on the failure paths above the store still counts as
    // unmarked.
    m_unmarked = false;
    return HistoryFailure::None;
}

namespace {

// "?, ?, ?" for an IN list of n values.
QString marks(qsizetype n)
{
    QStringList all;
    for (qsizetype k = 0; k < n; ++k)
        all << QStringLiteral("?");
    return all.join(QStringLiteral(", "));
}

// A name the history gave (HistoryInstrumentName of this number and some
// port), not the operator's.
bool givenName(const QString &name, int number)
{
    // Only the number is filled in, so %2 stays in the pattern and shows where the port would
    // stand.
    const QString pattern = Text(TextId::HistoryInstrumentName).arg(number);
    const qsizetype at = pattern.indexOf(QLatin1String("%2"));
    // The comparison of lengths keeps beginning and end from overlapping: the name must be at
    // least as long as the pattern without the two characters of %2. A port of no characters is
    // still accepted.
    return at >= 0 && name.startsWith(pattern.left(at)) && name.endsWith(pattern.mid(at + 2))
           && name.size() >= pattern.size() - 2;
}

} // namespace

// Instruments with the same number that hold an identical record are taken for one. The pairs are
// linked into groups, each led by its smallest id, and joinInstruments then folds each group into
// one instrument. It runs inside the transaction of migrate(), so after false the caller rolls
// back.
bool SqlHistoryStore::joinSplitInstruments()
{
    // Pairs of one number holding a record in common, the older first.
    QSqlQuery pairs(m_db);
    pairs.setForwardOnly(true);
    if (!run(pairs,
             QStringLiteral("SELECT DISTINCT a.instrument_id, b.instrument_id FROM record a "
                            "JOIN record b ON b.field_codes = a.field_codes AND b.bytes = a.bytes "
                            "AND b.instrument_id > a.instrument_id "
                            "JOIN instrument ia ON ia.id = a.instrument_id "
                            "JOIN instrument ib ON ib.id = b.instrument_id WHERE ia.number = ib.number"),
             {}))
        return false;
    // Joined transitively: each instrument to the oldest of its group.
    std::map<qint64, qint64> oldest;
    // Follows the links until an id points to itself or has no entry. Each link leads from a
    // larger id to a smaller one, so the walk comes to an end.
    auto rootOf = [&oldest](qint64 id) {
        while (oldest.count(id) != 0 && oldest.at(id) != id)
            id = oldest.at(id);
        return id;
    };
    while (pairs.next()) {
        const qint64 a = rootOf(pairs.value(0).toLongLong());
        const qint64 b = rootOf(pairs.value(1).toLongLong());
        if (a == b)
            continue;
        // Links the two roots, not the two ids. With the pairs (3, 5) and (5, 8), 5 is linked to 3
        // first; the root of 5 is then 3, so 8 is linked to 3 as well, and all three form one
        // group.
        oldest[std::max(a, b)] = std::min(a, b);
        // The root needs an entry of its own, or it would be missing from the groups built below.
        oldest.emplace(std::min(a, b), std::min(a, b));
    }
    if (!rowsEnded(pairs))
        return false;
    std::map<qint64, QVariantList> groups;
    for (const auto &[id, root] : oldest)
        groups[rootOf(id)] << id; // ascending: the oldest first
    // The joining starts after the pairs have been read to their end, because it deletes and moves
    // rows of the very tables that query walks.
    for (const auto &[root, members] : groups) {
        if (members.size() > 1 && !joinInstruments(members))
            return false;
    }
    return true;
}

// Folds several instruments into the first of members, which must be the oldest. The order of the
// steps matters: doubled records go first, then text records that have a twin, and only then do
// the remaining records change their instrument, since one instrument may hold a record only once.
// The emptied instruments are deleted last.
bool SqlHistoryStore::joinInstruments(const QVariantList &members)
{
    const QString in = marks(members.size());
    QSqlQuery query(m_db);
    // A record held twice is kept once, as first read.
    const QString twice = QStringLiteral("SELECT r.id FROM record r WHERE r.instrument_id IN (%1) AND EXISTS "
                                         "(SELECT 1 FROM record o WHERE o.instrument_id IN (%1) "
                                         "AND o.field_codes = r.field_codes AND o.bytes = r.bytes AND o.id < r.id)")
                              .arg(in);
    // Of equal records with the ids 4, 9 and 12, the last two are deleted. The subquery lists the
    // instruments twice, hence members + members. The fields go first, while the subquery can
    // still find the records they belong to.
    if (!run(query, QStringLiteral("DELETE FROM field WHERE record_id IN (%1)").arg(twice), members + members)
        || !run(query, QStringLiteral("DELETE FROM record WHERE id IN (%1)").arg(twice), members + members))
        return false;

    // A text record showing the cells of an instrument's record of the group
    // is that record, shown twice once joined: the instrument's bytes stay.
    QHash<QString, qint64> texts; // by cells
    // The moments at which text records exist. The second pass uses them to skip records that
    // cannot have a twin, before it decodes their cells.
    QSet<qint64> textMoments;
    bool undatedText = false;
    const QString all = QStringLiteral("SELECT id, field_codes, bytes, measured_at FROM record "
                                       "WHERE instrument_id IN (%1) ORDER BY id")
                            .arg(in);
    query.setForwardOnly(true);
    if (!run(query, all, members))
        return false;
    while (query.next()) {
        const ArchiveRecord record{query.value(1).toByteArray(), query.value(2).toByteArray()};
        if (SourceOf(record) != RecordSource::Text)
            continue;
        texts.insert(RecordCells(record).join(QLatin1Char('\t')), query.value(0).toLongLong());
        if (query.value(3).isNull())
            undatedText = true;
        else
            textMoments.insert(query.value(3).toLongLong());
    }
    if (!rowsEnded(query))
        return false;
    QVariantList shownTwice;
    if (!texts.isEmpty()) {
        if (!run(query, all, members))
            return false;
        while (query.next()) {
            // Equal cells imply an equal moment, so a record without a time can only match a text
            // without one.
            const bool moment =
                query.value(3).isNull() ? undatedText : textMoments.contains(query.value(3).toLongLong());
            const ArchiveRecord record{query.value(1).toByteArray(), query.value(2).toByteArray()};
            if (!moment || SourceOf(record) == RecordSource::Text)
                continue;
            const auto text = texts.find(RecordCells(record).join(QLatin1Char('\t')));
            if (text == texts.end())
                continue;
            shownTwice << *text;
            // A text is taken out once it has matched, so a second record with the same cells does
            // not list it again.
            texts.erase(text);
        }
        if (!rowsEnded(query))
            return false;
    }
    // Ends the SELECT before the same query object deletes from the table it was reading. This is
    // also why the ids were collected first.
    query.finish();
    for (const QVariant &id : std::as_const(shownTwice)) {
        if (!run(query, QStringLiteral("DELETE FROM field WHERE record_id = ?"), {id})
            || !run(query, QStringLiteral("DELETE FROM record WHERE id = ?"), {id}))
            return false;
    }

    // The oldest instrument takes the records, the operator's name (the
    // oldest one given), and where and how it was seen last.
    const QVariantList others = members.mid(1);
    // others has at least one member, because groups of one are not joined; an empty IN list
    // cannot arise.
    if (!run(
            query,
            QStringLiteral("UPDATE record SET instrument_id = ? WHERE instrument_id IN (%1)").arg(marks(others.size())),
            QVariantList{members.first()} + others))
        return false;
    if (!run(query,
             QStringLiteral("SELECT id, name, number, version_text, host, last_port, archive_codes, archive_slots, "
                            "first_seen, last_seen FROM instrument WHERE id IN (%1) ORDER BY id")
                 .arg(in),
             members))
        return false;
    // Kept as lists so that they can be added straight into the bound values of the UPDATE below.
    QVariantList name, newest;
    QString versionText;
    qint64 firstSeen = 0;
    qint64 lastSeen = 0;
    while (query.next()) {
        // The rows come by ascending id. The first one sets the name, and a later one replaces it
        // only when it is the operator's while the name held so far is a default. A default name
        // followed by "Lab A" and "Lab B" ends as "Lab A".
        if (name.isEmpty()
            || (!givenName(query.value(1).toString(), query.value(2).toInt())
                && givenName(name.first().toString(), query.value(2).toInt())))
            name = {query.value(1)};
        const qint64 seen = query.value(9).toLongLong();
        // Times are whole seconds, so two instruments can tie; with >= the younger one wins.
        if (newest.isEmpty() || seen >= lastSeen) {
            newest = {query.value(4), query.value(5), query.value(6), query.value(7)};
            lastSeen = seen;
            // An instrument seen later but without a version text does not erase the text found
            // before it.
            if (!query.value(3).toString().isEmpty())
                versionText = query.value(3).toString();
        }
        const qint64 first = query.value(8).toLongLong();
        // Here 0 means that no row has been read yet; without that test min() would keep the
        // starting 0 for good.
        firstSeen = firstSeen == 0 ? first : std::min(firstSeen, first);
    }
    if (!rowsEnded(query))
        return false;
    query.finish();
    // The values follow the order of the SET list: the name, the version text, the four values in
    // newest, the two times, and last the id of the instrument that stays.
    return run(query,
               QStringLiteral("UPDATE instrument SET name = ?, version_text = ?, host = ?, last_port = ?, "
                              "archive_codes = ?, archive_slots = ?, first_seen = ?, last_seen = ? WHERE id = ?"),
               name + QVariantList{versionText} + newest + QVariantList{firstSeen, lastSeen, members.first()})
           && run(query, QStringLiteral("DELETE FROM instrument WHERE id IN (%1)").arg(marks(others.size())), others);
}

// Finds the instrument the records belong to, or adds it. It tries in turn the one holding a
// record byte for byte, the holder of a matching text record, the one last seen at this host and
// port, and then a new row. It must run inside the write transaction, or two writers could each
// add the same instrument. m_failure has to be None on entry; nullopt means it failed.
std::optional<qint64> SqlHistoryStore::instrumentFor(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                                     const QString &host, const QString &name,
                                                     const std::optional<ArchiveShape> &shape,
                                                     const std::optional<qint64> &textHolder)
{
    // The instrument that holds one of these records already, newest first.
    QSqlQuery held(m_db);
    held.prepare(QStringLiteral("SELECT r.instrument_id FROM record r JOIN instrument i ON i.id = r.instrument_id "
                                "WHERE i.number = ? AND r.field_codes = ? AND r.bytes = ? LIMIT 1"));
    // Records are given oldest first, so the reverse walk starts with the newest. The statement is
    // prepared once and bound anew for each record; records that are all new to the history cost
    // one query each before the next rule is tried.
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        held.addBindValue(int(seen.number));
        held.addBindValue(record->fieldCodes);
        held.addBindValue(record->bytes);
        if (!held.exec()) {
            fail(held.lastError());
            return std::nullopt;
        }
        if (nextRow(held))
            return held.value(0).toLongLong();
        // Tells a failed read from a record nobody holds. Without it an error could end in a
        // second row for an instrument the history knows.
        if (m_failure != HistoryFailure::None)
            return std::nullopt;
    }
    if (textHolder)
        return textHolder;
    // No record in common does not yet mean a new instrument: its ring may have been overwritten
    // completely since the last read. The same number at the same computer and port is then
    // enough.
    QSqlQuery here(m_db);
    if (!run(here,
             QStringLiteral("SELECT id FROM instrument WHERE number = ? AND host = ? AND last_port = ? "
                            "ORDER BY last_seen DESC, id DESC LIMIT 1"),
             {int(seen.number), host, seen.port}))
        return std::nullopt;
    if (nextRow(here))
        return here.value(0).toLongLong();
    if (m_failure != HistoryFailure::None)
        return std::nullopt;

    // A new instrument starts with first_seen equal to last_seen. An empty name is replaced by the
    // default built from number and port. A null version text is stored as an empty string, the
    // value that the update after an import looks for.
    QSqlQuery added(m_db);
    const qint64 now = nowSeconds();
    if (!run(added,
             QStringLiteral("INSERT INTO instrument (name, number, version_text, host, last_port, first_seen, "
                            "last_seen, archive_codes, archive_slots) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                            "RETURNING id"),
             {BoundedName(name.isEmpty() ? Text(TextId::HistoryInstrumentName).arg(seen.number).arg(seen.port) : name),
              int(seen.number), seen.versionText.isNull() ? QStringLiteral("") : seen.versionText, host, seen.port, now,
              now, shape ? QVariant(shape->fieldCodes) : QVariant(QMetaType(QMetaType::QByteArray)),
              shape ? QVariant(shape->recordCount) : QVariant(QMetaType(QMetaType::Int))}))
        return std::nullopt;
    if (!added.next()) {
        fail(added.lastError());
        return std::nullopt;
    }
    return added.value(0).toLongLong();
}

// Finds text records of the same number that show the same cells as records about to be merged.
// The database narrows them by moment, then the decoded cells are compared. The answer maps the
// index of a record to its text record, and names the instrument that holds the last one matched.
// moments must have one entry for each record, in the same order.
std::optional<SqlHistoryStore::TextTwins>
SqlHistoryStore::textTwins(quint16 number, const QVector<ArchiveRecord> &records, const QVector<QVariant> &moments)
{
    TextTwins twins;
    std::optional<qint64> first;
    std::optional<qint64> last;
    bool undated = false;
    for (int k = 0; k < records.size(); ++k) {
        // Text records look for no twin among texts; equal ones are caught by their bytes when
        // they are inserted.
        if (SourceOf(records.at(k)) == RecordSource::Text)
            continue;
        if (moments.at(k).isNull()) {
            undated = true;
            continue;
        }
        const qint64 moment = moments.at(k).toLongLong();
        first = first ? std::min(*first, moment) : moment;
        last = last ? std::max(*last, moment) : moment;
    }
    // Nothing but text records, or no records at all: the query can be spared.
    if (!first && !undated)
        return twins;
    // Same cells mean the same moment: only records of the merge's moments
    // can be twins, a few rows found by the index on the moment.
    QStringList when;
    // One range spans the merge from its earliest to its latest moment. It may bring in rows that
    // match nothing; the comparison of cells drops those.
    if (first)
        when << QStringLiteral("r.measured_at BETWEEN ? AND ?");
    if (undated)
        when << QStringLiteral("r.measured_at IS NULL");
    // The conditions on the moment are joined by OR, so they need the brackets: without them the
    // number would limit only the first.
    const QString sql = QStringLiteral("SELECT r.id, r.instrument_id, r.field_codes, r.bytes FROM record r "
                                       "JOIN instrument i ON i.id = r.instrument_id WHERE i.number = ? AND (%1) "
                                       "ORDER BY r.id")
                            .arg(when.join(QStringLiteral(" OR ")));
    QVariantList values{int(number)};
    // Bound under the same condition that added the BETWEEN part, so that question marks and
    // values stay equal in number.
    if (first)
        values << *first << *last;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!run(query, sql, values))
        return std::nullopt;
    QHash<QString, TextTwin> texts; // by cells; the first imported of alike ones
    while (query.next()) {
        const ArchiveRecord record{query.value(2).toByteArray(), query.value(3).toByteArray()};
        if (SourceOf(record) != RecordSource::Text)
            continue;
        const QString cells = RecordCells(record).join(QLatin1Char('\t'));
        if (!texts.contains(cells))
            texts.insert(cells, TextTwin{query.value(0).toLongLong(), query.value(1).toLongLong()});
    }
    if (!rowsEnded(query))
        return std::nullopt;
    for (int k = 0; k < records.size() && !texts.isEmpty(); ++k) {
        if (SourceOf(records.at(k)) == RecordSource::Text)
            continue;
        const auto found = texts.find(RecordCells(records.at(k)).join(QLatin1Char('\t')));
        if (found == texts.end())
            continue;
        twins.byRecord.insert(k, *found);
        twins.holder = found->instrumentId; // the newest record's, as a merge places them
        // Each text serves one record; a second record with equal cells is then inserted as new
        // instead of taking the same row.
        texts.erase(found);
    }
    return twins;
}

// Merges without writing health or gaps. Whatever fails between begin() and commit() goes through
// abandon(), so the caller gets either the whole merge or an unchanged history with the reason in
// the result.
MergeResult SqlHistoryStore::merge(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                   const std::optional<ArchiveShape> &shape)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    MergeResult result;
    if (!begin())
        return abandon(result);
    if (!mergeWithin(seen, records, shape, result))
        return abandon(result);
    // Records not read from the ring now (an import: a snapshot taken
    // later, a table) may be newer than the slot a later gap's bound counts
    // from: the bound no longer knows where the ring stood.
    QSqlQuery forget(m_db);
    // When nothing was added, no newer record came in, and the stored slot stays usable.
    if (result.added > 0
        && !run(forget, QStringLiteral("UPDATE instrument_health SET newest_slot = NULL WHERE instrument_id = ?"),
                {result.instrumentId}))
        return abandon(result);
    if (!commit())
        return abandon(result);
    return result;
}

// The common part of merge() and mergeRead(). It works inside the transaction they opened and
// neither commits nor rolls back. It looks for text twins, picks the instrument, inserts or
// upgrades the records one by one and updates the instrument's row last. result receives the
// instrument and the number of new records; after false the cause is in m_failure.
bool SqlHistoryStore::mergeWithin(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                  const std::optional<ArchiveShape> &shape, MergeResult &result)
{
    auto failed = []() { return false; };
    QVector<QVariant> moments;
    moments.reserve(records.size());
    for (const ArchiveRecord &one : records)
        moments << momentValue(RecordMoment(one));
    // Has to come before instrumentFor, which falls back on the holder found here when no record
    // matches by its bytes.
    const std::optional<TextTwins> twins = textTwins(seen.number, records, moments);
    if (!twins)
        return failed();
    const QString host = hostOf(seen);
    // The shape is held back here. The update at the end writes it, and there an import and a read
    // follow different rules.
    const std::optional<qint64> instrument = instrumentFor(seen, records, host, QString(), std::nullopt, twins->holder);
    if (!instrument)
        return failed();
    result.instrumentId = *instrument;

    const qint64 now = nowSeconds();
    QSqlQuery record(m_db);
    // RETURNING gives a row only for a record that was really inserted. A conflict gives neither a
    // row nor an error, and that is how records already held are told from new ones.
    record.prepare(QStringLiteral("INSERT INTO record (instrument_id, field_codes, bytes, measured_at, first_read) "
                                  "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id"));
    // A text record of the same instrument showing the same cells is this
    // record: it takes the instrument's bytes in place, keeping its id and
    // first read, unless the history holds those bytes already.
    QSqlQuery upgrade(m_db);
    QSqlQuery dropFields(m_db);
    if (!twins->byRecord.isEmpty()) {
        // The loop binds seven values in this order: three to set, the id of the text record, and
        // three for the NOT EXISTS test.
        upgrade.prepare(QStringLiteral("UPDATE record SET field_codes = ?, bytes = ?, measured_at = ? WHERE id = ? "
                                       "AND NOT EXISTS (SELECT 1 FROM record h WHERE h.instrument_id = ? "
                                       "AND h.field_codes = ? AND h.bytes = ?)"));
        dropFields.prepare(QStringLiteral("DELETE FROM field WHERE record_id = ?"));
    }
    // A record's fields go in with one statement: a merge of many records
    // spends its time in the database, not in handing rows over one by one.
    std::map<int, QSqlQuery> fieldInserts;
    // Decodes a record and writes its fields under the given id. The prepared inserts are kept by
    // number of fields, so records with the same number share one statement. A record that decodes
    // to no fields is still kept.
    auto addFields = [&](qint64 id, const ArchiveRecord &one) {
        const QVector<RecordField> fields = DecodeRecord(one);
        if (fields.isEmpty())
            return true;
        QSqlQuery &field = batchInsert(fieldInserts, kFieldInsert, kFieldColumns, int(fields.size()));
        for (int position = 0; position < fields.size(); ++position)
            bindField(field, id, position, fields.at(position));
        return field.exec() || fail(field.lastError());
    };
    for (int k = 0; k < records.size(); ++k) {
        const ArchiveRecord &one = records.at(k);
        const auto twin = twins->byRecord.constFind(k);
        // A twin held by a different instrument is left as it is, and the record is inserted as a
        // new one here.
        if (twin != twins->byRecord.cend() && twin->instrumentId == *instrument) {
            for (const QVariant &value :
                 {QVariant(one.fieldCodes), QVariant(one.bytes), moments.at(k), QVariant(twin->recordId),
                  QVariant(*instrument), QVariant(one.fieldCodes), QVariant(one.bytes)})
                upgrade.addBindValue(value);
            // In the return below, the comma first runs fail(), which stores the kind, and then
            // gives back the false of failed().
            if (!upgrade.exec())
                return fail(upgrade.lastError()), failed();
            if (upgrade.numRowsAffected() == 0)
                continue; // held by its bytes already
            // The old fields were decoded from the text. They must go before the new ones are
            // written, since both belong to the same record id.
            dropFields.addBindValue(twin->recordId);
            if (!dropFields.exec())
                return fail(dropFields.lastError()), failed();
            if (!addFields(twin->recordId, one))
                return failed();
            continue;
        }
        record.addBindValue(*instrument);
        record.addBindValue(one.fieldCodes);
        record.addBindValue(one.bytes);
        record.addBindValue(moments.at(k));
        record.addBindValue(now);
        if (!record.exec())
            return fail(record.lastError()), failed();
        const bool inserted = nextRow(record);
        // Must be asked before inserted is used, because nextRow() returns false for an error as
        // well as for a conflict.
        if (m_failure != HistoryFailure::None)
            return failed();
        if (!inserted)
            continue; // held already
        const qint64 id = record.value(0).toLongLong();
        // Releases the result of the insert, whose id has been taken, before other queries write
        // the fields.
        record.finish();
        ++result.added;
        if (!addFields(id, one))
            return failed();
    }

    QSqlQuery update(m_db);
    // Both archive columns test archive_codes for NULL, so codes and slots are filled in together
    // or not at all. An UPDATE computes its right-hand sides from the old row, so setting
    // archive_codes first does not disturb the test for archive_slots.
    if (seen.file) {
        // Only what the history did not know yet: a new instrument's shape.
        update.prepare(QStringLiteral("UPDATE instrument SET "
                                      "version_text = CASE WHEN version_text = '' THEN ? ELSE version_text END, "
                                      "archive_codes = CASE WHEN archive_codes IS NULL THEN ? ELSE archive_codes END, "
                                      "archive_slots = CASE WHEN archive_codes IS NULL THEN ? ELSE archive_slots END "
                                      "WHERE id = ?"));
        update.addBindValue(seen.versionText.isNull() ? QStringLiteral("") : seen.versionText);
        update.addBindValue(shape ? QVariant(shape->fieldCodes) : QVariant(QMetaType(QMetaType::QByteArray)));
        update.addBindValue(shape ? QVariant(shape->recordCount) : QVariant(QMetaType(QMetaType::Int)));
    } else if (shape) {
        // NULLIF turns an empty version text into NULL, and COALESCE then keeps the stored one, so
        // a read without a version text erases nothing.
        update.prepare(QStringLiteral("UPDATE instrument SET version_text = COALESCE(NULLIF(?, ''), version_text), "
                                      "last_port = ?, host = ?, last_seen = ?, archive_codes = ?, archive_slots = ? "
                                      "WHERE id = ?"));
        update.addBindValue(seen.versionText);
        update.addBindValue(seen.port);
        update.addBindValue(host);
        update.addBindValue(now);
        update.addBindValue(shape->fieldCodes);
        update.addBindValue(shape->recordCount);
    } else {
        // Without a shape the stored one is left alone, so the next incremental read can still use
        // it.
        update.prepare(QStringLiteral("UPDATE instrument SET version_text = COALESCE(NULLIF(?, ''), version_text), "
                                      "last_port = ?, host = ?, last_seen = ? WHERE id = ?"));
        update.addBindValue(seen.versionText);
        update.addBindValue(seen.port);
        update.addBindValue(host);
        update.addBindValue(now);
    }
    // The id is the last question mark in all three statements, so it is bound once for whichever
    // was prepared.
    update.addBindValue(*instrument);
    if (!update.exec())
        return fail(update.lastError()), failed();
    return true;
}

// Merges an archive read and, in the same transaction, writes the instrument's health and a gap if
// there is one. The highest record id has to be noted before the merge, so that gapOf can tell old
// records from new, and the old health row has to be read before it is overwritten.
ReadMerge SqlHistoryStore::mergeRead(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                     const ArchiveShape &shape, const ReadFacts &facts)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    ReadMerge read;
    auto failed = [this, &read]() { return ReadMerge{abandon(read.merged), std::nullopt, std::nullopt}; };
    if (!begin())
        return failed();
    QSqlQuery query(m_db);
    if (!run(query, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM record"), {}) || !query.next())
        return fail(query.lastError()), failed();
    // Records with a greater id are those this merge adds, as the write lock keeps other writers
    // out. An empty history gives 0.
    const qint64 lastIdBefore = query.value(0).toLongLong();
    query.finish();
    if (!mergeWithin(seen, records, shape, read.merged))
        return failed();
    // An empty outer optional is a failure; an empty inner one only says that there is no gap.
    const auto gap = gapOf(facts, records, shape, read.merged, lastIdBefore);
    if (!gap)
        return failed();
    read.gap = *gap;

    // The rate as sums that halve with every read: the last few reads count.
    const qint64 now = nowSeconds();
    const qint64 id = read.merged.instrumentId;
    if (!run(query,
             QStringLiteral("SELECT last_read, rate_records, rate_seconds FROM instrument_health "
                            "WHERE instrument_id = ?"),
             {id}))
        return failed();
    double rateRecords = 0;
    double rateSeconds = 0;
    // Without a row, at the first read, both sums stay 0 and no rate is given. A row that
    // noteFailure made has no last_read, so there is no time span to add yet.
    if (nextRow(query)) {
        rateRecords = query.value(1).toDouble();
        rateSeconds = query.value(2).toDouble();
        if (!query.value(0).isNull()) {
            // With 40 records in 7200 s stored and 10 new ones after another 3600 s, the sums
            // become 20 + 10 = 30 records and 3600 + 3600 = 7200 s, which is 15 an hour. Records
            // known to be lost count as well, since they were measured.
            rateRecords = rateRecords / 2 + read.merged.added + (read.gap ? read.gap->atLeast : 0);
            // If the computer's clock was set back since the last read, the time between would be
            // negative; it counts as 0.
            rateSeconds = rateSeconds / 2 + double(std::max<qint64>(0, now - query.value(0).toLongLong()));
        }
    } else if (m_failure != HistoryFailure::None) {
        return failed();
    }
    query.finish();
    // No time counted yet means no rate, and it also avoids a division by zero.
    if (rateSeconds > 0)
        read.perHour = rateRecords * 3600 / rateSeconds;
    // There is one row per instrument. A read without a clock keeps the earlier offset, but
    // newest_slot is overwritten even with NULL, since an outdated slot would give the next gap a
    // false bound. The failure columns are not named and so keep their values.
    if (!run(query,
             QStringLiteral("INSERT INTO instrument_health (instrument_id, last_read, clock_offset, newest_slot, "
                            "rate_records, rate_seconds) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (instrument_id) "
                            "DO UPDATE SET last_read = excluded.last_read, "
                            "clock_offset = COALESCE(excluded.clock_offset, instrument_health.clock_offset), "
                            "newest_slot = excluded.newest_slot, rate_records = excluded.rate_records, "
                            "rate_seconds = excluded.rate_seconds"),
             {id, now, facts.clockOffsetS ? QVariant(*facts.clockOffsetS) : QVariant(QMetaType(QMetaType::LongLong)),
              facts.newestSlot >= 0 ? QVariant(facts.newestSlot) : QVariant(QMetaType(QMetaType::Int)), rateRecords,
              rateSeconds}))
        return failed();
    if (read.gap
        && !run(query,
                QStringLiteral("INSERT INTO gap (instrument_id, after_moment, before_moment, at_least, found_at) "
                               "VALUES (?, ?, ?, ?, ?)"),
                {id, momentValue(read.gap->after), momentValue(read.gap->before), read.gap->atLeast, now}))
        return failed();
    if (!commit())
        return failed();
    // Built from the same whole second that was stored, so it equals what gaps() returns later.
    if (read.gap)
        read.gap->foundAt = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    return read;
}

// Decides whether measurements were lost since the last read. mergeWithin must have run, and
// lastIdBefore must come from before it. A gap needs three things: the whole ring new, each record
// really added, and records held by this instrument earlier. The outer nullopt is a failure, the
// inner one means no gap.
std::optional<std::optional<HistoryGap>> SqlHistoryStore::gapOf(const ReadFacts &facts,
                                                                const QVector<ArchiveRecord> &records,
                                                                const ArchiveShape &shape, const MergeResult &merged,
                                                                qint64 lastIdBefore)
{
    // Every record of the ring new, none a text twin taken in place.
    const std::optional<HistoryGap> none;
    if (!facts.wholeRingNew || records.isEmpty() || merged.added != records.size())
        return none;
    // The bounds by the records' times, not by their order: an instrument
    // that measures during the walk back overwrites the oldest slots before
    // they are read, so the records read last (and kept first) are the newest.
    QSqlQuery query(m_db);
    if (!run(query,
             QStringLiteral(
                 "SELECT (SELECT MAX(r.measured_at) FROM record r WHERE r.instrument_id = i.id AND r.id <= ?), "
                 "i.name, i.number, h.newest_slot, "
                 "EXISTS (SELECT 1 FROM record r WHERE r.instrument_id = i.id AND r.id <= ?) "
                 "FROM instrument i LEFT JOIN instrument_health h ON h.instrument_id = i.id WHERE i.id = ?"),
             {lastIdBefore, lastIdBefore, merged.instrumentId}))
        return std::nullopt;
    // The last column tells whether the instrument held any record before this merge.
    if (!nextRow(query) || !query.value(4).toBool()) {
        if (m_failure != HistoryFailure::None)
            return std::nullopt;
        return none; // new to the history: nothing could be lost
    }
    HistoryGap gap;
    gap.instrumentId = merged.instrumentId;
    // MAX skips records without a time, so after stays empty when no earlier record had one.
    if (!query.value(0).isNull())
        gap.after = QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
    for (const ArchiveRecord &record : records) {
        const std::optional<QDateTime> when = RecordMoment(record);
        if (when && (!gap.before || *when < *gap.before))
            gap.before = when;
    }
    gap.instrumentName = BoundedName(query.value(1).toString());
    gap.number = quint16(query.value(2).toInt());
    const int ringSize = shape.recordCount;
    // The way round the ring from the old slot to the new one, from 0 to ringSize - 1. With 100
    // slots, from 95 to 3, (3 - 95) % 100 is -92, and adding 100 gives 8. C++ keeps the minus sign
    // in %, hence the addition and the second %. If either slot is unknown, the bound stays 0.
    if (!query.value(3).isNull() && facts.newestSlot >= 0 && ringSize > 0)
        gap.atLeast = ((facts.newestSlot - query.value(3).toInt()) % ringSize + ringSize) % ringSize;
    return std::optional<HistoryGap>(gap);
}

// A failed read brings no records, so the instrument can only be found by number, computer and
// port. The statement sets just the two failure columns and leaves the last good read, the rate
// and the slot as they were.
bool SqlHistoryStore::noteFailure(const InstrumentSeen &seen, const QString &why)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    if (!run(query,
             QStringLiteral("SELECT id FROM instrument WHERE number = ? AND host = ? AND last_port = ? "
                            "ORDER BY last_seen DESC, id DESC LIMIT 1"),
             {int(seen.number), hostOf(seen), seen.port}))
        return false;
    if (!nextRow(query))
        return m_failure == HistoryFailure::None;
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    return run(query,
               QStringLiteral("INSERT INTO instrument_health (instrument_id, last_failure_at, last_failure) "
                              "VALUES (?, ?, ?) ON CONFLICT (instrument_id) DO UPDATE SET "
                              "last_failure_at = excluded.last_failure_at, last_failure = excluded.last_failure"),
               {id, nowSeconds(), why});
}

// Puts the query together piece by piece. Each condition adds its value in the same step, which
// keeps question marks and values in line, and WHERE 1 = 1 lets each piece begin with AND.
std::optional<QVector<HistoryGap>> SqlHistoryStore::gaps(const HistoryFilter &filter)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    QString sql = QStringLiteral("SELECT g.instrument_id, i.name, i.number, g.after_moment, g.before_moment, "
                                 "g.at_least, g.found_at FROM gap g JOIN instrument i ON i.id = g.instrument_id "
                                 "WHERE 1 = 1");
    QVariantList values;
    if (filter.number) {
        sql += QStringLiteral(" AND i.number = ?");
        values << int(*filter.number);
    }
    if (filter.instrumentId) {
        sql += QStringLiteral(" AND g.instrument_id = ?");
        values << *filter.instrumentId;
    }
    // The span from the record before to the record after meets the period.
    if (filter.from) {
        // A comparison with NULL is not true in SQL, so a gap without a before moment is left out
        // once this bound is set.
        sql += QStringLiteral(" AND g.before_moment >= ?");
        values << filter.from->toSecsSinceEpoch();
    }
    if (filter.to) {
        // A gap without an after moment is placed by its before moment instead; one with neither
        // is left out. A gap that starts exactly at the bound is left out too, as the bound is
        // exclusive.
        sql += QStringLiteral(" AND COALESCE(g.after_moment, g.before_moment) < ?");
        values << filter.to->toSecsSinceEpoch();
    }
    sql += QStringLiteral(" ORDER BY g.id");
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!run(query, sql, values))
        return std::nullopt;
    QVector<HistoryGap> result;
    while (query.next()) {
        HistoryGap gap;
        gap.instrumentId = query.value(0).toLongLong();
        gap.instrumentName = BoundedName(query.value(1).toString());
        gap.number = quint16(query.value(2).toInt());
        if (!query.value(3).isNull())
            gap.after = QDateTime::fromSecsSinceEpoch(query.value(3).toLongLong(), Qt::UTC);
        if (!query.value(4).isNull())
            gap.before = QDateTime::fromSecsSinceEpoch(query.value(4).toLongLong(), Qt::UTC);
        gap.atLeast = query.value(5).toInt();
        gap.foundAt = QDateTime::fromSecsSinceEpoch(query.value(6).toLongLong(), Qt::UTC);
        result << gap;
    }
    if (!rowsEnded(query))
        return std::nullopt;
    return result;
}

// Joins each instrument with its health row and with sums over its records. Both are left joins,
// so an instrument without a health row or without records is still listed; its missing columns
// then read as 0 or leave the value unset.
std::optional<QVector<InstrumentHealth>> SqlHistoryStore::health(std::optional<qint64> instrumentId)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    const QString one = instrumentId ? QStringLiteral(" WHERE instrument_id = ?") : QString();
    // COUNT(*) counts all records, COUNT(measured_at) only those that have a time; the daily rate
    // has to use the second.
    const QString sql = QStringLiteral("SELECT i.id, i.name, i.number, i.last_port, h.last_read, h.last_failure_at, "
                                       "h.last_failure, h.clock_offset, h.rate_records, h.rate_seconds, s.n, s.timed, "
                                       "s.first, s.last FROM instrument i "
                                       "LEFT JOIN instrument_health h ON h.instrument_id = i.id "
                                       "LEFT JOIN (SELECT instrument_id, COUNT(*) AS n, COUNT(measured_at) AS timed, "
                                       "MIN(measured_at) AS first, MAX(measured_at) AS last FROM record%1 "
                                       "GROUP BY instrument_id) s ON s.instrument_id = i.id%2 ORDER BY i.id")
                            .arg(one, instrumentId ? QStringLiteral(" WHERE i.id = ?") : QString());
    // A given id is bound twice: once inside the sums, so that only this instrument's records are
    // grouped, and once for the instrument itself.
    QVariantList values;
    if (instrumentId)
        values << *instrumentId << *instrumentId;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!run(query, sql, values))
        return std::nullopt;
    auto moment = [&query](int column) {
        return query.value(column).isNull()
                   ? std::optional<QDateTime>()
                   : std::optional<QDateTime>(QDateTime::fromSecsSinceEpoch(query.value(column).toLongLong(), Qt::UTC));
    };
    QVector<InstrumentHealth> result;
    while (query.next()) {
        InstrumentHealth health;
        health.instrumentId = query.value(0).toLongLong();
        health.name = BoundedName(query.value(1).toString());
        health.number = quint16(query.value(2).toInt());
        health.lastPort = query.value(3).toString();
        health.lastRead = moment(4);
        health.lastFailureAt = moment(5);
        health.lastFailure = query.value(6).toString();
        if (!query.value(7).isNull())
            health.clockOffsetS = query.value(7).toLongLong();
        // The sums are NULL or 0 until two reads have been timed, and then no rate is shown.
        if (query.value(9).toDouble() > 0)
            health.perHour = query.value(8).toDouble() * 3600 / query.value(9).toDouble();
        health.records = query.value(10).toLongLong();
        const qint64 timed = query.value(11).toLongLong();
        // Eleven timed records over five days, 432000 s, have ten intervals: 10 * 86400 / 432000
        // is 2 a day. One record alone, or several within the same second, give no rate.
        const qint64 span = query.value(13).toLongLong() - query.value(12).toLongLong();
        // From the first measurement to the last: n records, n - 1 intervals.
        if (timed >= 2 && span > 0)
            health.perDay = double(timed - 1) * 86400 / double(span);
        result << health;
    }
    if (!rowsEnded(query))
        return std::nullopt;
    return result;
}

// The CASE ranks a match of computer and port as 0 and the rest as 1, so a single query covers
// both rules. Nullopt stands for an unknown instrument, for one without a stored shape and for a
// failure; lastFailure() tells the failure apart.
std::optional<ArchiveShape> SqlHistoryStore::knownShape(const InstrumentSeen &seen)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    // This computer and port first, then the instrument with the number seen last.
    if (!run(query,
             QStringLiteral("SELECT archive_codes, archive_slots FROM instrument WHERE number = ? "
                            "ORDER BY CASE WHEN host = ? AND last_port = ? THEN 0 ELSE 1 END, "
                            "last_seen DESC, id DESC LIMIT 1"),
             {int(seen.number), hostOf(seen), seen.port}))
        return std::nullopt;
    if (!nextRow(query) || query.value(0).isNull() || query.value(1).isNull())
        return std::nullopt;
    return ArchiveShape{query.value(0).toByteArray(), query.value(1).toInt()};
}

// Compares field codes and bytes exactly, without the comparison of cells that a merge uses for
// text records.
bool SqlHistoryStore::holds(quint16 number, const ArchiveRecord &record)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    return run(query,
               QStringLiteral("SELECT 1 FROM record r JOIN instrument i ON i.id = r.instrument_id "
                              "WHERE i.number = ? AND r.field_codes = ? AND r.bytes = ? LIMIT 1"),
               {int(number), record.fieldCodes, record.bytes})
           && nextRow(query);
}

// HistoryFilterConditions returns the SQL of the filter and takes the list its values go into, so
// the two must be passed on together and unchanged. A result cut short by an error is thrown away,
// not returned in part.
std::optional<QVector<HistoryRow>> SqlHistoryStore::rows(const HistoryFilter &filter)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    QString sql = QStringLiteral("SELECT r.instrument_id, i.name, i.number, r.field_codes, r.bytes, r.measured_at, "
                                 "r.first_read FROM record r JOIN instrument i ON i.id = r.instrument_id WHERE 1 = 1");
    QVariantList values;
    sql += HistoryFilterConditions(filter, values);
    // Records are added oldest first in every merge: the key is ring order.
    sql += QStringLiteral(" ORDER BY r.id");
    QSqlQuery query(m_db);
    // Rows are read once from first to last, so Qt need not keep a second copy of them beside
    // result.
    query.setForwardOnly(true);
    if (!run(query, sql, values))
        return std::nullopt;
    QVector<HistoryRow> result;
    while (query.next()) {
        HistoryRow row;
        row.instrumentId = query.value(0).toLongLong();
        // Bounded here too: another PC of the lab may have written anything.
        row.instrumentName = BoundedName(query.value(1).toString());
        row.instrumentNumber = quint16(query.value(2).toInt());
        row.record = {query.value(3).toByteArray(), query.value(4).toByteArray()};
        if (!query.value(5).isNull())
            row.measuredAt = QDateTime::fromSecsSinceEpoch(query.value(5).toLongLong(), Qt::UTC);
        row.firstRead = QDateTime::fromSecsSinceEpoch(query.value(6).toLongLong(), Qt::UTC);
        result << row;
    }
    if (!rowsEnded(query))
        return std::nullopt;
    return result;
}

std::optional<QVector<HistoryInstrument>> SqlHistoryStore::instruments()
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    if (!query.exec(QStringLiteral("SELECT id, name, number, version_text, host, last_port, archive_codes, "
                                   "archive_slots FROM instrument ORDER BY id"))) {
        fail(query.lastError());
        return std::nullopt;
    }
    QVector<HistoryInstrument> result;
    while (query.next()) {
        HistoryInstrument one;
        one.id = query.value(0).toLongLong();
        one.name = BoundedName(query.value(1).toString());
        one.number = quint16(query.value(2).toInt());
        one.versionText = query.value(3).toString();
        one.host = query.value(4).toString();
        one.lastPort = query.value(5).toString();
        // A shape needs both columns; with either one NULL the instrument is returned without a
        // shape.
        if (!query.value(6).isNull() && !query.value(7).isNull())
            one.shape = ArchiveShape{query.value(6).toByteArray(), query.value(7).toInt()};
        result << one;
    }
    if (!rowsEnded(query))
        return std::nullopt;
    return result;
}

// An id that no instrument has is no error: the UPDATE then changes no row, and the call still
// returns true.
bool SqlHistoryStore::renameInstrument(qint64 id, const QString &name)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    return run(query, QStringLiteral("UPDATE instrument SET name = ? WHERE id = ?"), {BoundedName(name), id});
}

// Returns an insert prepared for the given number of rows, made once per number and kept in the
// caller's map. With 3 columns and 2 rows, %1 becomes (?, ?, ?), (?, ?, ?). The reference stays
// valid as long as the entry is in the map, since std::map does not move its entries. A map must
// serve one statement only, because the key is the number of rows alone.
QSqlQuery &SqlHistoryStore::batchInsert(std::map<int, QSqlQuery> &cache, const QString &statement, int columns,
                                        int rows)
{
    auto found = cache.find(rows);
    if (found != cache.end())
        return found->second;
    QStringList placeholders;
    for (int k = 0; k < columns; ++k)
        placeholders << QStringLiteral("?");
    const QString row = QLatin1Char('(') + placeholders.join(QStringLiteral(", ")) + QLatin1Char(')');
    QStringList all;
    for (int k = 0; k < rows; ++k)
        all << row;
    QSqlQuery query(m_db);
    query.prepare(statement.arg(all.join(QStringLiteral(", "))));
    return cache.emplace(rows, query).first->second;
}

// Counts the records that still wait for a server: those with an id above the mark stored for
// serverKey. A server without a mark counts from 0, so the whole history waits for it.
std::optional<qint64> SqlHistoryStore::pendingCount(const QString &serverKey)
{
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    if (!run(query,
             QStringLiteral("SELECT COUNT(*) FROM record WHERE id > "
                            "COALESCE((SELECT pushed_through FROM push_state WHERE server = ?), 0)"),
             {serverKey}))
        return std::nullopt;
    if (!query.next()) {
        fail(query.lastError());
        return std::nullopt;
    }
    return query.value(0).toLongLong();
}

// Returns at most limit waiting records, lowest id first. The order matters because markPushed
// keeps a single highest id: a batch must be an unbroken run of the waiting records, or the ones
// left out would count as pushed.
std::optional<QVector<PendingRecord>> SqlHistoryStore::pendingRecords(const QString &serverKey, int limit)
{
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    if (!run(query,
             QStringLiteral("SELECT id, instrument_id, field_codes, bytes, measured_at, first_read FROM record "
                            "WHERE id > COALESCE((SELECT pushed_through FROM push_state WHERE server = ?), 0) "
                            "ORDER BY id LIMIT ?"),
             {serverKey, limit}))
        return std::nullopt;
    QVector<PendingRecord> result;
    while (query.next()) {
        PendingRecord one;
        one.id = query.value(0).toLongLong();
        one.instrumentId = query.value(1).toLongLong();
        one.record = {query.value(2).toByteArray(), query.value(3).toByteArray()};
        if (!query.value(4).isNull())
            one.measuredAt = query.value(4).toLongLong();
        one.firstRead = query.value(5).toLongLong();
        result << one;
    }
    if (!rowsEnded(query))
        return std::nullopt;
    return result;
}

// The newest record of an instrument at or below the server's mark. acceptPush can take such a
// record in pushedBefore and recognise the instrument by it when the waiting records are all new.
// Nullopt means that none was pushed or that the query failed; m_failure tells which.
std::optional<ArchiveRecord> SqlHistoryStore::lastPushedRecord(const QString &serverKey, qint64 instrumentId)
{
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    if (!run(query,
             QStringLiteral("SELECT field_codes, bytes FROM record WHERE instrument_id = ? AND id <= "
                            "COALESCE((SELECT pushed_through FROM push_state WHERE server = ?), 0) "
                            "ORDER BY id DESC LIMIT 1"),
             {instrumentId, serverKey}))
        return std::nullopt;
    if (!query.next()) {
        rowsEnded(query);
        return std::nullopt;
    }
    return ArchiveRecord{query.value(0).toByteArray(), query.value(1).toByteArray()};
}

// The mark only moves forward: with 120 stored, a call with 100 leaves 120. It should follow a
// push the server has committed, as records up to this id are no longer offered to that server.
bool SqlHistoryStore::markPushed(const QString &serverKey, qint64 throughId)
{
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    return run(query,
               QStringLiteral("INSERT INTO push_state (server, pushed_through) VALUES (?, ?) "
                              "ON CONFLICT (server) DO UPDATE SET pushed_through = CASE "
                              "WHEN excluded.pushed_through > push_state.pushed_through "
                              "THEN excluded.pushed_through ELSE push_state.pushed_through END"),
               {serverKey, throughId});
}

// Takes a batch of records from another history into this one. Each sending instrument is matched
// to one here, then the records go in with one statement and their fields with a second, all in
// one transaction. mapping leads from the sender's instrument ids to the ids here; instruments
// already in it are not looked up again. Records held already are skipped and not counted.
MergeResult SqlHistoryStore::acceptPush(const QVector<PendingRecord> &records,
                                        const QHash<qint64, HistoryInstrument> &instruments,
                                        const QHash<qint64, ArchiveRecord> &pushedBefore,
                                        QHash<qint64, qint64> &mapping)
{
    const Watched watched(*this);
    m_failure = HistoryFailure::None;
    MergeResult result;
    auto failed = [this, &result]() { return abandon(result); };
    // An empty batch succeeds without opening a transaction and leaves mapping as it is.
    if (records.isEmpty())
        return result;
    // The inserts below rely on PostgreSQL arrays and unnest, which SQLite does not have.
    if (m_dialect != SqlDialect::Postgres) {
        m_failure = HistoryFailure::Failed;
        return failed();
    }
    if (!begin())
        return failed();
    // Instruments met for the first time in this push: found or added here.
    // Only a committed batch keeps what it found.
    QHash<qint64, qint64> found = mapping;
    for (const PendingRecord &one : records) {
        if (found.contains(one.instrumentId))
            continue;
        const HistoryInstrument from = instruments.value(one.instrumentId);
        // Oldest first, as a merge has them: the record pushed before is
        // older than any that waited.
        QVector<ArchiveRecord> theirs;
        if (const auto before = pushedBefore.constFind(one.instrumentId); before != pushedBefore.cend())
            theirs << *before;
        for (const PendingRecord &other : records) {
            if (other.instrumentId == one.instrumentId)
                theirs << other.record;
        }
        // Describes where the sender saw the instrument. The lookup by host and port must use the
        // sender's computer, not this one; hostOf fills in this machine only when the host is
        // empty.
        const InstrumentSeen seen{from.number, from.lastPort, from.versionText, from.host};
        // The name and the shape matter only when the instrument has to be added; one that is
        // found keeps its own.
        const auto id = instrumentFor(seen, theirs, hostOf(seen), from.name, from.shape);
        if (!id)
            return failed();
        found.insert(one.instrumentId, *id);
    }

    // The records in one statement; those the server holds already are not
    // returned, and get no fields.
    PostgresArray instrumentIds, fieldCodes, bytes, measuredAt, firstRead;
    // One key made of instrument, field codes and bytes. The length of the codes is part of it
    // because codes "ab" with bytes "c" would otherwise give the same key as codes "a" with bytes
    // "bc".
    auto keyOf = [](qint64 instrument, const ArchiveRecord &record) {
        return QByteArray::number(instrument) + '/' + QByteArray::number(record.fieldCodes.size()) + '/'
               + record.fieldCodes + record.bytes;
    };
    // Leads from a returned row back to its place in records. The rows cannot be matched by
    // counting, as skipped ones are missing and RETURNING promises no order.
    QHash<QByteArray, int> index;
    for (int k = 0; k < records.size(); ++k) {
        const PendingRecord &one = records.at(k);
        const qint64 instrument = found.value(one.instrumentId);
        index.insert(keyOf(instrument, one.record), k);
        // The five arrays grow together: entry k of each belongs to the same row, so every record
        // must add to all of them.
        instrumentIds.add(instrument);
        fieldCodes.add(one.record.fieldCodes);
        bytes.add(one.record.bytes);
        measuredAt.add(one.measuredAt);
        firstRead.add(one.firstRead);
    }
    QSqlQuery insert(m_db);
    // unnest lays the arrays side by side and makes one row of each position. The statement keeps
    // five parameters whatever the size of the batch, while one for each value could exceed the
    // number PostgreSQL allows.
    if (!run(insert,
             QStringLiteral("INSERT INTO record (instrument_id, field_codes, bytes, measured_at, first_read) "
                            "SELECT * FROM unnest(?::bigint[], ?::bytea[], ?::bytea[], ?::bigint[], "
                            "?::bigint[]) ON CONFLICT DO NOTHING "
                            "RETURNING id, instrument_id, field_codes, bytes"),
             {instrumentIds.text(), fieldCodes.text(), bytes.text(), measuredAt.text(), firstRead.text()}))
        return failed();

    // Their fields, decoded as a merge decodes them, in one statement more.
    PostgresArray recordIds, positions, codes, fieldBytes, numbers, moments;
    while (insert.next()) {
        const ArchiveRecord record{insert.value(2).toByteArray(), insert.value(3).toByteArray()};
        const int k = index.value(keyOf(insert.value(1).toLongLong(), record), -1);
        if (k < 0)
            continue;
        ++result.added;
        const qint64 id = insert.value(0).toLongLong();
        const QVector<RecordField> fields = DecodeRecord(records.at(k).record);
        for (int position = 0; position < fields.size(); ++position) {
            const RecordField &field = fields.at(position);
            recordIds.add(id);
            // Counted from 1, as bindField stores them, so fields from a push and from a merge
            // look alike.
            positions.add(position + 1);
            codes.add(qint64(quint8(field.code)));
            fieldBytes.add(field.bytes);
            numbers.add(field.number);
            moments.add(field.moment ? std::optional<qint64>(field.moment->toSecsSinceEpoch()) : std::nullopt);
        }
    }
    if (!rowsEnded(insert))
        return failed();
    insert.finish();
    QSqlQuery fields(m_db);
    // When the server held all the records already, the field arrays are empty and the second
    // statement is left out.
    if (result.added > 0
        && !run(fields,
                QStringLiteral("INSERT INTO field (record_id, position, code, bytes, number, moment) "
                               "SELECT * FROM unnest(?::bigint[], ?::integer[], ?::integer[], ?::bytea[], "
                               "?::double precision[], ?::bigint[])"),
                {recordIds.text(), positions.text(), codes.text(), fieldBytes.text(), numbers.text(), moments.text()}))
        return failed();
    if (!commit())
        return failed();
    mapping = found;
    return result;
}

} // namespace tamers2
