// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSignalSpy>
#include <QtTest>

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/PageFiles.h"
#include "model/PageSpecs.h"

#include "link/TEEP.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"

#include "ScratchFolder.h"
#include "app/InstrumentSession.h"

#include <memory>

using namespace tamers2;

namespace {

constexpr quint16 kNumber = 5;
const InstrumentPlace kPlace{kNumber, sim::kSimPortName};

QByteArray Slice(const MemoryImage &image, const AddressRange &range)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + range.first, range.length());
}

// Runs `kind` over `range` on `session` to its end; false when it failed.
bool Run(InstrumentSession &session, const TransferKind &kind, const AddressRange &range)
{
    QSignalSpy ended(&session, &InstrumentSession::transferStepEnded);
    session.start(kind, range);
    if (!ended.wait(10000))
        return false;
    return !ended.takeFirst().at(0).toBool();
}

// The window's TEEP on the simulated instrument, with its session.
struct Bench
{
    std::shared_ptr<sim::SimDevice> device;
    TEEP eep;
    InstrumentSession session{eep};

    explicit Bench(const sim::SimOptions &options = {kNumber, 4, {}, 0, {}})
        : device(std::make_shared<sim::SimDevice>(options))
    {
        device->setMemory(sim::MakeDemoImage());
        eep.setPortFactory(sim::SimSerialPort::Factory(device));
        eep.setPort(sim::kSimPortName);
        eep.setDeviceNumber(kNumber);
    }

    // Runs `kind` over `range` to its end; false when it failed.
    bool run(const TransferKind &kind, const AddressRange &range) { return Run(session, kind, range); }
};

} // namespace

Q_DECLARE_METATYPE(tamers2::TransferKind)

class InstrumentSessionTest : public QObject
{
    Q_OBJECT

private slots:
    // Each region says where its bytes came from, newest first; an edit
    // leaves it held (comparable) but no longer the instrument's.
    void provenanceFollowsReadLoadEditWrite()
    {
        Bench b;
        ScratchFolder folder;
        QVERIFY(b.session.regions().empty());
        QVERIFY(!b.session.sourceOf(kReceiptRange));

        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(b.run(TransferKind::ReadOf(Page::Print), kReceiptRange));
        const auto read = b.session.sourceOf(kReceiptRange);
        QVERIFY(read);
        QCOMPARE(read->origin, Origin::Read);
        QVERIFY(read->place == kPlace);
        QVERIFY(read->time >= before && read->time <= QDateTime::currentDateTime());
        QVERIFY(b.session.freshFrom(kPlace, kReceiptRange));
        QVERIFY(!b.session.freshFrom({quint16(kNumber + 1), sim::kSimPortName}, kReceiptRange));
        QVERIFY(!b.session.freshFrom(kPlace, kIndicatorRange));

        // A page file beside it: two regions, each its own source.
        const QString ind = folder.path("a.ind");
        QVERIFY(SaveImagePart(sim::MakeDemoImage(), ind, kIndicatorRange.first, kIndicatorRange.length()));
        QVERIFY(!LoadPageFile(b.session.image(), Page::ExtInd, ind).failed());
        b.session.pageFileLoaded(kIndicatorRange, ind);
        const std::vector<Region> regions = b.session.regions();
        QCOMPARE(int(regions.size()), 2);
        const bool receiptFirst = kReceiptRange.first < kIndicatorRange.first;
        const Region &receipt = regions[receiptFirst ? 0 : 1];
        const Region &indicators = regions[receiptFirst ? 1 : 0];
        QVERIFY(receipt.range == kReceiptRange);
        QVERIFY(indicators.range == kIndicatorRange);
        QCOMPARE(indicators.from.origin, Origin::Loaded);
        QCOMPARE(indicators.from.file, ind);

        // An edit over part of the receipt: the range is of mixed source.
        const AddressRange edited{kReceiptRange.first, quint16(kReceiptRange.first + 9)};
        b.session.encoded(edited);
        QVERIFY(!b.session.sourceOf(kReceiptRange));
        QCOMPARE(b.session.sourceOf(edited)->origin, Origin::Encoded);
        QVERIFY(!b.session.freshFrom(kPlace, kReceiptRange));
        QVERIFY(b.session.freshFrom(kPlace, {quint16(edited.last + 1), kReceiptRange.last}));
        const std::vector<AddressRange> held = b.session.held();
        QCOMPARE(int(held.size()), 2);

        // The write makes the whole receipt the instrument's again.
        QVERIFY(b.run(TransferKind::WriteOf(Page::Print), kReceiptRange));
        QCOMPARE(b.session.sourceOf(kReceiptRange)->origin, Origin::Written);
        QVERIFY(b.session.freshFrom(kPlace, kReceiptRange));
        QCOMPARE(b.session.sourceOf(kIndicatorRange)->origin, Origin::Loaded);

        // A snapshot file replaces it all.
        const QString bin = folder.path("s.bin");
        QVERIFY(SaveSnapshotFile(sim::MakeDemoImage(), bin, 4096));
        QVERIFY(!b.session.wholeSnapshot());
        QVERIFY(b.eep.LoadFromFile(bin));
        b.session.snapshotFileLoaded(bin);
        QVERIFY(b.session.wholeSnapshot());
        QCOMPARE(int(b.session.regions().size()), 1);
        QVERIFY(b.session.regions().front().range == (AddressRange{0, 4095}));
        QCOMPARE(b.session.regions().front().from.file, bin);
        QVERIFY(b.session.held() == (std::vector<AddressRange>{{0, 4095}}));
    }

