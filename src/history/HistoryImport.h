// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/FileFailure.h"

#include "history/HistoryStore.h"

#include <optional>

namespace tamers2 {

// "Читать из файла" on the history page and `history import`: a file's
// records, read whole before anything is stored, then merged in one
// transaction. A name ending in .txt (any case) is a measurement table's
// text (MeasurementText.h), any other a full snapshot (.bin).
struct ImportedFile
{
    QString fileName;
    bool text = false;
    InstrumentSeen seen; // the instrument number given, named by the file (InstrumentSeen::file)
    QVector<ArchiveRecord> records;
    std::optional<ArchiveShape> shape; // a snapshot's archive; none for a text
    FileFailure failure;               // set when the file was refused: nothing else is
};

// The records of a file, counted as the instrument `number`; on failure
// only `failure` (and the names) are set. Touches no history.
ImportedFile ReadImportedFile(const QString &fileName, quint16 number);

// Merges what ReadImportedFile gave (a refused file adds nothing and fails
// as Failed): a snapshot as every archive read, a text as MergeTextRecords.
MergeResult MergeImportedFile(HistoryStore &store, const ImportedFile &file);

} // namespace tamers2
