// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryImage.h"
#include "model/MemoryMap.h"

#include "history/HistoryStore.h"

namespace tamers2 {

// What a front end calls once an archive read or a full snapshot holding the
// archive has completed: the records of the archive in the image, within the
// range that was read, go into the history in one transaction. An image
// without an archive adds nothing and succeeds.
// The instrument a read met: its number and port, with the version text the
// image holds when the read range covered it (a full snapshot), else none.
InstrumentSeen SeenIn(const MemoryImage &image, const AddressRange &readRange, quint16 number, const QString &port);

MergeResult MergeArchiveImage(HistoryStore &store, const MemoryImage &image, const AddressRange &readRange,
                              const InstrumentSeen &seen);

} // namespace tamers2
