// SPDX-License-Identifier: GPL-3.0-or-later
// The history page's periods as the bounds the history's filter takes, and
// what the shown records span.

#include <QtTest>

#include "history/core/HistoryPeriod.h"

using namespace tamers2;

namespace {

// Checks how HistoryPeriodBounds turns a period into filter bounds and how SpanOf sums up records,
// with no database or window. The period cases are table-driven: Qt Test runs bounds() once for
// each row of bounds_data(). The current day is fixed at 1 March 2024, so results don't depend on
// the clock. Expected bounds are UTC midnights, the upper one exclusive.
QDateTime Day(int year, int month, int day) { return QDateTime(QDate(year, month, day), QTime(0, 0), Qt::UTC); }

} // namespace

class HistoryPeriodTest : public QObject
{
    Q_OBJECT

private slots:
    void bounds_data()
    {
        QTest::addColumn<int>("period");
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QDateTime>("from");
        QTest::addColumn<QDateTime>("to");
        // The columns hold plain dates, so a null one stands for a day not given or an open end;
        // bounds() converts between that and std::optional.
        const QDate none;
        const QDateTime open;
        QTest::newRow("today") << int(HistoryPeriod::Today) << none << none << Day(2024, 3, 1) << Day(2024, 3, 2);
        // Seven days counting today: 24 to 29 February is six, 1 March the seventh.
        QTest::newRow("week over a month's end")
            << int(HistoryPeriod::Week) << none << none << Day(2024, 2, 24) << Day(2024, 3, 2);
        // A calendar month, not 30 days: 2 February to 1 March is 29 days here, while 30 would
        // start on 1 February.
        QTest::newRow("month in a leap year")
            << int(HistoryPeriod::Month) << none << none << Day(2024, 2, 2) << Day(2024, 3, 2);
        QTest::newRow("all") << int(HistoryPeriod::All) << none << none << open << open;
        QTest::newRow("from-to, both days in") << int(HistoryPeriod::Between) << QDate(2023, 12, 31)
                                               << QDate(2024, 1, 31) << Day(2023, 12, 31) << Day(2024, 2, 1);
        QTest::newRow("from only") << int(HistoryPeriod::Between) << QDate(2024, 1, 5) << none << Day(2024, 1, 5)
                                   << open;
        QTest::newRow("to only") << int(HistoryPeriod::Between) << none << QDate(2024, 1, 5) << open << Day(2024, 1, 6);
    }
    void bounds()
    {
        QFETCH(int, period);
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QDateTime, from);
        QFETCH(QDateTime, to);
        const PeriodBounds bounds = HistoryPeriodBounds(HistoryPeriod(period), QDate(2024, 3, 1),
                                                        first.isValid() ? std::optional<QDate>(first) : std::nullopt,
                                                        last.isValid() ? std::optional<QDate>(last) : std::nullopt);
        QCOMPARE(bounds.from.value_or(QDateTime()), from);
        QCOMPARE(bounds.to.value_or(QDateTime()), to);
    }

    // Records without a time are counted apart and never make the span.
    void spanOfRecords()
    {
        // rows[1] keeps no time, and the others are out of order, so the span can't be read off
        // the first and last rows.
        QVector<HistoryRow> rows(4);
        rows[0].measuredAt = Day(2024, 3, 5);
        rows[2].measuredAt = Day(2024, 1, 9);
        rows[3].measuredAt = Day(2024, 2, 1);
        const HistorySpan span = SpanOf(rows);
        QCOMPARE(span.count, 4);
        QCOMPARE(span.undated, 1);
        QCOMPARE(*span.first, Day(2024, 1, 9));
        QCOMPARE(*span.last, Day(2024, 3, 5));
        QVERIFY(!SpanOf({}).first);
    }
};

QTEST_GUILESS_MAIN(HistoryPeriodTest)
#include "tst_history_period.moc"
