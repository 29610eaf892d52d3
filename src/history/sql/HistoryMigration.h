// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/core/HistoryFailure.h"
#include "history/sql/SqlConnection.h"

#include <optional>

namespace tamers2 {

// The version of the history's schema the database holds (0: none yet), or
// nothing with the connection's failure kept.
std::optional<int> HistorySchemaVersion(SqlConnection &connection);

// Brings the schema up to kHistorySchemaVersion in one transaction, under
// the write lock, reading the version again once it holds it (another
// program may have migrated meanwhile). `unmarked`: a history file still
// without its mark (kHistoryApplicationId), which it takes with the tables.
// A schema newer than ours fails as TooNew, changing nothing.
HistoryFailure MigrateHistory(SqlConnection &connection, bool unmarked);

} // namespace tamers2
