// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "model/DeviceReal.h"

#include <cmath>

using namespace tamers2;

// Checks the conversion of the device's 32-bit floating-point words to double, with words that
// have a value and words that must throw ConversionError. The top byte is a signed power of two,
// bit 23 the sign, and bits 22 to 0 a magnitude in which bit 22 counts as 1. A word with bit 22
// clear is malformed unless it is zero or the sign bit alone.
class DeviceRealTest : public QObject
{
    Q_OBJECT

private slots:
    void converts_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::addColumn<double>("value");
        QTest::newRow("1.0") << 0x00400000u << 1.0;
        QTest::newRow("0.5") << 0xFF400000u << 0.5;
        // Exponent 2, sign set, magnitude 0x600000 / 0x400000 = 1.5, so the value is -1.5 * 4 =
        // -6.
        QTest::newRow("-6.0") << 0x02E00000u << -6.0;
        QTest::newRow("3.4499998") << 0x016E6666u << 3.44999980926513671875;
        QTest::newRow("erased memory") << 0xFFFFFFFFu << -0.99999988079071044921875;
        QTest::newRow("zero") << 0x00000000u << 0.0;
        QTest::newRow("sign bit alone") << 0x00800000u << 0.0;
        QTest::newRow("exponent 0x7F") << 0x7F400000u << 0.0;
        QTest::newRow("exponent 0x7F, sign and fraction") << 0x7FFFFFFFu << 0.0;
        QTest::newRow("smallest") << 0x80400000u << std::ldexp(1.0, -128);
        QTest::newRow("largest") << 0x7E7FFFFFu << (2.0 - std::ldexp(1.0, -22)) * std::ldexp(1.0, 126);
    }
    void converts()
    {
        QFETCH(quint32, word);
        QFETCH(double, value);
        const double result = DeviceFloatToReal(word);
        QCOMPARE(result, value);
        // -0.0 compares equal to 0.0, so the comparison above cannot tell them apart; the sign bit
        // can.
        QVERIFY(!std::signbit(result) || value < 0); // never a negative zero
    }

    void malformedWordsFail_data()
    {
        QTest::addColumn<quint32>("word");
        QTest::newRow("exponent alone") << 0x05000000u;
        QTest::newRow("fraction alone") << 0x00000001u;
        QTest::newRow("exponent 0x7F without leading bit") << 0x7F000000u;
        QTest::newRow("sign and fraction") << 0x00BFFFFFu;
    }
    void malformedWordsFail()
    {
        QFETCH(quint32, word);
        try {
            DeviceFloatToReal(word);
            QFAIL("no conversion error");
        } catch (const ConversionError &e) {
            QCOMPARE(QString::fromLatin1(e.what()), QStringLiteral("Invalid FP format"));
        }
    }
};

QTEST_GUILESS_MAIN(DeviceRealTest)
#include "tst_device_real.moc"
