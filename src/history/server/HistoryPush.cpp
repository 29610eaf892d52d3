// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/HistoryPush.h"

#include <algorithm>

namespace tamers2 {

namespace {

// Copies what the local outbox still holds for a server, batch by batch. The entry points nest:
// the file variant opens the local store and calls the address variant, which opens the server and
// calls PushHistory. There each round reads a batch, gathers what identifies its instruments,
// hands it to the server and only then moves the mark; group settings and limits follow once no
// batch is left. A failure ends the push at once with the counts so far and the kind reported by
// the store that failed.
PushResult failedOn(const HistoryStore &store, PushResult result)
{
    result.failure = store.lastFailure() == HistoryFailure::None ? HistoryFailure::Failed : store.lastFailure();
    result.failedAt = store.location();
    return result;
}

// Leaves result.failure alone, so a count that fails cannot hide the failure that ended the push.
void countPending(SqlHistoryStore &local, const QString &key, PushResult &result)
{
    const auto pending = local.outbox().pendingCount(key);
    result.pending = pending ? *pending : -1;
}

} // namespace

PushResult PushHistory(SqlHistoryStore &local, ServerHistoryStore &server, int batchRecords)
{
    PushResult result;
    const QString key = server.serverKey();
    QHash<qint64, HistoryInstrument> byId;
    auto knowInstruments = [&local, &byId]() {
        const auto instruments = local.instruments();
        for (const HistoryInstrument &one : instruments ? *instruments : QVector<HistoryInstrument>())
            byId.insert(one.id, one);
        return instruments.has_value();
    };
    if (!knowInstruments())
        return failedOn(local, result);
    QHash<qint64, qint64> mapping;
    for (;;) {
        const auto batch = local.outbox().pendingRecords(key, batchRecords);
        if (!batch)
            return failedOn(local, result);
        if (batch->isEmpty())
            break;
        // An instrument another program added to the local history meanwhile.
        const bool known = std::all_of(batch->cbegin(), batch->cend(),
                                       [&byId](const PendingRecord &one) { return byId.contains(one.instrumentId); });
        // The instruments are read again only when a batch names an id not seen yet; insert()
        // overwrites the known ones.
        if (!known && !knowInstruments())
            return failedOn(local, result);
        // The server knows an instrument met again by what it took before,
        // whatever port or file the local history saw it on last.
        QHash<qint64, ArchiveRecord> pushedBefore;
        for (const PendingRecord &one : *batch) {
            // One lookup per instrument and batch at most: 1000 records from 2 instruments cost no
            // more than 2.
            if (mapping.contains(one.instrumentId) || pushedBefore.contains(one.instrumentId))
                continue;
            const auto before = local.outbox().lastPushedRecord(key, one.instrumentId);
            // An empty answer alone does not tell a failed read from an instrument never pushed,
            // so the store's failure is asked as well.
            if (local.lastFailure() != HistoryFailure::None)
                return failedOn(local, result);
            if (before)
                pushedBefore.insert(one.instrumentId, *before);
        }
        const MergeResult accepted = server.acceptPush(*batch, byId, pushedBefore, mapping);
        if (!accepted.ok()) {
            result = failedOn(server, result);
            countPending(local, key, result);
            return result;
        }
        result.sent += batch->size();
        result.added += accepted.added;
        // The mark moves only after the server has accepted the batch. Moved earlier, it would
        // skip these records for good if the push broke off in between.
        if (!local.outbox().markPushed(key, batch->constLast().id))
            return failedOn(local, result);
    }
    // The lab's group names and quality limits go with the instruments,
    // every setting: the server keeps them as the local history does.
    const auto groups = local.groupSettings();
    // When the groups cannot be read the limits are not tried, so the one test below covers both
    // and lastFailure() still tells of the groups.
    const auto limits = groups ? local.limitSettings() : std::nullopt;
    if (!limits)
        return failedOn(local, result);
    if (!server.acceptGroups(*groups) || !server.acceptLimits(*limits)) {
        result = failedOn(server, result);
        countPending(local, key, result);
        return result;
    }
    countPending(local, key, result);
    return result;
}

PushResult PushToServer(SqlHistoryStore &local, const ServerAddress &address, const SqlHistoryStore::Options &options)
{
    // Started before the connection is opened, so connecting uses up part of the bound: with 60000
    // ms and 4000 spent connecting, 56000 remain for the push.
    const QDeadlineTimer bound(options.pushBoundMs);
    HistoryFailure failure = HistoryFailure::None;
    const std::unique_ptr<ServerHistoryStore> server = ServerHistoryStore::OpenServer(address, &failure, options);
    if (!server) {
        PushResult result;
        result.failure = failure;
        result.failedAt = HistoryLocation::Server(address);
        countPending(local, ServerHistoryKey(address), result);
        return result;
    }
    server->setBound(bound);
    return PushHistory(local, *server);
}

PushResult PushFileToServer(const QString &localFile, const ServerAddress &address,
                            const SqlHistoryStore::Options &options)
{
    HistoryFailure failure = HistoryFailure::None;
    const std::unique_ptr<SqlHistoryStore> local = SqlHistoryStore::OpenSqlite(localFile, &failure, options);
    if (!local) {
        PushResult result;
        result.failure = failure;
        result.failedAt = HistoryLocation::File(localFile);
        return result;
    }
    return PushToServer(*local, address, options);
}

} // namespace tamers2
