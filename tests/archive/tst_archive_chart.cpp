// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/ArchiveChart.h"
#include "model/ArchiveRecords.h"
#include "ui/HistoryGrid.h"
#include "model/MemoryMap.h"
#include "history/core/RecordSeries.h"

#include "sim/DeviceRealEncoder.h"

#include <memory>

using namespace tamers2;

namespace {

// Fields B D T F F x (x: a code the table does not know, an empty "Белок"
// column), four slots, last index 1: the rows show slots 2, 3, 0, 1.
//   slot 0: 05/03/24 09:30   3,45    2,50
//   slot 1: 05/03/24 08:15  -1,00    ?        (the clock went back)
//   slot 2: erased: no date, no time
//   slot 3: 04/03/24 23:00   0,13    1,07374182E09
std::unique_ptr<MemoryImage> fixtureImage()
{
    const QByteArray records = QByteArray::fromHex("01"
                                                   "050324"
                                                   "3009"
                                                   "66666e01"
                                                   "00005001"
                                                   "02"
                                                   "050324"
                                                   "1508"
                                                   "ffffffff"
                                                   "00000005"
                                                   "ffffffffffffffffffffffffffff"
                                                   "04"
                                                   "040324"
                                                   "0023"
                                                   "000040fd"
                                                   "0000401e");
    const QByteArray descriptor = QByteArray("\x06"
                                             "BDTFFx"
                                             "\x04\x01",
                                             9)
                                  + records;
    auto image = std::make_unique<MemoryImage>();
    std::copy(descriptor.cbegin(), descriptor.cend(), image->begin() + kArchiveAddress);
    return image;
}

QDateTime at(int day, int hour, int minute) { return QDateTime(QDate(2024, 3, day), QTime(hour, minute)); }

} // namespace

