// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "texts/CodePages.h"
#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveFields.h"
#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/DeviceGates.h"
#include "model/HistoryExport.h"
#include "model/ImageFiles.h"
#include "model/MeasurementText.h"

#include "history/HistoryFile.h"
#include "history/HistoryImport.h"
#include "history/HistoryMerge.h"
#include "history/ServerAddress.h"
#include "history/SqlHistoryStore.h"

#include "sim/DeviceRealEncoder.h"
#include "sim/Measurements.h"
#include "sim/SimInstrument.h"

#include "ArchiveSyncRun.h"
#include "DamagedHistory.h"
#include "ManyRecords.h"
#include "SmallFileSystem.h"
#include "SplitHistory.h"
#include "ToolRun.h"

#include <functional>
#include <thread>

#ifndef _WIN32
#include <sys/mount.h>
#endif

using namespace tamers2;

namespace {

constexpr int kSlots = 50; // the demonstration archive's ring
const AddressRange kArchiveRead = PlanRead(4, Page::LastMeas).range;

std::unique_ptr<SqlHistoryStore> open(const QString &file, HistoryFailure *failure = nullptr, int busyMs = 5000)
{
    HistoryFailure ignored = HistoryFailure::None;
    return SqlHistoryStore::OpenSqlite(file, failure ? failure : &ignored, SqlHistoryStore::Options{busyMs});
}

InstrumentSeen seenOn(const QString &port, quint16 number = 0) { return {number, port, QStringLiteral("M4.21"), {}}; }

int recordCount(HistoryStore &store)
{
    const auto rows = store.rows({});
    return rows ? int(rows->size()) : -1;
}

// A plain look at the file: counts and integrity, through a connection of its own.
struct FileCheck
{
    int records = -1;
    int fields = -1;
    int duplicates = -1;
    QString integrity;
};

FileCheck check(const QString &file)
{
    FileCheck result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result.integrity = query.value(0).toString();
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM record")) && query.next())
                result.records = query.value(0).toInt();
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM field")) && query.next())
                result.fields = query.value(0).toInt();
            if (query.exec(QStringLiteral(
                    "SELECT COUNT(*) - COUNT(DISTINCT instrument_id || '/' || hex(field_codes) || '/' || "
                    "hex(bytes)) FROM record"))
                && query.next())
                result.duplicates = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

// The ways the instrument's archive reaches the history.
enum class Reading { Sync, Snapshot, ArchiveRead, ImportBin, ImportText };

const char *nameOf(Reading how)
{
    switch (how) {
    case Reading::Sync:
        return "sync";
    case Reading::Snapshot:
        return "snapshot";
    case Reading::ArchiveRead:
        return "archive read";
    case Reading::ImportBin:
        return "import .bin";
    case Reading::ImportText:
        return "import .txt";
    }
    return "";
}

// The instrument as met on `port` (or, for an import, through a file named
// after it in `folder`), read into the history the way `how` says.
MergeResult readInto(HistoryStore &store, Reading how, const MemoryImage &instrument, const QString &port,
                     const QString &folder)
{
    const AddressRange whole{0, quint16(kImageSize - 1)};
    switch (how) {
    case Reading::Sync:
        return MergeResult{store.lastFailure(), sync(store, instrument, seenOn(port)).added, 0};
    case Reading::Snapshot:
        return MergeArchiveImage(store, instrument, whole, SeenIn(instrument, whole, 0, port));
    case Reading::ArchiveRead:
        return MergeArchiveImage(store, instrument, kArchiveRead, seenOn(port));
    case Reading::ImportBin: {
        const QString file = QDir(folder).filePath(port + QStringLiteral(".bin"));
        if (!SaveSnapshotFile(instrument, file, kImageSize))
            return MergeResult{HistoryFailure::Failed, 0, 0};
        return MergeImportedFile(store, ReadImportedFile(file, 0));
    }
    case Reading::ImportText: {
        QVector<HistoryRow> rows;
        for (const ArchiveRecord &record : ReadArchiveRecords(instrument, kArchiveAddress))
            rows << HistoryRow{0, QString(), 0, record, RecordMoment(record), QDateTime()};
        const QString file = QDir(folder).filePath(port + QStringLiteral(".txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return MergeResult{HistoryFailure::Failed, 0, 0};
        out.write(HistoryExportBytes(rows, HistoryFormat::Text, QLocale(QLocale::Russian)));
        out.close();
        return MergeImportedFile(store, ReadImportedFile(file, 0));
    }
    }
    return {};
}

// The measurements the history shows, each by its cells, and how often.
QHash<QString, int> shownCells(HistoryStore &store)
{
    QHash<QString, int> shown;
    const auto rows = store.rows({});
    for (const HistoryRow &row : rows ? *rows : QVector<HistoryRow>())
        ++shown[HistoryCells(row).join(QLatin1Char('\t'))];
    return shown;
}

} // namespace

class TestHistory : public QObject
{
    Q_OBJECT

private slots:
    void recordIdentity_data();
    void recordIdentity();
    void incrementalSync_data();
    void incrementalSync();
    void instrumentsKeptApart();
    void movedInstrumentStaysOne_data();
    void movedInstrumentStaysOne();
    void swappedPortsKeepTwoApart_data();
    void swappedPortsKeepTwoApart();
    void migrationJoinsSplitInstruments();
    void exportsKeepEveryRecord();
    void spreadsheetsTakeHostileCellsAsText();
    void importsTheTableText();
    void snapshotWithoutArchiveIsRefused_data();
    void snapshotWithoutArchiveIsRefused();
    void tablesOfSeveralInstruments_data();
    void tablesOfSeveralInstruments();
    void instrumentRecordsReplaceTheirText_data();
    void instrumentRecordsReplaceTheirText();
    void damagedPagesFailEveryUse_data();
    void damagedPagesFailEveryUse();
    void foreignDatabaseLeftAlone_data();
    void foreignDatabaseLeftAlone();
    void historyMarkAndEarlierVersions();
    void gapsBetweenReads_data();
    void gapsBetweenReads();
    void gapsAndHealthFromVersion3();
    void damagedFiles_data();
    void damagedFiles();
    void fullDisk();
    void twoWritersAtOnce();
    void killDuringSync();
    void toolKeepsTheHistory();
    void toolPrintsNoTerminalControls();
    void toolOnDamagedAndForeignFiles_data();
    void toolOnDamagedAndForeignFiles();
    void serverAddresses_data();
    void serverAddresses();
};

// ---------------------------------------------------------------------------
// Record identity and merge: the whole archive of an image, merged twice.

void TestHistory::recordIdentity_data()
{
    QTest::addColumn<int>("takenBetween"); // new measurements between the two merges
    QTest::addColumn<bool>("changeCodes"); // the second archive is read by other field codes
    QTest::addColumn<bool>("eraseDates");  // the instrument's dates fail the checks
    QTest::addColumn<int>("addedSecond");
    QTest::addColumn<int>("stored");
    QTest::addColumn<int>("withoutTime");

    QTest::newRow("same record twice") << 0 << false << false << 0 << kSlots << 0;
    QTest::newRow("three new") << 3 << false << false << 3 << kSlots + 3 << 0;
    QTest::newRow("ring wrapped past the last merge") << kSlots + 5 << false << false << kSlots << 2 * kSlots << 0;
    QTest::newRow("changed descriptor: other records") << 0 << true << false << kSlots << 2 * kSlots << 0;
    QTest::newRow("invalid dates kept, without time") << 0 << false << true << 0 << kSlots << kSlots;
}

void TestHistory::recordIdentity()
{
    QFETCH(int, takenBetween);
    QFETCH(bool, changeCodes);
    QFETCH(bool, eraseDates);
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage image = sim::MakeDemoImage();
    const auto descriptor = ReadArchiveDescriptor(image, kArchiveAddress);
    QVERIFY(descriptor);
    if (eraseDates) {
        // The month byte follows the day, after every field before the date.
        const QByteArray codes = descriptor->fieldCodes;
        const int dateAt = ArchiveRecordSize(codes.left(codes.indexOf('D')));
        for (int slot = 0; slot < kSlots; ++slot)
            image[std::size_t(descriptor->slotAddress(slot) + dateAt + 1)] = 0x13; // month 13
    }
    QCOMPARE(descriptor->fieldCodes, QByteArray("BFFFFFFDT"));
    QCOMPARE(MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("ttyUSB0"))).added, kSlots);
    sim::TakeMeasurements(image, takenBetween);
    if (changeCodes)
        image[kArchiveAddress + 9] = 'W'; // the time read as a word: same bytes, other records
    QTEST(MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("ttyUSB0"))).added, "addedSecond");
    QTEST(recordCount(*store), "stored");
    int withoutTime = 0;
    const auto rows = store->rows({});
    QVERIFY(rows);
    for (const HistoryRow &row : *rows)
        withoutTime += row.measuredAt ? 0 : 1;
    QTEST(withoutTime, "withoutTime");
    QCOMPARE(check(store->location()).duplicates, 0);
}

// ---------------------------------------------------------------------------
// The incremental read: what it costs and what it stores.

void TestHistory::incrementalSync_data()
{
    QTest::addColumn<int>("taken");
    QTest::addColumn<int>("slotsRead");
    QTest::addColumn<int>("added");

    QTest::newRow("none") << 0 << 1 << 0;
    QTest::newRow("1") << 1 << 2 << 1;
    QTest::newRow("R-1") << kSlots - 1 << kSlots << kSlots - 1;
    QTest::newRow("R") << kSlots << kSlots << kSlots;
    QTest::newRow("R+5: the ring lost 5") << kSlots + 5 << kSlots << kSlots;
}

