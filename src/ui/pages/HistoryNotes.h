// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/sql/HistoryFile.h"
#include "history/core/HistoryLocation.h"
#include "history/core/HistoryStore.h"

#include "app/HistoryService.h"

namespace tamers2 {

// What the history page says, in the window's words.

// A gap: the instrument's name and the span measurements may be missing in.
QString HistoryGapText(const HistoryGap &gap);
// The gaps of the records shown, as their line says them; empty for none.
QString HistoryGapsText(const QVector<HistoryGap> &gaps);
// An instrument's health: its last read, its last failure, its clock, its rate.
QString HistoryHealthText(const InstrumentHealth &health);
// How the page's own read ended, when the history took it: the new records
// and a gap found, or that the instrument holds no archive.
QString SyncEndText(const SyncEnd &end);
// A file taken in by "Читать из файла".
QString ImportedText(const ImportedFile &file, const MergeResult &merged);
// How starting a new history in place of the damaged `location` ended.
QString NewHistoryText(const NewHistory &started, const HistoryLocation &location);
// The notes under the server's line: the build without a server, why the
// last push failed (`pushNote`), why the server's history is not shown
// (`readNote`); one failure that kept both from happening said once.
QStringList ServerNotes(bool serversReachable, const QString &pushNote, const QString &readNote);

} // namespace tamers2
