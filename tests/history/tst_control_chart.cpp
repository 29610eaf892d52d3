// SPDX-License-Identifier: GPL-3.0-or-later
// What the control milk's charts make of their Westgard checks: the marks
// on their values and each instrument's last control. The rules themselves
// are tst_quality_rules'.
#include <QTest>

#include "history/core/ControlChart.h"

using namespace tamers2;

namespace {

const QDateTime kStart(QDate(2024, 3, 10), QTime(8, 0), Qt::UTC);

// A chart of instrument `id` against mean 0, SD 1 (the values are their own
// distances in SD), one value an hour from kStart plus `hourOffset`; a NaN
// value is measured with no valid time.
ControlChart chartOf(qint64 id, const QString &quantity, const QVector<double> &values, int hourOffset = 0,
                     bool given = true)
{
    ControlChart chart;
    chart.group = 9;
    chart.instrumentId = id;
    chart.instrumentNumber = quint16(10 + id);
    chart.quantity = quantity;
    for (int k = 0; k < values.size(); ++k)
        chart.points << ControlPoint{kStart.addSecs(3600 * (k + hourOffset)), values.at(k)};
    return CheckedChart(chart, given ? std::optional<ControlReference>(ControlReference{0, 1, false}) : std::nullopt);
}

} // namespace

Q_DECLARE_METATYPE(QVector<ControlChart>)

class ControlChartTest : public QObject
{
    Q_OBJECT

private slots:
    // A value beyond 3 SD is part of 1-2s and 1-3s: marked as the rejection;
    // one only beyond 2 SD as the warning; the rest not at all. A record
    // without a time is named by its place in the series.
    void marksAndTimes()
    {
        ControlChart chart = chartOf(1, QStringLiteral("Жир"), {0.5, 2.5, -0.5, 3.5, 0.2});
        chart.points[3].measuredAt.reset();
        const QVector<PointMark> marks{PointMark::None, PointMark::Warning, PointMark::None, PointMark::Rejection,
                                       PointMark::None};
        for (int k = 0; k < marks.size(); ++k)
            QCOMPARE(MarkOf(chart, k), marks.at(k));
        QStringList rules;
        QStringList times;
        for (const WestgardViolation &violation : chart.check.violations) {
            rules << WestgardRuleName(violation.rule);
            times << ViolationTimes(chart, violation, [](const QDateTime &t) {
                         return t.toString("HH:mm");
                     }).join(QLatin1Char(','));
        }
        QCOMPARE(rules, (QStringList{"1-2s", "1-2s", "1-3s"}));
        QCOMPARE(times, (QStringList{"09:00", "#4", "#4"}));
    }

    void lastControls_data()
    {
        QTest::addColumn<QVector<ControlChart>>("charts");
        QTest::addColumn<QStringList>("expected"); // per instrument: "number checked passed rules latest-hour"
        const QString fat = QStringLiteral("Жир");
        const QString protein = QStringLiteral("Белок");
        QTest::newRow("both quantities pass, the later time counts")
            << QVector<ControlChart>{chartOf(1, fat, {0.1, -0.2}), chartOf(1, protein, {0.1, 0.3, -0.1})}
            << QStringList{"11 1 1 - 10"};
        QTest::newRow("last value beyond 3 SD")
            << QVector<ControlChart>{chartOf(1, fat, {0.1, -0.2, 3.2})} << QStringList{"11 1 0 1-3s 10"};
        QTest::newRow("a rejection before the last value, then a good one")
            << QVector<ControlChart>{chartOf(1, fat, {0.1, 3.2, 0.2})} << QStringList{"11 1 1 - 10"};
        QTest::newRow("a warning on the last value passes")
            << QVector<ControlChart>{chartOf(1, fat, {0.1, 2.5})} << QStringList{"11 1 1 - 9"};
        QTest::newRow("rules of both quantities, in the rules' order")
            << QVector<ControlChart>{chartOf(1, fat, {0.1, 2.3, 2.4}), chartOf(1, protein, {0.1, -3.3})}
            << QStringList{"11 1 0 1-3s,2-2s 10"};
        QTest::newRow("one quantity without a reference leaves the other's verdict")
            << QVector<ControlChart>{chartOf(1, fat, {0.1, 3.3}, 0, false), chartOf(1, protein, {0.1, -0.3})}
            << QStringList{"11 1 1 - 9"};
        QTest::newRow("no reference at all: not checked, not passed")
            << QVector<ControlChart>{chartOf(1, fat, {0.1, 0.2}, 0, false)} << QStringList{"11 0 0 - 9"};
        QTest::newRow("two instruments, each its own")
            << QVector<ControlChart>{chartOf(2, fat, {0.1, 0.2}, 5), chartOf(1, fat, {-3.5}),
                                     chartOf(2, protein, {0.1})}
            << QStringList{"12 1 1 - 14", "11 1 0 1-3s 8"};
    }
    // Whether each instrument's last control passed: every quantity that
    // could be checked ends in a value part of no rejection.
    void lastControls()
    {
        QFETCH(QVector<ControlChart>, charts);
        QFETCH(QStringList, expected);
        QStringList got;
        for (const LastControl &last : LastControls(charts)) {
            got << QStringLiteral("%1 %2 %3 %4 %5")
                       .arg(last.instrumentNumber)
                       .arg(int(last.checked))
                       .arg(int(last.passed))
                       .arg(last.brokenRules.isEmpty() ? QStringLiteral("-") : last.brokenRules.join(QLatin1Char(',')))
                       .arg(last.measuredAt ? last.measuredAt->time().hour() : -1);
        }
        QCOMPARE(got, expected);
    }
};

QTEST_GUILESS_MAIN(ControlChartTest)
#include "tst_control_chart.moc"
