// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/ServerHistoryStore.h"

#include <QSqlQuery>
#include <QVariant>

#include "history/server/PostgresArray.h"
#include "history/server/ServerConnection.h"
#include "history/sql/HistoryMigration.h"

namespace tamers2 {

// Opens the history on a PostgreSQL server and takes in batches of records pushed from another
// history. OpenServer connects, builds the store around the connection, sets the session's
// time-outs, then migrates the tables; a failure on the way gives null. acceptPush resolves each
// pushed instrument to an id here, inserts the records as arrays in one statement, and writes
// fields just for the rows that statement returned, all in one transaction. The connection's
// watch, which setBound reaches through the pointer OpenServer stores, bounds the calls.
std::unique_ptr<ServerHistoryStore> ServerHistoryStore::OpenServer(const ServerAddress &address,
                                                                   HistoryFailure *failure, const Options &options)
{
    ServerOpening opened = OpenServerConnection(address, options, failure);
    if (!opened.connection)
        return nullptr;
    std::unique_ptr<ServerHistoryStore> store(new ServerHistoryStore(std::move(opened.connection), address));
    store->m_watch = opened.watch;
    {
        const SqlConnection::Watched watched(store->connection());
        // A writer waits for another one as long as a SQLite writer would,
        // and no statement runs longer than its answer may take.
        QSqlQuery wait(store->connection().database());
        // Both settings last for the session and count in milliseconds: an answerTimeoutMs of
        // 15000 has the server end a statement after 15 s. Set before the migration, they bound
        // its statements too.
        if (!wait.exec(QStringLiteral("SET lock_timeout = %1").arg(options.busyTimeoutMs))
            || !wait.exec(QStringLiteral("SET statement_timeout = %1").arg(options.answerTimeoutMs))) {
            store->connection().fail(wait.lastError());
            *failure = store->lastFailure();
            return nullptr;
        }
        *failure = MigrateHistory(store->connection(), false);
    }
    if (*failure != HistoryFailure::None)
        return nullptr;
    return store;
}

// Leaves m_watch null: OpenServer fills it right after, and setBound needs it set, so that step
// must come before the store is handed out.
ServerHistoryStore::ServerHistoryStore(std::unique_ptr<SqlConnection> connection, const ServerAddress &address)
    : SqlHistoryStore(std::move(connection), HistoryLocation::Server(address))
    , m_serverKey(ServerHistoryKey(address))
{
}

ServerHistoryStore::~ServerHistoryStore() = default;

void ServerHistoryStore::setBound(QDeadlineTimer deadline) { m_watch->setBound(deadline); }

// Works on a copy of `mapping` and hands it back after the commit, so a batch that fails leaves
// the caller's ids as they were. An empty batch returns at once, without a transaction.
MergeResult ServerHistoryStore::acceptPush(const QVector<PendingRecord> &records,
                                           const QHash<qint64, HistoryInstrument> &instruments,
                                           const QHash<qint64, ArchiveRecord> &pushedBefore,
                                           QHash<qint64, qint64> &mapping)
{
    const SqlConnection::Watched watched(connection());
    connection().setFailure(HistoryFailure::None);
    MergeResult result;
    auto failed = [this, &result]() { return abandon(result); };
    if (records.isEmpty())
        return result;
    if (!statements().begin())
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
        const InstrumentSeen seen{from.number, from.lastPort, from.versionText, from.host};
        const auto id = identity().instrumentFor(seen, theirs, HostOf(seen), from.name, from.shape);
        if (!id)
            return failed();
        found.insert(one.instrumentId, *id);
    }

    // The records in one statement; those the server holds already are not
    // returned, and get no fields.
    PostgresArray instrumentIds, fieldCodes, bytes, measuredAt, firstRead;
    // The length of the field codes marks where they end and the bytes begin: for instrument 7,
    // codes AB with byte C give 7/2/ABC, while codes A with bytes BC give 7/1/ABC.
    auto keyOf = [](qint64 instrument, const ArchiveRecord &record) {
        return QByteArray::number(instrument) + '/' + QByteArray::number(record.fieldCodes.size()) + '/'
               + record.fieldCodes + record.bytes;
    };
    QHash<QByteArray, int> index;
    for (int k = 0; k < records.size(); ++k) {
        const PendingRecord &one = records.at(k);
        const qint64 instrument = found.value(one.instrumentId);
        // Two pushed instruments may map to one id here, so equal keys can occur. The last
        // position wins, and either would do, as equal keys mean equal codes and bytes.
        index.insert(keyOf(instrument, one.record), k);
        // The five arrays grow in step, one element a record: unnest pairs them by position and
        // would fill up a shorter one with nulls.
        instrumentIds.add(instrument);
        fieldCodes.add(one.record.fieldCodes);
        bytes.add(one.record.bytes);
        measuredAt.add(one.measuredAt);
        firstRead.add(one.firstRead);
    }
    QSqlQuery insert(connection().database());
    if (!statements().run(
            insert,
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
        // RETURNING promises no order and leaves out the skipped rows, so a row is matched to its
        // record by content, not by position.
        const int k = index.value(keyOf(insert.value(1).toLongLong(), record), -1);
        if (k < 0)
            continue;
        ++result.added;
        const qint64 id = insert.value(0).toLongLong();
        const QVector<RecordField> fields = DecodeRecord(records.at(k).record);
        for (int position = 0; position < fields.size(); ++position) {
            const RecordField &field = fields.at(position);
            recordIds.add(id);
            positions.add(position + 1);
            // Through quint8 first, since char may be signed: the byte 0xE4 is stored as 228, not
            // as -28.
            codes.add(qint64(quint8(field.code)));
            fieldBytes.add(field.bytes);
            numbers.add(field.number);
            moments.add(field.moment ? std::optional<qint64>(field.moment->toSecsSinceEpoch()) : std::nullopt);
        }
    }
    // next() gives false at the end of the rows and on an error alike, so the two are told apart
    // before the batch goes on.
    if (!statements().rowsEnded(insert))
        return failed();
    insert.finish();
    QSqlQuery fields(connection().database());
    // With nothing added the arrays are empty and this statement is left out; the commit still
    // follows and keeps instruments added above.
    if (result.added > 0
        && !statements().run(
            fields,
            QStringLiteral("INSERT INTO field (record_id, position, code, bytes, number, moment) "
                           "SELECT * FROM unnest(?::bigint[], ?::integer[], ?::integer[], ?::bytea[], "
                           "?::double precision[], ?::bigint[])"),
            {recordIds.text(), positions.text(), codes.text(), fieldBytes.text(), numbers.text(), moments.text()}))
        return failed();
    if (!statements().commit())
        return failed();
    mapping = found;
    return result;
}

} // namespace tamers2
