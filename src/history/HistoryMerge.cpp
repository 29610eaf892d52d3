// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryMerge.h"

#include "model/ArchiveRecords.h"

namespace tamers2 {

MergeResult MergeArchiveImage(HistoryStore &store, const MemoryImage &image, const AddressRange &readRange,
                              const InstrumentSeen &seen)
{
    const auto descriptor = ReadArchiveDescriptor(image, kArchiveAddress);
    if (!descriptor || readRange.first > kArchiveAddress || readRange.last < kArchiveAddress + descriptor->length() - 1)
        return {};
    const QVector<ArchiveRecord> records = ReadArchiveRecords(image, kArchiveAddress, readRange.last);
    return store.merge(seen, records, ArchiveShape{descriptor->fieldCodes, descriptor->recordCount});
}

} // namespace tamers2
