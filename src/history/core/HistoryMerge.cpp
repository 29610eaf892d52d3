// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/HistoryMerge.h"

#include <QHash>
#include <QSet>

#include "model/ArchiveRecords.h"
#include "model/Pages.h"

#include "history/core/MeasurementText.h"

namespace tamers2 {

// Brings archive records into a HistoryStore from a memory image, an incremental read's plan or a
// measurement table's text. The first two end in mergeRead, which keeps the instrument's health in
// the same transaction; text goes through plain merge, after its records were matched by their
// cells against the rows already held. Nothing is kept here between calls, and a store's failure
// comes back in the result.
bool BringsMeasurements(const TransferKind &kind)
{
    return kind.snapshot || kind == TransferKind::ReadOf(Page::LastMeas);
}

InstrumentSeen SeenIn(const MemoryImage &image, const AddressRange &readRange, quint16 number, const QString &port)
{
    // Both ends of a range are inclusive, and the version text must lie in it whole: a read that
    // stops one byte short counts as not having met it.
    const bool versionRead =
        readRange.first <= kVersionTextFirst && readRange.last >= kVersionTextFirst + kVersionTextLength - 1;
    return InstrumentSeen{number, port, versionRead ? VersionText(image) : QString(), QString()};
}

std::optional<ArchiveInImage> ArchiveIn(const MemoryImage &image, const AddressRange &readRange)
{
    const auto descriptor = ReadArchiveDescriptor(image, kArchiveAddress);
    // The null test has to come first, as the descriptor gives the length. A descriptor of 10
    // bytes needs a range reaching at least kArchiveAddress + 9.
    if (!descriptor || readRange.first > kArchiveAddress || readRange.last < kArchiveAddress + descriptor->length() - 1)
        return std::nullopt;
    return ArchiveInImage{ReadArchiveRecords(image, kArchiveAddress, readRange.last),
                          ArchiveShape{descriptor->fieldCodes, descriptor->recordCount}, descriptor->newestSlot()};
}

MergeResult MergeArchiveImage(HistoryStore &store, const MemoryImage &image, const AddressRange &readRange,
                              const InstrumentSeen &seen)
{
    const auto archive = ArchiveIn(image, readRange);
    if (!archive)
        return {};
    // An image alone does not tell that the whole ring is new, so `false` claims no gap; no clock
    // offset is known either.
    return store.mergeRead(seen, archive->records, archive->shape, ReadFacts{archive->newestSlot, false, {}}).merged;
}

SyncResult MergeSyncedArchive(HistoryStore &store, const InstrumentSeen &seen, const ArchiveSyncPlan &plan,
                              std::optional<qint64> clockOffsetS)
{
    SyncResult result;
    result.bytes = plan.bytesPlanned();
    result.wholeArchive = plan.readWhole();
    // The bytes read are reported even so; without a descriptor nothing is written and the result
    // still counts as ok().
    if (!plan.descriptor())
        return result;
    const ReadMerge read = store.mergeRead(
        seen, plan.metRecords(), ArchiveShape{plan.descriptor()->fieldCodes, plan.descriptor()->recordCount},
        ReadFacts{plan.descriptor()->newestSlot(), plan.wholeRingNew(), clockOffsetS});
    result.failure = read.merged.failure;
    result.added = read.merged.added;
    result.instrumentId = read.merged.instrumentId;
    result.gap = read.gap;
    result.perHour = read.perHour;
    return result;
}

MergeResult MergeTextRecords(HistoryStore &store, const InstrumentSeen &seen, const QVector<ArchiveRecord> &records)
{
    if (records.isEmpty()) // an empty table names no instrument worth keeping
        return {};
    // Same cells mean the same moment: only records of the text's moments
    // can match, so only those are fetched (all when some record has none).
    HistoryFilter filter;
    filter.number = seen.number;
    std::optional<QDateTime> first;
    std::optional<QDateTime> last;
    bool undated = false;
    QVector<QString> keys;
    for (const ArchiveRecord &record : records) {
        const auto moment = RecordMoment(record);
        undated = undated || !moment;
        if (moment) {
            first = first ? std::min(*first, *moment) : *moment;
            last = last ? std::max(*last, *moment) : *moment;
        }
        // The tab keeps cell borders in the key: "1", "23" and "12", "3" stay different.
        keys << RecordCells(record).join(QLatin1Char('\t'));
    }
    if (!undated && first) {
        filter.from = first;
        // `to` is exclusive: with the newest record at 12:00:00, rows before 12:00:01 are asked
        // for, so that record's own row is found.
        filter.to = last->addSecs(1);
    }
    const auto held = store.rows(filter);
    if (!held)
        return MergeResult{store.lastFailure(), 0, 0};
    // By instrument: each record's cells and one record that shows them.
    QHash<qint64, QHash<QString, ArchiveRecord>> shown;
    QHash<QString, qint64> holder;
    const QSet<QString> wanted(keys.cbegin(), keys.cend());
    for (const HistoryRow &row : *held) {
        const QString key = RecordCells(row.record).join(QLatin1Char('\t'));
        if (!wanted.contains(key))
            continue;
        shown[row.instrumentId].insert(key, row.record);
        // When several instruments hold the same cells, the first row the store gave names the
        // holder; `shown` still has the record under each of them.
        if (!holder.contains(key))
            holder.insert(key, row.instrumentId);
    }
    std::optional<qint64> instrument;
    // Goes by the order of the text, not of the store's rows: the first text record that is held
    // decides the instrument.
    for (const QString &key : keys) {
        if (holder.contains(key)) {
            instrument = holder.value(key);
            break;
        }
    }
    // A record held is merged as the instrument's own one, which the merge
    // skips and which places the others with that instrument; one another
    // instrument of this number holds (a text of several instruments) is
    // held already and not merged at all.
    const QHash<QString, ArchiveRecord> mine = instrument ? shown.value(*instrument) : QHash<QString, ArchiveRecord>();
    QVector<ArchiveRecord> merged;
    // Say A is held by none, B by instrument 4 and C by 7 alone: 4 is chosen, A goes in as the
    // text has it, B as the row 4 holds, and C is left out.
    for (int k = 0; k < records.size(); ++k) {
        const auto own = mine.constFind(keys.at(k));
        if (own != mine.cend())
            merged << *own;
        else if (!holder.contains(keys.at(k)))
            merged << records.at(k);
    }
    if (merged.isEmpty())
        return MergeResult{HistoryFailure::None, 0, instrument.value_or(0)};
    return store.merge(seen, merged, std::nullopt);
}

} // namespace tamers2
