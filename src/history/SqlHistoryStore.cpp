// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/SqlHistoryStore.h"

#include <QAtomicInt>
#include <QDir>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSysInfo>
#include <QVariant>

#include "texts/Texts.h"

#include <map>

namespace tamers2 {

namespace {

const QString kSqliteDriver = QStringLiteral("QSQLITE");

QString newConnectionName()
{
    static QAtomicInt counter;
    return QStringLiteral("tamers2-history-%1").arg(counter.fetchAndAddRelaxed(1));
}

QString hostOf(const InstrumentSeen &seen) { return seen.host.isEmpty() ? QSysInfo::machineHostName() : seen.host; }

qint64 nowSeconds() { return QDateTime::currentSecsSinceEpoch(); }

QVariant momentValue(const std::optional<QDateTime> &moment)
{
    return moment ? QVariant(moment->toSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong));
}

QVariant numberValue(const std::optional<double> &number)
{
    return number ? QVariant(*number) : QVariant(QMetaType(QMetaType::Double));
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

} // namespace

HistoryFailure SqlHistoryStore::FailureOf(const QSqlError &error, SqlDialect dialect)
{
    if (error.type() == QSqlError::NoError)
        return HistoryFailure::None;
    switch (dialect) {
    case SqlDialect::Sqlite:
        break;
    case SqlDialect::Postgres:
        return HistoryFailure::Failed;
    }
    bool isNumber = false;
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

std::unique_ptr<SqlHistoryStore> SqlHistoryStore::OpenSqlite(const QString &file, HistoryFailure *failure,
                                                             const Options &options)
{
    *failure = HistoryFailure::None;
    if (!QSqlDatabase::isDriverAvailable(kSqliteDriver)) {
        *failure = HistoryFailure::DriverMissing;
        return nullptr;
    }
    const QFileInfo info(file);
    if (!info.exists() && !QDir().mkpath(info.absolutePath())) {
        *failure = HistoryFailure::CannotCreate;
        return nullptr;
    }
    if (info.exists() && !info.isFile()) {
        *failure = HistoryFailure::CannotCreate;
        return nullptr;
    }
    const QString connection = newConnectionName();
    std::unique_ptr<SqlHistoryStore> store(
        new SqlHistoryStore(QSqlDatabase::addDatabase(kSqliteDriver, connection), SqlDialect::Sqlite, file));
    store->m_db.setDatabaseName(file);
    store->m_db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(options.busyTimeoutMs));
    // A history that cannot be opened because it may only be read says so:
    // SQLite reports it as a file it cannot open.
    auto openFailure = [&info](HistoryFailure kind) {
        const bool writable = QFileInfo(info.absolutePath()).isWritable() && (!info.exists() || info.isWritable());
        if ((kind == HistoryFailure::CannotCreate || kind == HistoryFailure::Failed) && info.exists() && !writable)
            return HistoryFailure::ReadOnly;
        return kind == HistoryFailure::Failed ? HistoryFailure::CannotCreate : kind;
    };
    if (!store->m_db.open()) {
        *failure = openFailure(FailureOf(store->m_db.lastError(), SqlDialect::Sqlite));
        return nullptr;
    }
    // The write-ahead log lets readers go on while a merge writes, and a
    // merge killed half-way leaves the last committed state. A file that is
    // no database fails here, before anything is written to it.
    QSqlQuery pragma(store->m_db);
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

SqlHistoryStore::SqlHistoryStore(QSqlDatabase database, SqlDialect dialect, const QString &location)
    : m_connection(database.connectionName())
    , m_db(database)
    , m_dialect(dialect)
    , m_location(location)
{
}

SqlHistoryStore::~SqlHistoryStore()
{
    m_db.close();
    m_db = QSqlDatabase();
    QSqlDatabase::removeDatabase(m_connection);
}

bool SqlHistoryStore::fail(const QSqlError &error)
{
    m_failure = FailureOf(error, m_dialect);
    if (m_failure == HistoryFailure::None)
        m_failure = HistoryFailure::Failed;
    return false;
}

bool SqlHistoryStore::begin()
{
    // SQLite: take the write lock at once, so a second writer waits for the
    // busy time-out instead of failing when its read turns into a write.
    QSqlQuery query(m_db);
    const QString statement =
        m_dialect == SqlDialect::Sqlite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    return query.exec(statement) || fail(query.lastError());
}

bool SqlHistoryStore::commit()
{
    QSqlQuery query(m_db);
    return query.exec(QStringLiteral("COMMIT")) || fail(query.lastError());
}

void SqlHistoryStore::rollback()
{
    QSqlQuery query(m_db);
    query.exec(QStringLiteral("ROLLBACK"));
}

HistoryFailure SqlHistoryStore::migrate()
{
    auto version = [this]() -> std::optional<int> {
        if (!m_db.tables().contains(QStringLiteral("schema_version")))
            return 0;
        QSqlQuery query(m_db);
        if (!query.exec(QStringLiteral("SELECT version FROM schema_version")) || !query.next()) {
            fail(query.lastError());
            return std::nullopt;
        }
        return query.value(0).toInt();
    };
    m_failure = HistoryFailure::None;
    std::optional<int> current = version();
    if (!current)
        return m_failure;
    if (*current > kHistorySchemaVersion)
        return HistoryFailure::TooNew;
    if (*current == kHistorySchemaVersion)
        return HistoryFailure::None;
    // Under the write lock, again: another program may have migrated meanwhile.
    if (!begin())
        return m_failure;
    current = version();
    if (!current) {
        rollback();
        return m_failure;
    }
    for (int step = *current + 1; step <= kHistorySchemaVersion; ++step) {
        for (const QString &statement : MigrationStatements(step, m_dialect)) {
            QSqlQuery query(m_db);
            if (!query.exec(statement)) {
                fail(query.lastError());
                rollback();
                return m_failure;
            }
        }
    }
    if (!commit()) {
        rollback();
        return m_failure;
    }
    return HistoryFailure::None;
}

std::optional<qint64> SqlHistoryStore::instrumentFor(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                                     const QString &host)
{
    // The instrument that holds one of these records already, newest first.
    QSqlQuery held(m_db);
    held.prepare(QStringLiteral("SELECT r.instrument_id FROM record r JOIN instrument i ON i.id = r.instrument_id "
                                "WHERE i.number = ? AND r.field_codes = ? AND r.bytes = ? LIMIT 1"));
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        held.addBindValue(int(seen.number));
        held.addBindValue(record->fieldCodes);
        held.addBindValue(record->bytes);
        if (!held.exec()) {
            fail(held.lastError());
            return std::nullopt;
        }
        if (held.next())
            return held.value(0).toLongLong();
    }
    QSqlQuery here(m_db);
    here.prepare(QStringLiteral("SELECT id FROM instrument WHERE number = ? AND host = ? AND last_port = ? "
                                "ORDER BY last_seen DESC, id DESC LIMIT 1"));
    here.addBindValue(int(seen.number));
    here.addBindValue(host);
    here.addBindValue(seen.port);
    if (!here.exec()) {
        fail(here.lastError());
        return std::nullopt;
    }
    if (here.next())
        return here.value(0).toLongLong();

    QSqlQuery added(m_db);
    added.prepare(QStringLiteral("INSERT INTO instrument (name, number, version_text, host, last_port, first_seen, "
                                 "last_seen) VALUES (?, ?, ?, ?, ?, ?, ?) RETURNING id"));
    added.addBindValue(Text(TextId::HistoryInstrumentName).arg(seen.number).arg(seen.port));
    added.addBindValue(int(seen.number));
    added.addBindValue(seen.versionText.isNull() ? QStringLiteral("") : seen.versionText);
    added.addBindValue(host);
    added.addBindValue(seen.port);
    added.addBindValue(nowSeconds());
    added.addBindValue(nowSeconds());
    if (!added.exec() || !added.next()) {
        fail(added.lastError());
        return std::nullopt;
    }
    return added.value(0).toLongLong();
}

MergeResult SqlHistoryStore::merge(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                   const std::optional<ArchiveShape> &shape)
{
    m_failure = HistoryFailure::None;
    MergeResult result;
    auto failed = [this, &result]() {
        rollback();
        result.failure = m_failure;
        result.added = 0;
        return result;
    };
    if (!begin())
        return failed();
    const QString host = hostOf(seen);
    const std::optional<qint64> instrument = instrumentFor(seen, records, host);
    if (!instrument)
        return failed();
    result.instrumentId = *instrument;

    const qint64 now = nowSeconds();
    QSqlQuery record(m_db);
    record.prepare(QStringLiteral("INSERT INTO record (instrument_id, field_codes, bytes, measured_at, first_read) "
                                  "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id"));
    // A record's fields go in with one statement: a merge of many records
    // spends its time in the database, not in handing rows over one by one.
    std::map<int, QSqlQuery> fieldInserts;
    auto fieldInsert = [this, &fieldInserts](int count) -> QSqlQuery & {
        auto found = fieldInserts.find(count);
        if (found != fieldInserts.end())
            return found->second;
        QStringList rows;
        for (int k = 0; k < count; ++k)
            rows << QStringLiteral("(?, ?, ?, ?, ?, ?)");
        QSqlQuery query(m_db);
        query.prepare(QStringLiteral("INSERT INTO field (record_id, position, code, bytes, number, moment) VALUES ")
                      + rows.join(QStringLiteral(", ")));
        return fieldInserts.emplace(count, query).first->second;
    };
    for (const ArchiveRecord &one : records) {
        record.addBindValue(*instrument);
        record.addBindValue(one.fieldCodes);
        record.addBindValue(one.bytes);
        record.addBindValue(momentValue(RecordMoment(one)));
        record.addBindValue(now);
        if (!record.exec())
            return fail(record.lastError()), failed();
        if (!record.next())
            continue; // held already
        const qint64 id = record.value(0).toLongLong();
        record.finish();
        ++result.added;
        const QVector<RecordField> fields = DecodeRecord(one);
        if (fields.isEmpty())
            continue;
        QSqlQuery &field = fieldInsert(int(fields.size()));
        for (int position = 0; position < fields.size(); ++position) {
            const RecordField &decoded = fields.at(position);
            field.addBindValue(id);
            field.addBindValue(position + 1);
            field.addBindValue(int(quint8(decoded.code)));
            field.addBindValue(decoded.bytes);
            field.addBindValue(numberValue(decoded.number));
            field.addBindValue(momentValue(decoded.moment));
        }
        if (!field.exec())
            return fail(field.lastError()), failed();
    }

    QSqlQuery update(m_db);
    if (shape) {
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
        update.prepare(QStringLiteral("UPDATE instrument SET version_text = COALESCE(NULLIF(?, ''), version_text), "
                                      "last_port = ?, host = ?, last_seen = ? WHERE id = ?"));
        update.addBindValue(seen.versionText);
        update.addBindValue(seen.port);
        update.addBindValue(host);
        update.addBindValue(now);
    }
    update.addBindValue(*instrument);
    if (!update.exec())
        return fail(update.lastError()), failed();
    if (!commit())
        return failed();
    return result;
}

std::optional<ArchiveShape> SqlHistoryStore::knownShape(const InstrumentSeen &seen)
{
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    // This computer and port first, then the instrument with the number seen last.
    query.prepare(QStringLiteral("SELECT archive_codes, archive_slots FROM instrument WHERE number = ? "
                                 "ORDER BY CASE WHEN host = ? AND last_port = ? THEN 0 ELSE 1 END, "
                                 "last_seen DESC, id DESC LIMIT 1"));
    query.addBindValue(int(seen.number));
    query.addBindValue(hostOf(seen));
    query.addBindValue(seen.port);
    if (!query.exec()) {
        fail(query.lastError());
        return std::nullopt;
    }
    if (!query.next() || query.value(0).isNull() || query.value(1).isNull())
        return std::nullopt;
    return ArchiveShape{query.value(0).toByteArray(), query.value(1).toInt()};
}

bool SqlHistoryStore::holds(quint16 number, const ArchiveRecord &record)
{
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("SELECT 1 FROM record r JOIN instrument i ON i.id = r.instrument_id "
                                 "WHERE i.number = ? AND r.field_codes = ? AND r.bytes = ? LIMIT 1"));
    query.addBindValue(int(number));
    query.addBindValue(record.fieldCodes);
    query.addBindValue(record.bytes);
    if (!query.exec())
        return fail(query.lastError());
    return query.next();
}

