// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement archive of an image: its descriptor and records, at the
// archive's place or ending at the image's end (the input's first byte
// chooses), decoded into the table and into records as the history keeps
// them, within the range a read brought (the next two bytes).

#include "model/Archive.h"
#include "model/ArchiveRecords.h"
#include "model/MemoryMap.h"
#include "model/Pages.h"

#include "history/core/MeasurementText.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 3)
        return 0;
    const bool atTheEnd = data[0] & 1;
    const int lastAddress = kImageSize - 1 - ((data[1] << 8 | data[2]) % 4096);
    data += 3;
    size -= 3;
    const int address = atTheEnd ? kImageSize - int(std::min<std::size_t>(size, 4096)) : kArchiveAddress;
    const auto image = FuzzImage(address, data, size);

    TableGrid grid = NewArchiveGrid();
    ShowMeasurements(grid, *image, address);
    GridRowsText(grid, {0, 1, grid.rowCount() - 1}, QStringLiteral("\r\n"));
    if (const auto descriptor = ReadArchiveDescriptor(*image, address)) {
        FUZZ_CHECK(descriptor->address + descriptor->length() <= kImageSize);
        int slot = descriptor->newestSlot();
        for (int n = 0; slot >= 0 && n < descriptor->recordCount; ++n, slot = descriptor->olderSlot(slot)) {
            FUZZ_CHECK(slot < descriptor->recordCount);
            ReadArchiveSlot(*image, *descriptor, slot, lastAddress);
        }
    }
    for (const ArchiveRecord &record : ReadArchiveRecords(*image, address, lastAddress)) {
        for (const RecordField &field : DecodeRecord(record))
            FUZZ_CHECK(field.bytes.size() <= record.bytes.size());
        RecordMoment(record);
        RecordCells(record);
    }
    return 0;
}
