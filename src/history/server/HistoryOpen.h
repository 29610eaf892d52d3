// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/core/HistoryLocation.h"
#include "history/sql/SqlHistoryStore.h"

#include <memory>

namespace tamers2 {

// The options a server is reached with: the location's time-out, when it
// carries one, for the connection and for each answer, over `base`.
SqlHistoryStore::Options ServerOptionsOf(const HistoryLocation &location,
                                         SqlHistoryStore::Options base = SqlHistoryStore::Options{});

// The history at `location`: its file opened with `access`, or its server
// (SqlHistoryStore::OpenServer) with ServerOptionsOf(location). Null, with
// *failure set, when it cannot be opened.
std::unique_ptr<SqlHistoryStore> OpenHistoryAt(const HistoryLocation &location, SqlHistoryStore::Access access,
                                               HistoryFailure *failure);

} // namespace tamers2