void TestHistory::incrementalSync()
{
    QFETCH(int, taken);
    QFETCH(int, slotsRead);
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage instrument = sim::MakeDemoImage();
    const auto seen = seenOn(QStringLiteral("SIM"));

    const SyncRun first = sync(*store, instrument, seen);
    QVERIFY(first.whole);
    QCOMPARE(first.bytes, kArchiveRead.length());
    QCOMPARE(first.added, kSlots);

    sim::TakeMeasurements(instrument, taken);
    const SyncRun next = sync(*store, instrument, seen);
    const auto descriptor = ReadArchiveDescriptor(instrument, kArchiveAddress);
    QVERIFY(!next.whole);
    QCOMPARE(next.bytes, descriptor->length() + slotsRead * descriptor->recordSize);
    QTEST(next.added, "added");
    QCOMPARE(recordCount(*store), kSlots + next.added);
    // Everything the instrument holds now is in the history, once.
    for (const ArchiveRecord &record : ReadArchiveRecords(instrument, kArchiveAddress))
        QVERIFY(store->holds(0, record));
    QCOMPARE(check(store->location()).duplicates, 0);

    // A descriptor that changed since is read whole again.
    instrument[kArchiveAddress + 1] = 'W';
    QVERIFY(sync(*store, instrument, seen).whole);
}

void TestHistory::instrumentsKeptApart()
{
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage first = sim::MakeDemoImage();
    MemoryImage second = sim::MakeDemoImage();
    sim::TakeMeasurements(second, 3 * kSlots); // other records, same number 0
    QVERIFY(MergeArchiveImage(*store, first, kArchiveRead, seenOn(QStringLiteral("ttyUSB0"))).ok());
    QVERIFY(MergeArchiveImage(*store, second, kArchiveRead, seenOn(QStringLiteral("ttyUSB1"))).ok());
    // The first instrument, moved to another port, is known by its records.
    sim::TakeMeasurements(first, 2);
    const MergeResult moved = MergeArchiveImage(*store, first, kArchiveRead, seenOn(QStringLiteral("ttyUSB7")));
    QCOMPARE(moved.added, 2);
    const auto instruments = store->instruments();
    QVERIFY(instruments);
    QCOMPARE(instruments->size(), 2);
    QCOMPARE(moved.instrumentId, instruments->at(0).id);
    QCOMPARE(instruments->at(0).lastPort, QStringLiteral("ttyUSB7"));
    QCOMPARE(instruments->at(0).name, QStringLiteral("Прибор № 0 (ttyUSB0)"));
    QVERIFY(store->renameInstrument(instruments->at(1).id, QStringLiteral("Цех 2")));
    HistoryFilter filter;
    filter.instrumentId = instruments->at(1).id;
    const auto rows = store->rows(filter);
    QCOMPARE(rows->size(), kSlots);
    QCOMPARE(rows->at(0).instrumentName, QStringLiteral("Цех 2"));
}

// One instrument met on another port (a USB adapter plugged in again, the
// ports numbered anew), or through a file, is one instrument, whichever way
// its archive came in before and after; each measurement is kept once.
void TestHistory::movedInstrumentStaysOne_data()
{
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");
    const Reading all[] = {Reading::Sync, Reading::Snapshot, Reading::ArchiveRead, Reading::ImportBin,
                           Reading::ImportText};
    for (const Reading before : all) {
        for (const Reading after : all)
            QTest::addRow("%s, then %s", nameOf(before), nameOf(after)) << int(before) << int(after);
    }
}

void TestHistory::movedInstrumentStaysOne()
{
    QFETCH(int, before);
    QFETCH(int, after);
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage instrument = sim::MakeDemoImage();
    QCOMPARE(readInto(*store, Reading(before), instrument, QStringLiteral("ttyUSB0"), dir.path()).added, kSlots);
    sim::TakeMeasurements(instrument, 3);
    QCOMPARE(readInto(*store, Reading(after), instrument, QStringLiteral("ttyUSB1"), dir.path()).added, 3);
    // Back where it was, two measurements later; then the whole archive
    // once more on the second port.
    sim::TakeMeasurements(instrument, 2);
    QCOMPARE(readInto(*store, Reading::Sync, instrument, QStringLiteral("ttyUSB0"), dir.path()).added, 2);
    QCOMPARE(readInto(*store, Reading::ArchiveRead, instrument, QStringLiteral("ttyUSB1"), dir.path()).added, 0);

    const auto instruments = store->instruments();
    QVERIFY(instruments);
    QCOMPARE(instruments->size(), 1);
    QCOMPARE(instruments->first().lastPort, QStringLiteral("ttyUSB1"));
    const QHash<QString, int> shown = shownCells(*store);
    QCOMPARE(shown.size(), kSlots + 5);
    QCOMPARE(recordCount(*store), kSlots + 5);
    QCOMPARE(check(store->location()).duplicates, 0);
}

// Two instruments numbered 0 with records of their own, each on its port;
// then the ports swap. Each keeps its own records, whatever the way in, and
// the text of both adds nothing to either.
void TestHistory::swappedPortsKeepTwoApart_data()
{
    QTest::addColumn<int>("how");
    for (const Reading how :
         {Reading::Sync, Reading::Snapshot, Reading::ArchiveRead, Reading::ImportBin, Reading::ImportText})
        QTest::newRow(nameOf(how)) << int(how);
}

void TestHistory::swappedPortsKeepTwoApart()
{
    QFETCH(int, how);
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage images[2] = {sim::MakeDemoImage(), sim::MakeDemoImage()};
    sim::TakeMeasurements(images[1], 3 * kSlots);
    QSet<QString> own[2]; // every measurement each instrument ever held
    auto remember = [&]() {
        for (int k = 0; k < 2; ++k) {
            for (const ArchiveRecord &record : ReadArchiveRecords(images[k], kArchiveAddress))
                own[k] << RecordCells(record).join(QLatin1Char('\t'));
        }
    };
    remember();
    QCOMPARE(sync(*store, images[0], seenOn(QStringLiteral("ttyUSB0"))).added, kSlots);
    QCOMPARE(sync(*store, images[1], seenOn(QStringLiteral("ttyUSB1"))).added, kSlots);
    sim::TakeMeasurements(images[0], 2);
    sim::TakeMeasurements(images[1], 4);
    remember();
    QCOMPARE(readInto(*store, Reading(how), images[0], QStringLiteral("ttyUSB1"), dir.path()).added, 2);
    QCOMPARE(readInto(*store, Reading(how), images[1], QStringLiteral("ttyUSB0"), dir.path()).added, 4);

    const auto instruments = store->instruments();
    QVERIFY(instruments);
    QCOMPARE(instruments->size(), 2);
    for (int k = 0; k < 2; ++k) {
        HistoryFilter filter;
        filter.instrumentId = instruments->at(k).id;
        const auto rows = store->rows(filter);
        QVERIFY(rows);
        QCOMPARE(rows->size(), own[k].size());
        for (const HistoryRow &row : *rows)
            QVERIFY(own[k].contains(RecordCells(row.record).join(QLatin1Char('\t'))));
    }
    QCOMPARE(shownCells(*store).size(), 2 * kSlots + 6);

    // The page's text of both, imported again as number 0, is held whole.
    const QString txt = dir.filePath(QStringLiteral("both.txt"));
    QFile out(txt);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(HistoryExportBytes(*store->rows({}), HistoryFormat::Text, QLocale(QLocale::Russian)));
    out.close();
    QCOMPARE(MergeImportedFile(*store, ReadImportedFile(txt, 0)).added, 0);
    QCOMPARE(recordCount(*store), 2 * kSlots + 6);
    QCOMPARE(store->instruments()->size(), 2);
}

// A history an earlier version split: opened, it holds the instrument once,
// every measurement once, under the operator's name; the instruments that
// only share a number, or only the records, stay apart.
void TestHistory::migrationJoinsSplitInstruments()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("old.sqlite"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("old"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        const QString error = WriteVersion2History(db, SqlDialect::Sqlite, SplitDemoInstrument());
        QVERIFY2(error.isEmpty(), qPrintable(error));
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("old"));
    const FileCheck before = check(file);
    QCOMPARE(before.records, 50 + 3 + 50 + 50 + 50);

    auto store = open(file);
    QVERIFY(store);
    const auto instruments = store->instruments();
    QVERIFY(instruments);
    QCOMPARE(instruments->size(), 3);
    const HistoryInstrument joined = instruments->at(0);
    QCOMPARE(joined.name, QStringLiteral("Цех 1"));
    QCOMPARE(joined.lastPort, QStringLiteral("ttyUSB1")); // where it was met last
    QCOMPARE(joined.versionText, QStringLiteral("M4.22"));
    QCOMPARE(instruments->at(1).name, QStringLiteral("Прибор № 0 (ttyUSB2)"));
    QCOMPARE(instruments->at(2).number, quint16(5));

    HistoryFilter filter;
    filter.instrumentId = joined.id;
    const auto rows = store->rows(filter);
    QVERIFY(rows);
    QCOMPARE(rows->size(), kSlots + 3);
    QSet<QString> cells;
    for (const HistoryRow &row : *rows) {
        QCOMPARE(SourceOf(row.record), RecordSource::Instrument);
        cells << HistoryCells(row).join(QLatin1Char('\t'));
    }
    QCOMPARE(cells.size(), kSlots + 3);
    const FileCheck after = check(file);
    QCOMPARE(after.integrity, QStringLiteral("ok"));
    QCOMPARE(after.records, kSlots + 3 + kSlots + kSlots);
    QCOMPARE(after.fields, after.records * 9);
    QCOMPARE(after.duplicates, 0);

    // The instrument goes on as one: two new measurements, read on either port.
    MemoryImage instrument = sim::MakeDemoImage();
    sim::TakeMeasurements(instrument, 5);
    QCOMPARE(sync(*store, instrument, seenOn(QStringLiteral("ttyUSB0"))).added, 2);
    QCOMPARE(store->instruments()->size(), 3);
    store.reset();
    QVERIFY(open(file)); // opened again: nothing more to migrate
    QCOMPARE(check(file).records, kSlots + 5 + kSlots + kSlots);
}

