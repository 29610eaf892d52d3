// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/SqlHistoryStore.h"

#include <QSqlQuery>
#include <QVariant>

#include "texts/Quoting.h"

#include "history/core/MeasurementText.h"
#include "history/sql/HistoryFilterSql.h"
#include "history/sql/HistoryMigration.h"
#include "history/sql/SqliteFile.h"

#include <algorithm>
#include <map>

namespace tamers2 {

namespace {

// Keeps instruments, their archive records, decoded fields, health and gaps in a SQL database, and
// answers queries over them. Opening brings the schema up to date or, for a read-only file, checks
// its version; the merges, notes and queries then share one connection and the failure kept in it.
// Public operations on an open store first clear that failure, so lastFailure() afterwards speaks
// of the latest call. Both merges go through mergeWithin inside a transaction of their own and end
// in a commit or in abandon(). A read of the instrument also derives gaps and a measuring rate
// from what the history held before it, so the order of its steps matters.
const QString kFieldInsert =
    QStringLiteral("INSERT INTO field (record_id, position, code, bytes, number, moment) VALUES %1");
// Must equal the number of columns in kFieldInsert and of values bound in bindField: a record of 3
// fields binds 18 values.
constexpr int kFieldColumns = 6;

// Binds one row of kFieldInsert. Binding is positional, so the calls must follow the column order,
// and the rows of one statement must be bound one after another.
void bindField(QSqlQuery &query, qint64 recordId, int position, const RecordField &field)
{
    query.addBindValue(recordId);
    // The loop in mergeWithin counts from 0, the table from 1.
    query.addBindValue(position + 1);
    // Going through quint8 keeps the stored code within 0 to 255; a byte 0xC8 held in a signed
    // char would otherwise go in as -56.
    query.addBindValue(int(quint8(field.code)));
    query.addBindValue(field.bytes);
    query.addBindValue(NumberValue(field.number));
    query.addBindValue(MomentValue(field.moment));
}

} // namespace

// The way through depends on whether the history may be written: a writable or in-memory one is
// migrated, a read-only file has its schema version compared and is otherwise left alone. Each
// path sets *failure before it returns a store.
std::unique_ptr<SqlHistoryStore> SqlHistoryStore::OpenSqlite(const QString &file, HistoryFailure *failure,
                                                             const Options &options)
{
    SqliteOpening opened = OpenSqliteFile(file, options, failure);
    if (!opened.connection)
        return nullptr;
    std::unique_ptr<SqlHistoryStore> store(
        new SqlHistoryStore(std::move(opened.connection), HistoryLocation::File(file)));
    // An in-memory history is migrated even under ReadOnly: it stands for a file that is absent or
    // empty, so it has no tables to query yet, and making them touches no file.
    if (opened.inMemory || options.access == Access::ReadWrite) {
        *failure = MigrateHistory(*store->m_connection, opened.unmarked);
        if (*failure != HistoryFailure::None)
            return nullptr;
        return store;
    }
    // An older schema passes here, as a read-only file cannot be brought up to date; a newer one
    // is refused as TooNew. With no version to be read, the connection's own failure is the
    // answer.
    const std::optional<int> version = HistorySchemaVersion(*store->m_connection);
    *failure = !version ? store->m_connection->failure()
                        : (*version > kHistorySchemaVersion ? HistoryFailure::TooNew : HistoryFailure::None);
    if (*failure != HistoryFailure::None)
        return nullptr;
    return store;
}

HistoryFailure SqlHistoryStore::CheckSqlite(const QString &file)
{
    HistoryFailure failure = HistoryFailure::None;
    Options options;
    options.access = Access::ReadOnly;
    const std::unique_ptr<SqlHistoryStore> store = OpenSqlite(file, &failure, options);
    if (!store)
        return failure;
    // The store must outlive the check: when the check does not pass, the result is the failure
    // kept in the store's connection.
    return SqliteSound(*store->m_connection, QStringLiteral("PRAGMA integrity_check")) ? HistoryFailure::None
                                                                                       : store->lastFailure();
}

// The parameter is empty once moved from, so the helpers take their reference from m_connection.
// That needs m_connection declared before them in the class, since members are initialised in
// order of declaration.
SqlHistoryStore::SqlHistoryStore(std::unique_ptr<SqlConnection> connection, const HistoryLocation &location)
    : m_connection(std::move(connection))
    , m_sql(*m_connection)
    , m_identity(*m_connection)
    , m_outbox(*m_connection)
    , m_location(location)
{
}

// Members go in reverse order of declaration, so the helpers that refer to the connection are
// destroyed before it.
SqlHistoryStore::~SqlHistoryStore() = default;

// An instrument id found before the failure stays in the result, even if its row was rolled back,
// so a caller must look at the failure first.
MergeResult SqlHistoryStore::abandon(MergeResult result)
{
    m_sql.rollback();
    result.failure = m_connection->failure();
    result.added = 0;
    return result;
}

// Wraps mergeWithin in a transaction, so the records, their fields and the instrument's row are
// kept together or not at all. Unlike mergeRead it looks for no gap and leaves the rate as it was.
MergeResult SqlHistoryStore::merge(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                   const std::optional<ArchiveShape> &shape)
{
    const SqlConnection::Watched watched(*m_connection);
    // A failure left by an earlier call would make the failed() checks in mergeWithin give up a
    // merge that went well.
    m_connection->setFailure(HistoryFailure::None);
    MergeResult result;
    if (!m_sql.begin())
        return abandon(result);
    if (!mergeWithin(seen, records, shape, result))
        return abandon(result);
    // Records not read from the ring now (an import: a snapshot taken
    // later, a table) may be newer than the slot a later gap's bound counts
    // from: the bound no longer knows where the ring stood.
    QSqlQuery forget(m_connection->database());
    // While the slot is NULL, gapOf computes no lower bound; the next mergeRead that knows its
    // newest slot stores one again. A merge that added nothing leaves the slot as it is.
    if (result.added > 0
        && !m_sql.run(forget, QStringLiteral("UPDATE instrument_health SET newest_slot = NULL WHERE instrument_id = ?"),
                      {result.instrumentId}))
        return abandon(result);
    // A failed commit is treated like a failed statement: nothing was kept, so the count of added
    // records goes back to 0.
    if (!m_sql.commit())
        return abandon(result);
    return result;
}

// Works in a fixed order: the text twins are looked up first because they help to choose the
// instrument, and the instrument must be known before a record can be upgraded or inserted. The
// instrument's own row is updated last.
bool SqlHistoryStore::mergeWithin(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                  const std::optional<ArchiveShape> &shape, MergeResult &result)
{
    // Lets an error path record the failure and return false in one comma expression, whatever
    // fail() itself returns.
    auto failed = []() { return false; };
    // The moments run parallel to the records: index k is the same record in both, for the twin
    // search, the upgrade and the insert.
    QVector<QVariant> moments;
    moments.reserve(records.size());
    for (const ArchiveRecord &one : records)
        moments << MomentValue(RecordMoment(one));
    const std::optional<InstrumentIdentity::TextTwins> twins = m_identity.textTwins(seen.number, records, moments);
    if (!twins)
        return failed();
    const QString host = HostOf(seen);
    const std::optional<qint64> instrument =
        m_identity.instrumentFor(seen, records, host, QString(), std::nullopt, twins->holder);
    if (!instrument)
        return failed();
    result.instrumentId = *instrument;

    // Taken once, so the records added by one merge share the same first_read, which is also the
    // last_seen of an instrument just read.
    const qint64 now = NowSeconds();
    // RETURNING gives a row just when the record was inserted; a conflict gives none. This tells a
    // new record from one already held without a second query.
    QSqlQuery record(m_connection->database());
    record.prepare(QStringLiteral("INSERT INTO record (instrument_id, field_codes, bytes, measured_at, first_read) "
                                  "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id"));
    // A text record of the same instrument showing the same cells is this
    // record: it takes the instrument's bytes in place, keeping its id and
    // first read, unless the history holds those bytes already.
    QSqlQuery upgrade(m_connection->database());
    QSqlQuery dropFields(m_connection->database());
    // Without twins the loop below does not reach these two statements, so they are prepared only
    // when there are some.
    if (!twins->byRecord.isEmpty()) {
        upgrade.prepare(QStringLiteral("UPDATE record SET field_codes = ?, bytes = ?, measured_at = ? WHERE id = ? "
                                       "AND NOT EXISTS (SELECT 1 FROM record h WHERE h.instrument_id = ? "
                                       "AND h.field_codes = ? AND h.bytes = ?)"));
        dropFields.prepare(QStringLiteral("DELETE FROM field WHERE record_id = ?"));
    }
    // A record's fields go in with one statement: a merge of many records
    // spends its time in the database, not in handing rows over one by one.
    std::map<int, QSqlQuery> fieldInserts;
    // A record that decodes to no fields counts as success, because an INSERT without a row of
    // values would not be valid SQL. Otherwise the fields of one record make one statement, with a
    // group of placeholders for each field.
    auto addFields = [&](qint64 id, const ArchiveRecord &one) {
        const QVector<RecordField> fields = DecodeRecord(one);
        if (fields.isEmpty())
            return true;
        QSqlQuery &field = m_sql.batchInsert(fieldInserts, kFieldInsert, kFieldColumns, int(fields.size()));
        for (int position = 0; position < fields.size(); ++position)
            bindField(field, id, position, fields.at(position));
        return field.exec() || m_connection->fail(field.lastError());
    };
    for (int k = 0; k < records.size(); ++k) {
        const ArchiveRecord &one = records.at(k);
        const auto twin = twins->byRecord.constFind(k);
        // A twin kept under another instrument is left as it is, and the record is inserted for
        // this instrument like one without a twin.
        if (twin != twins->byRecord.cend() && twin->instrumentId == *instrument) {
            // Codes and bytes are bound twice: first as the new values, then, after the twin's id
            // and the instrument, for the NOT EXISTS that looks for a record already holding them.
            for (const QVariant &value :
                 {QVariant(one.fieldCodes), QVariant(one.bytes), moments.at(k), QVariant(twin->recordId),
                  QVariant(*instrument), QVariant(one.fieldCodes), QVariant(one.bytes)})
                upgrade.addBindValue(value);
            if (!upgrade.exec())
                return m_connection->fail(upgrade.lastError()), failed();
            if (upgrade.numRowsAffected() == 0)
                continue; // held by its bytes already
            // The fields decoded from the text record would otherwise stay beside those decoded
            // from the instrument's bytes.
            dropFields.addBindValue(twin->recordId);
            if (!dropFields.exec())
                return m_connection->fail(dropFields.lastError()), failed();
            if (!addFields(twin->recordId, one))
                return failed();
            // An upgraded record is not counted as added, which also keeps gapOf from taking the
            // ring for wholly new.
            continue;
        }
        record.addBindValue(*instrument);
        record.addBindValue(one.fieldCodes);
        record.addBindValue(one.bytes);
        record.addBindValue(moments.at(k));
        record.addBindValue(now);
        if (!record.exec())
            return m_connection->fail(record.lastError()), failed();
        // No row means either a conflict or a failed statement, so the failure is checked before
        // the record is passed over as held.
        const bool inserted = m_sql.nextRow(record);
        if (m_connection->failed())
            return failed();
        if (!inserted)
            continue; // held already
        const qint64 id = record.value(0).toLongLong();
        // The id is read first because finish() discards the row; it also frees the prepared
        // statement for the next record.
        record.finish();
        ++result.added;
        if (!addFields(id, one))
            return failed();
    }

    // The three statements differ in how much they may overwrite, but each has the instrument's id
    // as its last placeholder, so that is bound once after the branches.
    QSqlQuery update(m_connection->database());
    // An import leaves port, host and last_seen alone, as the instrument was not seen now. In SQL
    // the right-hand sides of an UPDATE read the old row, so archive_slots still finds
    // archive_codes NULL although the same statement sets it, and codes and slots are filled as a
    // pair.
    if (seen.file) {
        // Only what the history did not know yet: a new instrument's shape.
        update.prepare(QStringLiteral("UPDATE instrument SET "
                                      "version_text = CASE WHEN version_text = '' THEN ? ELSE version_text END, "
                                      "archive_codes = CASE WHEN archive_codes IS NULL THEN ? ELSE archive_codes END, "
                                      "archive_slots = CASE WHEN archive_codes IS NULL THEN ? ELSE archive_slots END "
                                      "WHERE id = ?"));
        // Qt binds a null QString as SQL NULL, which a later merge's test for an empty
        // version_text would not match.
        update.addBindValue(seen.versionText.isNull() ? QStringLiteral("") : seen.versionText);
        update.addBindValue(shape ? QVariant(shape->fieldCodes) : QVariant(QMetaType(QMetaType::QByteArray)));
        update.addBindValue(shape ? QVariant(shape->recordCount) : QVariant(QMetaType(QMetaType::Int)));
    } else if (shape) {
        // An empty version text becomes NULL through NULLIF, and COALESCE then keeps the stored
        // one. A shape just read replaces the stored shape, unlike in an import.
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
        // Without a shape the stored codes and slots stay, so knownShape can still answer from an
        // earlier read.
        update.prepare(QStringLiteral("UPDATE instrument SET version_text = COALESCE(NULLIF(?, ''), version_text), "
                                      "last_port = ?, host = ?, last_seen = ? WHERE id = ?"));
        update.addBindValue(seen.versionText);
        update.addBindValue(seen.port);
        update.addBindValue(host);
        update.addBindValue(now);
    }
    update.addBindValue(*instrument);
    if (!update.exec())
        return m_connection->fail(update.lastError()), failed();
    return true;
}

// Adds to a merge what only a read of the instrument can tell: a gap since the last read, the
// measuring rate, the clock offset and the newest slot. All of it shares the merge's transaction,
// so the health row cannot move on without the records.
ReadMerge SqlHistoryStore::mergeRead(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                     const ArchiveShape &shape, const ReadFacts &facts)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    ReadMerge read;
    // Drops a gap or rate already worked out along with the rolled-back merge, so a failed read
    // reports neither.
    auto failed = [this, &read]() { return ReadMerge{abandon(read.merged), std::nullopt, std::nullopt}; };
    if (!m_sql.begin())
        return failed();
    QSqlQuery query(m_connection->database());
    // Has to come before the merge, because gapOf tells old records from new ones by this id. If
    // it is 500 and the merge adds 501 to 620, gapOf looks for earlier records up to 500. COALESCE
    // makes it 0 for an empty table.
    if (!m_sql.run(query, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM record"), {}) || !query.next())
        return m_connection->fail(query.lastError()), failed();
    const qint64 lastIdBefore = query.value(0).toLongLong();
    query.finish();
    if (!mergeWithin(seen, records, shape, read.merged))
        return failed();
    // The outer optional is empty when a query failed, the inner one when there is no gap.
    const auto gap = gapOf(facts, records, shape, read.merged, lastIdBefore);
    if (!gap)
        return failed();
    read.gap = *gap;

    // The rate as sums that halve with every read: the last few reads count.
    const qint64 now = NowSeconds();
    const qint64 id = read.merged.instrumentId;
    if (!m_sql.run(query,
                   QStringLiteral("SELECT last_read, rate_records, rate_seconds FROM instrument_health "
                                  "WHERE instrument_id = ?"),
                   {id}))
        return failed();
    double rateRecords = 0;
    double rateSeconds = 0;
    // No row means a first read, and both sums stay 0. A row without last_read can come from
    // noteFailure; it gives no interval to measure, so its sums are kept unchanged.
    if (m_sql.nextRow(query)) {
        rateRecords = query.value(1).toDouble();
        rateSeconds = query.value(2).toDouble();
        if (!query.value(0).isNull()) {
            // With sums of 40 records and 7200 seconds, a read 3600 seconds after the last that
            // adds 10 gives 30 records and 7200 seconds, so 15 per hour. Records known to be lost
            // count too, since they were measured.
            rateRecords = rateRecords / 2 + read.merged.added + (read.gap ? read.gap->atLeast : 0);
            // A computer clock set back since the last read adds no time instead of a negative
            // one.
            rateSeconds = rateSeconds / 2 + double(std::max<qint64>(0, now - query.value(0).toLongLong()));
        }
    } else if (m_connection->failed()) {
        return failed();
    }
    query.finish();
    // Until two reads lie apart in time there is nothing to divide by, and the rate stays unset.
    if (rateSeconds > 0)
        read.perHour = rateRecords * 3600 / rateSeconds;
    // The stored clock offset survives a read that brought none, but newest_slot is replaced even
    // by NULL: an old slot would make the next bound count from the wrong read. The columns of the
    // last failure are not touched.
    if (!m_sql.run(query,
                   QStringLiteral("INSERT INTO instrument_health (instrument_id, last_read, clock_offset, newest_slot, "
                                  "rate_records, rate_seconds) VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (instrument_id) "
                                  "DO UPDATE SET last_read = excluded.last_read, "
                                  "clock_offset = COALESCE(excluded.clock_offset, instrument_health.clock_offset), "
                                  "newest_slot = excluded.newest_slot, rate_records = excluded.rate_records, "
                                  "rate_seconds = excluded.rate_seconds"),
                   {id, now,
                    facts.clockOffsetS ? QVariant(*facts.clockOffsetS) : QVariant(QMetaType(QMetaType::LongLong)),
                    facts.newestSlot >= 0 ? QVariant(facts.newestSlot) : QVariant(QMetaType(QMetaType::Int)),
                    rateRecords, rateSeconds}))
        return failed();
    if (read.gap
        && !m_sql.run(query,
                      QStringLiteral("INSERT INTO gap (instrument_id, after_moment, before_moment, at_least, found_at) "
                                     "VALUES (?, ?, ?, ?, ?)"),
                      {id, MomentValue(read.gap->after), MomentValue(read.gap->before), read.gap->atLeast, now}))
        return failed();
    if (!m_sql.commit())
        return failed();
    // Set after the commit, from the same moment that was stored as found_at.
    if (read.gap)
        read.gap->foundAt = QDateTime::fromSecsSinceEpoch(now, Qt::UTC);
    return read;
}

// Infers lost records: if the ring held nothing the history knew, although the history knew the
// instrument, measurements between the two reads may have been overwritten.
std::optional<std::optional<HistoryGap>> SqlHistoryStore::gapOf(const ReadFacts &facts,
                                                                const QVector<ArchiveRecord> &records,
                                                                const ArchiveShape &shape, const MergeResult &merged,
                                                                qint64 lastIdBefore)
{
    // Every record of the ring new, none a text twin taken in place.
    const std::optional<HistoryGap> none;
    // If 120 records were read and 119 added, one was held already or taken as a twin, so the read
    // meets the history and no gap is reported.
    if (!facts.wholeRingNew || records.isEmpty() || merged.added != records.size())
        return none;
    // The bounds by the records' times, not by their order: an instrument
    // that measures during the walk back overwrites the oldest slots before
    // they are read, so the records read last (and kept first) are the newest.
    QSqlQuery query(m_connection->database());
    // EXISTS is asked apart from MAX because older records may have no time: MAX is then NULL
    // although the instrument is not new. The LEFT JOIN keeps an instrument that has no health row
    // yet.
    if (!m_sql.run(query,
                   QStringLiteral(
                       "SELECT (SELECT MAX(r.measured_at) FROM record r WHERE r.instrument_id = i.id AND r.id <= ?), "
                       "i.name, i.number, h.newest_slot, "
                       "EXISTS (SELECT 1 FROM record r WHERE r.instrument_id = i.id AND r.id <= ?) "
                       "FROM instrument i LEFT JOIN instrument_health h ON h.instrument_id = i.id WHERE i.id = ?"),
                   {lastIdBefore, lastIdBefore, merged.instrumentId}))
        return std::nullopt;
    if (!m_sql.nextRow(query) || !query.value(4).toBool()) {
        if (m_connection->failed())
            return std::nullopt;
        return none; // new to the history: nothing could be lost
    }
    HistoryGap gap;
    gap.instrumentId = merged.instrumentId;
    if (!query.value(0).isNull())
        gap.after = QDateTime::fromSecsSinceEpoch(query.value(0).toLongLong(), Qt::UTC);
    // Takes the earliest time among the new records and skips those without one; if none has a
    // time, the bound stays unset.
    for (const ArchiveRecord &record : records) {
        const std::optional<QDateTime> when = RecordMoment(record);
        if (when && (!gap.before || *when < *gap.before))
            gap.before = when;
    }
    gap.instrumentName = BoundedName(query.value(1).toString());
    gap.number = quint16(query.value(2).toInt());
    const int ringSize = shape.recordCount;
    // In a ring of 100, going from slot 95 to slot 5 gives -90 % 100 = -90, then 10. With the
    // whole ring new, at least 110 were measured and 100 remain, so at least 10 are lost. Further
    // full turns leave no trace in the slots, hence a lower bound. Adding ringSize is needed
    // because % keeps the sign of the dividend.
    if (!query.value(3).isNull() && facts.newestSlot >= 0 && ringSize > 0)
        gap.atLeast = ((facts.newestSlot - query.value(3).toInt()) % ringSize + ringSize) % ringSize;
    return std::optional<HistoryGap>(gap);
}

// Stores the latest failure for the instrument last seen with this number on this computer and
// port, replacing the one before.
bool SqlHistoryStore::noteFailure(const InstrumentSeen &seen, const QString &why)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection->database());
    if (!m_sql.run(query,
                   QStringLiteral("SELECT id FROM instrument WHERE number = ? AND host = ? AND last_port = ? "
                                  "ORDER BY last_seen DESC, id DESC LIMIT 1"),
                   {int(seen.number), HostOf(seen), seen.port}))
        return false;
    // An instrument the history does not know has no row to hang the failure on; that counts as
    // success, and nothing is written.
    if (!m_sql.nextRow(query))
        return !m_connection->failed();
    const qint64 id = query.value(0).toLongLong();
    query.finish();
    // A new health row made here has no last_read, which mergeRead takes as no interval to
    // measure. An existing row keeps its read and rate columns.
    return m_sql.run(query,
                     QStringLiteral("INSERT INTO instrument_health (instrument_id, last_failure_at, last_failure) "
                                    "VALUES (?, ?, ?) ON CONFLICT (instrument_id) DO UPDATE SET "
                                    "last_failure_at = excluded.last_failure_at, last_failure = excluded.last_failure"),
                     {id, NowSeconds(), why});
}

