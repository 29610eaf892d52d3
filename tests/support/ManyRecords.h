// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QVector>

#include "model/ArchiveRecords.h"

#include "sim/DeviceRealEncoder.h"

#include <cmath>
#include <random>

// Archive records as an instrument with the field codes BDTFFFFFF would
// have taken them: a group number, date and time `minutesApart` apart from
// `start` on, and six measured values; the same `seed` gives the same ones.
inline QVector<tamers2::ArchiveRecord> ManyRecords(int count, const QDateTime &start, int minutesApart,
                                                   unsigned seed = 5)
{
    auto bcd = [](int value) { return char((value / 10) << 4 | (value % 10)); };
    QVector<tamers2::ArchiveRecord> records;
    records.reserve(count);
    std::minstd_rand random(seed);
    std::uniform_real_distribution<double> value(0.0, 1000.0);
    const QByteArray codes("BDTFFFFFF");
    for (int i = 0; i < count; ++i) {
        const QDateTime when = start.addSecs(qint64(i) * minutesApart * 60);
        QByteArray bytes;
        bytes.append(char(i % 5 + 1));
        bytes.append(bcd(when.date().day())).append(bcd(when.date().month()));
        bytes.append(bcd(when.date().year() % 100));
        bytes.append(bcd(when.time().minute())).append(bcd(when.time().hour()));
        for (int f = 0; f < 6; ++f) {
            const quint32 word = tamers2::sim::EncodeDeviceReal(std::round(value(random) * 100) / 100);
            for (int k = 0; k < 4; ++k)
                bytes.append(char(word >> (8 * k)));
        }
        records.push_back({codes, bytes});
    }
    return records;
}