void TestHistory::exportsKeepEveryRecord()
{
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage image = sim::MakeDemoImage();
    QVERIFY(MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("COM3"))).ok());
    const QVector<HistoryRow> rows = *store->rows({});

    const QByteArray spreadsheet = HistoryExportBytes(rows, HistoryFormat::SpreadsheetCsv, QLocale(QLocale::Russian));
    QVERIFY(spreadsheet.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(spreadsheet.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kSlots + 1);
    QVERIFY2(
        lines.at(0).startsWith(QStringLiteral("Прибор;№ гр.;Температура;Жир;СОМО;Плотность;Белок;Доб.вода;Дата;Время")),
        qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QStringLiteral(";8,68;")), qPrintable(lines.at(1)));

    const QString machine = QString::fromUtf8(HistoryExportBytes(rows, HistoryFormat::MachineCsv));
    QVERIFY2(machine.contains(QStringLiteral("\r\nПрибор № 0 (COM3),0,2024-03-05T15:48,")),
             qPrintable(machine.left(400)));
    QVERIFY(machine.contains(QStringLiteral(",4.12,8.68,1027.85,3.51,0.00,2024-03-05,15:48")));

    const QByteArray text = HistoryExportBytes(rows, HistoryFormat::Text, QLocale(QLocale::Russian));
    QCOMPARE(text.count("\r\n"), kSlots + 1);
    // One instrument: the measurement table's own columns, as files written before hold them.
    QVERIFY(text.startsWith(ToAnsi(QStringLiteral("№ ст\t№ гр.\tТемпература\tЖир\tСОМО"))));
    QVERIFY2(text.contains("\r\n1\t5\t14,55\t4,12\t8,68\t1027,85\t3,51\t0,00\t05/03/24\t15:48\r\n"),
             text.left(300).constData());
}

// ---------------------------------------------------------------------------
// Files that cannot be used: a clear kind, and the file as it was.

// A text of the measurement table holds cells, not bytes: its records are
// their instrument and their cells. The history's own .txt export goes into
// a fresh history with the same cells, once however often it is imported,
// and adds nothing to the history it came from; a text that is not the
// program's stores nothing.
// Names a spreadsheet would run as formulas, read back by a real CSV reader:
// every one is text with a leading apostrophe, while numbers, negative ones
// too, and ISO dates stay as they are.
void TestHistory::spreadsheetsTakeHostileCellsAsText()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("no python3 for its csv module");
    const QStringList names{QStringLiteral("=HYPERLINK(\"http://evil.example\";\"open\")"),
                            QStringLiteral("@SUM(1+1)*cmd|' /C calc'!A0"),
                            QStringLiteral("+1+2"),
                            QStringLiteral("-2+3"),
                            QStringLiteral("\tTAB"),
                            QStringLiteral("\rCR"),
                            QStringLiteral("Цех 2")};
    QVector<HistoryRow> rows;
    for (const QString &name : names) {
        HistoryRow row;
        row.instrumentName = name;
        row.record = ManyRecords(1, QDateTime(QDate(2024, 3, 5), QTime(15, 48), Qt::UTC), 1).constFirst();
        // The first measured value (after B, D and T: 6 bytes in) is negative.
        const quint32 word = sim::EncodeDeviceReal(-3.25);
        for (int k = 0; k < 4; ++k)
            row.record.bytes[6 + k] = char(word >> (8 * k));
        row.firstRead = QDateTime(QDate(2024, 3, 6), QTime(8, 0), Qt::UTC);
        rows << row;
    }
    const QStringList shownNames{"'" + names.at(0), "'" + names.at(1), "'" + names.at(2), "'" + names.at(3),
                                 "'" + names.at(4), "'" + names.at(5), names.at(6)};
    struct Case
    {
        HistoryFormat format;
        QLocale locale;
        QString separator;
        int valueColumn; // the negative value's
        QString negative;
        int dateColumn; // the time follows it
    };
    const Case cases[] = {
        {HistoryFormat::MachineCsv, QLocale::c(), QStringLiteral(","), 7, QStringLiteral("-3.25"), 5},
        {HistoryFormat::SpreadsheetCsv, QLocale(QLocale::Russian), QStringLiteral(";"), 4, QStringLiteral("-3,25"), 2},
        {HistoryFormat::SpreadsheetCsv, QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral(","), 4,
         QStringLiteral("-3.25"), 2},
    };
    QTemporaryDir dir;
    for (const Case &one : cases) {
        const QByteArray bytes = HistoryExportBytes(rows, one.format, one.locale);
        const QString file = dir.filePath(QStringLiteral("h.csv"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        QProcess reader;
        reader.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import csv, json, sys\n"
                                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                             "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
                              file, one.separator});
        QVERIFY(reader.waitForFinished(30000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QJsonArray read = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        QCOMPARE(read.size(), names.size() + 1);
        for (int k = 0; k < names.size(); ++k) {
            const QJsonArray cells = read.at(k + 1).toArray();
            QCOMPARE(cells.at(0).toString(), shownNames.at(k));
            QCOMPARE(cells.at(one.valueColumn).toString(), one.negative);
            QCOMPARE(cells.at(one.dateColumn).toString(), QStringLiteral("2024-03-05"));
            QCOMPARE(cells.at(one.dateColumn + 1).toString(), QStringLiteral("15:48"));
        }
        // The bytes themselves: the apostrophe first, and quoted only where
        // the separator or a quote asks for it.
        const QString text = QString::fromUtf8(bytes);
        QVERIFY2(text.contains(QStringLiteral("\r\n\"'=HYPERLINK(\"\"http://evil.example\"\";\"\"open\"\")\"")
                               + one.separator),
                 qPrintable(text.left(300)));
        QVERIFY2(text.contains(QStringLiteral("\r\n'@SUM(1+1)*cmd|' /C calc'!A0") + one.separator), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\r\n\"'\rCR\"") + one.separator));
        QVERIFY(text.contains(one.separator + one.negative + one.separator));
    }
}

void TestHistory::importsTheTableText()
{
    QTemporaryDir dir;
    const auto read = open(dir.filePath(QStringLiteral("read.sqlite")));
    QCOMPARE(MergeArchiveImage(*read, sim::MakeDemoImage(), kArchiveRead, seenOn(QStringLiteral("ttyUSB0"))).added,
             kSlots);
    const auto original = read->rows({});
    QVERIFY(original);
    const QString txt = dir.filePath(QStringLiteral("h.txt"));
    QFile out(txt);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(HistoryExportBytes(*original, HistoryFormat::Text, QLocale(QLocale::Russian)));
    out.close();

    const ImportedFile imported = ReadImportedFile(txt, 0);
    QVERIFY2(!imported.failure.failed(), qPrintable(FileFailureSentence(imported.failure)));
    QCOMPARE(imported.records.size(), kSlots);
    QCOMPARE(MergeImportedFile(*read, imported).added, 0);
    QCOMPARE(read->instruments()->size(), 1);

    const QString freshFile = dir.filePath(QStringLiteral("fresh.sqlite"));
    const auto fresh = open(freshFile);
    QCOMPARE(MergeImportedFile(*fresh, imported).added, kSlots);
    QCOMPARE(MergeImportedFile(*fresh, ReadImportedFile(txt, 0)).added, 0);
    const auto copied = fresh->rows({});
    QVERIFY(copied);
    QCOMPARE(copied->size(), original->size());
    for (int k = 0; k < kSlots; ++k) {
        QCOMPARE(HistoryCells(copied->at(k)), HistoryCells(original->at(k)));
        QCOMPARE(copied->at(k).measuredAt, original->at(k).measuredAt);
    }
    QCOMPARE(copied->first().instrumentName, QStringLiteral("Прибор № 0 (h.txt)"));
    QVERIFY(HistoryExportBytes(*copied, HistoryFormat::Json).contains("\"from_text\": true"));
    QVERIFY(!HistoryExportBytes(*original, HistoryFormat::Json).contains("\"from_text\": true"));

    // One cell the program would not write, in the last line.
    QFile::copy(txt, dir.filePath(QStringLiteral("bad.txt")));
    QFile bad(dir.filePath(QStringLiteral("bad.txt")));
    QVERIFY(bad.open(QIODevice::Append));
    bad.write("51\t1,5\r\n");
    bad.close();
    const FileCheck before = check(freshFile);
    const ImportedFile refused = ReadImportedFile(bad.fileName(), 5);
    QCOMPARE(refused.failure.line, kSlots + 2);
    QVERIFY(refused.records.isEmpty());
    QVERIFY(!MergeImportedFile(*fresh, refused).ok());
    const FileCheck after = check(freshFile);
    QCOMPARE(after.records, before.records);
    QCOMPARE(after.fields, before.fields);
}

// A .bin that holds no archive is refused as such and stores nothing; it is
// never an import with "0 new records". The demo snapshot, whole, imports.
void TestHistory::snapshotWithoutArchiveIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("added"); // -1: refused
    const MemoryImage demo = sim::MakeDemoImage();
    const QByteArray whole(reinterpret_cast<const char *>(demo.data()), kImageSize);
    QTest::newRow("demo snapshot") << whole << kSlots;
    QTest::newRow("all zero") << QByteArray(kImageSize, '\0') << -1;
    QTest::newRow("all 0xFF") << QByteArray(kImageSize, '\xFF') << -1;
    QTest::newRow("low bank only") << whole.left(kLowBankSize) << -1;
    QTest::newRow("cut inside the archive") << whole.left(kArchiveAddress + 100) << -1;
    // Every field code a letter the table knows or not: a ring of 'x' codes is no archive.
    QByteArray lowerCodes = whole;
    lowerCodes.replace(kArchiveAddress + 1, 3, "xyz");
    QTest::newRow("codes no letters") << lowerCodes << -1;
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        QRandomGenerator random(seed);
        QByteArray noise(kImageSize, '\0');
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), kImageSize / 4);
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << noise << -1;
    }
    QVector<HistoryRow> rows(kSlots);
    const QVector<ArchiveRecord> records = ReadArchiveRecords(demo, kArchiveAddress);
    for (int k = 0; k < kSlots; ++k)
        rows[k].record = records.at(k);
    const QByteArray text = HistoryExportBytes(rows, HistoryFormat::Text, QLocale(QLocale::Russian));
    QVERIFY(text.size() >= kSnapshotMinLength);
    QTest::newRow("renamed text") << text << -1;
    QTest::newRow("renamed text, long") << text.repeated(10) << -1;
}

void TestHistory::snapshotWithoutArchiveIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, added);
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("s.bin"));
    QFile out(bin);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    const auto store = open(file);
    const ImportedFile imported = ReadImportedFile(bin, 3);
    const MergeResult merged = MergeImportedFile(*store, imported);
    if (added >= 0) {
        QVERIFY2(!imported.failure.failed(), qPrintable(FileFailureSentence(imported.failure)));
        QCOMPARE(merged.added, added);
        return;
    }
    QCOMPARE(imported.failure.kind, FileFailureKind::NoArchive);
    QCOMPARE(FileFailureSentence(imported.failure),
             bin + QStringLiteral(" holds no measurement archive; nothing was added to the history"));
    QCOMPARE(FileFailureDetail(imported.failure),
             Text(TextId::SnapshotWithoutArchive).arg(QDir::toNativeSeparators(bin)));
    QVERIFY(imported.records.isEmpty());
    QVERIFY(!merged.ok());
    QCOMPARE(store->instruments()->size(), 0);
    QCOMPARE(check(file).records, 0);
}

// The history's text and CSV of several instruments carry each record's
// instrument (the tool's CSV always does): imported into a fresh history,
// every record is filed under its own number with the cells and times it
// had, once however often it is imported. A CSV of several
// instruments without their numbers (or with a torn quote) is refused at
// its line.
void TestHistory::tablesOfSeveralInstruments_data()
{
    QTest::addColumn<int>("format"); // HistoryFormat
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("text") << int(HistoryFormat::Text) << QStringLiteral("txt") << QLocale(QLocale::Russian);
    QTest::newRow("CSV, Russian") << int(HistoryFormat::SpreadsheetCsv) << QStringLiteral("csv")
                                  << QLocale(QLocale::Russian);
    QTest::newRow("CSV, English") << int(HistoryFormat::SpreadsheetCsv) << QStringLiteral("CSV")
                                  << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("the tool's CSV") << int(HistoryFormat::MachineCsv) << QStringLiteral("csv") << QLocale::c();
}

void TestHistory::tablesOfSeveralInstruments()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QLocale, locale);
    QTemporaryDir dir;
    // Two instruments with records of their own, one of them renamed with
    // the separators and a quote in its name.
    const auto read = open(dir.filePath(QStringLiteral("read.sqlite")));
    MemoryImage first = sim::MakeDemoImage();
    MemoryImage second = sim::MakeDemoImage();
    sim::TakeMeasurements(second, 60);
    QCOMPARE(MergeArchiveImage(*read, first, kArchiveRead, seenOn(QStringLiteral("ttyUSB0"), 3)).added, kSlots);
    const MergeResult other = MergeArchiveImage(*read, second, kArchiveRead, seenOn(QStringLiteral("ttyUSB1"), 12));
    QCOMPARE(other.added, kSlots);
    QVERIFY(read->renameInstrument(other.instrumentId, QStringLiteral("Линия; 2, \"новая\"")));
    const auto original = read->rows({});
    QVERIFY(original);
    const QString name = dir.filePath(QStringLiteral("both.") + suffix);
    QFile out(name);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(HistoryExportBytes(*original, HistoryFormat(format), locale));
    out.close();

    const ImportedFile imported = ReadImportedFile(name, 0);
    QVERIFY2(!imported.failure.failed(), qPrintable(FileFailureSentence(imported.failure)));
    QCOMPARE(FiledNumbers(imported), (QVector<quint16>{3, 12}));
    const auto fresh = open(dir.filePath(QStringLiteral("fresh.sqlite")));
    QCOMPARE(MergeImportedFile(*fresh, imported).added, 2 * kSlots);
    QCOMPARE(MergeImportedFile(*fresh, ReadImportedFile(name, 0)).added, 0);
    QCOMPARE(MergeImportedFile(*read, imported).added, 0);
    const auto instruments = fresh->instruments();
    QCOMPARE(instruments->size(), 2);
    for (const quint16 number : {quint16(3), quint16(12)}) {
        HistoryFilter mine;
        mine.number = number;
        const auto copied = fresh->rows(mine);
        const auto kept = read->rows(mine);
        QCOMPARE(copied->size(), kSlots);
        for (int k = 0; k < kSlots; ++k) {
            QCOMPARE(HistoryCells(copied->at(k)), HistoryCells(kept->at(k)));
            QCOMPARE(copied->at(k).measuredAt, kept->at(k).measuredAt);
        }
    }

    if (format != int(HistoryFormat::SpreadsheetCsv))
        return;
    // The CSV of one instrument has no number column: it imports under the
    // number given; a CSV naming two instruments without numbers, or cut
    // inside a quoted name, is refused at that record's line.
    HistoryFilter one;
    one.number = 3;
    QByteArray single = HistoryExportBytes(*read->rows(one), HistoryFormat::SpreadsheetCsv, locale);
    QFile singleFile(name);
    QVERIFY(singleFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    singleFile.write(single);
    singleFile.close();
    const ImportedFile singleRead = ReadImportedFile(name, 7);
    QVERIFY2(!singleRead.failure.failed(), qPrintable(FileFailureSentence(singleRead.failure)));
    QCOMPARE(FiledNumbers(singleRead), QVector<quint16>{7});
    QCOMPARE(singleRead.records.size(), kSlots);
    const QByteArray sep = locale.decimalPoint() == QStringLiteral(",") ? ";" : ",";
    const int thirdLine = int(single.indexOf("\r\n", single.indexOf("\r\n") + 2)) + 2;
    QByteArray mixed = single;
    mixed.insert(thirdLine, "\"\xD0\x94\xD1\x80\xD1\x83\xD0\xB3\xD0\xBE\xD0\xB9\"" + sep + "1" + sep + "\r\n");
    QByteArray torn = single;
    torn.insert(thirdLine, "\"\xD0\x94\xD1\x80" + sep + "\r\n");
    for (const QByteArray &bad : {mixed, torn}) {
        QVERIFY(singleFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        singleFile.write(bad);
        singleFile.close();
        const ImportedFile refused = ReadImportedFile(name, 7);
        QCOMPARE(refused.failure.kind, FileFailureKind::NotWrittenByProgram);
        QCOMPARE(refused.failure.line, 3);
    }
}

// The instrument later delivers records imported from text before: each is
// stored once, the text record taking the instrument's bytes in place, so
// the next incremental read finds the newest slot held.
void TestHistory::instrumentRecordsReplaceTheirText_data()
{
    QTest::addColumn<bool>("bySync"); // else by an archive read
    QTest::newRow("archive read") << false;
    QTest::newRow("incremental sync") << true;
}

void TestHistory::instrumentRecordsReplaceTheirText()
{
    QFETCH(bool, bySync);
    QTemporaryDir dir;
    const MemoryImage instrument = sim::MakeDemoImage();
    const QString txt = dir.filePath(QStringLiteral("h.txt"));
    {
        const auto read = open(dir.filePath(QStringLiteral("read.sqlite")));
        QVERIFY(MergeArchiveImage(*read, instrument, kArchiveRead, seenOn(QStringLiteral("ttyUSB0"))).ok());
        QFile out(txt);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(HistoryExportBytes(*read->rows({}), HistoryFormat::Text, QLocale(QLocale::Russian)));
    }
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    const auto store = open(file);
    QCOMPARE(MergeImportedFile(*store, ReadImportedFile(txt, 0)).added, kSlots);
    const auto imported = store->rows({});
    QVERIFY(HistoryExportBytes(*imported, HistoryFormat::Json).contains("\"from_text\": true"));
    auto ids = [&file]() {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("ids"));
        db.setDatabaseName(file);
        QVector<qint64> result;
        if (db.open()) {
            QSqlQuery query(QStringLiteral("SELECT id FROM record ORDER BY id"), db);
            while (query.next())
                result << query.value(0).toLongLong();
        }
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(QStringLiteral("ids"));
        return result;
    };
    const QVector<qint64> idsBefore = ids();

    const auto seen = seenOn(QStringLiteral("SIM"));
    const int added =
        bySync ? sync(*store, instrument, seen).added : MergeArchiveImage(*store, instrument, kArchiveRead, seen).added;
    QCOMPARE(added, 0);
    QCOMPARE(ids(), idsBefore);
    QCOMPARE(store->instruments()->size(), 1);
    const auto rows = store->rows({});
    QVERIFY(rows);
    const QVector<ArchiveRecord> own = ReadArchiveRecords(instrument, kArchiveAddress);
    QCOMPARE(rows->size(), own.size());
    for (int k = 0; k < own.size(); ++k) {
        QCOMPARE(rows->at(k).record.bytes, own.at(k).bytes);
        QCOMPARE(rows->at(k).firstRead, imported->at(k).firstRead);
        QCOMPARE(rows->at(k).measuredAt, imported->at(k).measuredAt);
    }
    QVERIFY(!HistoryExportBytes(*rows, HistoryFormat::Json).contains("\"from_text\": true"));
    const FileCheck after = check(file);
    QCOMPARE(after.fields, kSlots * int(own.first().fieldCodes.size())); // the text's fields are gone

    const SyncRun next = sync(*store, instrument, seen);
    const auto descriptor = ReadArchiveDescriptor(instrument, kArchiveAddress);
    QVERIFY(!next.whole);
    QCOMPARE(next.bytes, descriptor->length() + descriptor->recordSize);
    QCOMPARE(next.added, 0);
    QCOMPARE(recordCount(*store), kSlots);
}

namespace {

// Runs `use` on a connection of its own to `file`, closed afterwards.
bool onOwnConnection(const QString &file, const std::function<bool(QSqlQuery &)> &use)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            done = use(query);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("own"));
    return done;
}

