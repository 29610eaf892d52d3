// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include "history/core/HistoryStore.h"

namespace tamers2::cli {

// How the tool shows measurements lost between reads and how each
// instrument has been read. Instrument times are its wall clock to the
// minute, as `history list` shows them; the computer's times are UTC with
// seconds ("Z"); an unknown one is empty (null in JSON).

// One line of `history gaps`: name, number, after, before, at least,
// TAB-separated, the name's control characters escaped.
QString GapLine(const HistoryGap &gap);
// What a sync says of a gap, one line: "measurements may have been lost: ...".
QString GapSentence(const HistoryGap &gap);

// One line of `history instruments`: name, number, last port, records, last
// read, last failure time, its kind, clock offset in seconds, measurements
// per day, records per hour; TAB-separated.
QString HealthLine(const InstrumentHealth &health);
// The same as a JSON array, one object per instrument.
QByteArray HealthJson(const QVector<InstrumentHealth> &health);

} // namespace tamers2::cli
