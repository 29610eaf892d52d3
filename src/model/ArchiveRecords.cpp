// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ArchiveRecords.h"

#include "model/ArchiveFields.h"
#include "model/DeviceReal.h"
#include "model/MemoryMap.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// Expects nibbles already checked as digits; it would turn 0x1A into 20 without complaint.
int bcdValue(quint8 byte) { return (byte >> 4) * 10 + (byte & 0x0F); }

std::optional<QDate> dateOf(const quint8 *bytes)
{
    if (!ArchiveDateValid(bytes))
        return std::nullopt;
    // A nibble above 9 is no digit: a day byte 0x1A is not the 20th.
    for (const int k : {0, 2}) {
        // The month byte is left out of this loop because ArchiveDateValid has already checked its
        // digits.
        if ((bytes[k] >> 4) > 9 || (bytes[k] & 0x0F) > 9)
            return std::nullopt;
    }
    // The calendar check catches what digit checks cannot, such as day 00 or 31 February.
    const QDate date(2000 + bcdValue(bytes[2]), bcdValue(bytes[1]), bcdValue(bytes[0]));
    if (!date.isValid())
        return std::nullopt;
    return date;
}

std::optional<QTime> timeOf(const quint8 *bytes)
{
    // Tens up to 5 and units up to 9 limit the minutes to 00..59, so with the hour checked the
    // QTime built below is valid.
    if (!ArchiveTimeValid(bytes) || (bytes[0] >> 4) > 5 || (bytes[0] & 0x0F) > 9)
        return std::nullopt;
    return QTime(bcdValue(bytes[1]), bcdValue(bytes[0]));
}

} // namespace

int ArchiveDescriptor::newestSlot() const
{
    if (recordCount == 0)
        return -1;
    // A last index outside the ring falls back to the last slot: with 10 slots, an index of 200
    // gives slot 9.
    return lastIndex < recordCount ? lastIndex : recordCount - 1;
}

int ArchiveDescriptor::olderSlot(int slot) const
{
    if (recordCount == 0)
        return -1;
    // The ring wraps backwards, so the slot before 0 is the highest one.
    return slot == 0 ? recordCount - 1 : slot - 1;
}

std::optional<ArchiveDescriptor> ReadArchiveDescriptor(const MemoryImage &image, int address)
{
    if (address < 0 || address >= kImageSize)
        return std::nullopt;
    const int fieldCount = image[address];
    // The last index sits at address + fieldCount + 2, so this bound keeps every read below inside
    // the image.
    if (fieldCount == 0 || fieldCount == 255 || address + fieldCount + 2 >= kImageSize)
        return std::nullopt;
    ArchiveDescriptor descriptor;
    descriptor.address = address;
    descriptor.fieldCodes = QByteArray(reinterpret_cast<const char *>(image.data() + address + 1), fieldCount);
    descriptor.recordCount = image[address + fieldCount + 1];
    descriptor.lastIndex = image[address + fieldCount + 2];
    descriptor.recordSize = ArchiveRecordSize(descriptor.fieldCodes);
    return descriptor;
}

std::optional<ArchiveDescriptor> SnapshotArchive(const MemoryImage &image, int held)
{
    const auto descriptor = ReadArchiveDescriptor(image, kArchiveAddress);
    // The slot address for recordCount is the first address after the ring. With 4 fields and 10
    // records of 10 bytes it is address + 7 + 100, which may equal the bytes held but not exceed
    // them.
    if (!descriptor || descriptor->slotAddress(descriptor->recordCount) > std::min(held, kImageSize))
        return std::nullopt;
    bool known = false;
    for (const char code : descriptor->fieldCodes) {
        if (code < 'A' || code > 'Z')
            return std::nullopt;
        // Unrecognised letters are tolerated as long as one code has a size; with none, no field
        // would have bytes to show.
        known = known || ArchiveFieldSize(quint8(code)) > 0;
    }
    if (!known)
        return std::nullopt;
    return descriptor;
}

std::optional<ArchiveRecord> ReadArchiveSlot(const MemoryImage &image, const ArchiveDescriptor &descriptor, int slot,
                                             int lastAddress)
{
    if (slot < 0 || slot >= descriptor.recordCount)
        return std::nullopt;
    const int first = descriptor.slotAddress(slot);
    const int end = first + descriptor.recordSize;
    // `lastAddress` is inclusive while `end` is one past the record, hence the end - 1.
    if (end - 1 > std::min(lastAddress, kImageSize - 1))
        return std::nullopt;
    ArchiveRecord record{descriptor.fieldCodes,
                         QByteArray(reinterpret_cast<const char *>(image.data() + first), descriptor.recordSize)};
    // This test is also true for no bytes at all, so a record size of 0 yields no record.
    if (std::all_of(record.bytes.cbegin(), record.bytes.cend(), [](char byte) { return quint8(byte) == 0xFF; }))
        return std::nullopt;
    return record;
}