bool runStatements(const QString &file, const QStringList &statements)
{
    return onOwnConnection(file, [&statements](QSqlQuery &query) {
        return std::all_of(statements.cbegin(), statements.cend(),
                           [&query](const QString &statement) { return query.exec(statement); });
    });
}

// What a reader without checks gets of a history file: the records as the
// history joins them, and whether the rows ended on an error.
struct PlainRead
{
    QStringList rows;
    bool failed = false;
};

PlainRead plainRead(const QString &file)
{
    PlainRead result;
    onOwnConnection(file, [&result](QSqlQuery &query) {
        if (query.exec(QStringLiteral("SELECT i.name, hex(r.bytes), r.measured_at FROM record r "
                                      "JOIN instrument i ON i.id = r.instrument_id ORDER BY r.id"))) {
            while (query.next())
                result.rows << query.value(0).toString() + QLatin1Char('/') + query.value(1).toString()
                                   + QLatin1Char('/') + query.value(2).toString();
        }
        result.failed = query.lastError().type() != QSqlError::NoError;
        return true;
    });
    return result;
}

SqlHistoryStore::Options access(SqlHistoryStore::Access access)
{
    SqlHistoryStore::Options options;
    options.access = access;
    return options;
}

// Every file beside `file` in its folder, the file itself left out: a
// journal, a log or a shared-memory file a command left behind.
QStringList besides(const QString &file)
{
    QStringList names = QFileInfo(file).dir().entryList(QDir::Files);
    names.removeAll(QFileInfo(file).fileName());
    return names;
}

} // namespace

// A history whose pages took random bytes, as the seed leaves them: SQLite
// still counts its 50 records and only its integrity check tells, while a
// reader without checks gets no error and shows nothing, too few records,
// or other values. Reading or writing it fails as Damaged, and it stays as
// it was until a new history is started, which keeps it beside.
void TestHistory::damagedPagesFailEveryUse_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("plainly"); // what the reader without checks shows
    QTest::newRow("the instrument's row: no records") << 84u << "nothing";
    QTest::newRow("a record's row: records missing") << 31u << "fewer";
    QTest::newRow("a record's bytes: other values") << 4u << "other values";
}

void TestHistory::damagedPagesFailEveryUse()
{
    QFETCH(quint32, seed);
    QFETCH(QString, plainly);
    QTemporaryDir dir;
    const QString intact = dir.filePath(QStringLiteral("intact.sqlite"));
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    QVERIFY(MakeHistory(intact));
    QVERIFY(QFile::copy(intact, file));
    QVERIFY(DamagePages(file, seed));
    const PlainRead good = plainRead(intact);
    const PlainRead plain = plainRead(file);
    QCOMPARE(good.rows.size(), kSlots);
    QCOMPARE(check(file).records, kSlots);
    QVERIFY(check(file).integrity != QLatin1String("ok"));
    QVERIFY(!plain.failed);
    const QString shown = plain.rows.isEmpty()                   ? QStringLiteral("nothing")
                          : plain.rows.size() < good.rows.size() ? QStringLiteral("fewer")
                          : plain.rows != good.rows              ? QStringLiteral("other values")
                                                                 : QStringLiteral("the same");
    QCOMPARE(shown, plainly);
    const QByteArray before = ReadWholeFile(file);

    for (const auto how : {SqlHistoryStore::Access::ReadOnly, SqlHistoryStore::Access::ReadWrite}) {
        HistoryFailure failure = HistoryFailure::None;
        const auto store = SqlHistoryStore::OpenSqlite(file, &failure, access(how));
        QVERIFY(!store);
        QCOMPARE(failure, HistoryFailure::Damaged);
    }
    QCOMPARE(ReadWholeFile(file), before);

    const NewHistory started = StartNewHistory(file);
    QCOMPARE(started.found, HistoryFailure::Damaged);
    QVERIFY(started.ok());
    QCOMPARE(ReadWholeFile(started.movedTo), before);
    auto fresh = open(file);
    QVERIFY(fresh);
    QCOMPARE(recordCount(*fresh), 0);
}

// Another program's SQLite file given as the history: refused as such by
// every way of opening it, and left byte for byte as it was, with nothing
// beside it. A new history is not started in its place either.
void TestHistory::foreignDatabaseLeftAlone_data()
{
    QTest::addColumn<QString>("holds");
    QTest::newRow("a table of its own") << "notes";
    QTest::newRow("its own mark, no tables yet") << "mark";
    QTest::newRow("history tables beside its own") << "history and notes";
}

void TestHistory::foreignDatabaseLeftAlone()
{
    QFETCH(QString, holds);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("other.db"));
    if (holds == QLatin1String("notes")) {
        QVERIFY(MakeForeignDatabase(file));
    } else {
        QStringList statements{QStringLiteral("PRAGMA application_id = 1234")};
        if (holds != QLatin1String("mark"))
            statements = MigrationStatements(1, SqlDialect::Sqlite) + MigrationStatements(2, SqlDialect::Sqlite)
                         + QStringList{QStringLiteral("CREATE TABLE notes (text TEXT)")};
        QVERIFY(runStatements(file, statements));
    }
    const QByteArray before = ReadWholeFile(file);
    for (const auto how : {SqlHistoryStore::Access::ReadOnly, SqlHistoryStore::Access::ReadWrite}) {
        HistoryFailure failure = HistoryFailure::None;
        QVERIFY(!SqlHistoryStore::OpenSqlite(file, &failure, access(how)));
        QCOMPARE(failure, HistoryFailure::NotHistory);
    }
    const NewHistory started = StartNewHistory(file);
    QCOMPARE(started.found, HistoryFailure::NotHistory);
    QVERIFY(started.movedTo.isEmpty());
    QCOMPARE(ReadWholeFile(file), before);
    QCOMPARE(besides(file), QStringList());
    QVERIFY(
        HistoryFailureSentence(HistoryFailure::NotHistory, file).contains(QStringLiteral("not a measurement history")));
    QVERIFY(HistoryFailureDetail(HistoryFailure::NotHistory, file).contains(QStringLiteral("не история измерений")));
}

// A history is marked as this program's when it is made; one of an earlier
// version, unmarked, is still read as one, left as it is by a read, and
// marked and brought up to date by the first write. A read of a history
// that is not there makes nothing, not even its folder.
void TestHistory::historyMarkAndEarlierVersions()
{
    QTemporaryDir dir;
    auto mark = [](const QString &file) {
        int id = -1;
        onOwnConnection(file, [&id](QSqlQuery &query) {
            if (query.exec(QStringLiteral("PRAGMA application_id")) && query.next())
                id = query.value(0).toInt();
            return true;
        });
        return id;
    };
    const QString made = dir.filePath(QStringLiteral("new.sqlite"));
    QVERIFY(MakeHistory(made));
    QCOMPARE(mark(made), kHistoryApplicationId);

    // Version 1, as the first program wrote it: no mark, no push_state.
    const QString old = dir.filePath(QStringLiteral("old.sqlite"));
    QVERIFY(runStatements(old, MigrationStatements(1, SqlDialect::Sqlite)
                                   + QStringList{QStringLiteral("INSERT INTO instrument (id, name, number, "
                                                                "version_text, host, last_port, first_seen, "
                                                                "last_seen) VALUES (1, 'Прибор № 3 (COM1)', 3, "
                                                                "'', 'pc', 'COM1', 0, 0)"),
                                                 QStringLiteral("INSERT INTO record (instrument_id, field_codes, "
                                                                "bytes, first_read) VALUES (1, X'', X'01', 0)")}));
    const QByteArray before = ReadWholeFile(old);
    HistoryFailure failure = HistoryFailure::None;
    {
        auto reader = SqlHistoryStore::OpenSqlite(old, &failure, access(SqlHistoryStore::Access::ReadOnly));
        QVERIFY(reader);
        QCOMPARE(recordCount(*reader), 1);
    }
    QCOMPARE(ReadWholeFile(old), before);
    QCOMPARE(mark(old), 0);
    {
        auto writer = open(old, &failure);
        QVERIFY(writer);
        QVERIFY(writer->pendingCount(QStringLiteral("server")).has_value()); // version 2's push_state
        QCOMPARE(recordCount(*writer), 1);
    }
    QCOMPARE(mark(old), kHistoryApplicationId);

    const QString missing = dir.filePath(QStringLiteral("none/history.sqlite"));
    auto nothing = SqlHistoryStore::OpenSqlite(missing, &failure, access(SqlHistoryStore::Access::ReadOnly));
    QVERIFY(nothing);
    QCOMPARE(recordCount(*nothing), 0);
    QVERIFY(!QFileInfo::exists(QFileInfo(missing).absolutePath()));
}

// ---------------------------------------------------------------------------
// Gaps: a read that walks the whole ring new, after the history held records
// of the instrument, keeps a gap whose bound holds however many were lost.

void TestHistory::gapsBetweenReads_data()
{
    QTest::addColumn<int>("between"); // -1: nothing; else a Reading of 30 more measurements
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("lost");

    QTest::newRow("R-1 more: the ring still holds the last read") << -1 << kSlots - 1 << false << 0 << 0;
    QTest::newRow("R more: none lost, a loss possible") << -1 << kSlots << true << 0 << 0;
    QTest::newRow("R+13 more: 13 lost") << -1 << kSlots + 13 << true << 13 << 13;
    QTest::newRow("2R+20 more: 70 lost") << -1 << 2 * kSlots + 20 << true << 20 << 70;
    QTest::newRow("an archive read between, R+13 more") << int(Reading::ArchiveRead) << kSlots + 13 << true << 13 << 13;
    // The snapshot file holds records newer than the last read's slot.
    QTest::newRow("a snapshot imported between: the slot is forgotten")
        << int(Reading::ImportBin) << kSlots + 13 << true << 0 << 13;
}

