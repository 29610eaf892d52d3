// SPDX-License-Identifier: GPL-3.0-or-later
// Two memory images compared page by page: what each page shows, only where
// both sides hold it.

#include <QtTest>

#include "texts/ParamLists.h"

#include "model/ImageComparison.h"
#include "model/ImageFiles.h"
#include "model/Pages.h"

#include "ScratchFolder.h"

using namespace tamers2;

// Checks CompareImages by comparing pairs of sides derived from one known memory image, where a
// row changes a few bytes or limits what a side holds. The resulting ImageComparison is flattened
// by summary() into one line, so a table row states all expected findings, and an unexpected one
// fails the test too. A side without shared pages and the loading of compared files are tested
// separately, the latter with real files in a scratch folder. The meta-type declarations let sides
// and failure kinds travel through the test tables.
Q_DECLARE_METATYPE(ComparedSide)
Q_DECLARE_METATYPE(FileFailureKind)

namespace {

using Row = QPair<QString, QString>; // a receipt line's text and parameter

// Writes the bytes one after another from the address on. The list is of int so that characters
// and numbers can be mixed; values are cut to eight bits.
void put(MemoryImage &image, int address, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        image[std::size_t(address++)] = quint8(b);
}

// The receipt the encoder makes of these lines and counts.
void storeReceipt(MemoryImage &image, const QVector<Row> &rows, ReceiptCounts counts = {1, 1, 1})
{
    // A page of its own for each call, so nothing of an earlier receipt's grid remains.
    ReceiptPage page;
    // Grid rows count from 1, the vector from 0.
    for (int i = 0; i < rows.size(); ++i) {
        page.grid.setCell(ReceiptCodec::kTextColumn, i + 1, rows.at(i).first);
        page.grid.setCell(ReceiptCodec::kParamColumn, i + 1, rows.at(i).second);
    }
    // The end mark: the last of the print parameters, placed in the row after the last line. For
    // the four lines of kLines that is row 5.
    page.grid.setCell(ReceiptCodec::kParamColumn, int(rows.size()) + 1, PrintParams().constLast());
    // QVERIFY in a helper leaves only this helper when it fails; the failure is recorded, but the
    // caller goes on.
    QVERIFY(page.codec.StorePrintTemplate(image, page.grid, counts, kVersionRefusingNothing));
}

// The parameter's text as the grid holds it, brackets included: param(2) is "<Жир>", as the
// expected summaries show.
QString param(int index) { return PrintParams().at(index); }

// The empty fourth line counts as a line of the receipt; a row below takes it away by moving the
// end mark up.
const QVector<Row> kLines{{"Проба", param(1)}, {"Жир", param(2)}, {"Белок", param(3)}, {"", ""}};

// An instrument's memory with every page known: version text "M4.21", a
// receipt of four lines, indicators Жир, Белок, none, Температура, and an
// archive of fields B and F with three records (15382..15401).
MemoryImage base()
{
    MemoryImage image{};
    // Scattered non-zero bytes in the upper bank, so it is not blank. They go in before the
    // archive, which overwrites those that fall into its place.
    for (std::size_t i = 2048; i < image.size(); i += 97)
        image[i] = quint8(i);
    put(image, kVersionTextFirst, {'M', '4', '.', '2', '1'});
    storeReceipt(image, kLines, {2, 3, 1});
    // Two bytes per indicator, so the four slots take addresses 180 to 187; 76 is the slot that
    // shows no text.
    put(image, kIndicatorSlotsFirst, {84, 0, 96, 0, 76, 0, 80, 0});
    // The archive's descriptor: two fields, their letters, three records, and 2 as the newest slot
    // counted from 0.
    put(image, kArchiveAddress, {2, 'B', 'F', 3, 2});
    // The records follow the five descriptor bytes, five bytes each: 5 + 3 × 5 = 20 bytes, hence
    // 15382 to 15401.
    put(image, kArchiveAddress + 5, {1, 0, 0, 0x40, 0});
    put(image, kArchiveAddress + 10, {2, 0, 0, 0x40, 1});
    put(image, kArchiveAddress + 15, {3, 0, 0, 0x40, 2});
    return image;
}

// A side that holds the entire memory, as a full snapshot does.
ComparedSide whole(const MemoryImage &image) { return SnapshotSide(image, kImageSize); }

// Copies the whole image but declares a single range as held. Bytes outside it are present in the
// image, yet the comparison must go by the held range and not look at them.
ComparedSide pageSide(const MemoryImage &image, const AddressRange &range)
{
    ComparedSide side;
    side.image = image;
    side.held = {range};
    return side;
}

// The reading time is fixed, so the offset is exactly aheadSeconds; a negative value means the
// instrument's clock is behind.
ComparedSide withClock(ComparedSide side, qint64 aheadSeconds)
{
    side.readAt = QDateTime(QDate(2026, 5, 1), QTime(12, 0, 0));
    side.clock = side.readAt.addSecs(aheadSeconds);
    return side;
}

// The default counts are those of base(), so a row that passes only lines differs from it in
// nothing but the lines.
MemoryImage receiptOf(const QVector<Row> &rows, ReceiptCounts counts = {2, 3, 1})
{
    MemoryImage image = base();
    storeReceipt(image, rows, counts);
    return image;
}

// base() with single bytes replaced, given as address and value.
MemoryImage edited(std::initializer_list<std::pair<int, int>> bytes)
{
    MemoryImage image = base();
    for (const auto &[address, value] : bytes)
        image[std::size_t(address)] = quint8(value);
    return image;
}

// Both gives an empty string because a page held by both sides has nothing to report; summary()
// skips it for the same reason.
QString presence(Presence p)
{
    switch (p) {
    case Presence::Both:
        return {};
    case Presence::FirstOnly:
        return QStringLiteral("A only");
    case Presence::SecondOnly:
        return QStringLiteral("B only");
    case Presence::Neither:
        return QStringLiteral("neither");
    }
    return {};
}

// Both ends are inclusive, so a single byte at 40 reads "40..40".
QString ranges(const QVector<AddressRange> &list)
{
    QStringList parts;
    for (const AddressRange &range : list)
        parts << QStringLiteral("%1..%2").arg(range.first).arg(range.last);
    return parts.join(',');
}

// Everything a comparison found, in one short line: what differs and what
// one side lacks; empty when both hold everything and agree.
QString summary(const ImageComparison &c)
{
    // Findings are added in a fixed order: version, clock, receipt, indicators, archive, memory.
    // The expected strings in the table rely on that order.
    QStringList parts;
    const auto lacks = [&parts](const char *page, Presence p) {
        if (p != Presence::Both)
            parts << QStringLiteral("%1 %2").arg(QLatin1String(page), presence(p));
    };
    lacks("version", c.versionText.presence);
    if (c.versionText.differs())
        parts << QStringLiteral("version %1>%2 (%3)")
                     .arg(c.versionText.first, c.versionText.second)
                     .arg(c.versionText.differingBytes);
    // The plus sign has to be added by hand, as a negative number brings its own minus. A missing
    // clock and an offset of zero both stay silent.
    if (c.clock.firstOffset && *c.clock.firstOffset != 0)
        parts << QStringLiteral("clock A%1%2").arg(*c.clock.firstOffset > 0 ? "+" : "").arg(*c.clock.firstOffset);
    if (c.clock.secondOffset && *c.clock.secondOffset != 0)
        parts << QStringLiteral("clock B%1%2").arg(*c.clock.secondOffset > 0 ? "+" : "").arg(*c.clock.secondOffset);
    lacks("receipt", c.receipt.presence);
    for (const ReceiptRowChange &row : c.receipt.rows) {
        // An added line has a place on the second side only and a removed one on the first; a
        // changed line names both, since insertions above it can make the two row numbers differ.
        switch (row.kind) {
        case ReceiptRowChange::Kind::Added:
            // The texts go in together through one arg call, so a percent sign followed by a digit
            // in a receipt line could not be taken for a placeholder.
            parts << QStringLiteral("+%1 %2%3").arg(row.secondRow).arg(row.secondText, row.secondParam);
            break;
        case ReceiptRowChange::Kind::Removed:
            parts << QStringLiteral("-%1 %2%3").arg(row.firstRow).arg(row.firstText, row.firstParam);
            break;
        case ReceiptRowChange::Kind::Changed:
            parts << QStringLiteral("~%1/%2 %3%4>%5%6")
                         .arg(row.firstRow)
                         .arg(row.secondRow)
                         .arg(row.firstText, row.firstParam, row.secondText, row.secondParam);
            break;
        }
    }
    const ReceiptCounts &a = c.receipt.firstCounts, &b = c.receipt.secondCounts;
    // Written as blank lines before, blank lines after, copies, for the first side and then the
    // second.
    if (!(a == b))
        parts << QStringLiteral("counts %1,%2,%3>%4,%5,%6")
                     .arg(a.blankLinesStart)
                     .arg(a.blankLinesEnd)
                     .arg(a.copies)
                     .arg(b.blankLinesStart)
                     .arg(b.blankLinesEnd)
                     .arg(b.copies);
    // The byte count is given only when neither a line nor a count explains the difference, so
    // bytes the page does not show are still reported.
    if (c.receipt.differs() && c.receipt.rows.isEmpty() && a == b)
        parts << QStringLiteral("receipt bytes %1").arg(c.receipt.differingBytes);
    lacks("indicators", c.indicators.presence);
    for (const IndicatorChange &change : c.indicators.changes)
        parts << QStringLiteral("ind%1 %2>%3").arg(change.indicator).arg(change.first, change.second);
    // Likewise for indicators: the bytes differ although the shown names are the same.
    if (c.indicators.differs() && c.indicators.changes.isEmpty())
        parts << QStringLiteral("indicator bytes %1").arg(c.indicators.differingBytes);
    lacks("archive", c.archive.presence);
    if (c.archive.presence == Presence::Both && c.archive.descriptorDiffers())
        parts << QStringLiteral("descriptor");
    // A missing number of differing records is treated here like zero; the next check reports it
    // separately.
    if (c.archive.differingRecords.value_or(0) != 0)
        parts << QStringLiteral("records %1").arg(*c.archive.differingRecords);
    // Both sides have the archive but no number was produced, as when the fields differ and record
    // bytes mean different things.
    if (c.archive.presence == Presence::Both && !c.archive.differingRecords)
        parts << QStringLiteral("records not comparable");
    // Records left out because one side does not hold them entirely; these are no differences.
    if (c.archive.recordsNotCompared != 0)
        parts << QStringLiteral("records unheld %1").arg(c.archive.recordsNotCompared);
    for (const MemoryRegionDifference &region : c.memory.regions)
        parts << QStringLiteral("mem %1..%2:%3")
                     .arg(region.range.first)
                     .arg(region.range.last)
                     .arg(region.differingBytes);
    if (!c.memory.firstOnly.isEmpty())
        parts << QStringLiteral("mem A only %1").arg(ranges(c.memory.firstOnly));
    if (!c.memory.secondOnly.isEmpty())
        parts << QStringLiteral("mem B only %1").arg(ranges(c.memory.secondOnly));
    return parts.join(QStringLiteral("; "));
}

} // namespace