    // What the instrument holds for a write's backup: only a read that ended
    // well, of what a write could replace, and only until a write reaches it.
    void instrumentHoldsForBackup_data()
    {
        QTest::addColumn<TransferKind>("kind");
        QTest::addColumn<bool>("mute");
        QTest::addColumn<bool>("thenWrite");
        QTest::addColumn<bool>("held");
        QTest::newRow("page read") << TransferKind::ReadOf(Page::Print) << false << false << true;
        QTest::newRow("snapshot") << TransferKind::Snapshot() << false << false << true;
        QTest::newRow("backup read") << TransferKind::BackupReadOf(Page::Print) << false << false << true;
        QTest::newRow("read that failed") << TransferKind::ReadOf(Page::Print) << true << false << false;
        QTest::newRow("page that never writes") << TransferKind::ReadOf(Page::LastMeas) << false << false << false;
        QTest::newRow("written since") << TransferKind::ReadOf(Page::Print) << false << true << false;
    }
    void instrumentHoldsForBackup()
    {
        QFETCH(TransferKind, kind);
        QFETCH(bool, mute);
        QFETCH(bool, thenWrite);
        QFETCH(bool, held);
        Bench b;
        sim::SimOptions options = b.device->options();
        options.faults.mute = mute;
        b.device->setOptions(options);
        // The receipt as it stands in the instrument; the image differs.
        b.session.image().fill(0x55);
        const AddressRange range = kind.snapshot ? AddressRange{0, kImageSize - 1} : kReceiptRange;
        QCOMPARE(b.run(kind, range), !mute);
        if (thenWrite)
            QVERIFY(b.run(TransferKind::WriteOf(Page::Print), kReceiptRange));
        const std::optional<QByteArray> bytes = b.session.instrumentHolds(kPlace, kReceiptRange);
        QCOMPARE(bool(bytes), held);
        if (held)
            QCOMPARE(*bytes, Slice(b.device->memory(), kReceiptRange));
        QVERIFY(!b.session.instrumentHolds({kNumber, QStringLiteral("COM9")}, kReceiptRange));
    }

    // A session beside the window's (a job's, on a TEEP of its own): a read
    // in either is the other's backup, a write in either ends the other's
    // read; what each image shows stays its own.
    void sessionsBesideShareWhatTheInstrumentHolds()
    {
        Bench b;
        InstrumentSession beside(sim::SimSerialPort::Factory(b.device), &b.session);
        beside.link().setPort(sim::kSimPortName);
        beside.link().setDeviceNumber(kNumber);
        InstrumentSession apart(sim::SimSerialPort::Factory(b.device), nullptr);
        const QByteArray held = Slice(b.device->memory(), kReceiptRange);

        QVERIFY(b.run(TransferKind::ReadOf(Page::Print), kReceiptRange));
        QCOMPARE(beside.instrumentHolds(kPlace, kReceiptRange), held);
        QVERIFY(!apart.instrumentHolds(kPlace, kReceiptRange));

        beside.image().fill(0x20);
        QVERIFY(Run(beside, TransferKind::WriteOf(Page::Print), kReceiptRange));
        QVERIFY(!b.session.instrumentHolds(kPlace, kReceiptRange));
        QCOMPARE(Slice(b.session.image(), kReceiptRange), held);

        QVERIFY(Run(beside, TransferKind::BackupReadOf(Page::Print), kReceiptRange));
        QCOMPARE(b.session.instrumentHolds(kPlace, kReceiptRange), QByteArray(kReceiptLength, 0x20));
    }

