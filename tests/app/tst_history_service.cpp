// SPDX-License-Identifier: GPL-3.0-or-later
// The history service as the window, the tool and the collector drive it:
// the incremental read step by step against the simulated instrument's
// memory, a read cut short, a damaged file offered once, the push after a
// merge on the worker's thread against the real PostgreSQL cluster
// (scripts/test-postgres), and the location parsed once.

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include "model/DeviceGates.h"

#include "history/server/HistoryOpen.h"
#include "history/server/HistoryFailureText.h"

#include "sim/SimDevice.h"

#include "DamagedHistory.h"
#include "TestPostgres.h"
#include "ToolRun.h"
#include "app/HistoryForwarder.h"
#include "app/HistoryService.h"

#include <algorithm>

using namespace tamers2;

namespace {

const AddressRange kArchive = PlanRead(4, Page::LastMeas).range;
const QString kPort = QStringLiteral("SIM");

// Drives the read as a front end does, the line delivering only the ranges
// asked for; `cutAfter` steps read, it ends as the line failed with `failure`.
struct Driven
{
    SyncEnd end;
    int steps = 0;
};
Driven drive(HistoryService &service, const MemoryImage &instrument, int cutAfter = -1,
             LinkFailure failure = LinkFailure::None)
{
    Driven driven;
    MemoryImage image{};
    for (auto range = service.beginSync(kArchive, 0, kPort); range; range = service.syncStep(image)) {
        if (driven.steps++ == cutAfter) {
            service.abortSync(failure);
            return driven;
        }
        std::copy(instrument.begin() + range->first, instrument.begin() + range->last + 1,
                  image.begin() + range->first);
    }
    driven.end = service.finishSync();
    return driven;
}

int rowsIn(HistoryService &service)
{
    return int(service.rows(HistoryFilter{}).value_or(QVector<HistoryRow>()).size());
}

} // namespace

class HistoryServiceTest : public QObject
{
    Q_OBJECT

private slots:
    // The first read takes the whole archive; the next only what the
    // instrument measured since, walking back to a record the history holds.
    void syncReadsOnlyWhatTheHistoryLacks()
    {
        QTemporaryDir dir;
        HistoryService service(HistoryLocation::File(dir.filePath(QStringLiteral("h.sqlite"))));
        QSignalSpy changed(&service, &HistoryService::changed);
        sim::SimDevice device;
        device.setMemory(sim::MakeDemoImage());

        const Driven first = drive(service, device.memory());
        QVERIFY(first.end.ok());
        QCOMPARE(first.end.result.added, 50);
        QVERIFY(first.end.result.wholeArchive);
        QVERIFY(!first.end.knownBefore);
        QCOMPARE(changed.count(), 1);

        device.takeMeasurements(2);
        const Driven next = drive(service, device.memory());
        QVERIFY(next.end.ok());
        QCOMPARE(next.end.result.added, 2);
        QVERIFY(!next.end.result.wholeArchive);
        QVERIFY(next.end.knownBefore);
        QVERIFY2(next.end.result.bytes < first.end.result.bytes / 4,
                 qPrintable(QString::number(next.end.result.bytes)));
        QCOMPARE(rowsIn(service), 52);
        QCOMPARE(changed.count(), 2);
    }

    // A read cut short merges nothing of what it met; the instrument's
    // failure is kept as its last, the operator's stop is not.
    void cutShortMergesNothing_data()
    {
        QTest::addColumn<LinkFailure>("failure");
        QTest::addColumn<QString>("kept");
        QTest::newRow("no answer") << LinkFailure::NoAnswer
                                   << QString::fromLatin1(LinkFailureName(LinkFailure::NoAnswer));
        QTest::newRow("stopped") << LinkFailure::Stopped << QString();
    }
    void cutShortMergesNothing()
    {
        QFETCH(LinkFailure, failure);
        QFETCH(QString, kept);
        QTemporaryDir dir;
        HistoryService service(HistoryLocation::File(dir.filePath(QStringLiteral("h.sqlite"))));
        sim::SimDevice device;
        device.setMemory(sim::MakeDemoImage());
        QVERIFY(drive(service, device.memory()).end.ok());
        device.takeMeasurements(3);

        const Driven cut = drive(service, device.memory(), 2, failure);
        QCOMPARE(cut.steps, 3);
        QVERIFY(!service.syncing());
        QCOMPARE(rowsIn(service), 50);
        const auto health = service.health(std::nullopt);
        QVERIFY(health && health->size() == 1);
        QCOMPARE(health->first().lastFailure, kept);

        // The next read finds the three as if nothing had happened.
        QCOMPARE(drive(service, device.memory()).end.result.added, 3);
    }

