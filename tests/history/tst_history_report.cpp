// SPDX-License-Identifier: GPL-3.0-or-later
// The period report and the control milk's series, computed by the
// history's database: against values the test works out itself from its
// table of records, on a real SQLite file and on the lab's PostgreSQL
// server (the private cluster of scripts/test-postgres, as
// tst_server_history), and through the tool.
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "texts/Quoting.h"

#include "model/ArchiveFields.h"

#include "history/core/HistoryPeriod.h"
#include "history/core/PeriodReport.h"
#include "history/server/HistoryPush.h"
#include "history/server/ServerHistoryStore.h"
#include "history/sql/HistoryReport.h"
#include "history/sql/HistorySchema.h"
#include "history/sql/SqlHistoryStore.h"

#include "sim/DeviceRealEncoder.h"

#include "PdfText.h"
#include "TestPostgres.h"
#include "ToolRun.h"

#include <cmath>
#include <limits>
#include <map>
#include <numeric>

using namespace tamers2;

namespace {

constexpr double kUnknown = std::numeric_limits<double>::quiet_NaN(); // a field that shows "?"

// One record of the fixture: which instrument, its field codes, group
// number (-1: none), day of March 2024 (0: a date the archive refuses),
// hour, and its measured values in field order; `text`: imported from a
// table's text, its values as the text showed them.
struct Sample
{
    int instrument;
    const char *codes;
    int group;
    int day;
    int hour;
    QVector<double> values;
    bool text = false;
};

// Values an instrument real holds exactly, so the test's sums are the
// database's; the text records' as a table shows them.
const QVector<Sample> kSamples{
    {0, "BDTFFF", 1, 1, 8, {3.5, 1028.5, 3.25}},
    {0, "BDTFFF", 1, 1, 9, {3.75, 1029.0, 3.125}},
    {0, "BDTFFF", 2, 1, 10, {4.0, kUnknown, 3.0}},
    {0, "BDTFFF", 2, 2, 8, {2.5, 1026.25, 2.75}},
    {0, "BDTFFF", 1, 0, 8, {3.0, 1030.0, 3.5}}, // a date the archive refuses
    {0, "BDTFFF", 1, 3, 7, {3.41, 1028.37, 3.19}, true},
    {0, "BDTFFF", 2, 3, 9, {kUnknown, 1027.11, 3.02}, true},
    {1, "BDTFF", 1, 2, 11, {3.625, 1027.5}},
    {1, "BDTFF", 3, 3, 12, {5.0, 1031.75}},
    {1, "DTFFF", -1, 3, 13, {0.5, 6.0, 1.5}}, // no group number: its values fill columns 3 to 5
    {1, "BDTFF", 3, 4, 14, {kUnknown, kUnknown}},
};

char bcd(int value) { return char((value / 10) << 4 | (value % 10)); }

ArchiveRecord recordOf(const Sample &sample)
{
    ArchiveRecord record{QByteArray(sample.codes), {}};
    int value = 0;
    for (const char code : record.fieldCodes) {
        switch (code) {
        case 'B':
            record.bytes.append(char(sample.group));
            break;
        case 'D':
            record.bytes.append(bcd(sample.day == 0 ? 1 : sample.day))
                .append(sample.day == 0 ? char(0x13) : bcd(3))
                .append(bcd(24));
            break;
        case 'T':
            record.bytes.append(bcd(0)).append(bcd(sample.hour));
            break;
        case 'F': {
            const double v = sample.values.at(value++);
            if (sample.text) {
                record.bytes.append(ShownValueBytes(v));
            } else if (std::isnan(v)) {
                record.bytes.append(QByteArray("\x00\x00\x00\x05", 4));
            } else {
                const quint32 word = sim::EncodeDeviceReal(v);
                for (int k = 0; k < 4; ++k)
                    record.bytes.append(char(word >> (8 * k)));
            }
            break;
        }
        default:
            break;
        }
    }
    return record;
}

const quint16 kNumbers[] = {12, 7};

// Fills a fresh local history with the fixture, each instrument's records
// (read from it, or imported from text) in one merge.
bool fill(SqlHistoryStore &store)
{
    for (int instrument = 0; instrument < 2; ++instrument) {
        for (const bool text : {false, true}) {
            QVector<ArchiveRecord> records;
            for (const Sample &sample : kSamples) {
                if (sample.instrument == instrument && sample.text == text)
                    records << recordOf(sample);
            }
            if (records.isEmpty())
                continue;
            // The text records as one of the instrument's own table, imported at its port.
            const InstrumentSeen seen{kNumbers[instrument], QStringLiteral("ttyUSB%1").arg(instrument),
                                      QStringLiteral("M4.21"), QStringLiteral("lab-pc")};
            if (!store.merge(seen, records, std::nullopt).ok())
                return false;
        }
    }
    return true;
}

struct Expected
{
    qint64 count = 0;
    std::map<int, QVector<double>> values; // by column
};

// The key of a sample as the test reads it.
QString keyOf(const Sample &sample, ReportGrouping grouping)
{
    const QString day = sample.day ? QDate(2024, 3, sample.day).toString(Qt::ISODate) : QString();
    const QString group = sample.group >= 0 ? QString::number(sample.group) : QString();
    switch (grouping) {
    case ReportGrouping::Group:
        return group;
    case ReportGrouping::Day:
        return day;
    case ReportGrouping::DayAndGroup:
        return QStringList{day, group}.join(QLatin1Char(' ')).trimmed();
    case ReportGrouping::Instrument:
        return QString::number(kNumbers[sample.instrument]);
    }
    return QString();
}

struct Period
{
    int fromDay = 0; // 0: open
    int toDay = 0;   // exclusive
    int number = -1;
};

bool inPeriod(const Sample &sample, const Period &period)
{
    if (period.number >= 0 && kNumbers[sample.instrument] != period.number)
        return false;
    if (period.fromDay == 0 && period.toDay == 0)
        return true;
    return sample.day != 0 && (period.fromDay == 0 || sample.day >= period.fromDay)
           && (period.toDay == 0 || sample.day < period.toDay);
}

HistoryFilter filterOf(const Period &period)
{
    HistoryFilter filter;
    if (period.fromDay)
        filter.from = QDateTime(QDate(2024, 3, period.fromDay), QTime(0, 0), Qt::UTC);
    if (period.toDay)
        filter.to = QDateTime(QDate(2024, 3, period.toDay), QTime(0, 0), Qt::UTC);
    if (period.number >= 0)
        filter.number = quint16(period.number);
    return filter;
}

std::map<QString, Expected> expectedOf(ReportGrouping grouping, const Period &period)
{
    std::map<QString, Expected> expected;
    for (const Sample &sample : kSamples) {
        if (!inPeriod(sample, period))
            continue;
        Expected &one = expected[keyOf(sample, grouping)];
        ++one.count;
        int value = 0;
        for (int column = 1; column <= int(qstrlen(sample.codes)); ++column) {
            if (sample.codes[column - 1] != 'F')
                continue;
            const double v = sample.values.at(value++);
            QVector<double> &values = one.values[column];
            if (!std::isnan(v))
                values << v;
        }
    }
    return expected;
}

bool near(double a, double b) { return std::abs(a - b) <= 1e-9 * std::max(1.0, std::abs(b)); }

// Checks one group's sums against the values: mean, extremes and the
// sample SD worked out in two passes.
void compareSums(const QuantitySums &sums, const QVector<double> &values, const QString &where)
{
    QVERIFY2(sums.count == values.size(), qPrintable(where));
    if (values.isEmpty()) {
        QVERIFY2(!sums.mean() && !sums.sd(), qPrintable(where));
        return;
    }
    double total = 0;
    for (const double v : values)
        total += v;
    const double mean = total / values.size();
    QVERIFY2(near(*sums.mean(), mean), qPrintable(where));
    QVERIFY2(sums.min == *std::min_element(values.begin(), values.end()), qPrintable(where));
    QVERIFY2(sums.max == *std::max_element(values.begin(), values.end()), qPrintable(where));
    if (values.size() < 2) {
        QVERIFY2(!sums.sd(), qPrintable(where));
        return;
    }
    double squares = 0;
    for (const double v : values)
        squares += (v - mean) * (v - mean);
    QVERIFY2(near(*sums.sd(), std::sqrt(squares / (values.size() - 1))), qPrintable(where));
}

void compareReport(const PeriodReport &report, ReportGrouping grouping, const Period &period)
{
    const std::map<QString, Expected> expected = expectedOf(grouping, period);
    QCOMPARE(report.groups.size(), qsizetype(expected.size()));
    std::map<int, QVector<double>> all;
    qint64 records = 0;
    for (const auto &[key, one] : expected) {
        records += one.count;
        for (const auto &[column, values] : one.values)
            all[column] += values;
    }
    QCOMPARE(report.quantities.size(), qsizetype(all.size()));
    for (const ReportGroup &group : report.groups) {
        const QString key = ReportKeyText(group.key, grouping);
        const auto found = expected.find(key);
        QVERIFY2(found != expected.end(), qPrintable(key));
        QCOMPARE(group.count, found->second.count);
        for (int k = 0; k < report.quantities.size(); ++k) {
            const int column = report.quantities.at(k).column;
            const auto values = found->second.values.find(column);
            compareSums(group.quantity.at(k), values == found->second.values.end() ? QVector<double>() : values->second,
                        key + QLatin1Char('/') + report.quantities.at(k).title);
        }
    }
    QCOMPARE(report.totals.count, records);
    for (int k = 0; k < report.quantities.size(); ++k)
        compareSums(report.totals.quantity.at(k), all[report.quantities.at(k).column], QStringLiteral("totals"));
    // The group without a day, or without a number, comes last.
    for (int g = 0; g + 1 < report.groups.size(); ++g) {
        const ReportKey &key = report.groups.at(g).key;
        QVERIFY(grouping == ReportGrouping::Group        ? key.group.has_value()
                : grouping == ReportGrouping::Instrument ? key.instrumentId.has_value()
                                                         : key.day.has_value());
    }
}

std::unique_ptr<SqlHistoryStore> filledHistory(const QString &file)
{
    HistoryFailure failure = HistoryFailure::None;
    auto store = SqlHistoryStore::OpenSqlite(file, &failure);
    if (store && !fill(*store))
        store.reset();
    return store;
}

// The lab's limits over the fixture: values on a bound (3.41, 4.0, 1027.5,
// 3.25), bounds of more decimals than shown (3.996 and 1027.504 show as 4.00
// and 1027.50), "?" values, text records outside and a refused date.
const QVector<QualityLimit> kLimits{{4, 3.41, 3.996}, {5, 1027.504, std::nullopt}, {6, std::nullopt, 3.25}};

double shownOf(double value) { return std::round(value * 100) / 100; }

// A value outside as the test reads it: its two decimals against the bound's.
std::optional<LimitSide> sideOf(double value, int column)
{
    for (const QualityLimit &limit : kLimits) {
        if (limit.column != column || std::isnan(value))
            continue;
        if (limit.lower && shownOf(value) < shownOf(*limit.lower))
            return LimitSide::Below;
        if (limit.upper && shownOf(value) > shownOf(*limit.upper))
            return LimitSide::Above;
    }
    return std::nullopt;
}

struct ExpectedOutside
{
    qint64 records = 0;
    std::map<int, qint64> byColumn;
    QStringList values; // "number column value side", in the fixture's order
};

QString outsideText(quint16 number, int column, double value, LimitSide side)
{
    return QStringLiteral("%1 %2 %3 %4")
        .arg(number)
        .arg(column)
        .arg(value, 0, 'f', 2)
        .arg(side == LimitSide::Below ? QStringLiteral("below") : QStringLiteral("above"));
}

// Checks the report's counts and lists of values outside kLimits against
// the fixture's table, group by group and in the totals.
void compareOutside(const PeriodReport &report, ReportGrouping grouping, const Period &period)
{
    std::map<QString, ExpectedOutside> expected;
    ExpectedOutside total;
    for (const Sample &sample : kSamples) {
        if (!inPeriod(sample, period))
            continue;
        ExpectedOutside &one = expected[keyOf(sample, grouping)];
        int value = 0;
        bool any = false;
        for (int column = 1; column <= int(qstrlen(sample.codes)); ++column) {
            if (sample.codes[column - 1] != 'F')
                continue;
            const double v = sample.values.at(value++);
            if (const auto side = sideOf(v, column)) {
                any = true;
                ++one.byColumn[column];
                ++total.byColumn[column];
                one.values << outsideText(kNumbers[sample.instrument], column, v, *side);
            }
        }
        one.records += any ? 1 : 0;
        total.records += any ? 1 : 0;
    }
    QCOMPARE(report.limits.size(), kLimits.size());
    for (const ReportGroup &group : report.groups) {
        const QString key = ReportKeyText(group.key, grouping);
        const ExpectedOutside &one = expected[key];
        QVERIFY2(group.outside == one.records, qPrintable(key));
        QStringList values;
        for (const OutsideValue &value : group.outsideValues) {
            values << outsideText(value.instrumentNumber, value.column, value.value, value.side);
            QCOMPARE(value.bound, value.side == LimitSide::Below ? *LimitOfColumn(kLimits, value.column)->lower
                                                                 : *LimitOfColumn(kLimits, value.column)->upper);
            if (grouping == ReportGrouping::Group || grouping == ReportGrouping::DayAndGroup)
                QCOMPARE(value.group, group.key.group);
        }
        // In the order measured: the fixture's order here but for the refused date, last.
        values.sort();
        QStringList wanted = one.values;
        wanted.sort();
        QCOMPARE(values, wanted);
        for (int k = 0; k < report.quantities.size(); ++k) {
            const auto byColumn = one.byColumn.find(report.quantities.at(k).column);
            QCOMPARE(group.outsideByQuantity.at(k), byColumn == one.byColumn.end() ? 0 : byColumn->second);
        }
    }
    QCOMPARE(report.totals.outside, total.records);
    for (int k = 0; k < report.quantities.size(); ++k)
        QCOMPARE(report.totals.outsideByQuantity.at(k), total.byColumn[report.quantities.at(k).column]);
}

std::unique_ptr<SqlHistoryStore> limitedHistory(const QString &file)
{
    auto store = filledHistory(file);
    if (store && !store->setQualityLimits(kLimits))
        store.reset();
    return store;
}

ToolRun tool(const QStringList &arguments)
{
    return RunProgram(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)), arguments);
}

