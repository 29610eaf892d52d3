// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/FileFailure.h"

#include "history/core/HistoryStore.h"

#include <optional>

namespace tamers2 {

// "Читать из файла" on the history page and `history import`: a file's
// records, read whole before anything is stored, then merged in one
// transaction for each instrument. A name ending in .txt (any case) is a
// measurement table's text, one ending in .csv the history's CSV (the
// page's or the tool's, MeasurementText.h), any other a full snapshot (.bin),
// refused as NoArchive unless it holds an archive (SnapshotArchive).
struct ImportedFile
{
    QString fileName;
    bool text = false;   // a text or CSV, whose records hold cells
    InstrumentSeen seen; // the instrument number given, named by the file (InstrumentSeen::file)
    QVector<ArchiveRecord> records;
    // Each record's instrument number, for a text of several instruments
    // (MeasurementText::numbers); empty: every record is seen.number's.
    QVector<quint16> numbers;
    std::optional<ArchiveShape> shape; // a snapshot's archive; none for a text
    FileFailure failure;               // set when the file was refused: nothing else is
};

// The records of a file, counted as the instrument `number`; on failure
// only `failure` (and the names) are set. Touches no history.
ImportedFile ReadImportedFile(const QString &fileName, quint16 number);

// Merges what ReadImportedFile gave (a refused file adds nothing and fails
// as Failed): a snapshot as every archive read, a text as MergeTextRecords,
// the records of each instrument number of a text in a transaction of their
// own, in ascending order (`added` counts them all; a failure stops there).
MergeResult MergeImportedFile(HistoryStore &store, const ImportedFile &file);

// The instrument numbers the records of a read file are filed under,
// ascending: the number given, or those a text of several instruments names.
QVector<quint16> FiledNumbers(const ImportedFile &file);
// Numbers as both front ends list them: "3, 12".
QString NumberList(const QVector<quint16> &numbers);

} // namespace tamers2
