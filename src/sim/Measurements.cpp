// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/Measurements.h"

#include <QDateTime>

#include "model/MemoryMap.h"

#include "sim/DeviceRealEncoder.h"

#include <cmath>
#include <random>
#include <vector>

namespace tamers2::sim {

namespace {

// The instrument's own field sizes; the simulator keeps its own copy of them.
int sizeOf(quint8 code)
{
    switch (code) {
    case 'B':
        return 1;
    case 'W':
        return 2;
    case 'F':
        return 4;
    case 'D':
        return 3;
    case 'T':
        return 2;
    default:
        return 0;
    }
}

// Nibbles above 9 are not refused here: 0xFF gives 165, which as a day, month, hour or minute
// fails the validity check in TakeMeasurements.
int fromBcd(quint8 byte) { return (byte >> 4) * 10 + (byte & 0x0F); }
quint8 toBcd(int value) { return quint8((value / 10) << 4 | (value % 10)); }

} // namespace

// Adds records to the archive ring inside the image. The header gives the field codes, the slot
// count and the last index; each new record starts as a copy of the newest one, is altered field
// by field and goes to the slot after it. In the demo image the header takes 12 bytes and a record
// 30, and the first new record goes to slot 14, after slot 13.
void TakeMeasurements(MemoryImage &image, int count)
{
    const int address = kArchiveAddress;
    const int fieldCount = image[address];
    if (fieldCount == 0 || fieldCount == 255)
        return;
    std::vector<quint8> codes(image.begin() + address + 1, image.begin() + address + 1 + fieldCount);
    const int slotCount = image[address + fieldCount + 1];
    const int lastIndexAddress = address + fieldCount + 2;
    const int first = lastIndexAddress + 1;
    int size = 0;
    for (quint8 code : codes)
        size = (size + sizeOf(code)) % 256;
    // A zero slot count would divide by zero when the next slot is worked out, and a ring running
    // past the image has no room; either way the image stays as it was.
    if (slotCount == 0 || size == 0 || first + slotCount * size > kImageSize)
        return;

    // Seeded once per call from the last index, so the same image and count give the same values
    // again.
    std::minstd_rand random(quint32(image[lastIndexAddress]) * 7919u + 17u);
    for (int taken = 0; taken < count; ++taken) {
        const int lastIndex = image[lastIndexAddress];
        // An index outside the slots counts as the last slot: 255 with 50 slots gives 49, so the
        // next record goes to slot 0.
        const int newest = lastIndex < slotCount ? lastIndex : slotCount - 1;
        const int next = (newest + 1) % slotCount;
        std::vector<quint8> record(image.begin() + first + newest * size, image.begin() + first + (newest + 1) * size);
        int position = 0;
        int realIndex = 0;
        int dateAt = -1;
        int timeAt = -1;
        for (quint8 code : codes) {
            switch (code) {
            case 'B':
                // The group number goes round 1..5: 4 gives 5, and 5 gives 1.
                record[std::size_t(position)] = quint8(record[std::size_t(position)] % 5 + 1);
                break;
            case 'F': {
                // The demonstration archive's columns: temperature, fat,
                // solids-not-fat, density, protein, added water.
                static const double kLow[] = {14.0, 3.3, 8.1, 1027.0, 2.9, 0.0};
                static const double kHigh[] = {22.0, 4.2, 9.2, 1032.0, 3.6, 0.0};
                // A seventh real in the record would start again at the first column's range.
                const int column = realIndex++ % 6;
                const double value = std::uniform_real_distribution<double>(kLow[column], kHigh[column])(random);
                const quint32 word = EncodeDeviceReal(std::round(value * 100) / 100);
                for (int k = 0; k < 4; ++k)
                    record[std::size_t(position + k)] = quint8(word >> (8 * k));
                break;
            }
            case 'D':
                // Only the first date and the first time are noted. They are moved on after the
                // loop, since passing midnight needs both.
                dateAt = dateAt < 0 ? position : dateAt;
                break;
            case 'T':
                timeAt = timeAt < 0 ? position : timeAt;
                break;
            default:
                break;
            }
            position += sizeOf(code);
        }
        if (dateAt >= 0 && timeAt >= 0) {
            const QDate date(2000 + fromBcd(record[std::size_t(dateAt + 2)]), fromBcd(record[std::size_t(dateAt + 1)]),
                             fromBcd(record[std::size_t(dateAt)]));
            const QTime time(fromBcd(record[std::size_t(timeAt + 1)]), fromBcd(record[std::size_t(timeAt)]));
            if (date.isValid() && time.isValid()) {
                // 23:55 on 31.12.24 becomes 00:02 on 01.01.25. In UTC no daylight-saving jump can
                // alter the seven-minute step.
                const QDateTime when = QDateTime(date, time, Qt::UTC).addSecs(7 * 60);
                record[std::size_t(dateAt)] = toBcd(when.date().day());
                record[std::size_t(dateAt + 1)] = toBcd(when.date().month());
                record[std::size_t(dateAt + 2)] = toBcd(when.date().year() % 100);
                record[std::size_t(timeAt)] = toBcd(when.time().minute());
                record[std::size_t(timeAt + 1)] = toBcd(when.time().hour());
            }
        }
        std::copy(record.begin(), record.end(), image.begin() + first + next * size);
        // The next pass reads this index back, so each record builds on the one just written.
        image[lastIndexAddress] = quint8(next);
    }
}

} // namespace tamers2::sim