QVector<ArchiveRecord> ReadArchiveRecords(const MemoryImage &image, int address, int lastAddress)
{
    QVector<ArchiveRecord> records;
    const auto descriptor = ReadArchiveDescriptor(image, address);
    if (!descriptor)
        return records;
    // The table's order: the slot after the newest comes first.
    int slot = descriptor->newestSlot();
    for (int row = 0; row < descriptor->recordCount; ++row) {
        // Steps before reading, so the walk starts just after the newest slot and ends on it: with
        // 5 slots and the newest at 2 the order is 3, 4, 0, 1, 2.
        slot = slot + 1 >= descriptor->recordCount ? 0 : slot + 1;
        // Erased or unreachable slots are skipped, so the result can be shorter than the ring and
        // its positions are not slot numbers.
        if (auto record = ReadArchiveSlot(image, *descriptor, slot, lastAddress))
            records << *record;
    }
    return records;
}

// The source is not stored but worked out from the width: codes B and F take 5 bytes from the
// instrument and 9 from text. Without an F both widths agree, and the record counts as the
// instrument's.
RecordSource SourceOf(const ArchiveRecord &record)
{
    int textSize = 0;
    bool real = false;
    for (const char code : record.fieldCodes) {
        textSize += ArchiveFieldSize(quint8(code), RecordSource::Text);
        real = real || quint8(code) == kArchiveRealCode;
    }
    return real && record.bytes.size() == textSize ? RecordSource::Text : RecordSource::Instrument;
}

QVector<RecordField> DecodeRecord(const ArchiveRecord &record)
{
    QVector<RecordField> fields;
    const RecordSource source = SourceOf(record);
    int position = 0;
    for (const char code : record.fieldCodes) {
        RecordField field;
        field.code = code;
        const int size = ArchiveFieldSize(quint8(code), source);
        field.bytes = record.bytes.mid(position, size);
        position += size;
        // Once the bytes run out, this field and any later ones with a size are still listed, so
        // the result has one entry for each code.
        if (field.bytes.size() < size) {
            fields << field;
            continue;
        }
        const auto *bytes = reinterpret_cast<const quint8 *>(field.bytes.constData());
        switch (quint8(code)) {
        case kArchiveByteCode:
            field.number = bytes[0];
            break;
        case kArchiveWordCode:
            field.number = bytes[0] | bytes[1] << 8;
            break;
        case kArchiveRealCode:
            if (source == RecordSource::Text) {
                // NaN stands for a shown "?", so the number stays empty instead of carrying NaN
                // into calculations.
                if (const double value = ShownValueOf(bytes); !std::isnan(value))
                    field.number = value;
                break;
            }
            try {
                // If the conversion throws, the number stays empty and decoding goes on with the
                // next field.
                field.number = DeviceFloatToReal(quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16
                                                 | quint32(bytes[3]) << 24);
            } catch (const ConversionError &) {
            }
            break;
        case kArchiveDateCode:
            if (const auto date = dateOf(bytes))
                field.moment = QDateTime(*date, QTime(0, 0), Qt::UTC);
            break;
        case kArchiveTimeCode:
            // Whole seconds since midnight: 09:07 gives 9 * 3600 + 7 * 60 = 32820.
            if (const auto time = timeOf(bytes))
                field.number = time->msecsSinceStartOfDay() / 1000;
            break;
        default:
            break;
        }
        fields << field;
    }
    return fields;
}

std::optional<QDateTime> RecordMoment(const ArchiveRecord &record)
{
    std::optional<QDate> date;
    // Midnight is the starting value for records without a time field. A time field that fails its
    // checks replaces it with nothing, so the record then has no moment rather than a false
    // midnight.
    std::optional<QTime> time = QTime(0, 0);
    bool dateSeen = false;
    bool timeSeen = false;
    const RecordSource source = SourceOf(record);
    int position = 0;
    for (const char code : record.fieldCodes) {
        const int size = ArchiveFieldSize(quint8(code), source);
        // Stops before a field that is cut short, so dateOf and timeOf read only bytes the record
        // has.
        if (position + size > record.bytes.size())
            break;
        const auto *bytes = reinterpret_cast<const quint8 *>(record.bytes.constData()) + position;
        if (quint8(code) == kArchiveDateCode && !dateSeen) {
            // Marked as seen before the check result is known, so a second date field cannot stand
            // in for an invalid first one; the time field works the same way.
            dateSeen = true;
            date = dateOf(bytes);
        } else if (quint8(code) == kArchiveTimeCode && !timeSeen) {
            timeSeen = true;
            time = timeOf(bytes);
        }
        position += size;
    }
    if (!date || !time)
        return std::nullopt;
    return QDateTime(*date, *time, Qt::UTC);
}

} // namespace tamers2
