// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryImport.h"

#include <QFileInfo>

#include "model/ImageFiles.h"
#include "model/MeasurementText.h"
#include "model/Pages.h"

#include "history/HistoryMerge.h"

namespace tamers2 {

// Turns a measurement file into records, then puts them into a history. Reading does not touch the
// store, so a refused file is known before a transaction starts; merging then goes by what reading
// left: a failure, text records or a snapshot's shape.
ImportedFile ReadImportedFile(const QString &fileName, quint16 number)
{
    ImportedFile file;
    file.fileName = fileName;
    file.text = fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive);
    file.seen = InstrumentSeen{number, QFileInfo(fileName).fileName(), QString(), QString(), true};
    if (file.text) {
        MeasurementTextRead read = LoadMeasurementText(fileName);
        file.failure = read.failure;
        if (read.table)
            file.records = std::move(read.table->records);
        return file;
    }
    MemoryImage image{};
    int loaded = 0;
    if (!LoadSnapshotFile(image, fileName, &file.failure, &loaded))
        return file;
    // The last address is included: 256 loaded bytes give 0 to 255.
    const AddressRange read{0, quint16(loaded - 1)};
    file.seen = SeenIn(image, read, number, file.seen.port);
    // SeenIn is handed only the port, so the file mark is set again.
    file.seen.file = true;
    if (const auto archive = ArchiveIn(image, read)) {
        file.records = archive->records;
        file.shape = archive->shape;
    }
    return file;
}

MergeResult MergeImportedFile(HistoryStore &store, const ImportedFile &file)
{
    if (file.failure.failed())
        return MergeResult{HistoryFailure::Failed, 0, 0};
    if (file.text)
        return MergeTextRecords(store, file.seen, file.records);
    // The default result carries no failure, so this counts as success.
    if (!file.shape)
        return {};
    return store.merge(file.seen, file.records, file.shape);
}

} // namespace tamers2