void TestHistory::gapsBetweenReads()
{
    QFETCH(int, between);
    QFETCH(int, taken);
    QFETCH(bool, found);
    QFETCH(int, atLeast);
    QFETCH(int, lost);
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage instrument = sim::MakeDemoImage();
    const auto seen = seenOn(QStringLiteral("SIM"));
    const SyncRun first = sync(*store, instrument, seen);
    QCOMPARE(first.added, kSlots);
    QVERIFY(!first.gap); // new to the history: nothing could be lost
    if (between >= 0) {
        sim::TakeMeasurements(instrument, 30);
        QVERIFY(readInto(*store, Reading(between), instrument, QStringLiteral("SIM"), dir.path()).ok());
    }
    const auto newestHeld = RecordMoment(ReadArchiveRecords(instrument, kArchiveAddress).constLast());

    sim::TakeMeasurements(instrument, taken);
    const SyncRun next = sync(*store, instrument, seen);
    QCOMPARE(next.gap.has_value(), found);
    const auto gaps = store->gaps({});
    QVERIFY(gaps);
    QCOMPARE(gaps->size(), found ? 1 : 0);
    if (!found)
        return;
    QCOMPARE(next.gap->atLeast, atLeast);
    QVERIFY(next.gap->atLeast <= lost);
    const auto ring = ReadArchiveRecords(instrument, kArchiveAddress);
    QCOMPARE(next.gap->after, newestHeld);
    QCOMPARE(next.gap->before, RecordMoment(ring.constFirst()));
    const HistoryGap &kept = gaps->constFirst();
    QCOMPARE(kept.after, next.gap->after);
    QCOMPARE(kept.before, next.gap->before);
    QCOMPARE(kept.atLeast, atLeast);
    QCOMPARE(kept.instrumentName, QStringLiteral("Прибор № 0 (SIM)"));

    // Shown in the periods it meets, not in one that ends before it.
    HistoryFilter during;
    during.from = next.gap->before;
    QCOMPARE(store->gaps(during)->size(), 1);
    HistoryFilter earlier;
    earlier.to = next.gap->after->addSecs(-1);
    QCOMPARE(store->gaps(earlier)->size(), 0);
    HistoryFilter other;
    other.number = 7;
    QCOMPARE(store->gaps(other)->size(), 0);
}

// A history of version 3, as the program before gaps left it: migrated, it
// keeps every record, tells each instrument's measurements per day from
// them, and finds a gap, with a bound of 0, as it cannot know the last slot.
void TestHistory::gapsAndHealthFromVersion3()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("v3.sqlite"));
    QVERIFY(MakeHistory(file));
    // Version 3 had neither the tables of gaps and health nor those after them.
    QVERIFY(runStatements(file, {QStringLiteral("DROP TABLE gap"), QStringLiteral("DROP TABLE instrument_health"),
                                 QStringLiteral("DROP TABLE group_name"), QStringLiteral("DROP TABLE quality_limit"),
                                 QStringLiteral("UPDATE schema_version SET version = 3")}));
    auto store = open(file);
    QVERIFY(store);
    int version = 0;
    store.reset();
    onOwnConnection(file, [&version](QSqlQuery &query) {
        if (query.exec(QStringLiteral("SELECT version FROM schema_version")) && query.next())
            version = query.value(0).toInt();
        return true;
    });
    QCOMPARE(version, kHistorySchemaVersion);
    store = open(file);
    QCOMPARE(recordCount(*store), kSlots);
    const auto before = store->health(std::nullopt);
    QVERIFY(before);
    QCOMPARE(before->size(), 1);
    const InstrumentHealth &old = before->constFirst();
    QCOMPARE(old.records, qint64(kSlots));
    QVERIFY(!old.lastRead && !old.lastFailureAt && !old.clockOffsetS && !old.perHour);
    // The demonstration archive: 50 measurements over its span of days.
    const auto rows = store->rows({});
    const double span = double(rows->constFirst().measuredAt->secsTo(*rows->constLast().measuredAt));
    QVERIFY(old.perDay);
    QCOMPARE(*old.perDay, (kSlots - 1) * 86400.0 / span);

    MemoryImage instrument = sim::MakeDemoImage();
    sim::TakeMeasurements(instrument, kSlots + 13);
    InstrumentSeen seen = seenOn(QStringLiteral("SIM"));
    seen.host = QStringLiteral("lab-pc");
    const SyncRun synced = sync(*store, instrument, seen);
    QVERIFY(!synced.whole);
    QVERIFY(synced.gap);
    QCOMPARE(synced.gap->atLeast, 0);
    const auto after = store->health(std::nullopt);
    QCOMPARE(after->size(), 1);
    QVERIFY(after->constFirst().lastRead);
    QCOMPARE(after->constFirst().records, qint64(2 * kSlots));
}

void TestHistory::damagedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<HistoryFailure>("expected");
    QTest::newRow("truncated") << "truncated" << HistoryFailure::Damaged;
    QTest::newRow("garbage") << "garbage" << HistoryFailure::Damaged;
    QTest::newRow("read-only") << "read-only" << HistoryFailure::ReadOnly;
    QTest::newRow("locked") << "locked" << HistoryFailure::Locked;
    QTest::newRow("folder missing, cannot be made") << "no-folder" << HistoryFailure::CannotCreate;
}

void TestHistory::damagedFiles()
{
    QFETCH(QString, damage);
    QTemporaryDir dir;
    QString file = dir.filePath(QStringLiteral("history.sqlite"));
    MemoryImage image = sim::MakeDemoImage();
    {
        auto store = open(file);
        QVERIFY(store);
        for (int round = 0; round < 40; ++round) {
            QVERIFY(MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("SIM"))).ok());
            sim::TakeMeasurements(image, kSlots);
        }
    }
    QVERIFY(!QFile::exists(file + QStringLiteral("-wal")) || QFile(file + QStringLiteral("-wal")).size() == 0);
    std::unique_ptr<SmallFileSystem> readOnlyDisk;
    std::unique_ptr<SqlHistoryStore> holder;
    std::unique_ptr<QSqlQuery> lock;
    if (damage == QLatin1String("truncated")) {
        QFile f(file);
        QVERIFY(f.resize(f.size() / 2));
    } else if (damage == QLatin1String("garbage")) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(QByteArray(8192, 'x'));
    } else if (damage == QLatin1String("read-only")) {
#ifdef _WIN32
        QSKIP("read-only mounts are tested on Linux");
#else
        // A read-only file system: even root cannot write there.
        readOnlyDisk = std::make_unique<SmallFileSystem>(4096);
        if (!readOnlyDisk->mounted())
            QSKIP(qPrintable(readOnlyDisk->reason()));
        const QString moved = readOnlyDisk->path(QStringLiteral("history.sqlite"));
        QVERIFY(QFile::copy(file, moved));
        file = moved;
        QCOMPARE(::mount(nullptr, QFile::encodeName(QFileInfo(file).absolutePath()).constData(), nullptr,
                         MS_REMOUNT | MS_RDONLY, nullptr),
                 0);
#endif
    } else if (damage == QLatin1String("locked")) {
        holder = open(file);
        QVERIFY(holder);
        QSqlDatabase db = QSqlDatabase::database(QStringLiteral("tamers2-history-lock"), false);
        // Another program inside a write: it holds the write lock.
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("locker"));
        other.setDatabaseName(file);
        QVERIFY(other.open());
        lock = std::make_unique<QSqlQuery>(other);
        QVERIFY(lock->exec(QStringLiteral("BEGIN IMMEDIATE")));
    } else if (damage == QLatin1String("no-folder")) {
        QFile blocker(dir.filePath(QStringLiteral("plain")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        file = dir.filePath(QStringLiteral("plain/history.sqlite")); // its folder is a file
    }
    const QByteArray before = QFile::exists(file) ? [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }() : QByteArray();

    HistoryFailure failure = HistoryFailure::None;
    auto store = open(file, &failure, 200);
    if (store) {
        // Opened for reading: the failure shows when the merge writes.
        sim::TakeMeasurements(image, 3);
        failure = MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("SIM"))).failure;
        QCOMPARE(store->lastFailure(), failure);
        if (damage != QLatin1String("truncated"))
            QCOMPARE(recordCount(*store), 40 * kSlots); // what was there is still read
    }
    QTEST(failure, "expected");
    QVERIFY(!HistoryFailureDetail(failure, file).isEmpty());
    QVERIFY(HistoryFailureSentence(failure, file).contains(QStringLiteral("history")));
    store.reset();
    if (lock) {
        lock->exec(QStringLiteral("ROLLBACK"));
        lock.reset();
        QSqlDatabase::removeDatabase(QStringLiteral("locker"));
    }
    holder.reset();
    if (QFile::exists(file)) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QVERIFY2(f.readAll() == before, "the history file was changed");
    }
    if (failure == HistoryFailure::Damaged) {
        // Started afresh, the old file is kept beside the new one.
        QString movedTo;
        QVERIFY(MoveHistoryAside(file, &movedTo));
        QFile old(movedTo);
        QVERIFY(old.open(QIODevice::ReadOnly));
        QCOMPARE(old.readAll(), before);
        auto fresh = open(file, &failure);
        QVERIFY(fresh);
        QCOMPARE(recordCount(*fresh), 0);
    }
}

void TestHistory::fullDisk()
{
#ifdef _WIN32
    QSKIP("tmpfs is tested on Linux");
#else
    SmallFileSystem disk(256);
    if (!disk.mounted())
        QSKIP(qPrintable(disk.reason()));
    const QString file = disk.path(QStringLiteral("history.sqlite"));
    auto store = open(file);
    QVERIFY(store);
    MemoryImage image = sim::MakeDemoImage();
    QVERIFY(MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("SIM"))).ok());
    QVERIFY(disk.fill(QStringLiteral("filler")));
    HistoryFailure failure = HistoryFailure::None;
    for (int round = 0; round < 50 && failure == HistoryFailure::None; ++round) {
        sim::TakeMeasurements(image, kSlots);
        failure = MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("SIM"))).failure;
    }
    QCOMPARE(failure, HistoryFailure::DiskFull);
    const int kept = recordCount(*store);
    QVERIFY(kept >= kSlots && kept % kSlots == 0); // whole merges only
    store.reset();
    QFile::remove(disk.path(QStringLiteral("filler")));
    const FileCheck after = check(file);
    QCOMPARE(after.integrity, QStringLiteral("ok"));
    QCOMPARE(after.records, kept);
