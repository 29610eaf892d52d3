// SPDX-License-Identifier: GPL-3.0-or-later
// When the collector reads an instrument next: driven through the syncs and
// failures a collector meets, each row checking the delay it must choose.

#include <QtTest>

#include "model/CollectSchedule.h"

using namespace tamers2;

namespace {

// One event of an instrument's life: a sync ending `atS` seconds after the
// start with some new records (failed: no answer), and what must follow.
struct Event
{
    int atS;
    int newRecords; // -1: the sync failed
    bool lostSome;
    int delayS;
    bool say;
};

} // namespace

Q_DECLARE_METATYPE(QVector<Event>)

class CollectScheduleTest : public QObject
{
    Q_OBJECT

private slots:
    void delays_data()
    {
        QTest::addColumn<int>("ring");
        QTest::addColumn<QVector<Event>>("events");
        // Limits in every row: 60 s to 3600 s.
        QTest::newRow("first sync: rate unknown, shortest interval") << 50 << QVector<Event>{{0, 50, false, 60, false}};
        // 10 records in 600 s = 60/h: a ring of 50 fills in 3000 s, a third is 1000 s.
        QTest::newRow("a third of the fill time")
            << 50 << QVector<Event>{{0, 5, false, 60, false}, {600, 10, false, 1000, false}};
        // The first sync's records came before the span: 2 in 600 s = 12/h, fill 15000 s, third 5000: capped.
        QTest::newRow("slow: the longest interval")
            << 50 << QVector<Event>{{0, 40, false, 60, false}, {600, 2, false, 3600, false}};
        QTest::newRow("nothing measured: the longest interval")
            << 50 << QVector<Event>{{0, 3, false, 60, false}, {60, 0, false, 3600, false}};
        // 60 records in 60 s: the ring fills in 50 s, a third is below the shortest.
        QTest::newRow("fast: the shortest interval")
            << 50 << QVector<Event>{{0, 1, false, 60, false}, {60, 60, false, 60, false}};
        // The rate is over the last five intervals, not only the last one:
        // 5 × 6 records in 5 × 600 s stay 36/h after a quiet interval (6+6+6+6+0 in 3000 s = 28.8/h).
        QTest::newRow("rate over several syncs")
            << 50 << QVector<Event>{{0, 0, false, 60, false},      {600, 6, false, 1666, false},
                                    {1200, 6, false, 1666, false}, {1800, 6, false, 1666, false},
                                    {2400, 6, false, 1666, false}, {3000, 0, false, 2083, false}};
        // Records were lost: the rate seemed slow but the ring wrapped; the old rate is dropped
        // (1 record in the next 60 s is 60/h: a third of 3000 s).
        QTest::newRow("lost records: shortest, rate learnt anew") << 50
                                                                  << QVector<Event>{{0, 1, false, 60, false},
                                                                                    {600, 1, false, 3600, false},
                                                                                    {4200, 50, true, 60, false},
                                                                                    {4260, 1, false, 1000, false}};
        // A mute instrument: said once, the pause doubles to the longest, said again when it answers.
        QTest::newRow("failures: growing pause, said once")
            << 50 << QVector<Event>{{0, -1, false, 60, true},       {60, -1, false, 120, false},
                                    {180, -1, false, 240, false},   {420, -1, false, 480, false},
                                    {900, -1, false, 960, false},   {1860, -1, false, 1920, false},
                                    {3780, -1, false, 3600, false}, {7380, -1, false, 3600, false},
                                    {10980, 50, false, 60, true},   {11040, -1, false, 60, true}};
        QTest::newRow("a small ring: a third of its fill time")
            << 3
            << QVector<Event>{{0, 0, false, 60, false}, {3600, 1, false, 3600, false}, {7200, 200, false, 60, false}};
    }
    void delays()
    {
        QFETCH(int, ring);
        QFETCH(QVector<Event>, events);
        CollectSchedule schedule({60, 3600});
        for (const Event &event : events) {
            const CollectSchedule::Next next =
                event.newRecords < 0 ? schedule.afterFailure()
                                     : schedule.afterSync(event.atS * 1000LL, event.newRecords, ring, event.lostSome);
            const QByteArray where = QByteArray::number(event.atS) + " s";
            QVERIFY2(next.delayS == event.delayS, (where + ": delay " + QByteArray::number(next.delayS) + ", wanted "
                                                   + QByteArray::number(event.delayS))
                                                      .constData());
            QVERIFY2(next.say == event.say, where.constData());
        }
    }

    // The first sync after failures says how many came before it.
    void recoveryCountsFailures()
    {
        CollectSchedule schedule({5, 50});
        schedule.afterFailure();
        schedule.afterFailure();
        schedule.afterFailure();
        const CollectSchedule::Next next = schedule.afterSync(1000, 2, 50, false);
        QVERIFY(next.say);
        QCOMPARE(next.failedRow, 3);
        QCOMPARE(schedule.afterFailure().delayS, 5); // the pause starts again from the shortest
    }
};

QTEST_GUILESS_MAIN(CollectScheduleTest)
#include "tst_collect_schedule.moc"
