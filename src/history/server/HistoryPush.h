// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/server/ServerHistoryStore.h"

namespace tamers2 {

// Store and forward: every record is written to the local history first;
// a push then copies to the server what the local history has not pushed
// there yet, a batch at a time. Each batch is one transaction on the server
// and, once it is committed, moves the local history's push mark past it.
// A push cut short anywhere (server down or restarted, login refused, the
// program killed) loses nothing: the next one starts at the mark, and what a
// lost commit reply leaves on the server already is skipped there (ON
// CONFLICT DO NOTHING), so nothing is stored twice.

struct PushResult
{
    HistoryFailure failure = HistoryFailure::None;
    HistoryLocation failedAt; // the location that failed: the local file or the server
    qint64 sent = 0;          // records the server took in this push, held already or not
    qint64 added = 0;         // of them, new to the server
    qint64 pending = -1;      // records still waiting for this server; -1: not known (the local history failed)
    bool ok() const { return failure == HistoryFailure::None; }
};

// Records a server transaction takes: large enough that a push of 100 000
// records is not spent in round trips, small enough that a batch cut short
// costs little to send again.
constexpr int kPushBatchRecords = 1000;

// Pushes what `local` has not pushed to `server` yet.
PushResult PushHistory(SqlHistoryStore &local, ServerHistoryStore &server, int batchRecords = kPushBatchRecords);

// Opens the server history at the address (creating its tables when it has
// none), pushes, and closes it again. The connection lives no longer than
// the push: a server restarted since the last push is simply reached anew.
// A server that stops answering (options.answerTimeoutMs for any call), or a
// push still running at options.pushBoundMs, fails as NoAnswer, with the
// batch under way rolled back on the server and waiting here.
PushResult PushToServer(SqlHistoryStore &local, const ServerAddress &address,
                        const SqlHistoryStore::Options &options = SqlHistoryStore::Options{});

// The same from the local history file: opened for the push and closed
// again, so it can run on a thread of its own (a database connection belongs
// to the thread that opened it). A local file that cannot be opened fails
// with its kind and failedAt naming the file.
PushResult PushFileToServer(const QString &localFile, const ServerAddress &address,
                            const SqlHistoryStore::Options &options = SqlHistoryStore::Options{});

} // namespace tamers2