// RFC 4180 rows of a file as python's csv module reads them, one row a
// line of cells joined by TAB.
QStringList csvRows(const QString &file)
{
    QProcess python;
    python.start(QStringLiteral("python3"),
                 {QStringLiteral("-c"),
                  QStringLiteral("import csv, sys\n"
                                 "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                                 "    for row in csv.reader(f, strict=True):\n"
                                 "        print('\\t'.join(row))\n"),
                  file});
    if (!python.waitForFinished(30000) || python.exitCode() != 0)
        return {QStringLiteral("python3 failed: ") + QString::fromUtf8(python.readAllStandardError())};
    return QString::fromUtf8(python.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// A control milk, group 9 of instrument 12: 20 values alternating 3.40
// and 3.60, then those given.
QVector<ArchiveRecord> controls(const QVector<double> &after, int firstHour = 0)
{
    QVector<ArchiveRecord> records;
    QVector<double> values;
    for (int k = 0; k < 20; ++k)
        values << (k % 2 ? 3.6 : 3.4);
    values += after;
    for (int k = 0; k < values.size(); ++k)
        records << recordOf(
            Sample{0, "BDTFFF", 9, 10 + (firstHour + k) / 24, (firstHour + k) % 24, {values.at(k), 1028.0, 3.0}});
    return records;
}

// The cells of a pdftotext line: its words split at runs of spaces.
QStringList cellsOf(const QString &line)
{
    return line.split(QRegularExpression(QStringLiteral("\\s{2,}")), Qt::SkipEmptyParts);
}

} // namespace

Q_DECLARE_METATYPE(Period)

class HistoryReportTest : public QObject
{
    Q_OBJECT

private slots:
    void aggregates_data()
    {
        QTest::addColumn<int>("grouping");
        QTest::addColumn<Period>("period");
        const QVector<QPair<const char *, ReportGrouping>> groupings{{"group", ReportGrouping::Group},
                                                                     {"day", ReportGrouping::Day},
                                                                     {"day-group", ReportGrouping::DayAndGroup},
                                                                     {"instrument", ReportGrouping::Instrument}};
        const QVector<QPair<const char *, Period>> periods{
            {"everything", Period{}},
            {"March 1st to 3rd", Period{1, 4, -1}},
            {"instrument 7", Period{0, 0, 7}},
        };
        for (const auto &[name, grouping] : groupings) {
            for (const auto &[periodName, period] : periods)
                QTest::addRow("%s, %s", name, periodName) << int(grouping) << period;
        }
    }
    // Every grouping and filter against the values of the fixture's table:
    // "?" brings no value, a refused date only counts without a period,
    // text records count with the values shown, columns by position; the
    // values outside the lab's limits counted and listed by the same rules,
    // compared as shown.
    void aggregates()
    {
        QFETCH(int, grouping);
        QFETCH(Period, period);
        QTemporaryDir dir;
        auto store = limitedHistory(dir.filePath(QStringLiteral("history.sqlite")));
        QVERIFY(store);
        HistoryReport report(*store);
        const auto made = report.report(filterOf(period), ReportGrouping(grouping));
        QVERIFY2(made, HistoryFailureName(report.lastFailure()));
        compareReport(*made, ReportGrouping(grouping), period);
        compareOutside(*made, ReportGrouping(grouping), period);
    }

    // The same report from the lab's server, the history and its limits
    // pushed there: equal, to the CSV's last digit, the values outside the
    // limits counted and listed alike.
    void serverGivesTheSameReport()
    {
        const auto cluster = TestClusterAddress();
        QVERIFY2(cluster, "no history server: TAMERS2_TEST_SERVER_STATE must name the folder where "
                          "scripts/test-postgres started one");
        {
            QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("maker"));
            admin.setHostName(cluster->host);
            admin.setPort(cluster->port);
            admin.setUserName(cluster->user);
            admin.setDatabaseName(cluster->database);
            QVERIFY2(admin.open(), qPrintable(admin.lastError().text()));
            QSqlQuery query(admin);
            query.exec(QStringLiteral("DROP DATABASE IF EXISTS reported WITH (FORCE)"));
            QVERIFY2(query.exec(QStringLiteral("CREATE DATABASE reported")), qPrintable(query.lastError().text()));
        }
        QSqlDatabase::removeDatabase(QStringLiteral("maker"));
        ServerAddress address = *cluster;
        address.database = QStringLiteral("reported");

        QTemporaryDir dir;
        auto local = limitedHistory(dir.filePath(QStringLiteral("history.sqlite")));
        QVERIFY(local);
        QVERIFY(PushToServer(*local, address).ok());
        HistoryFailure failure = HistoryFailure::None;
        auto server = ServerHistoryStore::OpenServer(address, &failure);
        QVERIFY2(server, HistoryFailureName(failure));
        // The limits went with the push, every setting once however often pushed.
        QVERIFY(local->setQualityLimits({kLimits.at(0), kLimits.at(1)}));
        QVERIFY(local->setQualityLimits(kLimits));
        QVERIFY(PushToServer(*local, address).ok());
        QVERIFY(PushToServer(*local, address).ok());
        QCOMPARE(server->limitSettings()->size(), 5);
        QCOMPARE(server->qualityLimits()->size(), kLimits.size());
        for (const ReportGrouping grouping :
             {ReportGrouping::Group, ReportGrouping::Day, ReportGrouping::DayAndGroup, ReportGrouping::Instrument}) {
            for (const Period &period : {Period{}, Period{1, 4, -1}}) {
                HistoryReport fromFile(*local);
                HistoryReport fromServer(*server);
                const auto a = fromFile.report(filterOf(period), grouping);
                const auto b = fromServer.report(filterOf(period), grouping);
                QVERIFY2(a && b, HistoryFailureName(fromServer.lastFailure()));
                compareReport(*b, grouping, period);
                compareOutside(*b, grouping, period);
                QCOMPARE(PeriodReportBytes(*b, ReportFormat::Csv), PeriodReportBytes(*a, ReportFormat::Csv));
            }
        }
        HistoryReport fromFile(*local);
        HistoryReport fromServer(*server);
        const auto a = fromFile.controlSeries({}, 1);
        const auto b = fromServer.controlSeries({}, 1);
        QVERIFY(a && b);
        QCOMPARE(b->size(), a->size());
        for (int k = 0; k < a->size(); ++k) {
            QCOMPARE(b->at(k).quantity.column, a->at(k).quantity.column);
            QCOMPARE(b->at(k).values.size(), a->at(k).values.size());
            for (int v = 0; v < a->at(k).values.size(); ++v) {
                QCOMPARE(b->at(k).values.at(v).value, a->at(k).values.at(v).value);
                QCOMPARE(b->at(k).values.at(v).measuredAt, a->at(k).values.at(v).measuredAt);
            }
        }
    }

    // Group 1's series: per instrument and column, in the order measured,
    // "?" left out, the refused date kept without a time.
    void controlSeries()
    {
        QTemporaryDir dir;
        auto store = filledHistory(dir.filePath(QStringLiteral("history.sqlite")));
        QVERIFY(store);
        HistoryReport report(*store);
        const auto series = report.controlSeries({}, 1);
        QVERIFY(series);
        // Instrument 12: columns 4..6; instrument 7: columns 4 and 5.
        QCOMPARE(series->size(), 5);
        const ControlSeries &fat = series->at(0);
        QCOMPARE(fat.instrumentNumber, quint16(12));
        QCOMPARE(fat.quantity.column, 4);
        QCOMPARE(fat.quantity.title, ArchiveTitles("BDTF").at(3));
        QCOMPARE(fat.values.size(), 4);
        QCOMPARE(fat.values.at(0).value, 3.5);
        QCOMPARE(fat.values.at(1).value, 3.75);
        QVERIFY(!fat.values.at(2).measuredAt); // the refused date
        QCOMPARE(fat.values.at(3).value, 3.41);
        QCOMPARE(series->at(3).instrumentNumber, quint16(7));
        QCOMPARE(series->at(3).values.size(), 1);
        // Within a period the refused date is left out.
        const auto march1 = report.controlSeries(filterOf(Period{1, 2, -1}), 1);
        QCOMPARE(march1->at(0).values.size(), 2);
        QCOMPARE(report.controlSeries({}, 200)->size(), 0);
    }

    // A history the report cannot read fails with its kind and changes nothing.
    void damagedHistoryFails()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        auto store = filledHistory(file);
        QVERIFY(store);
        {
            QSqlQuery drop(store->database());
            QVERIFY(drop.exec(QStringLiteral("ALTER TABLE field RENAME TO field_gone")));
        }
        HistoryReport report(*store);
        QVERIFY(!report.report({}, ReportGrouping::Group));
        QCOMPARE(report.lastFailure(), HistoryFailure::Failed);
        QVERIFY(!report.controlSeries({}, 1));
    }

    // The tool's JSON and CSV: the numbers of the report, the CSV read by
    // an RFC 4180 reader.
    void toolWritesTheReport()
    {
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("history.sqlite"));
        QVERIFY(filledHistory(history));
        const QString json = dir.filePath(QStringLiteral("report.json"));
        ToolRun run = tool({"--history", history, "history", "report", json, "--format", "json", "--from", "2024-03-01",
                            "--to", "2024-03-03"});
        QCOMPARE(run.exitCode, 0);
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        QCOMPARE(root.value("by").toString(), QStringLiteral("group"));
        const QJsonArray groups = root.value("groups").toArray();
        QCOMPARE(groups.size(), 4); // 1, 2, 3 and the record without a group number
        const QJsonObject first = groups.at(0).toObject();
        QCOMPARE(first.value("key").toString(), QStringLiteral("1"));
        QCOMPARE(first.value("name").toString(), QString());
        // Two of instrument 12 on the 1st, its text record on the 3rd, one of 7 on the 2nd.
        QCOMPARE(first.value("count").toInt(), 4);
        const QString somo = ReportQuantityTitle(4);
        const QJsonObject values = first.value("quantities").toObject().value(somo).toObject();
        QVERIFY(near(values.value("mean").toDouble(), (3.5 + 3.75 + 3.625 + 3.41) / 4));
        QCOMPARE(values.value("min").toDouble(), 3.41);
        QCOMPARE(values.value("max").toDouble(), 3.75);
        QVERIFY(values.value("sd").toDouble() > 0);
        const QJsonObject one = groups.at(2).toObject().value("quantities").toObject().value(somo).toObject();
        QCOMPARE(one.value("count").toInt(), 1);
        QVERIFY(one.value("sd").isNull());
        QVERIFY(groups.at(3).toObject().value("key").isNull());
        QCOMPARE(root.value("totals").toObject().value("count").toInt(), 9);

        const QString csv = dir.filePath(QStringLiteral("report.csv"));
        // A name with a comma and a quote needs RFC 4180 quoting.
        const QString named = QStringLiteral("Прибор \"Цех 2\", линия 7");
        {
            HistoryFailure failure = HistoryFailure::None;
            auto store = SqlHistoryStore::OpenSqlite(history, &failure);
            const auto instruments = store->instruments();
            for (const HistoryInstrument &one : *instruments) {
                if (one.number == 7)
                    QVERIFY(store->renameInstrument(one.id, named));
            }
        }
        run = tool({"--history", history, "history", "report", csv, "--by", "instrument"});
        QCOMPARE(run.exitCode, 0);
        const QStringList rows = csvRows(csv);
        QCOMPARE(rows.size(), 4); // titles, two instruments, totals
        const QStringList titles = rows.at(0).split(QLatin1Char('\t'));
        QCOMPARE(titles.mid(0, 3), (QStringList{"number", "name", "count"}));
        QCOMPARE(titles.at(3), ReportQuantityTitle(3) + QStringLiteral(" mean"));
        const QStringList seven = rows.at(1).split(QLatin1Char('\t'));
        QCOMPARE(seven.at(0), QStringLiteral("7"));
        QCOMPARE(seven.at(1), named);
        QCOMPARE(seven.at(2), QStringLiteral("4"));
        // Column 3 only of the record without a group; column 4 of three records, one "?".
        QCOMPARE(seven.mid(3, 8), (QStringList{"0.50", "0.50", "0.50", "", "4.88", "3.63", "6.00", "1.19"}));
        QCOMPARE(rows.at(3).split(QLatin1Char('\t')).mid(0, 3), (QStringList{"total", "", "11"}));

        run = tool({"--history", history, "history", "report", csv, "--by", "week"});
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.errText().contains("--by must be"));
        run = tool({"--history", history, "history", "list", "--by", "day"});
        QCOMPARE(run.exitCode, 2);
    }

    // history limits sets, lists and clears the limits by column title;
    // wrong usage changes nothing. The report then counts the records
    // outside per group and quantity and lists each value outside: JSON's
    // "outside", and the CSV's last column and second table.
    void toolSetsLimitsAndReportsOutside()
    {
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("history.sqlite"));
        QVERIFY(filledHistory(history));
        const QString t4 = ReportQuantityTitle(4), t5 = ReportQuantityTitle(5), t6 = ReportQuantityTitle(6);
        ToolRun run = tool({"--history", history, "history", "limits"});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        run = tool({"--history", history, "history", "limits", "--limit", t4 + "=3.41:3.996", "--limit",
                    t5 + "=1027.504:", "--limit", t6 + "=:3.25", "--limit", t6 + "=:3.2"});
        QCOMPARE(run.exitCode, 0);
        const QString listed =
            QStringList{t4 + "\t4\t3.41\t3.996", t5 + "\t5\t1027.504\t", t6 + "\t6\t\t3.2", ""}.join(QLatin1Char('\n'));
        QCOMPARE(QString::fromUtf8(run.out), listed);
        for (const QStringList &wrong : {QStringList{"--limit", "Удой=1:2"}, QStringList{"--limit", t5 + "=abc:"},
                                         QStringList{"--limit", t5 + "=5:4"}, QStringList{"--limit", t5 + "=:"},
                                         QStringList{"--limit", t5}, QStringList{"--clear", "Удой"}}) {
            run = tool(QStringList{"--history", history, "history", "limits"} + wrong);
            QVERIFY2(run.exitCode == 2, qPrintable(wrong.join(' ')));
        }
        QCOMPARE(tool({"--history", history, "history", "list", "--clear", t4}).exitCode, 2);
        QCOMPARE(tool({"--history", history, "history", "limits"}).out, listed.toUtf8());
        run = tool({"--history", history, "history", "limits", "--limit", t6 + "=:3.25", "--clear", t5});
        QCOMPARE(run.exitCode, 0);
        const QString after = QStringList{t4 + "\t4\t3.41\t3.996", t6 + "\t6\t\t3.25", ""}.join('\n');
        QCOMPARE(QString::fromUtf8(run.out), after);
        QCOMPARE(tool({"--history", history, "history", "limits", "--limit", t5 + "=1027.504:"}).exitCode, 0);

        const QString json = dir.filePath(QStringLiteral("report.json"));
        QCOMPARE(tool({"--history", history, "history", "report", json, "--format", "json"}).exitCode, 0);
        QFile file(json);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QJsonObject root = QJsonDocument::fromJson(file.readAll()).object();
        const QJsonArray groups = root.value("groups").toArray();
        QCOMPARE(groups.size(), 4);
        QVector<int> outside;
        for (const QJsonValue &group : groups)
            outside << group.toObject().value("outside").toInt();
        // Group 1: the refused date's record (two values); 2: two records,
        // three values; 3 and the record without a number: one each.
        QCOMPARE(outside, (QVector<int>{1, 2, 1, 1}));
        QCOMPARE(root.value("totals").toObject().value("outside").toInt(), 5);
        const QJsonObject first = groups.at(0).toObject().value("quantities").toObject();
        QCOMPARE(first.value(t4).toObject().value("outside").toInt(), 1);
        QCOMPARE(first.value(t5).toObject().value("outside").toInt(), 0);
        QCOMPARE(first.value(t6).toObject().value("outside").toInt(), 1);
        QCOMPARE(root.value("limits").toObject().value(t5).toObject().value("lower").toDouble(), 1027.504);
        QVERIFY(root.value("limits").toObject().value(t5).toObject().value("upper").isNull());
        const QJsonArray values = root.value("outside").toArray();
        QCOMPARE(values.size(), 8);
        const QJsonObject five = values.at(5).toObject(); // group 3, instrument 7
        QCOMPARE(five.value("key").toString(), QStringLiteral("3"));
        QCOMPARE(five.value("number").toInt(), 7);
        QCOMPARE(five.value("time").toString(), QStringLiteral("2024-03-03T12:00:00Z"));
        QCOMPARE(five.value("quantity").toString(), t4);
        QCOMPARE(five.value("value").toDouble(), 5.0);
        QCOMPARE(five.value("limit").toString(), QStringLiteral("upper"));
        QCOMPARE(five.value("bound").toDouble(), 3.996);
        // Group 1's are the refused date's, without a time; group 2's in the order measured.
        QVERIFY(values.at(1).toObject().value("time").isNull());
        QCOMPARE(values.at(2).toObject().value("time").toString(), QStringLiteral("2024-03-02T08:00:00Z"));
        QCOMPARE(values.at(4).toObject().value("time").toString(), QStringLiteral("2024-03-03T09:00:00Z"));
        QCOMPARE(values.at(0).toObject().value("limit").toString(), QStringLiteral("lower"));
        QCOMPARE(values.at(1).toObject().value("limit").toString(), QStringLiteral("upper"));

        const QString csv = dir.filePath(QStringLiteral("report.csv"));
        QCOMPARE(tool({"--history", history, "history", "report", csv}).exitCode, 0);
        const QStringList rows = csvRows(csv);
        QCOMPARE(rows.size(), 6 + 1 + 8); // titles, four groups, totals; titles, eight values
        QCOMPARE(rows.at(0).split('\t').constLast(), QStringLiteral("outside"));
        QCOMPARE(rows.at(2).split('\t').constFirst(), QStringLiteral("2"));
        QCOMPARE(rows.at(2).split('\t').constLast(), QStringLiteral("2"));
        QCOMPARE(rows.at(5).split('\t').constLast(), QStringLiteral("5"));
        QCOMPARE(rows.at(6).split('\t'),
                 (QStringList{"group", "instrument", "number", "time", "quantity", "value", "limit", "bound"}));
        QCOMPARE(rows.at(12).split('\t').mid(2),
                 (QStringList{"7", "2024-03-03T12:00:00Z", t4, "5.00", "upper", "4.00"}));
    }

    // The lab's names of groups: the newest setting of a number holds, an
    // empty name with no control mark takes the group away, names are
    // bounded like instruments', and the report shows them by group. A
    // history written before them (version 3) takes the tables on opening.
    void groupNamesAndLimits()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        {
            auto store = filledHistory(file);
            QVERIFY(store);
            QCOMPARE(store->groups()->size(), 0);
            QCOMPARE(store->qualityLimits()->size(), 0);
            QSqlQuery old(store->database());
            QVERIFY(old.exec(QStringLiteral("DROP TABLE group_name")));
            QVERIFY(old.exec(QStringLiteral("DROP TABLE quality_limit")));
            // Version 3 had the tables of gaps and health neither.
            QVERIFY(old.exec(QStringLiteral("DROP TABLE gap")));
            QVERIFY(old.exec(QStringLiteral("DROP TABLE instrument_health")));
            QVERIFY(old.exec(QStringLiteral("UPDATE schema_version SET version = 3")));
        }
        HistoryFailure failure = HistoryFailure::None;
        auto store = SqlHistoryStore::OpenSqlite(file, &failure);
        QVERIFY2(store, HistoryFailureName(failure));
        QVERIFY(store->setGroup(1, QStringLiteral("Ферма"), false));
        QVERIFY(store->setGroup(1, QStringLiteral("Ферма «Заря»"), false)); // same millisecond or not: the later holds
        QVERIFY2(store->setGroup(9, QString(), true), HistoryFailureName(store->lastFailure()));
        QVERIFY(store->setGroup(3, QStringLiteral("Маршрут 3"), false));
        QVERIFY(store->setGroup(3, QString(), false));
        QVERIFY(store->setGroup(2, QString(500, QLatin1Char('x')) + QLatin1Char('\n'), false));
        const auto groups = store->groups();
        QVERIFY(groups);
        QCOMPARE(groups->size(), 3);
        QCOMPARE(groups->at(0).number, 1);
        QCOMPARE(groups->at(0).name, QStringLiteral("Ферма «Заря»"));
        QCOMPARE(groups->at(1).name, BoundedName(QString(500, QLatin1Char('x'))));
        QCOMPARE(groups->at(2).number, 9);
        QVERIFY(groups->at(2).control);
        QCOMPARE(store->groupSettings()->size(), 6);

        HistoryReport report(*store);
        for (const ReportGrouping grouping : {ReportGrouping::Group, ReportGrouping::DayAndGroup}) {
            const auto made = report.report({}, grouping);
            QVERIFY(made);
            for (const ReportGroup &group : made->groups) {
                QCOMPARE(group.key.name, group.key.group == 1   ? QStringLiteral("Ферма «Заря»")
                                         : group.key.group == 2 ? groups->at(1).name
                                                                : QString());
            }
        }

        // Limits: open ends kept open, a limit open at both ends dropped,
        // a second setting replaces the first whole.
        QVERIFY(store->setQualityLimits({{3, 1027.0, std::nullopt}, {4, std::nullopt, -0.52}, {5, {}, {}}}));
        auto limits = store->qualityLimits();
        QVERIFY(limits);
        QCOMPARE(limits->size(), 2);
        QCOMPARE(limits->at(0).lower, std::optional<double>(1027.0));
        QVERIFY(!limits->at(0).upper);
        QVERIFY(!limits->at(1).lower);
        QCOMPARE(limits->at(1).upper, std::optional<double>(-0.52));
        QVERIFY(store->setQualityLimits({{6, 2.8, 6.0}}));
        limits = store->qualityLimits();
        QCOMPARE(limits->size(), 1);
        QCOMPARE(limits->at(0).column, 6);
    }

    // A history of the version that kept one row per limit takes its
    // limits into the settings on opening, as the oldest of them.
    void limitsOfTheEarlierVersionKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        {
            auto store = filledHistory(file);
            QVERIFY(store);
            QSqlQuery old(store->database());
            QVERIFY(old.exec(QStringLiteral("DROP TABLE group_name")));
            QVERIFY(old.exec(QStringLiteral("DROP TABLE quality_limit")));
            for (const QString &statement : MigrationStatements(kGroupNamesVersion, SqlDialect::Sqlite))
                QVERIFY2(old.exec(statement), qPrintable(old.lastError().text()));
            QVERIFY(old.exec(QStringLiteral("INSERT INTO quality_limit VALUES (5, 1027.5, NULL), (6, NULL, 3.25)")));
        }
        HistoryFailure failure = HistoryFailure::None;
        auto store = SqlHistoryStore::OpenSqlite(file, &failure);
        QVERIFY2(store, HistoryFailureName(failure));
        const auto limits = store->qualityLimits();
        QVERIFY(limits);
        QCOMPARE(limits->size(), 2);
        QCOMPARE(limits->at(0).lower, std::optional<double>(1027.5));
        QCOMPARE(limits->at(1).upper, std::optional<double>(3.25));
        QVERIFY(store->setQualityLimits({limits->at(1)}));
        QCOMPARE(store->qualityLimits()->size(), 1);
        QCOMPARE(store->limitSettings()->size(), 3);
    }

    // history report --format pdf, read back by poppler: the title and the
    // period on every page, a table per quantity under its title, each
    // group's row with its name and values in their columns, the totals
    // last; a name longer than its column is cut, never spilled into the
    // numbers.
    void toolWritesThePdf()
    {
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("history.sqlite"));
        {
            auto store = filledHistory(history);
            QVERIFY(store);
            QVERIFY(store->setGroup(1, QStringLiteral("Ферма Заря"), false));
            QVERIFY(store->setGroup(2, QStringLiteral("Очень длинное название поставщика, что не входит"), false));
        }
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        const ToolRun run = tool({"--history", history, "history", "report", pdf, "--format", "pdf", "--from",
                                  "2024-03-01", "--to", "2024-03-03"});
        QCOMPARE(run.exitCode, 0);
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Title:\\s+Отчёт за период"))),
                 qPrintable(infoText));
        QVERIFY(infoText.contains(QRegularExpression(QStringLiteral("Page size:\\s+595 x 842 pts \\(A4\\)"))));

        const QStringList pages = PdfPages(pdf);
        QVERIFY2(!pages.isEmpty() && pages.at(0).contains(QStringLiteral("Отчёт за период")),
                 qPrintable(pages.value(0)));
        for (int page = 0; page < pages.size(); ++page) {
            QVERIFY(pages.at(page).contains(QStringLiteral("Период: 01.03.2024 – 03.03.2024")));
            QVERIFY(pages.at(page).contains(QStringLiteral("Стр. %1").arg(page + 1)));
        }
        // The table under column 4's title: titles, groups 1, 2, 3, the
        // record without a number, the totals.
        const QStringList lines = pages.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
        const qsizetype title = lines.indexOf(ReportQuantityTitle(4));
        QVERIFY2(title >= 0, qPrintable(pages.join(QLatin1Char('\n'))));
        QCOMPARE(cellsOf(lines.at(title + 1)),
                 (QStringList{"Группа", "Название", "Проб", "Среднее", "Мин.", "Макс.", "СКО"}));
        const QVector<double> values{3.5, 3.75, 3.625, 3.41};
        const double mean = std::accumulate(values.cbegin(), values.cend(), 0.0) / values.size();
        double squares = 0;
        for (const double value : values)
            squares += (value - mean) * (value - mean);
        const QString sd = QString::number(std::sqrt(squares / (values.size() - 1)), 'f', 2);
        QCOMPARE(cellsOf(lines.at(title + 2)),
                 (QStringList{"1", "Ферма Заря", "4", QString::number(mean, 'f', 2), "3.41", "3.75", sd}));
        const QStringList second = cellsOf(lines.at(title + 3));
        QCOMPARE(second.at(0), QStringLiteral("2"));
        QVERIFY2(second.at(1).startsWith(QStringLiteral("Очень длинное")) && second.at(1).endsWith(QStringLiteral("…")),
                 qPrintable(second.join(QLatin1Char('|'))));
        QCOMPARE(second.size(), 7);
        QCOMPARE(cellsOf(lines.at(title + 5)).at(0), QStringLiteral("без номера"));
        QCOMPARE(cellsOf(lines.at(title + 6)).mid(0, 2), (QStringList{"Итого", "9"}));

        // Only the report is laid out as pages.
        const ToolRun exported = tool({"--history", history, "history", "export", pdf, "--format", "pdf"});
        QCOMPARE(exported.exitCode, 2);
    }

    // With limits set and a gap in the period, the PDF shows the period's
    // chart with the gap in its legend, each limited quantity's bounds by
    // its title and its records outside in a column, and the values outside
    // from a page of their own, group by group; a period the gap does not
    // meet has no gap marked.
    void toolPdfShowsTheChartAndTheValuesOutside()
    {
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("history.sqlite"));
        {
            auto store = limitedHistory(history);
            QVERIFY(store);
            qint64 twelve = 0;
            const auto instruments = store->instruments();
            for (const HistoryInstrument &one : *instruments)
                twelve = one.number == 12 ? one.id : twelve;
            QSqlQuery gap(store->database());
            QVERIFY(gap.prepare(QStringLiteral("INSERT INTO gap (instrument_id, after_moment, before_moment, "
                                               "at_least, found_at) VALUES (?, ?, ?, 3, 0)")));
            gap.addBindValue(twelve);
            gap.addBindValue(QDateTime(QDate(2024, 3, 1), QTime(12, 0), Qt::UTC).toSecsSinceEpoch());
            gap.addBindValue(QDateTime(QDate(2024, 3, 2), QTime(6, 0), Qt::UTC).toSecsSinceEpoch());
            QVERIFY2(gap.exec(), qPrintable(gap.lastError().text()));
        }
        const QString t4 = ReportQuantityTitle(4), t5 = ReportQuantityTitle(5);
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        ToolRun run = tool({"--history", history, "history", "report", pdf, "--format", "pdf", "--from", "2024-03-01",
                            "--to", "2024-03-03", "--chart", t5, "--chart", t4});
        QCOMPARE(run.exitCode, 0);
        QStringList pages = PdfPages(pdf);
        QVERIFY2(pages.size() >= 2, qPrintable(pages.join('\n')));
        QVERIFY2(
            pages.at(0).contains(QRegularExpression(QStringLiteral("%1\\s+%2\\s+Пропуск в измерениях").arg(t5, t4))),
            qPrintable(pages.at(0)));
        const QStringList lines = pages.join(QLatin1Char('\n')).split(QLatin1Char('\n'));
        const qsizetype title = lines.indexOf(QStringLiteral("%1 (не менее 3.41, не более 4.00)").arg(t4));
        QVERIFY2(title >= 0, qPrintable(pages.join('\n')));
        QCOMPARE(cellsOf(lines.at(title + 1)).constLast(), QStringLiteral("Вне пред."));
        QVector<QString> outside;
        for (int row = 2; row <= 6; ++row)
            outside << cellsOf(lines.at(title + row)).constLast();
        // Groups 1, 2, 3, the record without a number, the totals.
        QCOMPARE(outside, (QVector<QString>{"0", "1", "1", "1", "3"}));
        const QString last = pages.constLast();
        QVERIFY2(last.contains(QStringLiteral("Значения вне пределов качества")), qPrintable(last));
        const QStringList listed = last.split(QLatin1Char('\n'));
        const qsizetype two = listed.indexOf(QStringLiteral("Группа 2 — вне пределов: 2"));
        QVERIFY2(two >= 0, qPrintable(last));
        QCOMPARE(cellsOf(listed.at(two + 1)), (QStringList{"Прибор", "Время", "Показатель", "Значение", "Предел"}));
        QCOMPARE(cellsOf(listed.at(two + 2)).mid(1), (QStringList{"02.03.2024 08:00", t4, "2.50", "не менее 3.41"}));
        QCOMPARE(cellsOf(listed.at(two + 3)).mid(1),
                 (QStringList{"02.03.2024 08:00", t5, "1026.25", "не менее 1027.50"}));
        QCOMPARE(cellsOf(listed.at(two + 4)).mid(1),
                 (QStringList{"03.03.2024 09:00", t5, "1027.11", "не менее 1027.50"}));

        run = tool({"--history", history, "history", "report", pdf, "--format", "pdf", "--from", "2024-03-03"});
        QCOMPARE(run.exitCode, 0);
        pages = PdfPages(pdf);
        QVERIFY(pages.at(0).contains(t4));
        QVERIFY(!pages.at(0).contains(QStringLiteral("Пропуск в измерениях")));
        QCOMPARE(tool({"--history", history, "history", "report", pdf, "--format", "pdf", "--chart", "Удой"}).exitCode,
                 2);
        QCOMPARE(tool({"--history", history, "history", "report", pdf, "--chart", t4}).exitCode,
                 2); // a CSV has no chart
    }

    // history qc: a forced 1-3s of the control milk fails the run (status
    // 1) and names its record; without it the run passes.
    void toolChecksTheControlMilk()
    {
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("history.sqlite"));
        {
            auto store = filledHistory(history);
            QVERIFY(store);
            QVERIFY(store->merge({12, "ttyUSB0", "M4.21", "lab-pc"}, controls({3.55}), std::nullopt).ok());
        }
        const QString fat = ReportQuantityTitle(4);
        ToolRun run = tool({"--history", history, "history", "qc", "--group", "9", "--quantity", fat});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, QByteArray());
        QVERIFY(run.errText().contains("from the first 20"));
        QVERIFY(run.errText().contains("passed"));
        {
            HistoryFailure failure = HistoryFailure::None;
            auto store = SqlHistoryStore::OpenSqlite(history, &failure);
            QVERIFY(
                store->merge({12, "ttyUSB0", "M4.21", "lab-pc"}, controls({3.55, 4.2}, 0).mid(21), std::nullopt).ok());
        }
        run = tool({"--history", history, "history", "qc", "--group", "9", "--quantity", fat});
        QCOMPARE(run.exitCode, 1);
        const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines.at(1).split(QLatin1Char('\t')).mid(1),
                 (QStringList{"12", fat, "1-3s", "rejection", "2024-03-10T21:00"}));
        QVERIFY(lines.at(0).contains("\t1-2s\twarning\t"));
        QVERIFY(run.errText().contains("rejected"));
        // Against a reference that takes 4.2 in, nothing fires.
        run = tool(
            {"--history", history, "history", "qc", "--group", "9", "--quantity", fat, "--mean", "3.5", "--sd", "0.4"});
        QCOMPARE(run.exitCode, 0);
        // Too few values to compute a reference from, and wrong usage.
        run = tool({"--history", history, "history", "qc", "--group", "1"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.errText().contains("fewer than 20"));
        // Enough values, all equal (the density 1028.0 of every control): no
        // SD to chart by, and said so, not that they are too few.
        run = tool({"--history", history, "history", "qc", "--group", "9", "--quantity", ReportQuantityTitle(5)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.errText().contains("22 control values, the first 20 all equal"), qPrintable(run.errText()));
        QCOMPARE(tool({"--history", history, "history", "qc"}).exitCode, 2);
        QCOMPARE(tool({"--history", history, "history", "qc", "--group", "9", "--mean", "3.5", "--sd", "0.1"}).exitCode,
                 2);
        QCOMPARE(tool({"--history", history, "history", "qc", "--group", "9", "--quantity", fat, "--mean", "3.5",
                       "--sd", "0"})
                     .exitCode,
                 2);
    }

    // history qc --format pdf FILE: a page per chart with the instrument,
    // the quantity, the control milk and its reference, and the violations
    // listed with their rule, kind and records' time; a rejection still
    // fails the run (the PDF is written all the same), and wrong usage
    // writes nothing.
    void toolWritesTheControlPdf()
    {
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("history.sqlite"));
        {
            auto store = filledHistory(history);
            QVERIFY(store);
            QVERIFY(store->setGroup(9, QStringLiteral("Контроль ГОСТ"), true));
            QVERIFY(store->merge({12, "ttyUSB0", "M4.21", "lab-pc"}, controls({3.55, 4.2}), std::nullopt).ok());
        }
        const QString fat = ReportQuantityTitle(4);
        const QString pdf = dir.filePath(QStringLiteral("qc.pdf"));
        ToolRun run = tool({"--history", history, "history", "qc", "--group", "9", "--quantity", fat, "--format", "pdf",
                            pdf, "--from", "2024-03-10", "--to", "2024-03-10"});
        QCOMPARE(run.exitCode, 1);
        QCOMPARE(QString::fromUtf8(run.out).count(QLatin1Char('\n')), 2); // the text lines as without --format
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {pdf});
        QVERIFY(info.waitForFinished(30000));
        const QString infoText = QString::fromUtf8(info.readAllStandardOutput());
        QVERIFY2(infoText.contains(QRegularExpression(QStringLiteral("Title:\\s+Контрольная карта"))),
                 qPrintable(infoText));
        QVERIFY(infoText.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
        const QString page = PdfPages(pdf).join(QLatin1Char('\n'));
        const QStringList lines = page.split(QLatin1Char('\n'));
        for (const QString &wanted :
             {QStringLiteral("Период: 10.03.2024 – 10.03.2024"), QStringLiteral("Прибор: Прибор № 12 (ttyUSB0)"),
              QStringLiteral("Показатель: ") + fat, QStringLiteral("Контрольное молоко: группа 9 «Контроль ГОСТ»"),
              QStringLiteral("по первым 20 контрольным измерениям"), QStringLiteral("Нарушения правил Вестгарда")})
            QVERIFY2(page.contains(wanted), qPrintable(wanted + QStringLiteral(" not in:\n") + page));
        const qsizetype titles =
            lines.indexOf(QRegularExpression(QStringLiteral("^\\s*Правило\\s+Вид\\s+Измерения\\s*$")));
        QVERIFY2(titles >= 0, qPrintable(page));
        QCOMPARE(cellsOf(lines.at(titles + 1)).mid(0, 2), (QStringList{"1-2s", "предупреждение"}));
        QCOMPARE(cellsOf(lines.at(titles + 2)), (QStringList{"1-3s", "отбраковка", "10.03.2024 21:00"}));

        // Every quantity: a page each; the constant ones say why they have no reference.
        run = tool({"--history", history, "history", "qc", "--group", "9", "--format", "pdf", pdf});
        QCOMPARE(run.exitCode, 1);
        const QStringList pages = PdfPages(pdf);
        QCOMPARE(pages.size(), 3);
        QVERIFY2(pages.at(1).contains(QStringLiteral("СКО не вычислить")), qPrintable(pages.at(1)));

        const QString none = dir.filePath(QStringLiteral("none.pdf"));
        for (const QStringList &wrong : {QStringList{"history", "qc", "--group", "9", none},
                                         QStringList{"history", "qc", "--group", "9", "--format", "pdf"},
                                         QStringList{"history", "qc", "--group", "9", "--format", "csv", none}}) {
            QCOMPARE(tool(QStringList{"--history", history} + wrong).exitCode, 2);
            QVERIFY(!QFile::exists(none));
        }
    }
};

QTEST_GUILESS_MAIN(HistoryReportTest)
#include "tst_history_report.moc"
