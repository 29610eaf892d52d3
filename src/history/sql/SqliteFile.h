// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/core/HistoryFailure.h"
#include "history/sql/SqlConnection.h"

#include <memory>

namespace tamers2 {

// A SQLite history file opened as SqlHistoryStore::OpenSqlite describes,
// all but its schema: the caller reads its version, or brings it up to date.
struct SqliteOpening
{
    std::unique_ptr<SqlConnection> connection; // null on failure
    // A read of a file that is not there or empty: an empty history in
    // memory, reported as the file, its tables still to be made.
    bool inMemory = false;
    bool unmarked = false; // a history file still without its mark: the migration sets it
};
SqliteOpening OpenSqliteFile(const QString &file, const HistoryOpenOptions &options, HistoryFailure *failure);

// Runs `pragma` (an integrity check) and reports whether it found the file
// sound; a file it finds damaged leaves Damaged as the connection's failure.
bool SqliteSound(SqlConnection &connection, const QString &pragma);

} // namespace tamers2
