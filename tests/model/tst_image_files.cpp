// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDir>
#include <QtTest>

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

#include "FileSizeLimit.h"
#include "ScratchFolder.h"
#include "SmallFileSystem.h"

#include <cerrno>
#include <cstring>
#include <memory>
#include <sys/stat.h>

using namespace tamers2;

// Checks, against real files, that image parts and snapshots load and save whole or not at all.
// Each test row gets a fresh scratch folder from init(), prepares a file there or on a small
// mounted disk, calls the load or save function and then compares both sides: the image in memory
// and what is left on disk. Failing calls must leave the old data as it was, and most of them also
// have the kind and wording of the reported FileFailure compared. The _data slots supply the rows,
// and the image is prefilled with a known value so that stray writes show up.
Q_DECLARE_METATYPE(tamers2::FileFailureKind)

namespace {

// Bytes that differ from their neighbours and from any fill value used here.
QByteArray pattern(int size)
{
    // The array starts uninitialised because the loop sets each byte. Values run from 1 to 251 and
    // start over: index 250 gives 251, index 251 gives 1. Neither 0x00 nor 0xFF occurs, which
    // keeps file content apart from zeroed memory and from the 0xFF tail of a short snapshot.
    QByteArray bytes(size, Qt::Uninitialized);
    for (int i = 0; i < size; ++i)
        bytes[i] = char(1 + i % 251);
    return bytes;
}

// The caller owns the image; it is freed even when a failing QVERIFY or QCOMPARE returns early
// from the test.
std::unique_ptr<MemoryImage> filledImage(quint8 value)
{
    auto image = std::make_unique<MemoryImage>();
    image->fill(value);
    return image;
}

// Copies the range, so the result stays valid when the image changes later. The range is not
// checked here: first + count must stay within the image, and a negative count would make
// QByteArray search for a terminating zero instead.
QByteArray imageBytes(const MemoryImage &image, int first, int count)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + first, count);
}

} // namespace

// Holds one scratch folder at a time and no other state, so rows do not depend on each other's
// files.
class ImageFilesTest : public QObject
{
    Q_OBJECT

private:
    std::unique_ptr<ScratchFolder> m_folder;
    // Usable only once init() has run, since it dereferences m_folder. Data functions run before
    // init() and therefore store bare names, which the tests pass through here.
    QString path(const QString &name) const { return m_folder->path(name); }

private slots:
    void init()
    {
        // Qt Test calls init() before each row. The assignment destroys the previous row's folder
        // object, after the new one has been constructed.
        m_folder = std::make_unique<ScratchFolder>();
        QVERIFY(m_folder->isValid());
    }