    // A damaged file is let go and a new history offered once, after the
    // call that met it; a "no" holds for the session, a "yes" moves it aside.
    void damagedFileOfferedOnce()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("h.sqlite"));
        QVERIFY(MakeHistory(file));
        QVERIFY(DamagePages(file, 22));
        {
            HistoryService service(HistoryLocation::File(file));
            QSignalSpy offered(&service, &HistoryService::newHistoryOffered);
            QSignalSpy failed(&service, &HistoryService::failed);
            QVERIFY(!service.open());
            QVERIFY(!service.open());
            QCOMPARE(failed.count(), 2);
            QCOMPARE(failed.first().first().value<HistoryFailure>(), HistoryFailure::Damaged);
            QCOMPARE(offered.count(), 0); // not while the command runs
            QTRY_COMPARE(offered.count(), 1);
            service.declineNewHistory();
            QVERIFY(!service.open());
            QTest::qWait(50);
            QCOMPARE(offered.count(), 1);
        }
        HistoryService service(HistoryLocation::File(file));
        QSignalSpy offered(&service, &HistoryService::newHistoryOffered);
        QVERIFY(!service.open());
        QTRY_COMPARE(offered.count(), 1);
        const NewHistory started = service.startNewHistory();
        QVERIFY(started.ok());
        QVERIFY(QFile::exists(started.movedTo));
        QVERIFY(service.open());
        QCOMPARE(rowsIn(service), 0);
    }

    // The push runs on the worker's thread: a merge with the server stopped
    // returns at once and its records wait; once the server goes on, they
    // arrive. A merge that adds nothing, with nothing owed, pushes nothing.
    void pushFollowsTheMergeOffTheCallersThread()
    {
        const auto cluster = TestClusterAddress();
        QVERIFY2(cluster, "no history server: ctest starts one through the fixture postgres_start");
        ServerAddress address = *cluster;
        address.database = QStringLiteral("service");
        const ToolRun made =
            RunProgram(QStringLiteral("psql"), {QStringLiteral("-d"), ServerAddressText(*cluster), QStringLiteral("-c"),
                                                QStringLiteral("DROP DATABASE IF EXISTS service WITH (FORCE)"),
                                                QStringLiteral("-c"), QStringLiteral("CREATE DATABASE service")});
        QVERIFY2(made.exitCode == 0, made.err.constData());
        const auto serverRows = [&address] {
            HistoryFailure failure = HistoryFailure::None;
            const auto server =
                OpenHistoryAt(HistoryLocation::Server(address), SqlHistoryStore::Access::ReadOnly, &failure);
            return server ? int(server->rows(HistoryFilter{}).value_or(QVector<HistoryRow>()).size()) : -1;
        };

        QTemporaryDir dir;
        HistoryService service(HistoryLocation::File(dir.filePath(QStringLiteral("h.sqlite"))));
        HistoryForwarder &forwarder = service.forwarder();
        QVERIFY(forwarder.worker());
        forwarder.setServer(HistoryLocation::Server(address), false);
        sim::SimDevice device;
        device.setMemory(sim::MakeDemoImage());
        const AddressRange whole{0, kImageSize - 1};

        auto merged = service.afterTransfer(TransferKind::Snapshot(), device.memory(), whole, 0, kPort);
        QVERIFY(merged && merged->ok() && merged->added == 50);
        QVERIFY(forwarder.pushing());
        QTRY_VERIFY_WITH_TIMEOUT(!forwarder.pushing(), 30000);
        QVERIFY(forwarder.lastPush() && forwarder.lastPush()->ok());
        QCOMPARE(forwarder.waiting(), 0);
        QCOMPARE(serverRows(), 50);

        // Nothing new, nothing owed: no push.
        merged = service.afterTransfer(TransferKind::Snapshot(), device.memory(), whole, 0, kPort);
        QVERIFY(merged && merged->ok() && merged->added == 0);
        QVERIFY(!forwarder.pushing());
        // A page read brings no measurements: no merge at all.
        QVERIFY(!service.afterTransfer(TransferKind::ReadOf(Page::Main), device.memory(), whole, 0, kPort));

        QVERIFY(TestServerFreeze(true));
        const auto thaw = qScopeGuard([] { TestServerFreeze(false); });
        device.takeMeasurements(2);
        merged = service.afterTransfer(TransferKind::Snapshot(), device.memory(), whole, 0, kPort);
        QVERIFY(merged && merged->ok() && merged->added == 2);
        QVERIFY(forwarder.pushing());
        QCOMPARE(rowsIn(service), 52);
        QVERIFY(TestServerFreeze(false));
        QTRY_VERIFY_WITH_TIMEOUT(!forwarder.pushing(), 30000);
        QVERIFY(forwarder.lastPush() && forwarder.lastPush()->ok());
        QCOMPARE(forwarder.lastPush()->sent, 2);
        QCOMPARE(serverRows(), 52);
    }

    // Where the user gives a history: an address is a server's, checked
    // whole; any other text a file's, worded as a file whatever it holds.
    void locationParsedOnce_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<bool>("server");
        QTest::newRow("file") << QStringLiteral("/var/lib/h.sqlite") << true << false;
        QTest::newRow("server") << QStringLiteral("postgresql://lab@db.example/milk") << true << true;
        QTest::newRow("postgres scheme") << QStringLiteral("POSTGRES://lab@db.example/milk") << true << true;
        QTest::newRow("password refused") << QStringLiteral("postgresql://lab:secret@db/milk") << false << false;
        QTest::newRow("bad port") << QStringLiteral("postgresql://db:99999/milk") << false << false;
    }
    void locationParsedOnce()
    {
        QFETCH(QString, text);
        QFETCH(bool, parses);
        QFETCH(bool, server);
        QString error;
        const auto location = HistoryLocation::Parse(text, &error);
        QCOMPARE(location.has_value(), parses);
        QCOMPARE(error.isEmpty(), parses);
        QVERIFY(!error.contains(QStringLiteral("secret")));
        if (!location)
            return;
        QCOMPARE(location->isServer(), server);
        const QString sentence = HistoryFailureSentence(HistoryFailure::Failed, *location);
        QVERIFY2(sentence.contains(QStringLiteral("server")) == server, qPrintable(sentence));
        // Read back from its text, it is the same location.
        QCOMPARE(HistoryLocation::Parse(location->text(), &error), location);
    }
};

QTEST_GUILESS_MAIN(HistoryServiceTest)
#include "tst_history_service.moc"
