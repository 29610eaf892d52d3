// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QVector>

#include "model/ArchiveFields.h"
#include "model/MemoryImage.h"

#include <optional>

namespace tamers2 {

// The archive as records rather than table cells: what the history keeps.

// The archive descriptor: field codes, ring size and the slot written last.
struct ArchiveDescriptor
{
    int address = 0;
    QByteArray fieldCodes;
    int recordCount = 0; // slots in the ring
    int lastIndex = 0;
    int recordSize = 0; // 8 bits, as the instrument keeps it

    // Bytes of the descriptor itself: count, codes, record count, last index.
    int length() const { return int(fieldCodes.size()) + 3; }
    int slotAddress(int slot) const { return address + length() + recordSize * slot; }
    // The slot the table shows last (the newest record), and the one before
    // a slot in ring order; -1 without slots.
    int newestSlot() const;
    int olderSlot(int slot) const;
};

// The descriptor at `address`; nothing when there is no archive (field count
// 0 or 255) or the descriptor runs past the image.
std::optional<ArchiveDescriptor> ReadArchiveDescriptor(const MemoryImage &image, int address);

// The archive a snapshot file of `held` bytes from address 0 holds: a
// descriptor whose field codes are upper-case ASCII letters, at least one a
// code the table shows, and whose whole ring lies within the bytes held.
// Nothing for memory that never held an archive (all zero, erased), for a
// snapshot too short to reach it, and for bytes of another kind of file.
std::optional<ArchiveDescriptor> SnapshotArchive(const MemoryImage &image, int held);

// One record as the instrument keeps it: the field codes it is read by and
// its bytes. Two records are the same record when both are equal.
//
// A record imported from the measurement table's text (see
// MeasurementText.h) keeps its F fields 8 bytes wide (RecordSource::Text):
// that width is its mark. No record read from an instrument can have it: a
// slot holds the sum of the fields' instrument sizes (4 for F) modulo 256,
// always fewer bytes than the same fields with F 8 bytes wide. A text record
// without an F field holds exactly the bytes the instrument keeps and is the
// instrument's record.
struct ArchiveRecord
{
    QByteArray fieldCodes;
    QByteArray bytes;
    friend bool operator==(const ArchiveRecord &a, const ArchiveRecord &b)
    {
        return a.fieldCodes == b.fieldCodes && a.bytes == b.bytes;
    }
};

// Text for a record imported from text with at least one F field, else Instrument.
RecordSource SourceOf(const ArchiveRecord &record);

// The record in one slot; nothing when the slot reaches past `lastAddress`
// (the end of what was read) or is erased memory (every byte 0xFF, a slot
// the instrument never wrote).
std::optional<ArchiveRecord> ReadArchiveSlot(const MemoryImage &image, const ArchiveDescriptor &descriptor, int slot,
                                             int lastAddress = kImageSize - 1);

// Every record of the ring, oldest first (the table's order), within
// `lastAddress`. Empty when there is no archive.
QVector<ArchiveRecord> ReadArchiveRecords(const MemoryImage &image, int address, int lastAddress = kImageSize - 1);

// One field of a record with its decoded value.
struct RecordField
{
    char code = 0;
    QByteArray bytes;
    std::optional<double> number;    // B, W and F (when it converts or, from text, showed a number); T as
                                     // seconds since midnight
    std::optional<QDateTime> moment; // D when valid: the day at midnight (UTC, see RecordMoment)
};

// The fields of a record by its codes; a field cut short by the record's end
// gets the bytes there are and no value.
QVector<RecordField> DecodeRecord(const ArchiveRecord &record);

// When the record was measured: its first date and first time field (a
// record without a time field counts from midnight), the two-digit year as
// 20yy. The instrument keeps no time zone, so its wall-clock reading is
// given in UTC and must be shown as such. Nothing when the record has no
// date or its date or time fails the checks.
std::optional<QDateTime> RecordMoment(const ArchiveRecord &record);

} // namespace tamers2