    void loadsImagePart_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<bool>("loaded");
        // The file sizes are written out instead of taken from kReceiptLength: 1038 must load and
        // 1037 must not, so a change of the constant in either direction fails a row.
        QTest::newRow("receipt, exact length") << kReceiptFirst << kReceiptLength << 1038 << true;
        QTest::newRow("receipt, longer file") << kReceiptFirst << kReceiptLength << 2000 << true;
        QTest::newRow("receipt, one byte short") << kReceiptFirst << kReceiptLength << 1037 << false;
        QTest::newRow("indicators") << kIndicatorSlotsFirst << kIndicatorSlotsLength << 8 << true;
        QTest::newRow("indicators, empty file") << kIndicatorSlotsFirst << kIndicatorSlotsLength << 0 << false;
        // Here first + count equals kImageSize, the largest end allowed, and the check of the
        // bytes after the part compares two empty arrays.
        QTest::newRow("up to the last address") << kImageSize - 8 << 8 << 8 << true;
    }
    void loadsImagePart()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(int, fileSize);
        QFETCH(bool, loaded);
        const QByteArray content = pattern(fileSize);
        writeFile(path("part"), content);
        auto image = filledImage(0xEE);
        // A full copy, taken before the load, against which untouched bytes are compared.
        const MemoryImage before = *image;

        FileFailure failure;
        QCOMPARE(LoadImagePart(*image, path("part"), first, count, &failure), loaded);
        if (!loaded) {
            QVERIFY(*image == before);
            QCOMPARE(failure.kind, FileFailureKind::TooShort);
            QCOMPARE(failure.fileName, path("part"));
            // The failure reports both sizes, for example 1037 held and 1038 needed, so a message
            // can state them.
            QCOMPARE(failure.length, qint64(fileSize));
            QCOMPARE(failure.needed, qint64(count));
            return;
        }
        // Only the first count bytes of the file may arrive. With the 2000-byte file, the
        // remaining 962 must not spill into the addresses behind the receipt, which the last
        // comparison would show.
        QCOMPARE(imageBytes(*image, first, count), content.left(count));
        QCOMPARE(imageBytes(*image, 0, first), imageBytes(before, 0, first));
        QCOMPARE(imageBytes(*image, first + count, kImageSize - first - count),
                 imageBytes(before, first + count, kImageSize - first - count));
    }

    // File names are the operator's: a '%' in them must come out as typed.
    void shortFileErrorNamesTheFile_data()
    {
        QTest::addColumn<bool>("snapshot");
        QTest::newRow("image part") << false;
        QTest::newRow("snapshot") << true;
    }
    void shortFileErrorNamesTheFile()
    {
        QFETCH(bool, snapshot);
        // Building a message with chained arg() calls would break on this name: once it is
        // inserted, the next arg() would replace the %1 inside the name instead of the message's
        // own placeholder.
        const QString name = path(QStringLiteral("100%2 %1.bin"));
        // Ten bytes are too few for both loaders, so the two rows meet the same kind of failure.
        writeFile(name, pattern(10));
        auto image = filledImage(0);
        FileFailure failure;
        QVERIFY(snapshot ? !LoadSnapshotFile(*image, name, &failure)
                         : !LoadImagePart(*image, name, kReceiptFirst, kReceiptLength, &failure));
        const QString sentence = FileFailureSentence(failure);
        QVERIFY2(sentence.startsWith(name + QStringLiteral(" holds 10 bytes")), qPrintable(sentence));
        const QString detail = FileFailureDetail(failure);
        // The detail text shows the path with native separators, while the sentence above begins
        // with the name exactly as it was passed in. On Windows the two differ.
        QVERIFY2(detail.contains(QDir::toNativeSeparators(name)) && detail.contains(QStringLiteral("всего 10 байт")),
                 qPrintable(detail));
    }

    void unreadableFileLeavesImage_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<FileFailureKind>("kind");
        QTest::newRow("missing file") << QStringLiteral("missing.prn") << FileFailureKind::NotFound;
        QTest::newRow("a folder") << QStringLiteral("folder") << FileFailureKind::NotRegularFile;
    }
    void unreadableFileLeavesImage()
    {
        QFETCH(QString, name);
        QFETCH(FileFailureKind, kind);
        // Made for both rows, though only the second one names it; "missing.prn" is deliberately
        // never created.
        QVERIFY(m_folder->makeFolder("folder"));
        auto image = filledImage(0xEE);
        const MemoryImage before = *image;
        // Separate structs, so that neither loader's result can be mistaken for the other's.
        FileFailure part;
        FileFailure snapshot;
        QVERIFY(!LoadImagePart(*image, path(name), kReceiptFirst, kReceiptLength, &part));
        QVERIFY(!LoadSnapshotFile(*image, path(name), &snapshot));
        QVERIFY(*image == before);
        QCOMPARE(part.kind, kind);
        QCOMPARE(snapshot.kind, kind);
        // A failed load must not be marked as a write, as the failed saves further down must be.
        QVERIFY(!part.writing);
    }

    void refusesRangesOutsideImage_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("allowed");
        QTest::newRow("ends at the image end") << kImageSize - 8 << 8 << true;
        QTest::newRow("whole image") << 0 << kImageSize << true;
        QTest::newRow("one byte past the end") << kImageSize - 7 << 8 << false;
        QTest::newRow("negative first") << -1 << 8 << false;
        QTest::newRow("negative count") << 0 << -1 << false;
        // Adding these two as int would overflow, which is undefined and in practice may wrap to a
        // negative sum that looks like it lies inside the image.
        QTest::newRow("sum beyond int") << kImageSize << 0x7FFFFFFF << false;
    }
    void refusesRangesOutsideImage()
    {
        QFETCH(int, first);
        QFETCH(int, count);
        QFETCH(bool, allowed);
        auto image = filledImage(0x5A);

        QCOMPARE(SaveImagePart(*image, path("range"), first, count), allowed);
        // A refused range must be noticed before the target is created; otherwise an empty or
        // partial file would remain.
        QCOMPARE(QFile::exists(path("range")), allowed);

        // The source is as long as the image, so the refusal of 8 bytes starting at kImageSize - 7
        // can only come from the range, not from a file that is too short.
        writeFile(path("source"), pattern(kImageSize));
        const MemoryImage before = *image;
        QCOMPARE(LoadImagePart(*image, path("source"), first, count), allowed);
        if (!allowed)
            QVERIFY(*image == before);
    }

    void savesImagePart()
    {
        auto image = filledImage(0);
        const QByteArray receipt = pattern(kReceiptLength);
        // The rest of the image is zero and the pattern holds no zero, so a save that starts at
        // the wrong address or runs too far cannot match.
        std::copy(receipt.cbegin(), receipt.cend(), image->begin() + kReceiptFirst);
        // The old file is longer than the new one on purpose: writing 1038 bytes over it without
        // truncating would leave 3962 old bytes at the end.
        writeFile(path("old.prn"), QByteArray(5000, 'x'));

        QVERIFY(SaveImagePart(*image, path("old.prn"), kReceiptFirst, kReceiptLength));
        QCOMPARE(fileBytes(path("old.prn")), receipt);
    }

    // A snapshot file holds exactly the bytes that were read, where the
    // version text's marker agrees and where it does not; the archive is
    // decoded only when the marker is set and the archive was read.
    void snapshotSaveLengthIsWhatWasRead_data()
    {
        // The marker is the byte stored in the image, "held" is the number of bytes read from the
        // device, and "archive" is the answer expected from the two together.
        QTest::addColumn<int>("marker");
        QTest::addColumn<int>("held");
        QTest::addColumn<bool>("archive");
        QTest::newRow("code 4, digit 4") << 0x34 << kImageSize << true;
        QTest::newRow("code 1, digit 3") << 0x33 << 2048 << false;
        QTest::newRow("code 1, digit 4") << 0x34 << 2048 << false;
        QTest::newRow("code 3, digit 4") << 0x34 << 16384 << false;
        // The whole image was read but the marker says otherwise: the file still gets its full
        // length, yet no archive is reported. The row with 0x34 and 16384 bytes is the opposite
        // case.
        QTest::newRow("code 4, digit 3") << 0x33 << kImageSize << false;
        QTest::newRow("code 2, zero") << 0x00 << 16384 << false;
    }
    void snapshotSaveLengthIsWhatWasRead()
    {
        QFETCH(int, marker);
        QFETCH(int, held);
        QFETCH(bool, archive);
        auto image = std::make_unique<MemoryImage>();
        const QByteArray content = pattern(kImageSize);
        // The pattern has to be copied before the marker is set, or it would overwrite the marker.
        std::copy(content.cbegin(), content.cend(), image->begin());
        (*image)[kFullImageMarkerAddress] = quint8(marker);

        // The length must follow from the bytes held alone; the marker is not even passed in.
        QCOMPARE(SnapshotFileLength(held), held);
        QCOMPARE(SnapshotHoldsArchive(*image, held), archive);
        QVERIFY(SaveSnapshotFile(*image, path("snapshot.bin"), SnapshotFileLength(held)));
        QCOMPARE(fileBytes(path("snapshot.bin")), imageBytes(*image, 0, held));
    }

    void loadsSnapshot_data()
    {
        QTest::addColumn<int>("fileSize");
        QTest::addColumn<bool>("loaded");
        // 2048 bytes is the shortest snapshot accepted; the row with 2047 pins the other side of
        // that limit.
        QTest::newRow("low bank only") << 2048 << true;
        QTest::newRow("version 2 and 3 snapshot") << 16384 << true;
        QTest::newRow("whole image") << kImageSize << true;
        // Surplus bytes are ignored, not refused: of kImageSize + 1 bytes the last one is dropped.
        QTest::newRow("longer than the image") << kImageSize + 1 << true;
        QTest::newRow("one byte short of the low bank") << 2047 << false;
        QTest::newRow("empty") << 0 << false;
    }
    void loadsSnapshot()
    {
        QFETCH(int, fileSize);
        QFETCH(bool, loaded);
        const QByteArray content = pattern(fileSize);
        writeFile(path("snapshot.bin"), content);
        // Filled with zero, not 0xFF, so the 0xFF tail expected below can only come from the load
        // itself.
        auto image = filledImage(0x00);
        const MemoryImage before = *image;

        QCOMPARE(LoadSnapshotFile(*image, path("snapshot.bin")), loaded);
        if (!loaded) {
            QVERIFY(*image == before);
            return;
        }
        const int used = qMin(fileSize, kImageSize);
        QCOMPARE(imageBytes(*image, 0, used), content.left(used));
        // A short snapshot must not leave bytes of the previous image behind it. With a 2048-byte
        // file, everything from address 2048 on reads 0xFF; with a full file this compares two
        // empty arrays.
        QCOMPARE(imageBytes(*image, used, kImageSize - used), QByteArray(kImageSize - used, '\xFF'));
    }

    void failedSaveCreatesNothing_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder does not exist") << QStringLiteral("no-such-folder/part.prn");
        // A plain file where a folder is needed is expected to count as NotFound too, just like a
        // missing folder.
        QTest::newRow("parent is a file") << QStringLiteral("plain-file/part.prn");
    }
    void failedSaveCreatesNothing()
    {
        QFETCH(QString, target);
        writeFile(path("plain-file"), "x");
        auto image = filledImage(0x11);
        FileFailure failure;
        QVERIFY(!SaveImagePart(*image, path(target), kReceiptFirst, kReceiptLength, &failure));
        QCOMPARE(failure.kind, FileFailureKind::NotFound);
        QVERIFY(failure.writing);
        QVERIFY(!QFile::exists(path(target)));
        // The file standing in the folder's place must survive the attempt.
        QCOMPARE(fileBytes(path("plain-file")), QByteArray("x"));
    }

    void saveOntoFolderFails()
    {
        // The inner folder gives "taken" some content, so its loss would be noticed if the save
        // replaced the folder.
        QVERIFY(m_folder->makeFolder("taken/inner"));
        auto image = filledImage(0x11);
        QVERIFY(!SaveImagePart(*image, path("taken"), kReceiptFirst, kReceiptLength));
        QVERIFY(QFileInfo(path("taken/inner")).isDir());
        // Nothing else may appear beside the folder, such as a temporary file from the failed
        // save.
        QCOMPARE(m_folder->entries(), QStringList{"taken"});
    }

    // The sizes of every save of the program, below and above Qt's write
    // buffer of 16 KiB: below it the bytes reach the disk only at the final
    // flush, whose failure must count as much as a failed write.
    void saveSizes_data()
    {
        QTest::addColumn<int>("size");
        QTest::newRow("one byte") << 1;
        QTest::newRow("indicator file") << kIndicatorSlotsLength;
        QTest::newRow("receipt file") << kReceiptLength;
        // One byte less than 16 * 1024, so the whole content still fits in the buffer.
        QTest::newRow("just below the write buffer") << 16383;
        QTest::newRow("snapshot file") << kImageSize;
    }

    void saveFailingMidwayKeepsOldFile_data() { saveSizes_data(); }
    void saveFailingMidwayKeepsOldFile()
    {
        if (!FileSizeLimit::supported())
            QSKIP("this system has no limit on file sizes");
        QFETCH(int, size);
        const QByteArray old = pattern(1000);
        writeFile(path("old.bin"), old);
        FileFailure failure;
        {
            // Smaller than every save, so each one fails at its first byte past it.
            FileSizeLimit limit(0);
            // Without an active limit the save would succeed and the next check would blame the
            // wrong thing.
            QVERIFY(limit.active());
            QVERIFY(!SaveBytesToFile(pattern(size), path("old.bin"), &failure));
        }
        // Hitting the size limit sets EFBIG, not ENOSPC, yet it must be classed as a full disk;
        // the sentence keeps the system's own wording.
        QCOMPARE(failure.kind, FileFailureKind::DiskFull);
        const QString sentence = FileFailureSentence(failure);
        // strerror() returns text in the locale's encoding, hence the conversion before comparing.
        QVERIFY2(sentence.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(sentence));
        QCOMPARE(fileBytes(path("old.bin")), old);
        QCOMPARE(m_folder->entries(), QStringList{"old.bin"});
    }

    // A disk that fills up in the middle of a save cuts a write short; the
    // save still fails with the system's reason, not "Unknown error".
    void saveCutShortSaysWhy()
    {
        if (!FileSizeLimit::supported())
            QSKIP("this system has no limit on file sizes");
        writeFile(path("old.bin"), "old");
        FileFailure failure;
        {
            // Room for the first 100 of 1038 bytes. A write cut short returns a smaller count and
            // sets no errno; the system names the reason only when a further write fails.
            FileSizeLimit limit(100);
            QVERIFY(limit.active());
            QVERIFY(!SaveBytesToFile(pattern(kReceiptLength), path("old.bin"), &failure));
        }
        QCOMPARE(failure.kind, FileFailureKind::DiskFull);
        const QString sentence = FileFailureSentence(failure);
        QVERIFY2(sentence.contains(QString::fromLocal8Bit(std::strerror(EFBIG))), qPrintable(sentence));
        QCOMPARE(fileBytes(path("old.bin")), QByteArray("old"));
        QCOMPARE(m_folder->entries(), QStringList{"old.bin"});
    }

    // A full disk, on a real file system: the save fails with the system's
    // reason, the old file stays whole and no temporary file is left.
    void fullDiskKeepsOldFile_data() { saveSizes_data(); }
    void fullDiskKeepsOldFile()
    {
        QFETCH(int, size);
        SmallFileSystem disk(16);
        // Mounting can be impossible on the machine running the tests, so that skips the row
        // instead of failing it.
        if (!disk.mounted())
            QSKIP(qPrintable("cannot mount a small tmpfs here: " + disk.reason()));
        const QByteArray old = pattern(1000);
        // The old file has to be written before fill() uses up the space that is left.
        writeFile(disk.path("table.txt"), old);
        QVERIFY(disk.fill("filler"));
        FileFailure failure;
        QVERIFY(!SaveBytesToFile(pattern(size), disk.path("table.txt"), &failure));
        QCOMPARE(failure.kind, FileFailureKind::DiskFull);
        QCOMPARE(failure.fileName, disk.path("table.txt"));
        const QString sentence = FileFailureSentence(failure);
        QVERIFY2(sentence.contains(QString::fromLocal8Bit(std::strerror(ENOSPC))), qPrintable(sentence));
        QCOMPARE(fileBytes(disk.path("table.txt")), old);
        // The filler must still be there and no third name may show up, which would be a leftover
        // temporary file.
        QCOMPARE(disk.entries(), (QStringList{"filler", "table.txt"}));
    }

    // Every save goes through the same function: the image parts too.
    void fullDiskKeepsOldImagePart()
    {
        SmallFileSystem disk(16);
        if (!disk.mounted())
            QSKIP(qPrintable("cannot mount a small tmpfs here: " + disk.reason()));
        writeFile(disk.path("receipt.prn"), "old");
        QVERIFY(disk.fill("filler"));
        auto image = filledImage(0x33);
        // Success would mean that this path ignores write errors; the failure details are already
        // covered by the test above.
        QVERIFY(!SaveImagePart(*image, disk.path("receipt.prn"), kReceiptFirst, kReceiptLength));
        QCOMPARE(fileBytes(disk.path("receipt.prn")), QByteArray("old"));
    }

    // A read-only disk refuses a save as the system's permissions would (as
    // root, a folder's mode would not): the old file stays.
    void readOnlyDiskRefusesSave()
    {
        SmallFileSystem disk(16);
        if (!disk.mounted())
            QSKIP(qPrintable("cannot mount a small tmpfs here: " + disk.reason()));
        writeFile(disk.path("receipt.prn"), "old");
        // Comes after writing the old file, which would be impossible on a read-only disk.
        QVERIFY2(disk.makeReadOnly(), qPrintable(disk.reason()));
        auto image = filledImage(0x33);
        FileFailure failure;
        QVERIFY(!SaveImagePart(*image, disk.path("receipt.prn"), kReceiptFirst, kReceiptLength, &failure));
        QCOMPARE(failure.kind, FileFailureKind::NoPermission);
        QVERIFY(failure.writing);
        QCOMPARE(fileBytes(disk.path("receipt.prn")), QByteArray("old"));
    }

    // Only regular files are read or replaced: /dev/zero would fill memory, a
    // FIFO nobody writes would block a load, and a save would put a plain
    // file in a FIFO's place. (No save is tried on a device: run as root, a
    // failure of this rule would replace it.)
    void onlyRegularFiles_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("trySave");
        QTest::newRow("character device") << QStringLiteral("/dev/zero") << false;
        QTest::newRow("FIFO") << QStringLiteral("@fifo") << true;
    }
    void onlyRegularFiles()
    {
        QFETCH(QString, target);
        QFETCH(bool, trySave);
#ifdef _WIN32
        QSKIP("no device files or FIFOs on this system");
#else
        if (target == QLatin1String("@fifo")) {
            target = path("fifo");
            // A pipe needs no special rights to create, unlike a device. encodeName() gives the
            // path in the form the system call expects.
            QVERIFY(::mkfifo(QFile::encodeName(target).constData(), 0600) == 0);
        }
#endif
        auto image = filledImage(0x44);
        FileFailure failure;
        // Opening a pipe for reading normally waits for a writer, so a loader that opened it
        // without looking first would hang here instead of returning false.
        QVERIFY(!LoadImagePart(*image, target, kReceiptFirst, kReceiptLength, &failure));
        QCOMPARE(failure.kind, FileFailureKind::NotRegularFile);
        QVERIFY(!LoadSnapshotFile(*image, target, &failure));
        QCOMPARE(failure.kind, FileFailureKind::NotRegularFile);
        if (trySave) {
            QVERIFY(!SaveImagePart(*image, target, kReceiptFirst, kReceiptLength, &failure));
            QCOMPARE(failure.kind, FileFailureKind::NotRegularFile);
            // The struct was last filled by a load, so a true value here must have been set by
            // this save.
            QVERIFY(failure.writing);
            // The target must still be a pipe; a save that wrote a temporary file and renamed it
            // over the target would turn it into a regular file.
            QVERIFY(!QFileInfo(target).isFile());
        }
        QVERIFY(*image == *filledImage(0x44));
    }
};

// No test needs a window, so the guiless main runs without a display. The class is declared in a
// .cpp file, which is why its moc output is included below.
QTEST_GUILESS_MAIN(ImageFilesTest)
#include "tst_image_files.moc"
