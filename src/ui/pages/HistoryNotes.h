// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/HistoryFile.h"
#include "history/HistoryLocation.h"
#include "history/HistoryStore.h"

namespace tamers2 {

// What the history page says, in the window's words.

// A gap: the instrument's name and the span measurements may be missing in.
QString HistoryGapText(const HistoryGap &gap);
// An instrument's health: its last read, its last failure, its clock, its rate.
QString HistoryHealthText(const InstrumentHealth &health);
// How starting a new history in place of the damaged `location` ended.
QString NewHistoryText(const NewHistory &started, const HistoryLocation &location);
// The notes under the server's line: the build without a server, why the
// last push failed (`pushNote`), why the server's history is not shown
// (`readNote`); one failure that kept both from happening said once.
QStringList ServerNotes(bool serversReachable, const QString &pushNote, const QString &readNote);

} // namespace tamers2