class ArchiveChartTest : public QObject
{
    Q_OBJECT

private:
    TableGrid m_archive{6, 5};

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        QVERIFY(ShowMeasurements(m_archive, *fixtureImage(), kArchiveAddress));
    }

    void measuredColumnsOnly()
    {
        const QVector<ChartColumn> columns = ChartableColumns(m_archive);
        QCOMPARE(columns.size(), 2);
        QCOMPARE(columns.at(0).column, 4);
        QCOMPARE(columns.at(0).title, Text(TextId::Somo));
        QCOMPARE(columns.at(1).column, 5);
        QCOMPARE(columns.at(1).title, Text(TextId::Density));
    }

    void series_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<QVector<ChartPoint>>("points");
        QTest::newRow("by time, the record without a date left out")
            << 4 << QVector<ChartPoint>{{at(4, 23, 0), 0.13}, {at(5, 8, 15), -1.0}, {at(5, 9, 30), 3.45}};
        QTest::newRow("a ? cell left out, scientific form read")
            << 5 << QVector<ChartPoint>{{at(4, 23, 0), 1073741820.0}, {at(5, 9, 30), 2.5}};
        QTest::newRow("a column without values") << 6 << QVector<ChartPoint>{};
        QTest::newRow("no such column") << 9 << QVector<ChartPoint>{};
    }
    void series()
    {
        QFETCH(int, column);
        QFETCH(QVector<ChartPoint>, points);
        QCOMPARE(ChartSeries(m_archive, column), points);
    }

    // Without a date column nothing can be placed in time; without a time
    // column a record stands at midnight; a date whose day is no BCD is none.
    void dateAndTimeColumns()
    {
        TableGrid grid(3, 3);
        grid.setCell(1, 0, Text(TextId::Fat));
        grid.setCell(2, 0, Text(TextId::DateTitle));
        grid.setCell(1, 1, QStringLiteral("3,45"));
        grid.setCell(2, 1, QStringLiteral("05/03/24"));
        grid.setCell(1, 2, QStringLiteral("3,50"));
        grid.setCell(2, 2, QStringLiteral("110/03/24"));
        QCOMPARE(ChartSeries(grid, 1), (QVector<ChartPoint>{{at(5, 0, 0), 3.45}}));
        grid.setCell(2, 0, QString());
        QVERIFY(ChartSeries(grid, 1).isEmpty());
    }

    // A point's moment reads as the table's date and time cells read.
    void pointTimeReadsAsTheTable()
    {
        TableGrid grid(4, 2);
        grid.setCell(1, 0, Text(TextId::Fat));
        grid.setCell(2, 0, Text(TextId::DateTitle));
        grid.setCell(3, 0, Text(TextId::TimeTitle));
        grid.setCell(1, 1, QStringLiteral("3,45"));
        grid.setCell(2, 1, QStringLiteral("05/03/24"));
        grid.setCell(3, 1, QStringLiteral("09:07"));
        const QVector<ChartPoint> points = ChartSeries(grid, 1);
        QCOMPARE(points.size(), 1);
        QCOMPARE(ChartTimeText(points.first().time), grid.cell(2, 1) + ' ' + grid.cell(3, 1));
    }

    // A column of numbers is offered whatever its title; the dates are not.
    void untitledColumnOfNumbers()
    {
        TableGrid grid(3, 2);
        grid.setCell(2, 0, Text(TextId::DateTitle));
        grid.setCell(1, 1, QStringLiteral("12"));
        grid.setCell(2, 1, QStringLiteral("05/03/24"));
        const QVector<ChartColumn> columns = ChartableColumns(grid);
        QCOMPARE(columns.size(), 1);
        QCOMPARE(columns.at(0).column, 1);
        QVERIFY(columns.at(0).title.isEmpty());
    }

    // A long series is thinned for drawing: bounded, in time order, every
    // run's extremes kept (a single spike survives); a short one stays whole.
    void drawnPointsKeepPeaks()
    {
        const QDateTime start(QDate(2024, 3, 1), QTime(0, 0));
        QVector<ChartPoint> points;
        for (int i = 0; i < 100000; ++i)
            points.append({start.addSecs(i * 60), double(i % 7)});
        points[54321].value = 1000;
        points[77777].value = -50;
        const QVector<ChartPoint> drawn = DrawnPoints(points, 1000);
        QVERIFY(drawn.size() <= 4000);
        QVERIFY(std::is_sorted(drawn.cbegin(), drawn.cend(),
                               [](const ChartPoint &a, const ChartPoint &b) { return a.time < b.time; }));
        QVERIFY(drawn.contains(points.at(54321)));
        QVERIFY(drawn.contains(points.at(77777)));
        QCOMPARE(drawn.first(), points.first());
        QCOMPARE(drawn.last(), points.last());
        QCOMPARE(points.size(), 100000);
        const QVector<ChartPoint> few = points.mid(0, 4000);
        QCOMPARE(DrawnPoints(few, 1000), few);
    }

    // The report's chart takes the history's records straight: the same
    // points as the history table's column gives the page's chart, "?" and
    // a refused date left out, a byte field's number kept, values as shown.
    void recordSeriesIsTheTablesColumn()
    {
        const auto real = [](double value) {
            const quint32 word = sim::EncodeDeviceReal(value);
            QByteArray bytes;
            for (int k = 0; k < 4; ++k)
                bytes.append(char(word >> (8 * k)));
            return bytes;
        };
        const auto record = [](const char *codes, const QByteArray &when, const QByteArray &value) {
            return ArchiveRecord{QByteArray(codes), QByteArray(1, char(3)) + when + value};
        };
        const QByteArray march5 = QByteArray("\x05\x03\x24\x07\x09", 5); // 05/03/24 09:07
        const QByteArray march4 = QByteArray("\x04\x03\x24\x30\x23", 5); // 04/03/24 23:30
        const QByteArray refused = QByteArray("\x05\x13\x24\x07\x09", 5);
        QVector<HistoryRow> rows;
        for (const ArchiveRecord &one :
             {record("BDTF", march5, real(1028.456)), record("BDTF", march4, real(3.5)),
              record("BDTF", refused, real(2.0)), record("BDTF", march5, QByteArray("\x00\x00\x00\x05", 4)),
              record("BDTB", march4, QByteArray(1, char(7)))}) {
            HistoryRow row;
            row.record = one;
            row.measuredAt = RecordMoment(one);
            rows << row;
        }
        HistoryGrid grid;
        grid.setRows(rows, QLocale::c());
        const QVector<ChartPoint> fromTable = ChartSeries(grid, 4 + 1, QLocale::c());
        const QVector<ChartPoint> fromRecords = RecordSeries(rows, 4);
        QCOMPARE(fromRecords.size(), 3);
        QCOMPARE(fromRecords, fromTable);
        QCOMPARE(fromRecords.at(0).value, 3.5); // oldest first, one moment in the records' order
        QCOMPARE(fromRecords.at(1).value, 7.0);
        QCOMPARE(fromRecords.at(2).value, 1028.46);
        QCOMPARE(fromRecords.at(2).row, 0);
        QCOMPARE(fromRecords.at(2).time, QDateTime(QDate(2024, 3, 5), QTime(9, 7)));
    }
};

QTEST_GUILESS_MAIN(ArchiveChartTest)
#include "tst_archive_chart.moc"
