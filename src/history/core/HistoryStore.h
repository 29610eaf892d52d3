// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QVector>

#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"

#include "history/core/HistoryRows.h"
#include "history/core/HistoryLocation.h"
#include "history/core/HistoryValues.h"

#include <optional>

namespace tamers2 {

// The measurement history: every record ever read, each kept once.
//
// An instrument is told apart by its records, not by its number alone: the
// records of a merge belong to the instrument that already holds one of them
// (with the same number); failing that, to the one with this number last seen
// on this computer and port; failing that, to a new one. So two instruments
// numbered 0 on different ports or computers stay apart, and one instrument
// moved to another port stays one.
//
// Every call runs on the thread that opened the store. A failed call changes
// nothing and leaves its kind in lastFailure().
class HistoryStore
{
public:
    virtual ~HistoryStore() = default;

    // The file or address of the history, for messages.
    virtual HistoryLocation location() const = 0;
    virtual HistoryFailure lastFailure() const = 0;

    // Adds the records, oldest first, in one transaction: all or nothing.
    // Records the history holds already are skipped. `shape` is the archive
    // they were read by, remembered for the next incremental read.
    // A record read from the instrument that the history holds only as a
    // text record (SourceOf) of an instrument with the same number and the
    // same cells (RecordCells) is that record: the text record takes its
    // field codes, bytes and values in place, keeping its id and first read
    // time, and is not counted as added; the records then go to that
    // instrument unless another one holds one of them by its bytes.
    // Records added here leave the slot of the instrument's last read
    // unknown to the next gap's bound (HistoryGap).
    virtual MergeResult merge(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                              const std::optional<ArchiveShape> &shape) = 0;
    // A merge of an archive read from the instrument, as merge() does, that
    // in the same transaction keeps the instrument's health (a successful
    // read now, the clock offset when given, the rate) and, when the read
    // walked the whole ring new while the instrument held records, the gap.
    virtual ReadMerge mergeRead(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                const ArchiveShape &shape, const ReadFacts &facts) = 0;
    // A read of the instrument seen (by number, computer and port) failed:
    // kept as its last failure. An instrument the history does not know
    // there has nothing to keep it with: true, nothing written.
    virtual bool noteFailure(const InstrumentSeen &seen, const QString &why) = 0;
    // Gaps, oldest found first: of the instruments the filter names, and
    // with a time bound, those whose span meets the period (a gap without
    // times only without one).
    virtual std::optional<QVector<HistoryGap>> gaps(const HistoryFilter &filter) = 0;
    // Every instrument's health, or of the one instrumentId names.
    virtual std::optional<QVector<InstrumentHealth>> health(std::optional<qint64> instrumentId) = 0;

    // The archive shape the history last saw for this instrument (by
    // number, computer and port; else the instrument with the number seen
    // last); nothing for an instrument it does not know.
    virtual std::optional<ArchiveShape> knownShape(const InstrumentSeen &seen) = 0;
    // True when an instrument with this number holds the record. False as
    // well when the history failed (see lastFailure()).
    virtual bool holds(quint16 number, const ArchiveRecord &record) = 0;

    // Records, in the order they were measured as far as the instruments
    // tell (the order of their rings), or nothing with lastFailure() set.
    virtual std::optional<QVector<HistoryRow>> rows(const HistoryFilter &filter) = 0;
    virtual std::optional<QVector<HistoryInstrument>> instruments() = 0;
    // Names are kept and given back as BoundedName makes them: at most
    // kNameLimit characters, with no control character, whoever wrote them.
    virtual bool renameInstrument(qint64 id, const QString &name) = 0;
};

} // namespace tamers2