    // One transfer, one start: the further steps of a read in steps go on
    // under it; each step's end finds what it brought noted already.
    void readInStepsStartsOnce()
    {
        Bench b;
        QSignalSpy started(&b.session, &InstrumentSession::transferStarted);
        QSignalSpy ended(&b.session, &InstrumentSession::transferStepEnded);
        const AddressRange first{kReceiptRange.first, quint16(kReceiptRange.first + 15)};
        const AddressRange second{quint16(first.last + 1), quint16(first.last + 8)};
        std::vector<bool> notedAtEnd;
        connect(&b.session, &InstrumentSession::transferStepEnded, this, [&](bool) {
            QVERIFY(b.session.busy());
            notedAtEnd.push_back(b.session.freshFrom(kPlace, b.session.stepRange()));
            if (notedAtEnd.size() == 1)
                QTimer::singleShot(0, &b.session, [&] { b.session.continueRead(second, 24); });
        });
        b.session.start(TransferKind::ReadOf(Page::Print), first);
        QTRY_COMPARE(ended.size(), 2);
        QCOMPARE(started.size(), 1);
        QVERIFY(started.front().at(0).toBool());
        QVERIFY(b.session.readRunning());
        QVERIFY(notedAtEnd == (std::vector<bool>{true, true}));
        QVERIFY(b.session.range() == first);
        QVERIFY(b.session.stepRange() == second);
        QCOMPARE(b.session.bytes(), 24);
        QVERIFY(b.session.freshFrom(kPlace, {first.first, second.last}));

        // A write starts anew, not as a read.
        QVERIFY(b.run(TransferKind::WriteOf(Page::Print), kReceiptRange));
        QCOMPARE(started.size(), 2);
        QVERIFY(!started.back().at(0).toBool());
        QVERIFY(!b.session.readRunning());
        QCOMPARE(b.session.bytes(), kReceiptRange.length());
    }

    // A command given during the automatic transfer stops it and runs after
    // its end, never inside the handler that ends it.
    void automaticTransferYields()
    {
        sim::SimOptions options{kNumber, 4, {}, 9600, {}};
        Bench b(options);
        QVERIFY(!b.session.yieldAutomatic([] {}));
        int ran = 0;
        bool ranInHandler = false;
        bool inHandler = false;
        connect(&b.session, &InstrumentSession::transferStepEnded, this, [&](bool error) {
            QVERIFY(error);
            QVERIFY(b.session.automaticYielded());
            inHandler = true;
            b.session.endAutomatic();
            inHandler = false;
        });
        b.session.beginAutomatic();
        b.session.start(TransferKind::ReadOf(Page::History), kReceiptRange);
        QVERIFY(b.session.busy());
        QVERIFY(b.session.yieldAutomatic([&] {
            ++ran;
            ranInHandler = inHandler;
        }));
        QTRY_COMPARE(ran, 1);
        QVERIFY(!ranInHandler);
        QVERIFY(!b.session.automatic());
        QVERIFY(!b.session.automaticYielded());
        QVERIFY(!b.session.sourceOf(kReceiptRange));
    }

    // A file opened for comparison or restore is a session of its own: the
    // window's image and what it knows of it stay; a refused file changes
    // nothing of either.
    void secondSessionLeavesFirstUntouched()
    {
        Bench b;
        ScratchFolder folder;
        QVERIFY(b.run(TransferKind::ReadOf(Page::Print), kReceiptRange));
        const MemoryImage windowImage = b.session.image();
        const std::vector<Region> windowRegions = b.session.regions();

        MemoryImage other = sim::MakeDemoImage();
        other.fill(0x20);
        const QString bin = folder.path("other.bin");
        QVERIFY(SaveSnapshotFile(other, bin, kImageSize));
        InstrumentSession compared;
        QVERIFY(compared.openForComparison(bin));
        QVERIFY(compared.image() == other);
        QCOMPARE(compared.sourceOf({0, kImageSize - 1})->file, bin);
        QVERIFY(compared.comparedSide().held == (std::vector<AddressRange>{{0, kImageSize - 1}}));

        const QString broken = folder.path("broken.bin");
        writeFile(broken, QByteArray(10, 'x'));
        FileFailure failure;
        QVERIFY(!compared.openForComparison(broken, &failure));
        QVERIFY(failure.failed());
        QVERIFY(compared.image() == other);
        QCOMPARE(compared.sourceOf({0, kImageSize - 1})->file, bin);

        FileFailure restoreFailure;
        const std::optional<RestoreSource> source = LoadRestoreSource(bin, &restoreFailure);
        QVERIFY(source);
        InstrumentSession restore;
        restore.openForRestore(*source);
        QCOMPARE(restore.sourceOf(SpecOf(Page::Print).write->range)->origin, Origin::Loaded);
        QVERIFY(!restore.sourceOf(kVersionTextRange));

        QVERIFY(b.session.image() == windowImage);
        QCOMPARE(int(b.session.regions().size()), int(windowRegions.size()));
        QVERIFY(b.session.regions().front().from == windowRegions.front().from);
        QVERIFY(!b.session.wholeSnapshot());
    }
};

QTEST_GUILESS_MAIN(InstrumentSessionTest)
#include "tst_instrument_session.moc"
