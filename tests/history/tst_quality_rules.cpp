// SPDX-License-Identifier: GPL-3.0-or-later
// The control milk's Westgard rules and the lab's quality limits.

#include <QtTest>

#include "model/ArchiveFields.h"
#include "model/MeasuredValue.h"

#include "history/core/QualityLimits.h"
#include "history/core/Westgard.h"

#include "sim/DeviceRealEncoder.h"

#include <cmath>

using namespace tamers2;

namespace {

using Found = QVector<QPair<QString, QVector<int>>>; // rule name, indices

Found found(const QVector<WestgardViolation> &violations)
{
    Found result;
    for (const WestgardViolation &v : violations)
        result << qMakePair(WestgardRuleName(v.rule), v.indices);
    return result;
}

QVector<double> repeated(double value, int count) { return QVector<double>(count, value); }

QVector<int> upTo(int last)
{
    QVector<int> indices;
    for (int k = 0; k <= last; ++k)
        indices << k;
    return indices;
}

QByteArray realBytes(double value)
{
    const quint32 word = sim::EncodeDeviceReal(value);
    QByteArray bytes;
    for (int k = 0; k < 4; ++k)
        bytes.append(char(word >> (8 * k)));
    return bytes;
}

// A record B F F: group number, then two measured values (column 2 and 3).
ArchiveRecord record(int group, const QByteArray &second, const QByteArray &third)
{
    return {QByteArrayLiteral("BFF"), QByteArray(1, char(group)) + second + third};
}

const QByteArray kUnknown("\x00\x00\x00\x05", 4); // shows "?"

} // namespace

Q_DECLARE_METATYPE(Found)

class QualityRulesTest : public QObject
{
    Q_OBJECT

private slots:
    // Against mean 0 and SD 1: each rule by a short series that breaks it and
    // one that nearly does.
    void westgardRules_data()
    {
        QTest::addColumn<QVector<double>>("values");
        QTest::addColumn<Found>("expected");
        QTest::newRow("1-2s") << QVector<double>{0.5, -2.5, 0} << Found{{"1-2s", {1}}};
        QTest::newRow("1-2s nearly: exactly on 2 SD") << QVector<double>{2.0, -2.0, 1.99} << Found{};
        QTest::newRow("1-3s, a warning too") << QVector<double>{0, 3.2} << Found{{"1-2s", {1}}, {"1-3s", {1}}};
        QTest::newRow("1-3s nearly") << QVector<double>{0, -3.0} << Found{{"1-2s", {1}}};
        QTest::newRow("2-2s") << QVector<double>{2.1, 2.2} << Found{{"1-2s", {0}}, {"1-2s", {1}}, {"2-2s", {0, 1}}};
        QTest::newRow("2-2s nearly: one between")
            << QVector<double>{2.1, 1.9, 2.2} << Found{{"1-2s", {0}}, {"1-2s", {2}}};
        QTest::newRow("2-2s nearly: opposite sides, too close for R-4s")
            << QVector<double>{2.1, -1.95} << Found{{"1-2s", {0}}};
        QTest::newRow("2-2s over three in a row is one")
            << QVector<double>{-2.1, -2.2, -2.3}
            << Found{{"1-2s", {0}}, {"1-2s", {1}}, {"2-2s", {0, 1, 2}}, {"1-2s", {2}}};
        QTest::newRow("R-4s") << QVector<double>{-2.5, 2.5} << Found{{"1-2s", {0}}, {"1-2s", {1}}, {"R-4s", {0, 1}}};
        QTest::newRow("R-4s nearly: not in a row")
            << QVector<double>{-2.5, 0, 2.5} << Found{{"1-2s", {0}}, {"1-2s", {2}}};
        QTest::newRow("4-1s") << QVector<double>{0, -1.1, -1.5, -1.2, -1.1} << Found{{"4-1s", {1, 2, 3, 4}}};
        QTest::newRow("4-1s nearly: one within") << QVector<double>{1.1, 1.2, 1.0, 1.1, 1.5} << Found{};
        QTest::newRow("4-1s nearly: one on the other side") << QVector<double>{1.1, 1.2, -1.5, 1.1} << Found{};
        QTest::newRow("10-x") << repeated(0.1, 10) << Found{{"10-x", upTo(9)}};
        QTest::newRow("10-x over twelve in a row is one") << repeated(-0.1, 12) << Found{{"10-x", upTo(11)}};
        QTest::newRow("10-x nearly: nine") << repeated(0.1, 9) + QVector<double>{-0.1} << Found{};
        QTest::newRow("10-x nearly: one on the mean")
            << repeated(0.1, 5) + QVector<double>{0.0} + repeated(0.1, 5) << Found{};
        QTest::newRow("4-1s and 10-x of one run, in the order first broken")
            << repeated(1.5, 10) << Found{{"4-1s", upTo(9)}, {"10-x", upTo(9)}};
    }
    void westgardRules()
    {
        QFETCH(QVector<double>, values);
        QFETCH(Found, expected);
        QCOMPARE(found(EvaluateWestgard(values, 0, 1)), expected);
    }