class ImageComparisonTest : public QObject
{
    Q_OBJECT

private slots:
    void pairs_data()
    {
        QTest::addColumn<ComparedSide>("first");
        QTest::addColumn<ComparedSide>("second");
        // Whether the comparison counts as agreement. It is not the same as an empty summary: a
        // page only one side holds is listed but does not break agreement.
        QTest::addColumn<bool>("agree");
        QTest::addColumn<QString>("found");

        const MemoryImage same = base();
        QTest::newRow("identical") << whole(same) << whole(same) << true << "";

        QVector<Row> changed = kLines;
        // Only the text changes, the parameter stays, so the row must appear as one change and not
        // as a removal and an addition.
        changed[1] = {"Жир, %", param(2)};
        QTest::newRow("one receipt row changed")
            << whole(same) << whole(receiptOf(changed)) << false << "~2/2 Жир<Жир>>Жир, %<Жир>";
        // Five lines with the new one last, so the end mark moves to row 6 and the finding is
        // "+5".
        QVector<Row> longer = kLines;
        longer.append(Row{"Спасибо", ""});
        QTest::newRow("a row added at the end") << whole(same) << whole(receiptOf(longer)) << false << "+5 Спасибо";
        // Aligned by content: a line put in at the top shows as that line alone.
        QVector<Row> inserted = kLines;
        inserted.prepend(Row{"ООО Молоко", ""});
        QTest::newRow("a row put in at the top")
            << whole(same) << whole(receiptOf(inserted)) << false << "+1 ООО Молоко";
        // The same pair with the sides swapped: what was added before is now removed.
        QTest::newRow("a row taken out") << whole(receiptOf(inserted)) << whole(same) << false << "-1 ООО Молоко";
        // The end mark one row higher: the last (empty) line is no longer printed.
        QTest::newRow("end mark moved up") << whole(same) << whole(receiptOf(kLines.mid(0, 3))) << false << "-4 ";
        // Start, end and copies all change while the lines are the same, so no row may be listed.
        QTest::newRow("blank lines and copies")
            << whole(same) << whole(receiptOf(kLines, {1, 3, 2})) << false << "counts 2,3,1>1,3,2";
        // The same receipt, a stray byte behind its epilogue.
        QTest::newRow("receipt bytes the page does not show")
            << whole(same) << whole(edited({{1100, 0x55}})) << false << "receipt bytes 1";

        // Address 182 is the second slot, (182 - 180) / 2 + 1 = 2, and 184 the third. The third
        // was empty, so nothing stands before its ">".
        QTest::newRow("indicators") << whole(same) << whole(edited({{182, 104}, {184, 124}})) << false
                                    << "ind2 Белок>Лактоза; ind3 >Вых.сигнал";
        // 77 shows as Температура as 80 does: the bytes differ all the same.
        QTest::newRow("indicator bytes the page does not show")
            << pageSide(same, kIndicatorRange) << pageSide(edited({{186, 77}}), kIndicatorRange) << false
            << "version neither; receipt neither; indicator bytes 1; archive neither";

        // The last of the five version bytes, 2040 to 2044, goes from '1' to '2'.
        QTest::newRow("version text") << whole(same) << whole(edited({{2044, '2'}})) << false
                                      << "version M4.21>M4.22 (1)";

        // The memories are identical; the clock alone breaks the agreement.
        QTest::newRow("clock five minutes ahead")
            << withClock(whole(same), 300) << whole(same) << false << "clock A+300";
        // Two seconds are still listed but tolerated, so the summary is not empty and the sides
        // agree.
        QTest::newRow("clock within the reading") << whole(same) << withClock(whole(same), -2) << true << "clock B-2";
        // A clock beside a page file: the clock and the receipt are compared.
        QTest::newRow("clock behind, beside a page file")
            << pageSide(same, kReceiptRange) << withClock(pageSide(same, kReceiptRange), -3600) << false
            << "version neither; clock B-3600; indicators neither; archive neither";

        // Offset 11 lies in the second record, which takes offsets 10 to 14.
        QTest::newRow("one archive record differs")
            << whole(same) << whole(edited({{kArchiveAddress + 11, 9}})) << false << "records 1";
        // The newest slot goes from 2 to 0, as when a ring wraps, and the first record's first
        // byte changes. Both findings are expected, with one record counted.
        QTest::newRow("a new measurement: newest slot moved")
            << whole(same) << whole(edited({{kArchiveAddress + 4, 0}, {kArchiveAddress + 5, 4}})) << false
            << "descriptor; records 1";
        // The second field letter becomes W, so the records are not matched byte by byte and no
        // number is given.
        QTest::newRow("archive of other fields") << whole(same) << whole(edited({{kArchiveAddress + 2, 'W'}})) << false
                                                 << "descriptor; records not comparable";
        // With FF in the first byte there is no archive on the second side, so all three records
        // of the first count as differing.
        QTest::newRow("an archive against none")
            << whole(same) << whole(edited({{kArchiveAddress, 0xFF}})) << false << "descriptor; records 3";
        // A snapshot that ends inside the ring: its first slot is compared, the others are not.
        QTest::newRow("snapshot ending inside the archive")
            << SnapshotSide(edited({{kArchiveAddress + 5, 7}}), kArchiveAddress + 13) << whole(same) << false
            << "records 1; records unheld 2; mem B only 15402..34815";

        // 3000 and 3015 are 15 apart and share a region with two differing bytes; 3032 is 17 after
        // 3015 and starts a new one. Regions come out by address, so 40 leads although it is given
        // last.
        QTest::newRow("rest of memory: two regions")
            << whole(same) << whole(edited({{3000, 1}, {3015, 1}, {3032, 1}, {40, 1}})) << false
            << "mem 40..40:1; mem 3000..3015:2; mem 3032..3032:1";

        // The gaps in the memory list are the pages, which are reported by name: indicators
        // 180..187, receipt 192..1229, version 2040..2044, archive 15382..15401.
        QTest::newRow("snapshot against page file") << whole(same) << pageSide(same, kReceiptRange) << true
                                                    << "version A only; indicators A only; archive A only; mem A only "
                                                       "0..179,188..191,1230..2039,2045..15381,15402..34815";
        // What only one side holds is listed as above, but the receipt is held by both and
        // differs, so agreement is lost.
        QTest::newRow("snapshot against page file that differs")
            << whole(same) << pageSide(receiptOf(longer), kReceiptRange) << false
            << "version A only; +5 Спасибо; indicators A only; archive A only; mem A only "
               "0..179,188..191,1230..2039,2045..15381,15402..34815";

        // A version code 1 snapshot holds the low bank only; the high bank of
        // the other may hold anything.
        MemoryImage newer = edited({{3000, 1}, {kArchiveAddress + 6, 5}});
        // The low bank ends at 2047, so the changes at 3000 and in the archive have no
        // counterpart. They show up as held by B only, not as differences.
        QTest::newRow("v1 snapshot against v4 snapshot") << SnapshotSide(same, kLowBankSize) << whole(newer) << true
                                                         << "archive B only; mem B only 2048..15381,15402..34815";
        // Done after the row above has been built, which needs the receipt unchanged.
        storeReceipt(newer, changed, {2, 3, 1});
        QTest::newRow("v1 snapshot against v4 snapshot, receipt changed")
            << SnapshotSide(same, kLowBankSize) << whole(newer) << false
            << "~2/2 Жир<Жир>>Жир, %<Жир>; archive B only; mem B only 2048..15381,15402..34815";
    }
    void pairs()
    {
        QFETCH(ComparedSide, first);
        QFETCH(ComparedSide, second);
        QFETCH(bool, agree);
        QFETCH(QString, found);
        const ImageComparison comparison = CompareImages(first, second);
        // The summary is compared first because its failure message says what was found, while
        // agree() gives a bare true or false.
        QCOMPARE(summary(comparison), found);
        QCOMPARE(comparison.agree(), agree);
        // The sides of each row share at least one page, so this must hold even where much is
        // missing.
        QVERIFY(comparison.comparedAnything);
    }

