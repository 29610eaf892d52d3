// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "texts/CodePages.h"

#include "model/DeviceReal.h"
#include "model/MemoryMap.h"

#include "sim/DeviceRealEncoder.h"
#include "sim/Measurements.h"
#include "sim/SimInstrument.h"

#include <cmath>

using namespace tamers2;
using namespace tamers2::sim;

// Checks the encoder that turns doubles into the device's 32-bit reals, then the demo memory image
// read at its fixed addresses. The encoder is held against known words and then run through the
// decoder, which the archive test uses again to read stored measurements. Each image test builds
// its own image with MakeDemoImage, so the tests share no state and can run in any order.
class TestDemoImage : public QObject
{
    Q_OBJECT

private slots:
    void encodesReals_data();
    void encodesReals();
    void roundTripsThroughTheDecoder();
    void holdsVersionTextAndIndicators();
    void holdsAReceiptTemplate();
    void holdsAPlausibleArchive_data();
    void holdsAPlausibleArchive();
};

void TestDemoImage::encodesReals_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<quint32>("word");

    QTest::newRow("zero") << 0.0 << 0x00000000u;
    QTest::newRow("one") << 1.0 << 0x00400000u;
    QTest::newRow("half") << 0.5 << 0xFF400000u;
    // The top byte is a signed power of two; below it come a sign bit and a magnitude in units of
    // 2^-22. Here 02 is the exponent and E00000 is the sign bit 800000 plus 600000, which is 1.5,
    // so the value is -1.5 * 2^2 = -6. The sign is a separate bit, not two's complement.
    QTest::newRow("minus six") << -6.0 << 0x02E00000u;
    QTest::newRow("3.45 rounded to 23 bits") << 3.45 << 0x016E6666u;
    QTest::newRow("just below one") << -0.99999988079071044921875 << 0xFFFFFFFFu;
    // 1.99999999 * 2^22 rounds up to 2^23, one more than the magnitude's 23 bits hold, so it is
    // halved to 400000 and the exponent goes from 0 to 1.
    QTest::newRow("rounding carries into the exponent") << 1.99999999 << 0x01400000u;
    QTest::newRow("smallest") << std::ldexp(1.0, -128) << 0x80400000u;
    // Too small a value becomes the smallest real, not zero; too large a one, below, stops at the
    // largest.
    QTest::newRow("below the smallest") << std::ldexp(1.0, -140) << 0x80400000u;
    QTest::newRow("largest") << std::ldexp(2.0 - std::ldexp(1.0, -22), 126) << 0x7E7FFFFFu;
    QTest::newRow("beyond the largest") << 1e39 << 0x7E7FFFFFu;
}

void TestDemoImage::encodesReals()
{
    QFETCH(double, value);
    QFETCH(quint32, word);
    // Compared as hexadecimal text so that a failure shows the words in the form of the table
    // above.
    QCOMPARE(QString::number(EncodeDeviceReal(value), 16), QString::number(word, 16));
}

void TestDemoImage::roundTripsThroughTheDecoder()
{
    for (double value : {1030.57, 3.2, -0.125, 8.88, 4.5e-7, 12345678.0}) {
        const double back = DeviceFloatToReal(EncodeDeviceReal(value));
        // The magnitude is at least 1 in steps of 2^-22, so rounding to the nearest step errs by
        // at most 2^-23 of the value.
        QVERIFY2(std::fabs(back - value) <= std::fabs(value) * std::ldexp(1.0, -23),
                 qPrintable(QStringLiteral("%1 came back as %2").arg(value).arg(back)));
    }
}

void TestDemoImage::holdsVersionTextAndIndicators()
{
    const MemoryImage image = MakeDemoImage();
    const QByteArray version(reinterpret_cast<const char *>(&image[kVersionTextFirst]), kVersionTextLength);
    QCOMPARE(version, QByteArray("M4.21"));
    QCOMPARE(image[kFullImageMarkerAddress], kFullImageMarker);
    QVERIFY(SnapshotHoldsArchive(image, kImageSize));

    // Fat, protein, solids-not-fat, density: slot values 84, 96, 88, 92.
    const QByteArray indicators(reinterpret_cast<const char *>(&image[kIndicatorSlotsFirst]), kIndicatorSlotsLength);
    // Each slot value is followed by a zero byte: 84 is 54 00, 96 is 60 00.
    QCOMPARE(indicators, QByteArray::fromHex("5400 6000 5800 5C00"));
}