// Builds the query from fixed pieces of SQL and binds the filter's values, which must be appended
// in the same order as their placeholders. The condition 1 = 1 lets each piece start with AND.
std::optional<QVector<HistoryGap>> SqlHistoryStore::gaps(const HistoryFilter &filter)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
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
        // The start is inclusive and the end exclusive. A gap from 100 to 200 meets a period from
        // 150 to 180, as 200 >= 150 and 100 < 180. A gap without a later bound drops out here,
        // since a comparison with NULL is not true.
        sql += QStringLiteral(" AND g.before_moment >= ?");
        values << filter.from->toSecsSinceEpoch();
    }
    if (filter.to) {
        // A gap without an earlier bound is placed by its later one.
        sql += QStringLiteral(" AND COALESCE(g.after_moment, g.before_moment) < ?");
        values << filter.to->toSecsSinceEpoch();
    }
    sql += QStringLiteral(" ORDER BY g.id");
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!m_sql.run(query, sql, values))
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
    // next() returns false at the end and on an error alike; this check keeps a list cut short
    // from passing as complete.
    if (!m_sql.rowsEnded(query))
        return std::nullopt;
    return result;
}

// Starts from the instrument table with left joins, so instruments without a health row or without
// records are listed too, with the missing values unset or 0.
std::optional<QVector<InstrumentHealth>> SqlHistoryStore::health(std::optional<qint64> instrumentId)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    // Narrowing the inner query as well spares counting the records of other instruments. Only
    // fixed text goes in through arg().
    const QString one = instrumentId ? QStringLiteral(" WHERE instrument_id = ?") : QString();
    const QString sql = QStringLiteral("SELECT i.id, i.name, i.number, i.last_port, h.last_read, h.last_failure_at, "
                                       "h.last_failure, h.clock_offset, h.rate_records, h.rate_seconds, s.n, s.timed, "
                                       "s.first, s.last FROM instrument i "
                                       "LEFT JOIN instrument_health h ON h.instrument_id = i.id "
                                       "LEFT JOIN (SELECT instrument_id, COUNT(*) AS n, COUNT(measured_at) AS timed, "
                                       "MIN(measured_at) AS first, MAX(measured_at) AS last FROM record%1 "
                                       "GROUP BY instrument_id) s ON s.instrument_id = i.id%2 ORDER BY i.id")
                            .arg(one, instrumentId ? QStringLiteral(" WHERE i.id = ?") : QString());
    QVariantList values;
    // The id is bound twice, once for the inner query and once for the outer.
    if (instrumentId)
        values << *instrumentId << *instrumentId;
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!m_sql.run(query, sql, values))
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
        // A NULL from a missing health row reads as 0, so the rate stays unset and nothing is
        // divided by zero.
        if (query.value(9).toDouble() > 0)
            health.perHour = query.value(8).toDouble() * 3600 / query.value(9).toDouble();
        health.records = query.value(10).toLongLong();
        // COUNT(measured_at) leaves out records without a time, which tell nothing about the pace.
        // With 11 timed records over 864000 seconds, perDay is 10 * 86400 / 864000 = 1.
        const qint64 timed = query.value(11).toLongLong();
        const qint64 span = query.value(13).toLongLong() - query.value(12).toLongLong();
        // From the first measurement to the last: n records, n - 1 intervals.
        if (timed >= 2 && span > 0)
            health.perDay = double(timed - 1) * 86400 / double(span);
        result << health;
    }
    if (!m_sql.rowsEnded(query))
        return std::nullopt;
    return result;
}

