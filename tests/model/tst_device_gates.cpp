// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "model/DeviceGates.h"

using namespace tamers2;

// Checks what the device buttons may do for a given device version and page. The plan functions
// turn the version into an action and, where it proceeds, a transfer kind, an address range and
// clock flags, which are compared with table rows or single expectations. A separate rule is
// checked as well: which button stops which kind of transfer. The metatype declarations let the
// two enums be columns of a test table.
Q_DECLARE_METATYPE(tamers2::Page)
Q_DECLARE_METATYPE(tamers2::GateAction)

class DeviceGatesTest : public QObject
{
    Q_OBJECT

private slots:
    void readButton_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<Page>("page");
        QTest::addColumn<GateAction>("action");
        QTest::addColumn<bool>("clearClock");
        QTest::addColumn<bool>("refreshClock");
        QTest::addColumn<Page>("reads"); // the page the transfer is tagged with
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        const auto N = GateAction::Nothing, V = GateAction::VersionMessage, P = GateAction::Proceed;
        QTest::newRow("0 main") << 0 << Page::Main << N << false << false << Page::Main << 0 << 0;
        QTest::newRow("1 main") << 1 << Page::Main << P << true << false << Page::Main << 2040 << 2044;
        // Version 2 gets the message and its clock is cleared. The last three columns count only
        // for Proceed, so they are not compared in this row.
        QTest::newRow("2 print") << 2 << Page::Print << V << true << false << Page::Main << 0 << 0;
        QTest::newRow("2 archive") << 2 << Page::LastMeas << V << true << false << Page::Main << 0 << 0;
        QTest::newRow("3 main") << 3 << Page::Main << P << false << true << Page::Main << 2040 << 2044;
        // Ranges include both ends: 192 to 1229 is 1038 bytes, and the indicators' 180 to 187 is
        // 8.
        QTest::newRow("3 print") << 3 << Page::Print << P << false << false << Page::Print << 192 << 1229;
        QTest::newRow("3 indicators") << 3 << Page::ExtInd << P << false << false << Page::ExtInd << 180 << 187;
        QTest::newRow("3 archive") << 3 << Page::LastMeas << P << false << false << Page::LastMeas << 15382 << 18394;
        // The archive starts where it does for version 3 but ends later: 5419 bytes instead of
        // 3013.
        QTest::newRow("6 archive") << 6 << Page::LastMeas << P << false << false << Page::LastMeas << 15382 << 20800;
        QTest::newRow("7 main") << 7 << Page::Main << N << false << false << Page::Main << 0 << 0;
        QTest::newRow("255 print") << 255 << Page::Print << N << false << false << Page::Main << 0 << 0;
    }
    void readButton()
    {
        QFETCH(int, version);
        QFETCH(Page, page);
        const ReadPlan plan = PlanRead(quint8(version), page);
        QTEST(plan.action, "action");
        QTEST(plan.clearClock, "clearClock");
        QTEST(plan.refreshClock, "refreshClock");
        // A plan that does not proceed has no transfer to check, so its kind and range are left
        // unread.
        if (plan.action == GateAction::Proceed) {
            QVERIFY(plan.kind.isPageRead());
            QTEST(plan.kind.page, "reads");
            QTEST(int(plan.range.first), "first");
            QTEST(int(plan.range.last), "last");
        }
    }

    void otherButtons()
    {
        QCOMPARE(PlanSnapshot(0).action, GateAction::Nothing);
        // The last address is inclusive: counted from address 0, 0x7FF ends a 2048-byte snapshot.
        // The cast gives both sides of QCOMPARE the same type.
        QCOMPARE(PlanSnapshot(1).range.last, quint16(0x7FF));
        QVERIFY(!PlanSnapshot(2).refreshClock);
        QVERIFY(PlanSnapshot(3).refreshClock);
        QCOMPARE(PlanSnapshot(3).range.last, quint16(0x3FFF));
        QCOMPARE(PlanSnapshot(5).range.last, quint16(0x87FF));
        QCOMPARE(PlanSnapshot(7).action, GateAction::Nothing);

        // A failed version query has been reported already: no second message.
        QCOMPARE(PlanWrite(0, Page::Print).action, GateAction::Nothing);
        QCOMPARE(PlanWrite(2, Page::ExtInd).action, GateAction::VersionMessage);
        QVERIFY(PlanWrite(3, Page::Print).kind == TransferKind::WriteOf(Page::Print));
        // The read button does nothing for version 255, yet a write plan still carries the
        // indicator range.
        QCOMPARE(PlanWrite(255, Page::ExtInd).range, kIndicatorRange);
        QCOMPARE(PlanWrite(4, Page::Main).action, GateAction::Nothing);

        QCOMPARE(PlanSetTime(0).action, GateAction::Nothing);
        QCOMPARE(PlanSetTime(1).action, GateAction::VersionMessage);
        QVERIFY(PlanSetTime(2).confirmWithMessage);
        QVERIFY(PlanSetTime(6).refreshClock && !PlanSetTime(6).confirmWithMessage);
        // Version 7 gets the message here, whereas the read and snapshot buttons answer it with
        // Nothing.
        QCOMPARE(PlanSetTime(7).action, GateAction::VersionMessage);
    }

    void stopRule()
    {
        const TransferKind snapshot = TransferKind::Snapshot();
        // The page must not matter: a button stops its own kind of transfer and leaves the others
        // running.
        for (const Page page : {Page::Main, Page::Print, Page::ExtInd, Page::LastMeas}) {
            const TransferKind read = TransferKind::ReadOf(page), write = TransferKind::WriteOf(page);
            QVERIFY(ReadButtonStops(read) && !ReadButtonStops(write));
            QVERIFY(WriteButtonStops(write) && !WriteButtonStops(read));
            QVERIFY(!SnapshotButtonStops(read) && !SnapshotButtonStops(write));
        }
        QVERIFY(SnapshotButtonStops(snapshot) && !ReadButtonStops(snapshot) && !WriteButtonStops(snapshot));
    }
};

QTEST_GUILESS_MAIN(DeviceGatesTest)
#include "tst_device_gates.moc"
