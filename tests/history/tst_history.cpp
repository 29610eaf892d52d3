// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

#include "model/ArchiveFields.h"
#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/DeviceGates.h"
#include "model/HistoryExport.h"

#include "history/HistoryFile.h"
#include "history/HistoryImport.h"
#include "history/HistoryMerge.h"
#include "history/ServerAddress.h"
#include "history/SqlHistoryStore.h"

#include "sim/Measurements.h"
#include "sim/SimInstrument.h"

#include "SmallFileSystem.h"
#include "ToolRun.h"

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

// Runs the incremental read against the instrument's memory as the line
// would deliver it: only the ranges asked for reach the image.
struct SyncRun
{
    int bytes = 0;
    int added = 0;
    bool whole = false;
};

SyncRun sync(HistoryStore &store, const MemoryImage &instrument, const InstrumentSeen &seen)
{
    ArchiveSyncPlan plan(kArchiveRead, store.knownShape(seen),
                         [&](const ArchiveRecord &record) { return store.holds(seen.number, record); });
    MemoryImage image{};
    for (auto step = plan.next(); !step.done; step = plan.next()) {
        std::copy(instrument.begin() + step.range.first, instrument.begin() + step.range.last + 1,
                  image.begin() + step.range.first);
        plan.received(image);
    }
    const auto shape =
        plan.descriptor() ? std::optional<ArchiveShape>({plan.descriptor()->fieldCodes, plan.descriptor()->recordCount})
                          : std::nullopt;
    const MergeResult merged = store.merge(seen, plan.newRecords(), shape);
    return {plan.bytesPlanned(), merged.added, plan.readWhole()};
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
    void exportsKeepEveryRecord();
    void importsTheTableText();
    void instrumentRecordsReplaceTheirText_data();
    void instrumentRecordsReplaceTheirText();
    void damagedFiles_data();
    void damagedFiles();
    void fullDisk();
    void twoWritersAtOnce();
    void killDuringSync();
    void toolKeepsTheHistory();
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
    QVERIFY2(text.contains("\t4,12\t8,68\t1027,85\t3,51\t0,00\t05/03/24\t15:48"), text.left(300).constData());
}

// ---------------------------------------------------------------------------
// Files that cannot be used: a clear kind, and the file as it was.

// A text of the measurement table holds cells, not bytes: its records are
// their instrument and their cells. The history's own .txt export goes into
// a fresh history with the same cells, once however often it is imported,
// and adds nothing to the history it came from; a text that is not the
// program's stores nothing.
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
    Result r = tool({sim, history, QStringLiteral("sync")});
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
    QCOMPARE(tool({history, QStringLiteral("import"), bin}).out, bin + QStringLiteral("\t0 new records\n"));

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
    QCOMPARE(tool({history, QStringLiteral("import"), txt}).out, txt + QStringLiteral("\t0 new records\n"));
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
             txt + QStringLiteral("\t55 new records\n"));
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
    QTest::newRow("password refused") << "postgresql://lab:secret@host/milk"
                                      << ""
                                      << "" << 0 << ""
                                      << ""
                                      << "password file";
    QTest::newRow("password parameter refused") << "postgresql://lab@host/milk?password=x"
                                                << ""
                                                << "" << 0 << ""
                                                << ""
                                                << "password file";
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
