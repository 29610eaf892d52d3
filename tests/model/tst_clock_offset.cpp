// SPDX-License-Identifier: GPL-3.0-or-later
// The instrument's clock against the computer's: wall clock against wall
// clock, whatever time zone the computer is in (the link gives the
// instrument's time as UTC, though it is the lab's local time).
#include <QTimeZone>
#include <QtTest>

#include "model/ClockOffset.h"

using namespace tamers2;

class ClockOffsetTest : public QObject
{
    Q_OBJECT

private slots:
    void wallClockAgainstWallClock_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<int>("aheadS");
        for (const char *zone : {"UTC", "Europe/Moscow", "Asia/Novosibirsk", "America/New_York"}) {
            QTest::newRow(zone) << QByteArray(zone) << 0;
            QTest::newRow(QByteArray(zone).append(", 2 min ahead").constData()) << QByteArray(zone) << 120;
            QTest::newRow(QByteArray(zone).append(", 90 s behind").constData()) << QByteArray(zone) << -90;
        }
    }
    void wallClockAgainstWallClock()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, aheadS);
        const QTimeZone here(zone);
        QVERIFY(here.isValid());
        // Summer, when New York and Moscow are furthest from UTC.
        const QDateTime computer(QDate(2024, 7, 5), QTime(9, 30), here);
        const QDateTime wall = computer.addSecs(aheadS);
        const QDateTime instrument(wall.date(), wall.time(), Qt::UTC);
        QCOMPARE(ClockOffsetS(instrument, computer), qint64(aheadS));
    }
};

QTEST_APPLESS_MAIN(ClockOffsetTest)
#include "tst_clock_offset.moc"