    // Sides that share nothing compare nothing, and say so.
    void nothingShared()
    {
        const MemoryImage image = base();
        // A receipt page against an indicator page: the held ranges do not overlap, although both
        // images are the same.
        const ImageComparison comparison =
            CompareImages(pageSide(image, kReceiptRange), pageSide(image, kIndicatorRange));
        QVERIFY(!comparison.comparedAnything);
        QCOMPARE(comparison.receipt.presence, Presence::FirstOnly);
        QCOMPARE(comparison.indicators.presence, Presence::SecondOnly);
    }

    // Each file holds what its load rule takes: a snapshot its length, a page
    // file its page; a file no load takes is refused.
    void filesHoldWhatTheyLoad_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileFailureKind>("fault");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        const MemoryImage image = base();
        // Cuts out a piece of the image as a file's contents; the QByteArray takes a copy of its
        // own.
        const auto bytes = [&image](int first, int length) {
            return QByteArray(reinterpret_cast<const char *>(image.data()) + first, length);
        };
        QTest::newRow("v1 snapshot") << "a.bin" << bytes(0, 2048) << FileFailureKind::None << 0 << 2047;
        // The upper-case suffix must be recognised as well.
        QTest::newRow("full snapshot") << "a.BIN" << bytes(0, kImageSize) << FileFailureKind::None << 0
                                       << kImageSize - 1;
        QTest::newRow("receipt") << "a.prn" << bytes(kReceiptFirst, kReceiptLength) << FileFailureKind::None
                                 << kReceiptFirst << kReceiptLast;
        // Eight bytes are the four slots of two bytes, so the held range ends at first + 7.
        QTest::newRow("indicators") << "a.ind" << bytes(kIndicatorSlotsFirst, 8) << FileFailureKind::None
                                    << kIndicatorSlotsFirst << kIndicatorSlotsFirst + 7;
        // One byte less than the low bank, the smallest snapshot accepted here. Refused rows carry
        // 0 and 0, which are not looked at.
        QTest::newRow("short snapshot") << "a.bin" << bytes(0, 2047) << FileFailureKind::TooShort << 0 << 0;
        // The length is right, so it is the content that gets this file refused.
        QTest::newRow("foreign receipt") << "a.prn" << QByteArray(kReceiptLength, 'x')
                                         << FileFailureKind::NotWrittenByProgram << 0 << 0;
        // Contents that load as a.bin are refused under another suffix: the name decides which
        // load rule applies.
        QTest::newRow("other suffix") << "a.txt" << bytes(0, 2048) << FileFailureKind::WrongSuffix << 0 << 0;
    }
    void filesHoldWhatTheyLoad()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(FileFailureKind, fault);
        QFETCH(int, first);
        QFETCH(int, last);
        ScratchFolder folder;
        writeFile(folder.path(name), bytes);
        ComparedSide side;
        FileFailure failure;
        // The return value and the failure kind must tell the same story: true goes with None.
        QCOMPARE(LoadComparedFile(folder.path(name), side, &failure), fault == FileFailureKind::None);
        QCOMPARE(failure.kind, fault);
        // After a refusal the side has nothing to check.
        if (fault != FileFailureKind::None)
            return;
        QCOMPARE(side.held.size(), std::size_t(1));
        QCOMPARE(int(side.held.front().first), first);
        QCOMPARE(int(side.held.front().last), last);
        // The file's bytes must lie at their own address in the image, not at its start: a receipt
        // file begins at kReceiptFirst.
        QCOMPARE(QByteArray(reinterpret_cast<const char *>(side.image.data()) + first, bytes.size()), bytes);
        // A file on its own brings no instrument clock, so no offset can be computed from it.
        QVERIFY(!side.clock);
    }
};

// Runs with a core application and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(ImageComparisonTest)
#include "tst_image_comparison.moc"
