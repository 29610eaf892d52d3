// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "model/Backups.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

using namespace tamers2;

namespace {

MemoryImage filled(quint8 value)
{
    MemoryImage image;
    image.fill(value);
    return image;
}

QByteArray bytesOf(const MemoryImage &image, const AddressRange &range)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + range.first, range.length());
}

} // namespace

class BackupsTest : public QObject
{
    Q_OBJECT

private slots:
    // Which reads still tell what an instrument holds: only a read of the
    // same number on the same port that covers the range, and only until
    // something is written into any part of it there.
    void freshReads_data()
    {
        QTest::addColumn<QString>("steps");
        QTest::addColumn<bool>("fresh");
        QTest::addColumn<int>("fill");
        // Steps: r = receipt read from 5@A, w = write there, o = a write of
        // the indicators there, p = receipt read from 5@B, n = receipt read
        // from 6@A, s = snapshot read from 5@A (another fill), i = indicator read.
        QTest::newRow("nothing read") << "" << false << 0;
        QTest::newRow("read") << "r" << true << 1;
        QTest::newRow("read, written") << "rw" << false << 0;
        QTest::newRow("read, written, read again") << "rwr" << true << 1;
        QTest::newRow("a write elsewhere leaves it") << "ro" << true << 1;
        QTest::newRow("another port") << "p" << false << 0;
        QTest::newRow("another number") << "n" << false << 0;
        QTest::newRow("a snapshot covers it") << "s" << true << 2;
        QTest::newRow("a later read counts") << "sr" << true << 1;
        QTest::newRow("a smaller read does not") << "i" << false << 0;
    }
    void freshReads()
    {
        QFETCH(QString, steps);
        QFETCH(bool, fresh);
        QFETCH(int, fill);
        const InstrumentPlace here{5, QStringLiteral("/dev/ttyUSB0")};
        FreshReads reads;
        for (QChar step : steps) {
            switch (step.toLatin1()) {
            case 'r':
                reads.read(here, kReceiptRange, filled(1));
                break;
            case 'w':
                reads.written(here, {kReceiptLast, kReceiptLast});
                break;
            case 'o':
                reads.written(here, kIndicatorRange);
                break;
            case 'p':
                reads.read({5, QStringLiteral("/dev/ttyUSB1")}, kReceiptRange, filled(1));
                break;
            case 'n':
                reads.read({6, here.port}, kReceiptRange, filled(1));
                break;
            case 's':
                reads.read(here, {0, kImageSize - 1}, filled(2));
                break;
            case 'i':
                reads.read(here, kIndicatorRange, filled(1));
                break;
            }
        }
        const auto held = reads.bytesOf(here, kReceiptRange);
        QCOMPARE(held.has_value(), fresh);
        if (fresh)
            QCOMPARE(*held, QByteArray(kReceiptLength, char(fill)));
    }

    // A backup is found again with everything its name says, ports that are
    // paths or addresses included, and loads back into the page's range only.
    void savedBackupIsListedAndLoads_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("system name") << "COM3";
        QTest::newRow("path") << "/dev/pts/5";
        QTest::newRow("network") << "rfc2217://10.0.0.7:4001";
        QTest::newRow("windows device path") << "\\\\.\\COM12";
    }
    void savedBackupIsListedAndLoads()
    {
        QFETCH(QString, port);
        QTemporaryDir root;
        const BackupFolder folder(root.path());
        MemoryImage instrument = filled(0);
        for (int a = kIndicatorSlotsFirst; a <= kIndicatorRange.last; ++a)
            instrument[std::size_t(a)] = quint8(a);
        const QDateTime time(QDate(2024, 3, 5), QTime(9, 4, 7, 250));
        FileFailure failure;
        const auto saved =
            folder.save({300, port}, 4, Page::ExtInd, bytesOf(instrument, kIndicatorRange), time, &failure);
        QVERIFY2(saved, qPrintable(failure.fileName));
        QVERIFY2(QFileInfo(saved->file).fileName().contains("_n300_v4_"), qPrintable(saved->file));

        const QList<Backup> listed = folder.list();
        QCOMPARE(listed.size(), 1);
        QCOMPARE(listed.at(0).place, (InstrumentPlace{300, port}));
        QCOMPARE(listed.at(0).time, time);
        QCOMPARE(listed.at(0).versionCode, quint8(4));
        QCOMPARE(listed.at(0).page, Page::ExtInd);
        QCOMPARE(listed.at(0).file, saved->file);
        QVERIFY(folder.list(301).isEmpty());

        MemoryImage loaded = filled(0xEE);
        QVERIFY(LoadBackup(loaded, listed.at(0)));
        MemoryImage expected = filled(0xEE);
        std::copy(instrument.begin() + kIndicatorSlotsFirst, instrument.begin() + kIndicatorRange.last + 1,
                  expected.begin() + kIndicatorSlotsFirst);
        QCOMPARE(loaded, expected);
    }

    // Only the last N of one instrument stay, the newest; another
    // instrument's, and files that are no backups, are left alone.
    void keepsTheLastN()
    {
        QTemporaryDir root;
        const BackupFolder folder(root.path(), 3);
        const QDateTime start(QDate(2024, 3, 5), QTime(9, 0));
        QVERIFY(folder.save({1, "COM1"}, 4, Page::Print, QByteArray(kReceiptLength, 'o'), start));
        const QString mine = QDir(root.path()).filePath("2_COM1");
        for (int i = 0; i < 5; ++i) {
            // Within one millisecond as well: each is kept under a name of its own.
            QVERIFY(folder.save({2, "COM1"}, 4, Page::Print, QByteArray(kReceiptLength, char('a' + i)),
                                start.addSecs(i / 2)));
        }
        QVERIFY(SaveBytesToFile("notes", QDir(mine).filePath("notes.txt")));
        QVERIFY(folder.save({2, "COM1"}, 3, Page::ExtInd, QByteArray(kIndicatorSlotsLength, 'x'), start.addSecs(9)));

        const QList<Backup> kept = folder.list(2);
        QCOMPARE(kept.size(), 3);
        QCOMPARE(kept.at(0).page, Page::ExtInd);
        QCOMPARE(kept.at(0).versionCode, quint8(3));
        QByteArray newest;
        QVERIFY(ReadFileStart(kept.at(1).file, kReceiptLength, newest));
        QCOMPARE(newest, QByteArray(kReceiptLength, 'e'));
        QCOMPARE(QDir(mine).entryList(QDir::Files).size(), 4); // notes.txt stays
        QCOMPARE(folder.list(1).size(), 1);
        QCOMPARE(folder.list().size(), 4);
    }

    // A backup that cannot be written keeps nothing and removes nothing.
    void unwritableFolderKeepsNothing()
    {
        QTemporaryDir root;
        QVERIFY(SaveBytesToFile("a file, not a folder", QDir(root.path()).filePath("backups")));
        const BackupFolder folder(QDir(root.path()).filePath("backups"));
        FileFailure failure;
        QVERIFY(!folder.save({1, "COM1"}, 4, Page::Print, QByteArray(kReceiptLength, 'o'), QDateTime::currentDateTime(),
                             &failure));
        QVERIFY(failure.failed());
        QVERIFY(folder.list().isEmpty());
    }

    void readTimeFollowsTheLine()
    {
        // 1038 bytes at 12.6 ms each: the 13 s of a receipt read.
        QCOMPARE(RangeReadSeconds(kReceiptRange), 14);
        QCOMPARE(RangeReadSeconds(kIndicatorRange), 1);
    }
};

QTEST_GUILESS_MAIN(BackupsTest)
#include "tst_backups.moc"