// An unknown shape and a failed query both give nothing; lastFailure() tells them apart.
std::optional<ArchiveShape> SqlHistoryStore::knownShape(const InstrumentSeen &seen)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection->database());
    // This computer and port first, then the instrument with the number seen last.
    if (!m_sql.run(query,
                   QStringLiteral("SELECT archive_codes, archive_slots FROM instrument WHERE number = ? "
                                  "ORDER BY CASE WHEN host = ? AND last_port = ? THEN 0 ELSE 1 END, "
                                  "last_seen DESC, id DESC LIMIT 1"),
                   {int(seen.number), HostOf(seen), seen.port}))
        return std::nullopt;
    // Codes and slot count are of use only together, so a row lacking either counts as unknown.
    // The search does not go on to another instrument with the same number.
    if (!m_sql.nextRow(query) || query.value(0).isNull() || query.value(1).isNull())
        return std::nullopt;
    return ArchiveShape{query.value(0).toByteArray(), query.value(1).toInt()};
}

// Compares codes and bytes exactly, across all instruments with this number. False also stands for
// a failed query, so lastFailure() has to be asked.
bool SqlHistoryStore::holds(quint16 number, const ArchiveRecord &record)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection->database());
    return m_sql.run(query,
                     QStringLiteral("SELECT 1 FROM record r JOIN instrument i ON i.id = r.instrument_id "
                                    "WHERE i.number = ? AND r.field_codes = ? AND r.bytes = ? LIMIT 1"),
                     {int(number), record.fieldCodes, record.bytes})
           && m_sql.nextRow(query);
}

