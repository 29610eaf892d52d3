// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QVector>

#include "model/ArchiveRecords.h"
#include "model/MemoryMap.h"

#include <functional>
#include <optional>

namespace tamers2 {

// The shape of an archive a history has seen: when the instrument's
// descriptor still has it, a read can stop at the first record the history
// holds.
struct ArchiveShape
{
    QByteArray fieldCodes;
    int recordCount = 0;
    friend bool operator==(const ArchiveShape &a, const ArchiveShape &b)
    {
        return a.fieldCodes == b.fieldCodes && a.recordCount == b.recordCount;
    }
};

// The incremental read of the archive, as a plan both front ends drive with
// their own transfers: ask next() for a range, read it into the image, hand
// the image to received(), until next() says done.
//
// With a known shape: the descriptor, then the newest slot; when the history
// holds that record, stop; otherwise walk back slot by slot until a record it
// holds or the whole ring has been read. Cost: the descriptor plus one slot
// more than the new records. Without a shape, or when the descriptor no longer
// has it: the whole archive range, as the measurements page reads it, and
// every record of it is new to the plan.
class ArchiveSyncPlan
{
public:
    using IsKnown = std::function<bool(const ArchiveRecord &)>;

    // `archiveRange` is the archive read of the instrument's version
    // (PlanRead of the measurements page); its first address is the descriptor.
    ArchiveSyncPlan(const AddressRange &archiveRange, std::optional<ArchiveShape> knownShape, IsKnown isKnown);

    struct Step
    {
        bool done = false;
        AddressRange range; // to read next, unless done
    };
    Step next() const;
    // The range of next() has been read into `image`.
    void received(const MemoryImage &image);

    // Records the history lacks, oldest first; complete once next() is done.
    const QVector<ArchiveRecord> &newRecords() const { return m_newRecords; }
    // Every record read, oldest first: the new ones and those the history
    // holds (the one that ended the walk back among them). Merged whole, the
    // held ones tell the history which instrument this is, whatever its port.
    const QVector<ArchiveRecord> &metRecords() const { return m_metRecords; }
    // The descriptor read; nothing when the instrument holds no archive.
    const std::optional<ArchiveDescriptor> &descriptor() const { return m_descriptor; }
    // True when the whole archive range was read.
    bool readWhole() const { return m_stage == Stage::Whole || m_readWhole; }
    // Bytes asked for so far.
    int bytesPlanned() const { return m_bytes; }
    // True when the walk back read every slot of the ring, each holding a
    // record, and met none the history holds: a history that held records
    // of this instrument lost what the ring overwrote since its last read.
    bool wholeRingNew() const { return m_wholeRingNew; }

private:
    enum class Stage { Descriptor, Whole, Slot, Done };
    void setStep(Stage stage, AddressRange range);
    void finishWithSlots();

    AddressRange m_archiveRange;
    std::optional<ArchiveShape> m_knownShape;
    IsKnown m_isKnown;
    Stage m_stage = Stage::Descriptor;
    AddressRange m_range;
    std::optional<ArchiveDescriptor> m_descriptor;
    QVector<ArchiveRecord> m_newRecords; // newest first while walking back
    QVector<ArchiveRecord> m_metRecords; // the same
    int m_slot = -1;
    int m_slotsRead = 0;
    int m_bytes = 0;
    bool m_readWhole = false;
    int m_slotsHolding = 0;
    bool m_wholeRingNew = false;
};

} // namespace tamers2
