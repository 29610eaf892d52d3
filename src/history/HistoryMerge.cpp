// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryMerge.h"

#include "model/ArchiveRecords.h"
#include "model/Pages.h"

namespace tamers2 {

// Lets into the history only what the read range covers, be it the version text or the archive's
// records.
InstrumentSeen SeenIn(const MemoryImage &image, const AddressRange &readRange, quint16 number, const QString &port)
{
    // Both ends of the range are inclusive, hence the - 1.
    const bool versionRead =
        readRange.first <= kVersionTextFirst && readRange.last >= kVersionTextFirst + kVersionTextLength - 1;
    return InstrumentSeen{number, port, versionRead ? VersionText(image) : QString(), QString()};
}

MergeResult MergeArchiveImage(HistoryStore &store, const MemoryImage &image, const AddressRange &readRange,
                              const InstrumentSeen &seen)
{
    const auto descriptor = ReadArchiveDescriptor(image, kArchiveAddress);
    // Without a descriptor, or with an archive only partly inside the range, the empty result
    // returns before the store is touched.
    if (!descriptor || readRange.first > kArchiveAddress || readRange.last < kArchiveAddress + descriptor->length() - 1)
        return {};
    const QVector<ArchiveRecord> records = ReadArchiveRecords(image, kArchiveAddress, readRange.last);
    return store.merge(seen, records, ArchiveShape{descriptor->fieldCodes, descriptor->recordCount});
}

} // namespace tamers2
