// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ArchiveSync.h"
#include "model/ClockOffset.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/TransferKind.h"

#include "history/core/HistoryStore.h"

namespace tamers2 {

// What a front end calls once an archive read or a full snapshot holding the
// archive has completed: the records of the archive in the image, within the
// range that was read, go into the history in one transaction (with the
// instrument's health, as a read from it: see HistoryStore::mergeRead). An
// image without an archive adds nothing and succeeds.
// The transfers that bring the archive and so go into the history once
// they completed: a full snapshot and a read of the measurements page.
bool BringsMeasurements(const TransferKind &kind);

// The instrument a read met: its number and port, with the version text the
// image holds when the read range covered it (a full snapshot), else none.
InstrumentSeen SeenIn(const MemoryImage &image, const AddressRange &readRange, quint16 number, const QString &port);

MergeResult MergeArchiveImage(HistoryStore &store, const MemoryImage &image, const AddressRange &readRange,
                              const InstrumentSeen &seen);

// What an incremental read brought, as every front end reports it and a
// collector plans its next read by: MergeResult's members and more.
struct SyncResult
{
    HistoryFailure failure = HistoryFailure::None;
    int added = 0; // records new to the history
    qint64 instrumentId = 0;
    int bytes = 0;             // of the instrument's memory read
    bool wholeArchive = false; // the whole archive range was read
    // Measurements lost since the last read, kept in the history (see HistoryGap).
    std::optional<HistoryGap> gap;
    // The instrument's records per hour over the last reads (InstrumentHealth::perHour).
    std::optional<double> perHour;
    bool ok() const { return failure == HistoryFailure::None; }
};

// What a front end calls once an incremental read (`plan` done, its
// descriptor read) has ended: every record it met goes to the merge, those
// the history holds as well, so the instrument is the one holding them
// whatever port it answered on; only the new ones are added and counted.
// In the same transaction the instrument's health takes the read (and
// `clockOffsetS`, ClockOffsetS of the clock read with it) and a gap, when
// the read walked the whole ring new, is kept.
SyncResult MergeSyncedArchive(HistoryStore &store, const InstrumentSeen &seen, const ArchiveSyncPlan &plan,
                              std::optional<qint64> clockOffsetS = std::nullopt);

// The archive's records in the image within the range read, with its shape;
// nothing when the image holds no archive or the range misses its descriptor.
struct ArchiveInImage
{
    QVector<ArchiveRecord> records;
    ArchiveShape shape;
    int newestSlot = -1;
};
std::optional<ArchiveInImage> ArchiveIn(const MemoryImage &image, const AddressRange &readRange);

// The records of a measurement table's text (ReadMeasurementText), oldest
// first, in one transaction. A text record is its instrument and its cells
// (RecordCells): one is held already when an instrument with the seen number
// holds a record with the same cells, read from the instrument or imported
// from text before; the records go to that instrument (the one holding the
// first of them held), else as a merge would place them. So importing a text
// twice, or the text of records read before, adds nothing. The archive shape
// stays as it was: a text tells nothing of the ring. No records: nothing is
// written, not even an instrument.
MergeResult MergeTextRecords(HistoryStore &store, const InstrumentSeen &seen, const QVector<ArchiveRecord> &records);

} // namespace tamers2
