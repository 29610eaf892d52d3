// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/HistoryRows.h"

#include "history/HistoryFailure.h"

#include <optional>

namespace tamers2 {

// Where a set of records was read: the instrument as the program met it.
struct InstrumentSeen
{
    quint16 number = 0;
    QString port;        // the port it answered on, or the file it came from
    QString versionText; // its program version text, as shown; empty: not read this time
    QString host;        // the computer that read it; empty: this one
    // `port` names a file (an import): the file tells which instrument by its
    // records, but not where it is now, so an instrument the history knows
    // keeps its port, computer, version text and archive shape.
    bool file = false;
};

// An instrument the history knows.
struct HistoryInstrument
{
    qint64 id = 0;
    QString name; // the operator's; by default from number and port; a BoundedName
    quint16 number = 0;
    QString versionText;
    QString host;
    QString lastPort;
    std::optional<ArchiveShape> shape; // of the archive last merged whole or in part
};

// The lab's name for a group number (the first field "№ гр."): a
// supplier, a route, the control milk.
struct RecordGroup
{
    int number = 0;       // 0..255
    QString name;         // a BoundedName; empty: none given
    bool control = false; // its records are the control milk
    qint64 setAtMs = 0;   // when it was set, ms since 1970-01-01 UTC
    friend bool operator==(const RecordGroup &a, const RecordGroup &b)
    {
        return a.number == b.number && a.name == b.name && a.control == b.control && a.setAtMs == b.setAtMs;
    }
};

// Which records to give back. Times are the instrument's wall clock in UTC
// (RecordMoment); with a time bound, records without a time are left out.
struct HistoryFilter
{
    std::optional<quint16> number;
    std::optional<qint64> instrumentId;
    std::optional<QDateTime> from; // inclusive
    std::optional<QDateTime> to;   // exclusive
};

struct MergeResult
{
    HistoryFailure failure = HistoryFailure::None;
    int added = 0; // records new to the history
    qint64 instrumentId = 0;
    bool ok() const { return failure == HistoryFailure::None; }
};

// Measurements lost between two reads of an instrument: a read walked its
// whole ring and met no record the history held, although the history held
// records of it. Times are the instrument's wall clock in UTC, as
// RecordMoment gives them.
//
// `atLeast` is a bound that holds, never an estimate. The ring advances one
// slot per measurement; since the last read the instrument measured k
// times, and k >= R (the ring's size), or the newest record held would
// still be in the ring. The ring keeps R of them, so k - R were lost. The
// newest slot moved by d = (newest now - newest then) mod R, and k = d
// (mod R), so k - R >= d. With the slot of the last read unknown (a history
// of an earlier version, records imported since) the
// bound is 0: a loss is possible, its size unknown.
struct HistoryGap
{
    qint64 instrumentId = 0;
    QString instrumentName; // a BoundedName
    quint16 number = 0;
    std::optional<QDateTime> after;  // the newest record held before the read; none when it had no time
    std::optional<QDateTime> before; // the oldest record of the read that found the gap
    int atLeast = 0;
    QDateTime foundAt; // UTC, the computer's clock
};

// How an instrument has been read, as the history keeps it.
struct InstrumentHealth
{
    qint64 instrumentId = 0;
    QString name; // a BoundedName
    quint16 number = 0;
    QString lastPort;
    std::optional<QDateTime> lastRead;      // the last successful read, UTC
    std::optional<QDateTime> lastFailureAt; // the last failed one, UTC
    QString lastFailure;                    // its LinkFailureName; empty: none
    // The instrument's clock minus the computer's wall clock, in seconds,
    // at the last read that gave the clock.
    std::optional<qint64> clockOffsetS;
    std::optional<double> perDay;  // measurements per day, from its records' times
    std::optional<double> perHour; // records per hour over the last reads
    qint64 records = 0;
};

// What an archive read tells the history beyond its records.
struct ReadFacts
{
    int newestSlot = -1;       // the descriptor's; -1 unknown
    bool wholeRingNew = false; // ArchiveSyncPlan::wholeRingNew
    std::optional<qint64> clockOffsetS;
};

struct ReadMerge
{
    MergeResult merged;
    std::optional<HistoryGap> gap;
    std::optional<double> perHour; // InstrumentHealth::perHour after this read
};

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
