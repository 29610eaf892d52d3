// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement table's text as the history imports it: any bytes give a
// table or a failure naming the line, never both or neither, and a table's
// records decode as the history shows them.

#include "model/ArchiveRecords.h"

#include "history/core/MeasurementText.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size));
    const MeasurementTextRead read = ReadMeasurementText(bytes, QStringLiteral("fuzz.txt"));
    FUZZ_CHECK(read.table.has_value() == (read.failure.kind == FileFailureKind::None));
    if (!read.table)
        return 0;
    FUZZ_CHECK(read.table->fieldCodes.size() == read.table->titles.size());
    for (const ArchiveRecord &record : read.table->records) {
        // The F fields' width marks a record of a text.
        FUZZ_CHECK((SourceOf(record) == RecordSource::Text) == record.fieldCodes.contains('F'));
        DecodeRecord(record);
        RecordMoment(record);
        RecordCells(record);
    }
    return 0;
}