#endif
}

// ---------------------------------------------------------------------------
// Two writers and a killed one.

void TestHistory::twoWritersAtOnce()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    QVERIFY(open(file));
    // The same instrument's archive, merged by two programs at the same moment, round after round.
    MemoryImage image = sim::MakeDemoImage();
    std::vector<MemoryImage> rounds;
    for (int round = 0; round < 20; ++round) {
        sim::TakeMeasurements(image, 7);
        rounds.push_back(image);
    }
    std::atomic<int> failures{0};
    auto writer = [&]() {
        auto store = open(file);
        if (!store) {
            ++failures;
            return;
        }
        for (const MemoryImage &one : rounds) {
            if (!MergeArchiveImage(*store, one, kArchiveRead, seenOn(QStringLiteral("SIM"))).ok())
                ++failures;
        }
    };
    std::thread first(writer);
    std::thread second(writer);
    first.join();
    second.join();
    QCOMPARE(failures.load(), 0);
    const FileCheck after = check(file);
    QCOMPARE(after.duplicates, 0);
    // The first round's 7 new measurements overwrote 7 the history never saw.
    QCOMPARE(after.records, kSlots + 19 * 7);
    QCOMPARE(after.fields, after.records * 9);
}

void TestHistory::killDuringSync()
{
#ifndef TAMERS2CTL_PATH
    QSKIP("the tool is not built");
#else
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    auto run = [&](int measurements, int killAfterMs) {
        QProcess tool;
        tool.start(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)),
                   {QStringLiteral("--history"), file, QStringLiteral("--sim"), QStringLiteral("--sim-measure"),
                    QString::number(measurements), QStringLiteral("history"), QStringLiteral("sync")});
        if (killAfterMs < 0)
            return tool.waitForFinished(60000) && tool.exitCode() == 0;
        QTest::qWait(killAfterMs);
        tool.kill(); // SIGKILL
        tool.waitForFinished(10000);
        return true;
    };
    QRandomGenerator random(23);
    for (int round = 0; round < 25; ++round) {
        QVERIFY(run(round * 3, int(random.bounded(400))));
        const FileCheck after = check(file);
        if (after.records < 0)
            continue; // killed before the file had its tables
        QCOMPARE(after.integrity, QStringLiteral("ok"));
        QCOMPARE(after.duplicates, 0);
        QCOMPARE(after.fields, after.records * 9); // whole records only
    }
    QVERIFY(run(75, -1));
    const FileCheck last = check(file);
    QCOMPARE(last.integrity, QStringLiteral("ok"));
    QCOMPARE(last.duplicates, 0);
    QCOMPARE(last.fields, last.records * 9);
    auto store = open(file);
    QVERIFY(store);
    MemoryImage instrument = sim::MakeDemoImage();
    sim::TakeMeasurements(instrument, 75);
    for (const ArchiveRecord &record : ReadArchiveRecords(instrument, kArchiveAddress))
        QVERIFY(store->holds(0, record));
#endif
}

// The tool as a script uses it: sync, snapshot, list and export, and a
// damaged history that does not stop a snapshot.
void TestHistory::toolKeepsTheHistory()
{
#ifndef TAMERS2CTL_PATH
    QSKIP("the tool is not built");
#else
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    struct Result
    {
        int code;
        QString out;
        QString err;
    };
    auto tool = [&](QStringList arguments) {
        QProcess process;
        process.start(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)),
                      QStringList{QStringLiteral("--history"), file} + arguments);
        process.waitForFinished(60000);
        return Result{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };
    const QString sim = QStringLiteral("--sim");
    const QString history = QStringLiteral("history");
    // A list before there is a history makes none.
    Result r = tool({history, QStringLiteral("list")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    r = tool({sim, history, QStringLiteral("sync")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("new records: 50\nbytes read: %1 (whole archive)\n").arg(kArchiveRead.length()));
    // Three new measurements: the descriptor (12 bytes) and four slots of 30.
    r = tool({sim, QStringLiteral("--sim-measure"), QStringLiteral("3"), history, QStringLiteral("sync")});
    QCOMPARE(r.out, QStringLiteral("new records: 3\nbytes read: 132\n"));
    // A snapshot with two more merges them; --no-history keeps nothing.
    const QString bin = dir.filePath(QStringLiteral("s.bin"));
    QCOMPARE(tool({sim, QStringLiteral("--sim-measure"), QStringLiteral("5"), QStringLiteral("--no-history"),
                   QStringLiteral("snapshot"), bin})
                 .code,
             0);
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 53);
    QCOMPARE(tool({sim, QStringLiteral("--sim-measure"), QStringLiteral("5"), QStringLiteral("snapshot"), bin}).code,
             0);
    r = tool({history, QStringLiteral("list"), QStringLiteral("--device"), QStringLiteral("0"),
              QStringLiteral("--from"), QStringLiteral("2024-03-08")});
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last().split(QLatin1Char('\t')).size(), 3 + 9);
    QVERIFY(lines.last().startsWith(QStringLiteral("Прибор № 0 (SIM)\t0\t2024-03-08T")));
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 55);
    QCOMPARE(tool({history, QStringLiteral("import"), bin}).out,
             bin + QStringLiteral("\t0 new records\tinstrument 0\n"));

    const QString json = dir.filePath(QStringLiteral("h.json"));
    QCOMPARE(tool({history, QStringLiteral("export"), json, QStringLiteral("--format"), QStringLiteral("json")}).code,
             0);
    QFile exported(json);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(exported.readAll()).array().size(), 55);

    // The history's text export imports as the measurement table's text:
    // nothing new for the instrument it came from; for another one, all of
    // it, unless some file named is no such text: then nothing at all.
    const QString txt = dir.filePath(QStringLiteral("h.txt"));
    QCOMPARE(tool({history, QStringLiteral("export"), txt, QStringLiteral("--format"), QStringLiteral("txt")}).code, 0);
    QCOMPARE(tool({history, QStringLiteral("import"), txt}).out,
             txt + QStringLiteral("\t0 new records\tinstrument 0\n"));
    const QString csv = dir.filePath(QStringLiteral("h.csv.txt"));
    QCOMPARE(tool({history, QStringLiteral("export"), csv, QStringLiteral("--format"), QStringLiteral("csv")}).code, 0);
    const QString other = QStringLiteral("--device");
    r = tool({other, QStringLiteral("7"), history, QStringLiteral("import"), txt, csv});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(csv + QStringLiteral(" is no measurement table saved by this program: line 1")),
             qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 55);
    QCOMPARE(tool({other, QStringLiteral("7"), history, QStringLiteral("import"), txt}).out,
             txt + QStringLiteral("\t55 new records\tinstrument 7\n"));
    // A file named .bin that holds no archive is refused, not "imported" with nothing new.
    const QString zeros = dir.filePath(QStringLiteral("zeros.bin"));
    QFile zero(zeros);
    QVERIFY(zero.open(QIODevice::WriteOnly));
    zero.write(QByteArray(kImageSize, '\0'));
    zero.close();
    r = tool({history, QStringLiteral("import"), zeros});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(zeros + QStringLiteral(" holds no measurement archive")), qPrintable(r.err));
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 110);
    QCOMPARE(tool({history, QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("March")}).code, 2);

    // A damaged history: the snapshot is saved all the same, the file stays.
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(bin);
    r = tool({sim, QStringLiteral("snapshot"), bin});
    QCOMPARE(r.code, 0);
    QVERIFY(QFile::exists(bin));
    QVERIFY2(r.err.contains(QStringLiteral("is damaged")), qPrintable(r.err));
    QCOMPARE(QFileInfo(file).size(), 4096);
    r = tool({sim, history, QStringLiteral("sync")});
    QCOMPARE(r.code, 1);
    r = tool({history, QStringLiteral("new")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("h.sqlite.damaged-*")}).size(), 1);
    QCOMPARE(tool({sim, history, QStringLiteral("sync")}).code, 0);
#endif
}

