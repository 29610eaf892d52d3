// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "model/MeasuredValue.h"

#include <cmath>
#include <limits>

using namespace tamers2;

// Checks the text FormatMeasuredValue gives for a number: nine significant digits at most, two
// decimals while the rounded number has up to nine integer digits, and an exponent beyond that. A
// data function supplies pairs of number and text, and the test compares them one by one. The
// expected texts use a decimal comma, so the Russian default locale has to be set before the first
// row runs; the last test passes its own locale instead.
class MeasuredValueTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void formatsMeasuredValues_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("rounds up") << 3.44999980926513671875 << "3,45";
        QTest::newRow("erased memory") << -0.99999988079071044921875 << "-1,00";
        QTest::newRow("exact tie goes away from zero") << 0.125 << "0,13";
        QTest::newRow("negative exact tie") << -0.375 << "-0,38";
        // The double nearest to 2.675 lies just below it, at 2.67499999999999982. Rounding to nine
        // digits first would give 2.67500000 and then 2,68, so the text has to come from a single
        // rounding of the exact value.
        QTest::newRow("just below a tie") << 2.675 << "2,67";
        QTest::newRow("negative rounding to zero has no minus") << -0.0009765625 << "0,00";
        QTest::newRow("zero") << 0.0 << "0,00";
        QTest::newRow("smallest instrument real") << std::ldexp(1.0, -128) << "0,00";
        QTest::newRow("nine digits incl. decimals") << 1234567.125 << "1234567,13";
        // Nine significant digits leave room for one decimal, 12345678.4; the second decimal is a
        // filling zero.
        QTest::newRow("ninth digit is the first decimal") << 12345678.375 << "12345678,40";
        QTest::newRow("nine integer digits") << 123456789.5 << "123456790,00";
        QTest::newRow("carry to ten integer digits") << 999999999.5 << "1E09";
        QTest::newRow("2^30") << std::ldexp(1.0, 30) << "1,07374182E09";
        QTest::newRow("-2^30") << -std::ldexp(1.0, 30) << "-1,07374182E09";
        QTest::newRow("ten digits, one significant") << 1e10 << "1E10";
        QTest::newRow("trailing zeros dropped") << std::ldexp(1.0, 100) << "1,2676506E30";
        QTest::newRow("largest instrument real")
            << (2.0 - std::ldexp(1.0, -22)) * std::ldexp(1.0, 126) << "1,70141163E38";
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << "?";
    }
    void formatsMeasuredValues()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(FormatMeasuredValue(value), text);
    }

    void separatorComesFromLocale()
    {
        QCOMPARE(FormatMeasuredValue(3.44999980926513671875, QLocale::c()), QStringLiteral("3.45"));
        QCOMPARE(FormatMeasuredValue(std::ldexp(1.0, 30), QLocale::c()), QStringLiteral("1.07374182E09"));
    }
};

QTEST_GUILESS_MAIN(MeasuredValueTest)
#include "tst_measured_value.moc"
