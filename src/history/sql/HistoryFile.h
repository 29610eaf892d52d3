// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/core/HistoryFailure.h"

namespace tamers2 {

// Where the history lives and what is done with a damaged one.

// history.sqlite in the program's data folder (ProgramDataFolder: the
// window's, or "data" in a portable folder), whichever program asks, so the
// window and the tool keep one history.
QString DefaultHistoryFile();

// Moves a damaged history aside, with its write-ahead log and shared-memory
// files, to "<file>.damaged-<UTC time>" beside it, so a new history can be
// started in its place; nothing is deleted. False, with *movedTo empty, when
// it could not be moved (the file is then untouched).
bool MoveHistoryAside(const QString &file, QString *movedTo);

// What a write to the history file by any program (the collector beside the
// window) changes: the size and time of the file and of its write-ahead log.
// Equal stamps: nothing was written in between. Reads nothing but the folder.
QString HistoryFileStamp(const QString &file);

// A new history in place of a damaged one, as the operator asks for it.
struct NewHistory
{
    // What SQLite's full check found of the file (SqlHistoryStore::CheckSqlite):
    // only a Damaged file is moved aside; None, NotHistory or any other
    // failure leave it as it is.
    HistoryFailure found = HistoryFailure::None;
    QString movedTo;                               // where the damaged file went; empty while it stays
    HistoryFailure started = HistoryFailure::None; // why the new history could not be made
    bool ok() const { return !movedTo.isEmpty() && started == HistoryFailure::None; }
};
NewHistory StartNewHistory(const QString &file);

} // namespace tamers2
