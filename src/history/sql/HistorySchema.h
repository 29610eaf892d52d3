// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>
#include <QtGlobal>

namespace tamers2 {

// The history's tables, the same on every database the program writes to:
// only the type of a generated key and of raw bytes differ.
enum class SqlDialect { Sqlite, Postgres };

// The schema version this program writes.
constexpr int kHistorySchemaVersion = 6;

// The version whose migration changes no table but joins the instruments an
// earlier version split (InstrumentIdentity): one instrument met on another
// port or through a file was kept as two holding records in common.
constexpr int kJoinedInstrumentsVersion = 3;

// The version that adds the lab's names of record groups and its quality
// limits. Its tables stand alone, so it applies after any earlier version.
constexpr int kGroupNamesVersion = 5;

// The version that keeps every setting of a quality limit, as the group
// names are kept, so a push takes them to a server with INSERT alone.
constexpr int kLimitSettingsVersion = 6;

// What a history file of this program carries in SQLite's application_id
// header field ("Tmr2"): the mark that tells it from another program's database.
constexpr qint32 kHistoryApplicationId = 0x546D7232;

// Whether a database holding these tables (SQLite's own left out) and no
// mark is a history of this program: one written before histories were
// marked, at schema version 1 or 2, has their tables and no other.
bool IsUnmarkedHistory(const QStringList &tables);

// The statements that bring a history from version - 1 to `version`
// (1..kHistorySchemaVersion), the update of schema_version included.
QStringList MigrationStatements(int version, SqlDialect dialect);

} // namespace tamers2