// Returns the filtered records with their raw codes and bytes, not the decoded fields. measuredAt
// stays unset for a record without a time.
std::optional<QVector<HistoryRow>> SqlHistoryStore::rows(const HistoryFilter &filter)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QString sql = QStringLiteral("SELECT r.instrument_id, i.name, i.number, r.field_codes, r.bytes, r.measured_at, "
                                 "r.first_read FROM record r JOIN instrument i ON i.id = r.instrument_id WHERE 1 = 1");
    QVariantList values;
    // The conditions are joined with AND to the 1 = 1 above; values has to hold one entry for each
    // placeholder, in the same order.
    sql += HistoryFilterConditions(filter, values);
    // Records are added oldest first in every merge: the key is ring order.
    sql += QStringLiteral(" ORDER BY r.id");
    QSqlQuery query(m_connection->database());
    query.setForwardOnly(true);
    if (!m_sql.run(query, sql, values))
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
    if (!m_sql.rowsEnded(query))
        return std::nullopt;
    return result;
}

std::optional<QVector<HistoryInstrument>> SqlHistoryStore::instruments()
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection->database());
    // Executed directly, as there are no values to bind, so the error has to be handed to the
    // connection here for lastFailure() to report it.
    if (!query.exec(QStringLiteral("SELECT id, name, number, version_text, host, last_port, archive_codes, "
                                   "archive_slots FROM instrument ORDER BY id"))) {
        m_connection->fail(query.lastError());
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
        // The shape is set only when both of its parts are stored.
        if (!query.value(6).isNull() && !query.value(7).isNull())
            one.shape = ArchiveShape{query.value(6).toByteArray(), query.value(7).toInt()};
        result << one;
    }
    if (!m_sql.rowsEnded(query))
        return std::nullopt;
    return result;
}

// The name is bounded before it is stored, as it is on reading. An id that matches no instrument
// changes no row, and that is not reported as a failure here.
bool SqlHistoryStore::renameInstrument(qint64 id, const QString &name)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection->database());
    return m_sql.run(query, QStringLiteral("UPDATE instrument SET name = ? WHERE id = ?"), {BoundedName(name), id});
}

} // namespace tamers2
