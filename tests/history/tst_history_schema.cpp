// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryTestFiles.h"

class TestHistorySchema : public QObject
{
    Q_OBJECT

private slots:
    void migrationJoinsSplitInstruments();
    void damagedPagesFailEveryUse_data();
    void damagedPagesFailEveryUse();
    void foreignDatabaseLeftAlone_data();
    void foreignDatabaseLeftAlone();
    void historyMarkAndEarlierVersions();
    void gapsAndHealthFromVersion3();
    void damagedFiles_data();
    void damagedFiles();
    void fullDisk();
    void newFilesTakeTheUmask_data();
    void newFilesTakeTheUmask();
    void twoWritersAtOnce();
    void killDuringSync();
};

// A history an earlier version split: opened, it holds the instrument once,
// every measurement once, under the operator's name; the instruments that
// only share a number, or only the records, stay apart.
void TestHistorySchema::migrationJoinsSplitInstruments()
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

// A history whose pages took random bytes, as the seed leaves them: SQLite
// still counts its 50 records and only its integrity check tells, while a
// reader without checks gets no error and shows nothing, too few records,
// or other values. Reading or writing it fails as Damaged, and it stays as
// it was until a new history is started, which keeps it beside.
void TestHistorySchema::damagedPagesFailEveryUse_data()
{
    QTest::addColumn<quint32>("seed");
    QTest::addColumn<QString>("plainly"); // what the reader without checks shows
    QTest::newRow("the instrument's row: no records") << 84u << "nothing";
    QTest::newRow("a record's row: records missing") << 31u << "fewer";
    QTest::newRow("a record's bytes: other values") << 4u << "other values";
}

void TestHistorySchema::damagedPagesFailEveryUse()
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
void TestHistorySchema::foreignDatabaseLeftAlone_data()
{
    QTest::addColumn<QString>("holds");
    QTest::newRow("a table of its own") << "notes";
    QTest::newRow("its own mark, no tables yet") << "mark";
    QTest::newRow("history tables beside its own") << "history and notes";
}

void TestHistorySchema::foreignDatabaseLeftAlone()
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
    QVERIFY(HistoryFailureSentence(HistoryFailure::NotHistory, HistoryLocation::File(file))
                .contains(QStringLiteral("not a measurement history")));
    QVERIFY(HistoryFailureDetail(HistoryFailure::NotHistory, HistoryLocation::File(file))
                .contains(QStringLiteral("не история измерений")));
}

// A history is marked as this program's when it is made; one of an earlier
// version, unmarked, is still read as one, left as it is by a read, and
// marked and brought up to date by the first write. A read of a history
// that is not there makes nothing, not even its folder.
void TestHistorySchema::historyMarkAndEarlierVersions()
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
        QVERIFY(writer->outbox().pendingCount(QStringLiteral("server")).has_value()); // version 2's push_state
        QCOMPARE(recordCount(*writer), 1);
    }
    QCOMPARE(mark(old), kHistoryApplicationId);

    const QString missing = dir.filePath(QStringLiteral("none/history.sqlite"));
    auto nothing = SqlHistoryStore::OpenSqlite(missing, &failure, access(SqlHistoryStore::Access::ReadOnly));
    QVERIFY(nothing);
    QCOMPARE(recordCount(*nothing), 0);
    QVERIFY(!QFileInfo::exists(QFileInfo(missing).absolutePath()));
}

// A history of version 3, as the program before gaps left it: migrated, it
// keeps every record, tells each instrument's measurements per day from
// them, and finds a gap, with a bound of 0, as it cannot know the last slot.
void TestHistorySchema::gapsAndHealthFromVersion3()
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

void TestHistorySchema::damagedFiles_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<HistoryFailure>("expected");
    QTest::newRow("truncated") << "truncated" << HistoryFailure::Damaged;
    QTest::newRow("garbage") << "garbage" << HistoryFailure::Damaged;
    QTest::newRow("read-only") << "read-only" << HistoryFailure::ReadOnly;
    QTest::newRow("locked") << "locked" << HistoryFailure::Locked;
    QTest::newRow("folder missing, cannot be made") << "no-folder" << HistoryFailure::CannotCreate;
}

void TestHistorySchema::damagedFiles()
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
    QVERIFY(!HistoryFailureDetail(failure, HistoryLocation::File(file)).isEmpty());
    QVERIFY(HistoryFailureSentence(failure, HistoryLocation::File(file)).contains(QStringLiteral("history")));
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

void TestHistorySchema::fullDisk()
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

// The collector's service runs with UMask=0002 in a setgid folder so that
// the window's user, in its group, may write the history it keeps: the
// history and the -wal and -shm files beside it must take that umask.
void TestHistorySchema::newFilesTakeTheUmask_data()
{
    QTest::addColumn<int>("mask");
    QTest::addColumn<int>("mode");
    QTest::newRow("group-writable (the service)") << 0002 << 0664;
    QTest::newRow("private to its user") << 0077 << 0600;
}

void TestHistorySchema::newFilesTakeTheUmask()
{
#ifdef _WIN32
    QSKIP("file modes are tested on Linux");
#else
    QFETCH(int, mask);
    QFETCH(int, mode);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("state/history.sqlite"));
    const mode_t before = umask(mode_t(mask));
    auto store = open(file);
    umask(before);
    QVERIFY(store);
    QVERIFY(MergeArchiveImage(*store, sim::MakeDemoImage(), kArchiveRead, seenOn(QStringLiteral("SIM"))).ok());
    // While the store is open its write-ahead log and shared memory are there.
    for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        struct stat status
        {
        };
        QVERIFY2(stat(QFile::encodeName(file + suffix).constData(), &status) == 0, qPrintable(file + suffix));
        QCOMPARE(int(status.st_mode & 0777), mode);
    }
#endif
}

// ---------------------------------------------------------------------------
// Two writers and a killed one.

void TestHistorySchema::twoWritersAtOnce()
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

void TestHistorySchema::killDuringSync()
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

QTEST_GUILESS_MAIN(TestHistorySchema)
#include "history/server/HistoryFailureText.h"

#include "tst_history_schema.moc"
