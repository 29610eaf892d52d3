// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>

namespace tamers2 {

// The file name proposed for a full snapshot: instrument number, "_", year,
// "-", month, "-", day, "_", hour, "-", minute, all without leading zeros
// (instrument 7 at 9:04 on 5 March 2024 gives 7_2024-3-5_9-4).
QString ProposedSnapshotName(int deviceNumber, const QDateTime &now);

// The window's title while it shows a snapshot file: the caption, " — ",
// "снимок" and the file's name without its folder; the plain caption for an
// empty name.
QString SnapshotWindowTitle(const QString &fileName);

} // namespace tamers2