    void rejectionAndWarning()
    {
        QVERIFY(!IsRejection(WestgardRule::Warning12s));
        for (const WestgardRule rule : {WestgardRule::Reject13s, WestgardRule::Reject22s, WestgardRule::RejectR4s,
                                        WestgardRule::Reject41s, WestgardRule::Reject10x})
            QVERIFY(IsRejection(rule));
    }

    // The reference from the first 20 values: a value 20 SD-widths out is a
    // 1-3s; fewer than 20 values, or values all equal, give none.
    void referenceFromTheFirstTwenty()
    {
        QVector<double> values;
        for (int k = 0; k < kReferenceValues; ++k)
            values << (k % 2 ? 3.6 : 3.4);
        QVERIFY(!CheckControls(values.mid(0, kReferenceValues - 1), std::nullopt).reference);
        QVERIFY(!CheckControls(repeated(3.5, kReferenceValues), std::nullopt).reference);
        // Also equal values binary fractions cannot hold, whose mean is off
        // by a rounding error: no SD of 1e-15 that the next equal value breaks.
        for (const double equal : {8.6, 3.2, 1028.88, 0.1})
            QVERIFY2(!CheckControls(repeated(equal, kReferenceValues + 10), std::nullopt).reference,
                     qPrintable(QString::number(equal)));

        values << 4.0;
        ControlCheck check = CheckControls(values, std::nullopt);
        QVERIFY(check.reference && check.reference->computed);
        QCOMPARE(check.reference->mean, 3.5);
        // Sample SD (n − 1): ten values 0.1 above and ten below.
        QVERIFY(qAbs(check.reference->sd - std::sqrt(20 * 0.01 / 19)) < 1e-12);
        QCOMPARE(found(check.violations), (Found{{"1-2s", {20}}, {"1-3s", {20}}}));
        QVERIFY(check.rejected());
        QVERIFY(!check.lastPassed);

        values << 3.5; // a good control after the bad one
        check = CheckControls(values, std::nullopt);
        QVERIFY(check.rejected());
        QVERIFY(check.lastPassed);

        // A given reference wins: with SD 0.3 the value 4.0 is within 2 SD.
        check = CheckControls(values, ControlReference{3.5, 0.3, false});
        QVERIFY(!check.reference->computed);
        QCOMPARE(found(check.violations), Found{});
    }

    // A value is outside its limit as the table shows it: on the bound, or
    // showing the bound (two decimals), is inside; a "?" is outside nothing.
    void limitsAtTheirBounds_data()
    {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<bool>("below");
        QTest::addColumn<bool>("above");
        QTest::newRow("on the lower bound") << realBytes(1027.0) << false << false;
        QTest::newRow("shows the lower bound") << realBytes(1026.996) << false << false;
        QTest::newRow("shows a hundredth below") << realBytes(1026.994) << true << false;
        QTest::newRow("on the upper bound") << realBytes(1033.0) << false << false;
        QTest::newRow("shows the upper bound") << realBytes(1033.004) << false << false;
        QTest::newRow("shows a hundredth above") << realBytes(1033.006) << false << true;
        QTest::newRow("question mark") << kUnknown << false << false;
    }
    void limitsAtTheirBounds()
    {
        QFETCH(QByteArray, value);
        QFETCH(bool, below);
        QFETCH(bool, above);
        const ArchiveRecord one = record(1, realBytes(1030.0), value);
        const auto outside = [&one](const std::optional<double> &lower, const std::optional<double> &upper) {
            return ColumnsOutsideLimits(one, {{3, lower, upper}}) == QVector<int>{3};
        };
        QCOMPARE(outside(1027.0, 1033.0), below || above);
        // An open side limits nothing.
        QCOMPARE(outside(std::nullopt, 1033.0), above);
        QCOMPARE(outside(1027.0, std::nullopt), below);
        // A limit of another column does not look at this one.
        QVERIFY(ColumnsOutsideLimits(one, {{2, 1027.0, 1033.0}}).isEmpty());
    }

