// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ArchiveSync.h"

#include <algorithm>
#include <utility>

namespace tamers2 {

// Runs the archive read as a small state machine. setStep() stores the stage and the range to
// read, next() only reports them, and received() parses the image by the current stage and chooses
// the following step. The path goes from Descriptor to Slot, or falls back to Whole when the known
// shape cannot be used, and ends in Done. received() assumes that the image already holds the
// range next() last gave, so the two calls must alternate.
ArchiveSyncPlan::ArchiveSyncPlan(const AddressRange &archiveRange, std::optional<ArchiveShape> knownShape,
                                 IsKnown isKnown)
    : m_archiveRange(archiveRange)
    , m_knownShape(std::move(knownShape))
    , m_isKnown(std::move(isKnown))
{
    // Knowing the field count, the descriptor is one range; without it the
    // whole archive is read anyway, and it holds the descriptor.
    if (m_knownShape && !m_knownShape->fieldCodes.isEmpty()) {
        const int last = archiveRange.first + int(m_knownShape->fieldCodes.size()) + 2;
        setStep(Stage::Descriptor, {archiveRange.first, quint16(std::min<int>(last, archiveRange.last))});
    } else {
        setStep(Stage::Whole, archiveRange);
    }
}

ArchiveSyncPlan::Step ArchiveSyncPlan::next() const
{
    if (m_stage == Stage::Done)
        return {true, {}};
    return {false, m_range};
}

void ArchiveSyncPlan::setStep(Stage stage, AddressRange range)
{
    // Bytes add up over all steps, so a fallback counts both reads: an 8-byte descriptor followed
    // by a 100-byte archive gives 108.
    m_stage = stage;
    m_range = range;
    if (stage != Stage::Done)
        m_bytes += range.length();
}

void ArchiveSyncPlan::received(const MemoryImage &image)
{
    switch (m_stage) {
    case Stage::Descriptor: {
        m_descriptor = ReadArchiveDescriptor(image, m_archiveRange.first);
        if (!m_descriptor) {
            setStep(Stage::Done, {});
            return;
        }
        const ArchiveShape shape{m_descriptor->fieldCodes, m_descriptor->recordCount};
        if (!m_knownShape || !(shape == *m_knownShape) || m_descriptor->length() > m_range.length()) {
            // Another archive than the history knows: read all of it.
            setStep(Stage::Whole, m_archiveRange);
            return;
        }
        m_slot = m_descriptor->newestSlot();
        if (m_slot < 0 || m_descriptor->recordSize == 0) {
            setStep(Stage::Done, {});
            return;
        }
        // A ring reaching past the archive range is read as the page reads it.
        if (m_descriptor->slotAddress(m_descriptor->recordCount) - 1 > m_archiveRange.last) {
            setStep(Stage::Whole, m_archiveRange);
            return;
        }
        const int first = m_descriptor->slotAddress(m_slot);
        setStep(Stage::Slot, {quint16(first), quint16(first + m_descriptor->recordSize - 1)});
        return;
    }
    case Stage::Whole:
        m_readWhole = true;
        m_descriptor = ReadArchiveDescriptor(image, m_archiveRange.first);
        m_metRecords = ReadArchiveRecords(image, m_archiveRange.first, m_archiveRange.last);
        for (const ArchiveRecord &record : std::as_const(m_metRecords)) {
            if (!m_isKnown(record))
                m_newRecords << record;
        }
        setStep(Stage::Done, {});
        return;
    case Stage::Slot: {
        ++m_slotsRead;
        const auto record = ReadArchiveSlot(image, *m_descriptor, m_slot, m_archiveRange.last);
        if (record)
            m_metRecords << *record;
        if (record && m_isKnown(*record)) {
            finishWithSlots();
            return;
        }
        // An erased slot holds nothing, but older slots may still hold records.
        if (record) {
            m_newRecords << *record;
            ++m_slotsHolding;
        }
        if (m_slotsRead >= m_descriptor->recordCount) {
            // An erased slot was never written: the ring has not wrapped.
            m_wholeRingNew = m_slotsHolding == m_descriptor->recordCount;
            finishWithSlots();
            return;
        }
        m_slot = m_descriptor->olderSlot(m_slot);
        const int first = m_descriptor->slotAddress(m_slot);
        setStep(Stage::Slot, {quint16(first), quint16(first + m_descriptor->recordSize - 1)});
        return;
    }
    case Stage::Done:
        return;
    }
}

void ArchiveSyncPlan::finishWithSlots()
{
    std::reverse(m_newRecords.begin(), m_newRecords.end());
    std::reverse(m_metRecords.begin(), m_metRecords.end());
    setStep(Stage::Done, {});
}

} // namespace tamers2