std::optional<QVector<HistoryRow>> SqlHistoryStore::rows(const HistoryFilter &filter)
{
    m_failure = HistoryFailure::None;
    QString sql = QStringLiteral("SELECT r.instrument_id, i.name, i.number, r.field_codes, r.bytes, r.measured_at, "
                                 "r.first_read FROM record r JOIN instrument i ON i.id = r.instrument_id WHERE 1 = 1");
    QVariantList values;
    if (filter.number) {
        sql += QStringLiteral(" AND i.number = ?");
        values << int(*filter.number);
    }
    if (filter.instrumentId) {
        sql += QStringLiteral(" AND r.instrument_id = ?");
        values << *filter.instrumentId;
    }
    if (filter.from) {
        sql += QStringLiteral(" AND r.measured_at >= ?");
        values << filter.from->toSecsSinceEpoch();
    }
    if (filter.to) {
        sql += QStringLiteral(" AND r.measured_at < ?");
        values << filter.to->toSecsSinceEpoch();
    }
    // Records are added oldest first in every merge: the key is ring order.
    sql += QStringLiteral(" ORDER BY r.id");
    QSqlQuery query(m_db);
    query.setForwardOnly(true);
    query.prepare(sql);
    for (const QVariant &value : values)
        query.addBindValue(value);
    if (!query.exec()) {
        fail(query.lastError());
        return std::nullopt;
    }
    QVector<HistoryRow> result;
    while (query.next()) {
        HistoryRow row;
        row.instrumentId = query.value(0).toLongLong();
        row.instrumentName = query.value(1).toString();
        row.instrumentNumber = quint16(query.value(2).toInt());
        row.record = {query.value(3).toByteArray(), query.value(4).toByteArray()};
        if (!query.value(5).isNull())
            row.measuredAt = QDateTime::fromSecsSinceEpoch(query.value(5).toLongLong(), Qt::UTC);
        row.firstRead = QDateTime::fromSecsSinceEpoch(query.value(6).toLongLong(), Qt::UTC);
        result << row;
    }
    if (query.lastError().type() != QSqlError::NoError) {
        fail(query.lastError());
        return std::nullopt;
    }
    return result;
}

std::optional<QVector<HistoryInstrument>> SqlHistoryStore::instruments()
{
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
        one.name = query.value(1).toString();
        one.number = quint16(query.value(2).toInt());
        one.versionText = query.value(3).toString();
        one.host = query.value(4).toString();
        one.lastPort = query.value(5).toString();
        if (!query.value(6).isNull() && !query.value(7).isNull())
            one.shape = ArchiveShape{query.value(6).toByteArray(), query.value(7).toInt()};
        result << one;
    }
    return result;
}

bool SqlHistoryStore::renameInstrument(qint64 id, const QString &name)
{
    m_failure = HistoryFailure::None;
    QSqlQuery query(m_db);
    query.prepare(QStringLiteral("UPDATE instrument SET name = ? WHERE id = ?"));
    query.addBindValue(name);
    query.addBindValue(id);
    return query.exec() || fail(query.lastError());
}

} // namespace tamers2
