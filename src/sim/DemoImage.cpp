// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>

#include "texts/CodePages.h"

#include "model/MemoryMap.h"

#include "sim/DeviceRealEncoder.h"
#include "sim/SimInstrument.h"

#include <cmath>
#include <random>
#include <vector>

namespace tamers2::sim {

namespace {

quint8 Bcd(int value) { return quint8((value / 10) << 4 | (value % 10)); }

class ImageWriter
{
public:
    ImageWriter(MemoryImage &image, int address)
        : m_image(image)
        , m_at(address)
    {
    }
    void byte(int value) { m_image[std::size_t(m_at++)] = quint8(value); }
    void bytes(std::initializer_list<int> values)
    {
        for (int value : values)
            byte(value);
    }
    void text(const QByteArray &bytes)
    {
        for (char c : bytes)
            byte(quint8(c));
    }
    void real(double value)
    {
        const quint32 word = EncodeDeviceReal(value);
        for (int shift = 0; shift < 32; shift += 8)
            byte(int((word >> shift) & 0xFF));
    }
    int at() const { return m_at; }

private:
    MemoryImage &m_image;
    int m_at;
};

void WriteIndicatorSlots(MemoryImage &image)
{
    // Fat, protein, solids-not-fat, density: the usual four on a dairy's display.
    ImageWriter indicators(image, kIndicatorSlotsFirst);
    for (int value : {84, 96, 88, 92})
        indicators.bytes({value, 0});
}

void WriteReceipt(MemoryImage &image)
{
    struct Line
    {
        const char *text;
        int marker; // parameter code after the text, 0 for none
    };
    static const Line kLines[] = {
        {"        ТАМЕРС-2", 0},
        {"     Анализ молока", 0},
        {"", 0},
        {"Проба N ", 6},
        {"Жир, %        ", 7},
        {"Белок, %      ", 8},
        {"Плотность     ", 9},
        {"СОМО, %       ", 10},
        {"Доб.вода, %   ", 11},
        {"Температура   ", 12},
        {"", 0},
        {"Подпись ___________", 0},
    };
    ImageWriter receipt(image, kReceiptCopiesAddress);
    receipt.byte(1); // copies
    receipt.bytes({0x1B, 0x74, 0x11, 0x1B, 0x64, 0x03, 0x00, 0x01});
    for (const Line &line : kLines) {
        receipt.text(ToOem(QString::fromUtf8(line.text)));
        if (line.marker)
            receipt.bytes({0x00, line.marker});
        receipt.bytes({0x0D, 0x0A});
    }
    receipt.bytes({0x1B, 0x64, 0x03, 0x1D, 0x56, 0x01, 0x00, 0x00});
}

void WriteArchive(MemoryImage &image)
{
    constexpr int kSlots = 50;
    // More measurements than slots: the ring has wrapped, as on an instrument
    // in daily use, so the newest record sits in the middle of the slots.
    constexpr int kMeasurements = 64;
    // Group number, six measured values, date and time: under the default
    // column titles the values read temperature, fat, solids-not-fat,
    // density, protein and added water, every quantity the demo receipt
    // prints; the date and time take the titles of columns 8 and 9.
    const QByteArray fields = "BFFFFFFDT";
    constexpr int kRecordSize = 1 + 6 * 4 + 3 + 2;
    ImageWriter descriptor(image, kArchiveAddress);
    descriptor.byte(fields.size());
    descriptor.text(fields);
    descriptor.byte(kSlots);
    descriptor.byte((kMeasurements - 1) % kSlots); // last index: the newest record
    const int firstRecord = descriptor.at();

    std::minstd_rand random(7);
    auto around = [&random](double low, double high) {
        const double value = std::uniform_real_distribution<double>(low, high)(random);
        return std::round(value * 100) / 100;
    };
    QDateTime when(QDate(2024, 3, 5), QTime(7, 10));
    for (int measurement = 0; measurement < kMeasurements; ++measurement) {
        ImageWriter archive(image, firstRecord + (measurement % kSlots) * kRecordSize);
        archive.byte(measurement % 5 + 1);
        archive.real(around(14.0, 22.0));                            // temperature, °C
        archive.real(around(3.2, 4.2));                              // fat, %
        archive.real(around(8.1, 9.2));                              // solids-not-fat, %
        archive.real(around(1027.0, 1032.0));                        // density, kg/m3
        archive.real(around(2.9, 3.6));                              // protein, %
        archive.real(measurement % 9 == 4 ? around(2.0, 6.0) : 0.0); // added water, %
        archive.bytes({Bcd(when.date().day()), Bcd(when.date().month()), Bcd(when.date().year() % 100)});
        archive.bytes({Bcd(when.time().minute()), Bcd(when.time().hour())});
        when = when.addSecs(37 * 60);
        if (when.time().hour() >= 18)
            when = QDateTime(when.date().addDays(1), QTime(7, 5 + measurement % 20));
    }
}

void WriteVersionText(MemoryImage &image)
{
    ImageWriter version(image, kVersionTextFirst);
    version.text("M4.21"); // its '4' marks an instrument whose snapshot is the whole memory
}

} // namespace

MemoryImage MakeDemoImage()
{
    MemoryImage image{};
    WriteIndicatorSlots(image);
    WriteReceipt(image);
    WriteVersionText(image);
    WriteArchive(image);
    return image;
}

} // namespace tamers2::sim
