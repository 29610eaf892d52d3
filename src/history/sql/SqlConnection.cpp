// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/SqlConnection.h"

#include <QAtomicInt>

namespace tamers2 {

namespace {

QString newConnectionName()
{
    // Qt keeps connections by name for the whole process, and adding a name again replaces the
    // earlier connection. The counter is atomic so that threads opening histories at once get
    // different names.
    static QAtomicInt counter;
    return QStringLiteral("tamers2-history-%1").arg(counter.fetchAndAddRelaxed(1));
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
    // Prefixes stand for groups of states. "57P" is spelled out because 57014, handled below, also
    // begins with 57 but leaves the connection usable.
    if (state.isEmpty() || state.startsWith(QLatin1String("08")) || state.startsWith(QLatin1String("57P")))
        return HistoryFailure::Unreachable;
    if (state.startsWith(QLatin1String("28")) || state == QLatin1String("3D000"))
        return HistoryFailure::LoginRefused;
    if (state == QLatin1String("42501") || state == QLatin1String("25006"))
        return HistoryFailure::NotPermitted;
    if (state == QLatin1String("53100"))
        return HistoryFailure::DiskFull;
    // Besides a lock not granted, this takes in transactions rolled back over a conflict or
    // deadlock.
    if (state == QLatin1String("55P03") || state.startsWith(QLatin1String("40")))
        return HistoryFailure::Locked;
    if (state == QLatin1String("57014")) // statement_timeout
        return HistoryFailure::NoAnswer;
    return HistoryFailure::Failed;
}

} // namespace

SqlConnection::SqlConnection(const QString &driver, SqlDialect dialect)
    : m_name(newConnectionName())
    , m_db(QSqlDatabase::addDatabase(driver, m_name))
    , m_dialect(dialect)
{
}

SqlConnection::~SqlConnection()
{
    m_db.close();
    // Qt wants no handle left on a connection when it is removed, so the member is emptied first.
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_name);
}

HistoryFailure SqlConnection::FailureOf(const QSqlError &error, SqlDialect dialect)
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
    // SQLite's extended codes carry the primary one in the low byte: 261 & 0xFF is 5, kBusy, and
    // so Locked.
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

// Never leaves the failure at None, even for an error that says nothing, so failed() holds
// afterwards.
bool SqlConnection::fail(const QSqlError &error)
{
    m_failure = FailureOf(error, m_dialect);
    // Once the driver has given up a lost server connection, Qt refuses
    // every statement without an error of its own.
    const bool lost = m_dialect == SqlDialect::Postgres && (!m_db.isOpen() || m_db.isOpenError());
    if (m_failure == HistoryFailure::None)
        m_failure = lost ? HistoryFailure::Unreachable : HistoryFailure::Failed;
    // Comes last because a cut connection looks like a lost one, and the cut is the real cause.
    if (m_watch && m_watch->cut())
        m_failure = HistoryFailure::NoAnswer;
    return false;
}

SqlConnection::Watched::Watched(SqlConnection &connection)
    : m_connection(connection)
{
    // Only the outermost call arms the watch, so nested calls share its time limit. The depth is
    // counted only while there is a watch, so setWatch belongs before the first Watched.
    if (!connection.m_watch || connection.m_watchDepth++ > 0)
        return;
    connection.m_watch->arm(connection.m_db);
}

SqlConnection::Watched::~Watched()
{
    // With two nested calls the depth goes 1, 2, 1, 0, and the watch is disarmed at 0.
    if (!m_connection.m_watch || --m_connection.m_watchDepth > 0)
        return;
    m_connection.m_watch->disarm();
    // A call that finished without a failure stays successful even if the watch cut the
    // connection.
    if (m_connection.m_watch->cut() && m_connection.m_failure != HistoryFailure::None)
        m_connection.m_failure = HistoryFailure::NoAnswer;
}

} // namespace tamers2
