// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QVector>

#include "model/ArchiveRecords.h"

#include "sim/DeviceRealEncoder.h"

#include <cmath>
#include <random>

// The benchmarks' history: `count` records of the demo instrument's fields
// ("BDTFFFFFF"), one every `minutesApart` minutes from 2022-01-01 00:00, with
// group numbers 1..5 and measured values of two decimals; the same every run.
inline QVector<tamers2::ArchiveRecord> MakeBenchRecords(int count, int minutesApart)
{
    const auto bcd = [](int value) { return char(quint8((value / 10) << 4 | (value % 10))); };
    QVector<tamers2::ArchiveRecord> records;
    records.reserve(count);
    std::minstd_rand random(5);
    std::uniform_real_distribution<double> value(0.0, 1000.0);
    const QDateTime start(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC);
    const QByteArray codes("BDTFFFFFF");
    for (int i = 0; i < count; ++i) {
        const QDateTime when = start.addSecs(qint64(i) * minutesApart * 60);
        QByteArray bytes;
        bytes.append(char(i % 5 + 1));
        bytes.append(bcd(when.date().day())).append(bcd(when.date().month())).append(bcd(when.date().year() % 100));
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
