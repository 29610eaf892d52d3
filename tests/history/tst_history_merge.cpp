// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryTestFiles.h"

class TestHistoryMerge : public QObject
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
    void instrumentRecordsReplaceTheirText_data();
    void instrumentRecordsReplaceTheirText();
    void gapsBetweenReads_data();
    void gapsBetweenReads();
};

// ---------------------------------------------------------------------------
// Record identity and merge: the whole archive of an image, merged twice.

void TestHistoryMerge::recordIdentity_data()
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

void TestHistoryMerge::recordIdentity()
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
    QCOMPARE(check(store->location().file()).duplicates, 0);
}

// ---------------------------------------------------------------------------
// The incremental read: what it costs and what it stores.

void TestHistoryMerge::incrementalSync_data()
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

void TestHistoryMerge::incrementalSync()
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
    QCOMPARE(check(store->location().file()).duplicates, 0);

    // A descriptor that changed since is read whole again.
    instrument[kArchiveAddress + 1] = 'W';
    QVERIFY(sync(*store, instrument, seen).whole);
}

void TestHistoryMerge::instrumentsKeptApart()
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
void TestHistoryMerge::movedInstrumentStaysOne_data()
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

void TestHistoryMerge::movedInstrumentStaysOne()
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
    QCOMPARE(check(store->location().file()).duplicates, 0);
}

// Two instruments numbered 0 with records of their own, each on its port;
// then the ports swap. Each keeps its own records, whatever the way in, and
// the text of both adds nothing to either.
void TestHistoryMerge::swappedPortsKeepTwoApart_data()
{
    QTest::addColumn<int>("how");
    for (const Reading how :
         {Reading::Sync, Reading::Snapshot, Reading::ArchiveRead, Reading::ImportBin, Reading::ImportText})
        QTest::newRow(nameOf(how)) << int(how);
}

void TestHistoryMerge::swappedPortsKeepTwoApart()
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

// The instrument later delivers records imported from text before: each is
// stored once, the text record taking the instrument's bytes in place, so
// the next incremental read finds the newest slot held.
void TestHistoryMerge::instrumentRecordsReplaceTheirText_data()
{
    QTest::addColumn<bool>("bySync"); // else by an archive read
    QTest::newRow("archive read") << false;
    QTest::newRow("incremental sync") << true;
}

void TestHistoryMerge::instrumentRecordsReplaceTheirText()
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

// ---------------------------------------------------------------------------
// Gaps: a read that walks the whole ring new, after the history held records
// of the instrument, keeps a gap whose bound holds however many were lost.

namespace {

// sync(), with `count` measurements taken after the descriptor and the two
// newest records were read, as a busy instrument does during a slow walk.
SyncRun syncMeasuring(HistoryStore &store, MemoryImage &instrument, const InstrumentSeen &seen, int count)
{
    ArchiveSyncPlan plan(kArchiveRead, store.knownShape(seen),
                         [&](const ArchiveRecord &record) { return store.holds(seen.number, record); });
    MemoryImage image{};
    int steps = 0;
    for (auto step = plan.next(); !step.done; step = plan.next()) {
        if (++steps == 4)
            sim::TakeMeasurements(instrument, count);
        std::copy(instrument.begin() + step.range.first, instrument.begin() + step.range.last + 1,
                  image.begin() + step.range.first);
        plan.received(image);
    }
    const SyncResult merged = MergeSyncedArchive(store, seen, plan);
    return {plan.bytesPlanned(), merged.added, plan.readWhole(), merged.gap};
}

} // namespace

void TestHistoryMerge::gapsBetweenReads_data()
{
    QTest::addColumn<int>("between"); // -1: nothing; else a Reading of 30 more measurements
    QTest::addColumn<int>("taken");
    QTest::addColumn<bool>("found");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<int>("lost");
    QTest::addColumn<int>("measuring"); // measurements taken while each sync walks back

    QTest::newRow("R-1 more: the ring still holds the last read") << -1 << kSlots - 1 << false << 0 << 0 << 0;
    QTest::newRow("R more: none lost, a loss possible") << -1 << kSlots << true << 0 << 0 << 0;
    QTest::newRow("R+13 more: 13 lost") << -1 << kSlots + 13 << true << 13 << 13 << 0;
    QTest::newRow("2R+20 more: 70 lost") << -1 << 2 * kSlots + 20 << true << 20 << 70 << 0;
    QTest::newRow("an archive read between, R+13 more")
        << int(Reading::ArchiveRead) << kSlots + 13 << true << 13 << 13 << 0;
    // The snapshot file holds records newer than the last read's slot.
    QTest::newRow("a snapshot imported between: the slot is forgotten")
        << int(Reading::ImportBin) << kSlots + 13 << true << 0 << 13 << 0;
    // A busy instrument on a slow line: the oldest slots are overwritten by
    // new measurements before the walk reaches them, and read last.
    QTest::newRow("R+13 more, 5 measured during each walk") << -1 << kSlots + 13 << true << 13 << 18 << 5;
}

void TestHistoryMerge::gapsBetweenReads()
{
    QFETCH(int, between);
    QFETCH(int, taken);
    QFETCH(bool, found);
    QFETCH(int, atLeast);
    QFETCH(int, lost);
    QFETCH(int, measuring);
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage instrument = sim::MakeDemoImage();
    const auto seen = seenOn(QStringLiteral("SIM"));
    const SyncRun first = syncMeasuring(*store, instrument, seen, measuring);
    QCOMPARE(first.added, kSlots);
    QVERIFY(!first.gap); // new to the history: nothing could be lost
    if (between >= 0) {
        sim::TakeMeasurements(instrument, 30);
        QVERIFY(readInto(*store, Reading(between), instrument, QStringLiteral("SIM"), dir.path()).ok());
    }
    const auto newestHeld = RecordMoment(ReadArchiveRecords(instrument, kArchiveAddress).constLast());

    sim::TakeMeasurements(instrument, taken);
    // The oldest measurement the walk meets: the ring's oldest unless some
    // were overwritten during it.
    const auto oldestMet = RecordMoment(ReadArchiveRecords(instrument, kArchiveAddress).at(measuring));
    const SyncRun next = syncMeasuring(*store, instrument, seen, measuring);
    QCOMPARE(next.gap.has_value(), found);
    const auto gaps = store->gaps({});
    QVERIFY(gaps);
    QCOMPARE(gaps->size(), found ? 1 : 0);
    if (!found)
        return;
    QCOMPARE(next.gap->atLeast, atLeast);
    QVERIFY(next.gap->atLeast <= lost);
    QCOMPARE(next.gap->after, newestHeld);
    QCOMPARE(next.gap->before, oldestMet);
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

    // The next gap begins at the newest record this read kept, in whatever
    // order the walk met them.
    const auto newestNow = RecordMoment(ReadArchiveRecords(instrument, kArchiveAddress).constLast());
    sim::TakeMeasurements(instrument, kSlots + 1);
    const SyncRun third = sync(*store, instrument, seen);
    QVERIFY(third.gap);
    QCOMPARE(third.gap->after, newestNow);
}

QTEST_GUILESS_MAIN(TestHistoryMerge)
#include "tst_history_merge.moc"