void TestDemoImage::holdsAReceiptTemplate()
{
    const MemoryImage image = MakeDemoImage();
    QCOMPARE(image[kReceiptCopiesAddress], quint8(1));
    const auto bytes = [&image](int first, int count) {
        return QByteArray(reinterpret_cast<const char *>(&image[std::size_t(first)]), count);
    };
    QCOMPARE(bytes(kReceiptPrologueFirst, 8), QByteArray::fromHex("1B 74 11 1B 64 03 00 01"));

    // Walk the lines as a printer would: text, an optional marker (00 and a
    // code, which may itself be 0A), CR LF; up to the epilogue's ESC.
    QStringList texts;
    QList<int> markers;
    QByteArray line;
    int p = kReceiptLinesFirst;
    // Only an ESC met as a byte of its own ends the walk; a marker's code is stepped over inside
    // the loop.
    for (; p <= kReceiptLast && image[p] != 0x1B; ++p) {
        const quint8 b = image[std::size_t(p)];
        QVERIFY2(b != 0x1D, qPrintable(QString::number(p)));
        if (b == 0x00) {
            // Taking the code here keeps marker 10 (0A) from being read as a line feed. The check
            // after it requires CR next, so a marker can only end a line.
            markers << image[std::size_t(++p)];
            QCOMPARE(image[std::size_t(p + 1)], quint8(0x0D));
        } else if (b == 0x0A) {
            QCOMPARE(image[std::size_t(p - 1)], quint8(0x0D));
            texts << FromOem(line).trimmed();
            line.clear();
        } else if (b != 0x0D) {
            line += char(b);
        }
    }
    // Nothing may be left over: the last line too must have ended in CR LF.
    QVERIFY(line.isEmpty());
    QCOMPARE(bytes(p, 8), QByteArray::fromHex("1B 64 03 1D 56 01 00 00"));
    QVERIFY(texts.contains(QStringLiteral("Жир, %")));
    QCOMPARE(markers, (QList<int>{6, 7, 8, 9, 10, 11, 12}));
    // From behind the 8 epilogue bytes to kReceiptLast, itself included, the area is zero.
    QCOMPARE(bytes(p + 8, kReceiptLast + 1 - p - 8), QByteArray(kReceiptLast + 1 - p - 8, '\0'));
}

// As made, and after new measurements (a few, and a whole ring of them):
// the simulated instrument measures into the same columns.
void TestDemoImage::holdsAPlausibleArchive_data()
{
    QTest::addColumn<int>("taken");
    QTest::newRow("as made") << 0;
    QTest::newRow("7 new measurements") << 7;
    QTest::newRow("a ring of new measurements") << 50;
}

void TestDemoImage::holdsAPlausibleArchive()
{
    QFETCH(int, taken);
    MemoryImage image = MakeDemoImage();
    TakeMeasurements(image, taken);
    int at = kArchiveAddress;
    // The header is read in sequence, each step moving `at`: field count, one letter per field,
    // slot count, index of the newest slot. Afterwards `at` is the address of slot 0.
    const int fieldCount = image[at++];
    QCOMPARE(QByteArray(reinterpret_cast<const char *>(&image[at]), fieldCount), QByteArray("BFFFFFFDT"));
    at += fieldCount;
    const int slotCount = image[at++];
    const int last = image[at++];
    QCOMPARE(slotCount, 50);
    QVERIFY(last < slotCount);
    // Follows the field letters in order: one byte, six reals of 4, a date of 3 and a time of 2,
    // 30 bytes in all. The offsets used below depend on the same layout.
    constexpr int kRecordSize = 1 + 6 * 4 + 3 + 2;
    QVERIFY(at + slotCount * kRecordSize <= ArchiveRange(4)->last + 1);

    // The ring is full and has wrapped: read from the slot after the newest,
    // every slot is a dated measurement, in time order.
    const auto bcd = [](quint8 b) { return (b >> 4) * 10 + (b & 0x0F); };
    QDateTime previous;
    const double low[6] = {10.0, 3.0, 8.0, 1026.0, 2.8, 0.0};
    const double high[6] = {25.0, 4.5, 9.5, 1033.0, 3.8, 10.0};
    // With the newest record in the last slot, the slots would already lie in time order and the
    // wrap would go untested.
    QVERIFY(last != slotCount - 1);
    for (int i = 1; i <= slotCount; ++i) {
        // From oldest to newest: with last = 10 this visits slots 11 to 49, then 0 to 10.
        const int slot = (last + i) % slotCount;
        const quint8 *record = &image[std::size_t(at + slot * kRecordSize)];
        QVERIFY(record[0] >= 1);
        const quint8 *date = record + 1 + 6 * 4;
        // The bytes are day, month, year, minute, hour in BCD, so 29 02 24 59 23 is 29 February
        // 2024, 23:59. Two equal times in a row fail as well.
        const QDateTime when(QDate(2000 + bcd(date[2]), bcd(date[1]), bcd(date[0])), QTime(bcd(date[4]), bcd(date[3])));
        QVERIFY2(when.isValid() && (previous.isNull() || when > previous), qPrintable(QString::number(slot)));
        previous = when;
        for (int field = 0; field < 6; ++field) {
            const quint8 *real = record + 1 + 4 * field;
            // Low byte first: 00 00 40 00 gives 00400000, which is 1.0. The casts keep the shift
            // by 24 out of signed int.
            const double value = DeviceFloatToReal(quint32(real[0]) | quint32(real[1]) << 8 | quint32(real[2]) << 16
                                                   | quint32(real[3]) << 24);
            QVERIFY2(value >= low[field] && value <= high[field],
                     qPrintable(QStringLiteral("slot %1 field %2: %3").arg(slot).arg(field).arg(value)));
        }
    }
}

QTEST_GUILESS_MAIN(TestDemoImage)
#include "tst_demo_image.moc"