// What a terminal receives from the tool when file names and instrument
// names hold its controls: every ESC, BEL and U+202E escaped, every name
// bounded, whether it came from a file's name, the operator or another
// program that wrote the file.
void TestHistory::toolPrintsNoTerminalControls()
{
#ifndef TAMERS2CTL_PATH
    QSKIP("the tool is not built");
#else
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    auto tool = [&](const QStringList &arguments) {
        return RunProgram(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)),
                          QStringList{QStringLiteral("--history"), file} + arguments);
    };
    auto inert = [](const QByteArray &bytes) {
        return !bytes.contains('\x1b') && !bytes.contains('\x07') && !bytes.contains("\xe2\x80\xae");
    };
    const QString hostileFile = QStringLiteral("m\x1b[2J\x1b]0;owned\x07.bin");
    const QString shownFile = QStringLiteral("m\\x1b[2J\\x1b]0;owned\\x07.bin");
    QVERIFY(SaveSnapshotFile(sim::MakeDemoImage(), dir.filePath(hostileFile), kImageSize));
    ToolRun run = tool({QStringLiteral("history"), QStringLiteral("import"), dir.filePath(hostileFile)});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(inert(run.out), run.out.constData());
    QCOMPARE(QString::fromUtf8(run.out), dir.filePath(shownFile) + QStringLiteral("\t50 new records\tinstrument 0\n"));
    run = tool({QStringLiteral("history"), QStringLiteral("list")});
    QVERIFY2(inert(run.out), run.out.constData());
    QVERIFY2(run.out.startsWith(QStringLiteral("Прибор № 0 (%1)\t0\t").arg(shownFile).toUtf8()), run.out.constData());

    // A name the operator types, and one another program wrote as it was.
    const QString typed = QChar(0x202E) + QStringLiteral("\x1b]0;owned\x07") + QString(300, QLatin1Char('x'));
    {
        auto store = open(file);
        QVERIFY(store);
        QVERIFY(store->renameInstrument(store->instruments()->at(0).id, typed));
        QCOMPARE(store->instruments()->at(0).name, BoundedName(typed));
    }
    QCOMPARE(BoundedName(typed).size(), kNameLimit);
    QVERIFY(BoundedName(typed).startsWith(QStringLiteral("\\u{202e}\\x1b]0;owned\\x07xxx")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT name FROM instrument")) && query.next());
        QCOMPARE(query.value(0).toString(), BoundedName(typed)); // kept bounded, never as typed
        query.prepare(QStringLiteral("UPDATE instrument SET name = ?"));
        query.addBindValue(typed + QString(200000, QLatin1Char('y')));
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    run = tool({QStringLiteral("history"), QStringLiteral("list")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(inert(run.out), run.out.left(300).constData());
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kSlots);
    for (const QString &line : lines)
        QCOMPARE(line.section(QLatin1Char('\t'), 0, 0), BoundedName(typed));
#endif
}

// The tool on a history with damaged pages and on another program's
// database: every command that reads or writes the history fails saying
// which (a snapshot is kept all the same, with a warning), and the file is
// left byte for byte as it was, with nothing beside it, unless history new
// moves a damaged one aside.
void TestHistory::toolOnDamagedAndForeignFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QString damaged = QStringLiteral("is damaged");
    const QString foreign = QStringLiteral("is not a measurement history of this program");
    const QString history = QStringLiteral("history");
    const QString sim = QStringLiteral("--sim");
    const QStringList list{history, QStringLiteral("list")};
    const QStringList exported{history, QStringLiteral("export"), QStringLiteral("OUT/h.csv")};
    const QStringList import{history, QStringLiteral("import"), QStringLiteral("OUT/s.bin")};
    const QStringList sync{sim, history, QStringLiteral("sync")};
    const QStringList snapshot{sim, QStringLiteral("snapshot"), QStringLiteral("OUT/t.bin")};
    const QStringList fresh{history, QStringLiteral("new")};
    for (const QString &file : {QStringLiteral("damaged"), QStringLiteral("foreign")}) {
        const QString words = file == QLatin1String("damaged") ? damaged : foreign;
        const auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(file + QStringLiteral(": ") + QLatin1String(name)));
        };
        *row("list") << file << list << 1 << words;
        *row("export") << file << exported << 1 << words;
        *row("import") << file << import << 1 << words;
        *row("sync") << file << sync << 1 << words;
        *row("snapshot") << file << snapshot << 0 << words;
        *row("new") << file << fresh << (file == QLatin1String("damaged") ? 0 : 1)
                    << (file == QLatin1String("damaged") ? QStringLiteral("") : words);
    }
}

void TestHistory::toolOnDamagedAndForeignFiles()
{
#ifndef TAMERS2CTL_PATH
    QSKIP("the tool is not built");
#else
    QFETCH(QString, file);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QTemporaryDir out;
    const QString history = dir.filePath(QStringLiteral("history.sqlite"));
    if (file == QLatin1String("damaged")) {
        QVERIFY(MakeHistory(history));
        QVERIFY(DamagePages(history, 22));
    } else {
        QVERIFY(MakeForeignDatabase(history));
    }
    QFile snapshot(out.filePath(QStringLiteral("s.bin")));
    QVERIFY(snapshot.open(QIODevice::WriteOnly));
    const MemoryImage image = sim::MakeDemoImage();
    snapshot.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
    snapshot.close();
    const QByteArray before = ReadWholeFile(history);

    command.replaceInStrings(QStringLiteral("OUT/"), out.path() + QLatin1Char('/'));
    const ToolRun run = RunProgram(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)),
                                   QStringList{QStringLiteral("--history"), history} + command);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(said.isEmpty() ? run.err.isEmpty() : run.errText().contains(said), run.err.constData());
    // A read of a history in write-ahead-log mode may leave SQLite's log and
    // shared-memory files beside it (a read-only reader cannot remove them).
    QStringList left = besides(history);
    left.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
    });
    if (said.isEmpty()) {
        // history new: the damaged file kept beside the new history.
        const QStringList aside = left.filter(QStringLiteral("history.sqlite.damaged-"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadWholeFile(dir.filePath(aside.first())), before);
        QVERIFY2(run.out.contains("a new history was started"), run.out.constData());
        HistoryFailure failure = HistoryFailure::None;
        auto fresh = open(history, &failure);
        QVERIFY(fresh);
        QCOMPARE(recordCount(*fresh), 0);
        return;
    }
    QCOMPARE(ReadWholeFile(history), before);
    QCOMPARE(file == QLatin1String("foreign") ? besides(history) : left, QStringList());
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("h.csv"))));
#endif
}

// ---------------------------------------------------------------------------
// A server's address in libpq's URI form: what it names, and written back.

void TestHistory::serverAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("written"); // ServerAddressText, or the error's telling words

    QTest::newRow("host, port, database") << "postgresql://lab@db.plant.local:5433/milk"
                                          << "lab"
                                          << "db.plant.local" << 5433 << "milk"
                                          << "prefer"
                                          << "postgresql://lab@db.plant.local:5433/milk";
    QTest::newRow("socket folder") << "postgresql://lab@/milk?host=/run/postgresql"
                                   << "lab"
                                   << "/run/postgresql" << 5432 << "milk"
                                   << "prefer"
                                   << "postgresql://lab@/milk?host=/run/postgresql";
    QTest::newRow("socket folder, encoded, other port") << "postgres://lab@/milk?host=%2Ftmp%2Fpg%20a&port=6000"
                                                        << "lab"
                                                        << "/tmp/pg a" << 6000 << "milk"
                                                        << "prefer"
                                                        << "postgresql://lab@/milk?host=/tmp/pg%20a&port=6000";
    QTest::newRow("TLS required") << "postgresql://lab@10.0.0.5/milk?sslmode=verify-full"
                                  << "lab"
                                  << "10.0.0.5" << 5432 << "milk"
                                  << "verify-full"
                                  << "postgresql://lab@10.0.0.5/milk?sslmode=verify-full";
    QTest::newRow("IPv6") << "postgresql://lab@[::1]:5432/milk"
                          << "lab"
                          << "::1" << 5432 << "milk"
                          << "prefer"
                          << "postgresql://lab@[::1]/milk";
    QTest::newRow("Cyrillic user, encoded") << "postgresql://%D0%BB%D0%B0%D0%B1@host/milk"
                                            << "лаб"
                                            << "host" << 5432 << "milk"
                                            << "prefer"
                                            << "postgresql://%D0%BB%D0%B0%D0%B1@host/milk";
    QTest::newRow("everything by default") << "postgresql://"
                                           << ""
                                           << "" << 5432 << ""
                                           << "prefer"
                                           << "postgresql:///";
    // A refusal never shows the password, whatever it holds.
    QTest::newRow("password refused") << "postgresql://lab:S3cretPW@host/milk"
                                      << ""
                                      << "" << 0 << ""
                                      << ""
                                      << "\"postgresql://lab:***@host/milk\" is no server address: a password";
    QTest::newRow("password with a slash and an @") << "postgresql://lab:S3c/r@etPW@host:70000/milk"
                                                    << ""
                                                    << "" << 0 << ""
                                                    << ""
                                                    << "\"postgresql://lab:***@host:70000/milk\"";
    QTest::newRow("password parameter refused") << "postgresql://lab@host/milk?sslmode=require&password=S3cretPW"
                                                << ""
                                                << "" << 0 << ""
                                                << ""
                                                << "\"postgresql://lab@host/milk?sslmode=require&password=***\"";
    QTest::newRow("bad port") << "postgresql://lab@host:70000/milk"
                              << ""
                              << "" << 0 << ""
                              << ""
                              << "from 1 to 65535";
    QTest::newRow("bad sslmode") << "postgresql://lab@host/milk?sslmode=always"
                                 << ""
                                 << "" << 0 << ""
                                 << ""
                                 << "sslmode must be";
    QTest::newRow("two hosts") << "postgresql://lab@a,b/milk"
                               << ""
                               << "" << 0 << ""
                               << ""
                               << "one host";
    QTest::newRow("unknown parameter") << "postgresql://lab@host/milk?options=-c"
                                       << ""
                                       << "" << 0 << ""
                                       << ""
                                       << "unknown parameter";
    // Written back it would read as another address.
    QTest::newRow("host of no name") << "postgres://lab@/milk?host=Osql:/Fpg%20a"
                                     << ""
                                     << "" << 0 << ""
                                     << ""
                                     << "is no name, IP address or socket folder";
    QTest::newRow("a file name") << "/home/lab/history.sqlite"
                                 << ""
                                 << "" << 0 << ""
                                 << ""
                                 << "postgresql://";
}

void TestHistory::serverAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QString error;
    const auto address = ParseServerAddress(text, &error);
    QFETCH(QString, tls);
    if (tls.isEmpty()) {
        QVERIFY(!address);
        QVERIFY2(error.contains(written), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("S3c")) && !error.contains(QStringLiteral("etPW")), qPrintable(error));
        QCOMPARE(AddressWithoutPassword(text).contains(QStringLiteral("S3c")), false);
        return;
    }
    QVERIFY2(address, qPrintable(error));
    QTEST(address->user, "user");
    QTEST(address->host, "host");
    QTEST(address->port, "port");
    QTEST(address->database, "database");
    QCOMPARE(ServerTlsName(address->tls), tls);
    QCOMPARE(ServerAddressText(*address), written);
    const auto again = ParseServerAddress(written, &error);
    QVERIFY(again && *again == *address);
    // The push state's key leaves out who logs in and how (where the
    // database is named: without it, libpq takes the user's name).
    ServerAddress other = *address;
    other.user = QStringLiteral("someone");
    other.tls = ServerTls::Require;
    QCOMPARE(ServerHistoryKey(other) == ServerHistoryKey(*address), !address->database.isEmpty());
}

QTEST_GUILESS_MAIN(TestHistory)
#include "tst_history.moc"
