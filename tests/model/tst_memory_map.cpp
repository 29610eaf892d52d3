// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "model/MemoryMap.h"

using namespace tamers2;

// Checks the memory map: which addresses a snapshot or an archive read covers for a given version
// code, and where the fixed regions for receipt, indicators and version text lie. Ranges include
// their last address, so a length is last - first + 1. A version without a range yields an empty
// optional, which callers have to test before using it.
class MemoryMapTest : public QObject
{
    Q_OBJECT

private slots:
    // -1 stands for "no range": the command is refused for that version.
    void rangesByVersion_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("snapshotLast");
        QTest::addColumn<int>("archiveLast");
        QTest::newRow("no answer") << 0 << -1 << -1;
        QTest::newRow("1") << 1 << 0x7FF << -1;
        QTest::newRow("2") << 2 << 0x3FFF << -1;
        // The archive ends at 18394, beyond the snapshot's 0x3FFF (16383), so neither range can be
        // derived from the other.
        QTest::newRow("3") << 3 << 0x3FFF << 18394;
        QTest::newRow("4") << 4 << 0x87FF << 20800;
        QTest::newRow("5") << 5 << 0x87FF << 20800;
        QTest::newRow("6") << 6 << 0x87FF << 20800;
        QTest::newRow("7") << 7 << -1 << -1;
        QTest::newRow("255") << 255 << -1 << -1;
    }
    void rangesByVersion()
    {
        QFETCH(int, version);
        QFETCH(int, snapshotLast);
        QFETCH(int, archiveLast);

        const auto snapshot = SnapshotRange(quint8(version));
        QCOMPARE(snapshot.has_value(), snapshotLast >= 0);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // argument.
        if (snapshot)
            QVERIFY(*snapshot == (AddressRange{0, quint16(snapshotLast)}));

        const auto archive = ArchiveRange(quint8(version));
        QCOMPARE(archive.has_value(), archiveLast >= 0);
        if (archive)
            QVERIFY(*archive == (AddressRange{15382, quint16(archiveLast)}));
    }

    void regionsMatchTheirLengths()
    {
        QCOMPARE(kReceiptRange.length(), 1038);
        QCOMPARE(int(kReceiptRange.last), 1229);
        QCOMPARE(kIndicatorRange.length(), 8);
        QCOMPARE(int(kIndicatorRange.first), 180);
        QCOMPARE(kVersionTextRange.length(), 5);
        // Addresses 0 to 0x87FF make 34816 bytes, the size of a whole image.
        QCOMPARE(SnapshotRange(4)->length(), kImageSize);
    }
};

QTEST_GUILESS_MAIN(MemoryMapTest)
#include "tst_memory_map.moc"