    // The thresholds a database compares with are the shown rule's edges:
    // the double at each is on the inside, the next one out is outside, for
    // bounds of two decimals, of more (compared as shown), negative ones and
    // one whose shown neighbour is a rounding midpoint.
    void thresholdsAreTheShownRulesEdges_data()
    {
        QTest::addColumn<double>("bound");
        for (const double bound : {1027.0, 2.8, -0.52, 3.996, 1027.504, 0.125, 0.0, 999.99})
            QTest::addRow("%g", bound) << bound;
    }
    void thresholdsAreTheShownRulesEdges()
    {
        QFETCH(double, bound);
        // The rule as the table shows values (ColumnsOutsideLimits takes an
        // instrument real, which cannot hold every double).
        const auto outside = [](double value, const QualityLimit &limit) {
            const double shown = FormatMeasuredValue(value, QLocale::c()).toDouble();
            return (limit.lower && shown < FormatMeasuredValue(*limit.lower, QLocale::c()).toDouble())
                   || (limit.upper && shown > FormatMeasuredValue(*limit.upper, QLocale::c()).toDouble());
        };
        const double least = LeastInside(bound);
        QVERIFY(!outside(least, {1, bound, std::nullopt}));
        QVERIFY(outside(std::nextafter(least, -1e9), {1, bound, std::nullopt}));
        const double greatest = GreatestInside(bound);
        QVERIFY(!outside(greatest, {1, std::nullopt, bound}));
        QVERIFY(outside(std::nextafter(greatest, 1e9), {1, std::nullopt, bound}));
        // Within a hundredth of the bound, as a limit would be used.
        QVERIFY(std::abs(least - bound) < 0.011 && std::abs(greatest - bound) < 0.011);
    }

    // Counted per group: records outside any limit, per limit, and which.
    void tallyPerGroup()
    {
        const QVector<QualityLimit> limits{{2, 2.8, std::nullopt}, {3, 1027.0, 1033.0}};
        QVector<HistoryRow> rows;
        const auto add = [&rows](const ArchiveRecord &r) {
            HistoryRow row;
            row.record = r;
            rows << row;
        };
        add(record(2, realBytes(2.5), realBytes(1026.0))); // both out
        add(record(1, realBytes(3.5), realBytes(1030.0))); // in
        add(record(2, realBytes(3.5), realBytes(1034.0))); // density out
        add(record(1, kUnknown, realBytes(1020.0)));       // density out, fat unknown
        // A text record keeps the value shown.
        add({QByteArrayLiteral("BFF"), QByteArray(1, char(1)) + ShownValueBytes(2.79) + ShownValueBytes(1030.0)});
        add({QByteArrayLiteral("DFF"), QByteArray("\x01\x01\x24", 3) + realBytes(2.0) + realBytes(1030.0)});

        const QVector<LimitTally> tallies = TallyOutsideLimits(rows, limits, ReportGrouping::Group);
        QCOMPARE(tallies.size(), 3);
        QCOMPARE(tallies.at(0).key.group, std::optional<int>(1));
        QCOMPARE(tallies.at(0).records, 2);
        QCOMPARE(tallies.at(0).perLimit, (QVector<int>{1, 1}));
        QCOMPARE(tallies.at(0).outside.at(0).row, 3);
        QCOMPARE(tallies.at(0).outside.at(0).columns, QVector<int>{3});
        QCOMPARE(tallies.at(0).outside.at(1).row, 4);
        QCOMPARE(tallies.at(1).key.group, std::optional<int>(2));
        QCOMPARE(tallies.at(1).records, 2);
        QCOMPARE(tallies.at(1).perLimit, (QVector<int>{1, 2}));
        QCOMPARE(tallies.at(1).outside.at(0).columns, (QVector<int>{2, 3}));
        // No group number: a group of its own, last.
        QCOMPARE(tallies.at(2).key.group, std::nullopt);
        QCOMPARE(tallies.at(2).outside.at(0).row, 5);
    }
};

QTEST_APPLESS_MAIN(QualityRulesTest)
#include "tst_quality_rules.moc"
