// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/HistoryOpen.h"

#include "history/server/ServerHistoryStore.h"

namespace tamers2 {

// Opens a history by where it lives: a server location leads to ServerHistoryStore, with the
// location's own time-out laid over the options, and any other to a SQLite file. Only the file
// branch uses the access argument.
SqlHistoryStore::Options ServerOptionsOf(const HistoryLocation &location, SqlHistoryStore::Options base)
{
    if (const std::optional<int> timeoutS = location.timeoutS()) {
        base.connectTimeoutS = *timeoutS;
        // Seconds become milliseconds: a time-out of 5 gives 5000.
        base.answerTimeoutMs = *timeoutS * 1000;
    }
    return base;
}

std::unique_ptr<SqlHistoryStore> OpenHistoryAt(const HistoryLocation &location, SqlHistoryStore::Access access,
                                               HistoryFailure *failure)
{
    if (location.isServer())
        return ServerHistoryStore::OpenServer(*location.server(), failure, ServerOptionsOf(location));
    SqlHistoryStore::Options options;
    options.access = access;
    return SqlHistoryStore::OpenSqlite(location.file(), failure, options);
}

} // namespace tamers2
