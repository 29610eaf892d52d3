// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/ArchiveRecords.h"
#include "model/MemoryMap.h"

#include "history/core/HistoryExport.h"
#include "history/core/MeasurementText.h"

#include "FileSizeLimit.h"
#include "ScratchFolder.h"

#include <memory>

using namespace tamers2;

namespace {

// An all-zero image holding one archive: field count, codes, record count,
// last index, then the record bytes.
std::unique_ptr<MemoryImage> archiveImage(const QByteArray &codes, int recordCount, int lastIndex,
                                          const QByteArray &records, int address = kArchiveAddress)
{
    // Value-initialised, so the bytes outside the descriptor are zero and a read that strays from
    // it gives the same result on each run.
    auto image = std::make_unique<MemoryImage>();
    // Both counts and the last index take one byte each, so 255 is the largest value a caller can
    // pass. "FB" with one 5-byte record gives 1 + 2 + 1 + 1 + 5 = 10 bytes.
    const QByteArray descriptor = char(codes.size()) + codes + char(recordCount) + char(lastIndex) + records;
    // The copy has no bounds check: address plus descriptor length must not exceed the image. The
    // tests at the image end rely on an exact fit, such as 10 bytes at kImageSize - 10.
    std::copy(descriptor.cbegin(), descriptor.cend(), image->begin() + address);
    return image;
}

// The data cells of one row as the grid holds them. Column 0 is left out because it carries the
// row number, which tests check on its own.
QStringList rowCells(const StringGrid &grid, int row)
{
    QStringList cells;
    for (int col = 1; col < grid.colCount(); ++col)
        cells << grid.cell(col, row);
    return cells;
}

// Title cells of row 0 from column `from` to column `to`, both included. The columns may lie
// outside the grid's current column count.
QStringList titles(const StringGrid &grid, int from, int to)
{
    QStringList cells;
    for (int col = from; col <= to; ++col)
        cells << grid.cell(col, 0);
    return cells;
}

// Put into title cells before ShowMeasurements runs: where it is still there afterwards, the call
// left that title alone.
const QString kPriorTitle = QStringLiteral("prior");

// Three slots of "BDTFF": a measurement, one with an invalid date and time, an
// unreadable and an erased value, and an erased slot.
QByteArray tableRecords()
{
    // A slot takes 1 + 3 + 2 + 4 + 4 = 14 bytes, so the literal holds two of them. Its length is
    // passed because the data contains zero bytes, at which a plain C string would end.
    return QByteArray("\x07\x05\x03\x24\x07\x09\x66\x66\x6E\x01\x00\x00\x40\xFD"
                      "\x08\xFF\xFF\xFF\xFF\xFF\x00\x00\x00\x05\xFF\xFF\xFF\xFF",
                      28)
           + QByteArray(14, '\xFF');
}

// The measurement page's saved table of those slots.
QByteArray savedTable()
{
    // Last index 2 of 3 slots puts slot 0 in the first row, so the saved rows follow the order of
    // tableRecords().
    auto image = archiveImage("BDTFF", 3, 2, tableRecords());
    TableGrid grid;
    // ShowMeasurements leaves the corner cell alone, so the row number title must be set here; the
    // texts the reader accepts below begin with it.
    grid.setCell(0, 0, Text(TextId::RowNumberTitle));
    ShowMeasurements(grid, *image, kArchiveAddress);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("t.txt"));
    SaveGridToText(grid, file);
    QFile saved(file);
    // Read back while `dir` still exists, as the folder goes with it on return. A file that can't
    // be opened gives an empty array, which the tests that use the table then fail on.
    return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
}

using CellRows = QList<QStringList>;

} // namespace

// Checks the way of a measurement from instrument memory to text and back: ShowMeasurements
// decodes an archive into a TableGrid, SaveGridToText and GridRowsText write the grid out, and
// ReadMeasurementText turns such a text into records again. The expected cells are written out by
// hand, so a change in decoding, titles or number format shows up as a differing string.
class ArchiveTest : public QObject
{
    Q_OBJECT

private:
    // The folder of the running test function or data row; init() replaces it, so no file carries
    // over to the next.
    std::unique_ptr<ScratchFolder> m_folder;
    QString path(const QString &name) const { return m_folder->path(name); }

private slots:
    // The expected texts use the decimal comma, as in "3,45", which comes from the default locale.
    // Without this line the results would depend on the machine's settings.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }
    void init()
    {
        // Tests that compare entries() with an exact list need a folder that starts out empty. The
        // assignment destroys the previous one.
        m_folder = std::make_unique<ScratchFolder>();
        QVERIFY(m_folder->isValid());
    }

    // Each row gives the field codes, the bytes of one record and the cells expected from them. A
    // trailing B in many rows is a probe: it shows its own byte only if the field before it took
    // the right number of bytes.
    void decodesFields_data()
    {
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QStringList>("cells");
        // Dates are stored day, month, year and times minute first: bytes 07 09 show as 09:07. The
        // four-byte reals agree with a sign and magnitude, low byte first, followed by a signed
        // power of two: 66 66 6E 01 is 0x6E6666 / 2^22 * 2 = 3.45, and four FF bytes round to
        // -1.00.
        QTest::newRow("B D T F F") << QByteArray("BDTFF")
                                   << QByteArray("\x07"
                                                 "\x05\x03\x24"
                                                 "\x07\x09"
                                                 "\x66\x66\x6E\x01"
                                                 "\xFF\xFF\xFF\xFF",
                                                 15)
                                   << QStringList{"7", "05/03/24", "09:07", "3,45", "-1,00"};
        // A word has its low byte first: 34 12 is 0x1234, which is 4660.
        QTest::newRow("byte and word") << QByteArray("BW") << QByteArray("\xFF\x34\x12", 3)
                                       << QStringList{"255", "4660"};
        // Each nibble is written as a decimal number of its own, so 1A gives "1" and "10", shown
        // as 110, and F0 gives 150. Such a day or year does not make the date fail, while a month
        // of 0x0A does.
        QTest::newRow("nibbles above 9") << QByteArray("D") << QByteArray("\x1A\x12\xF0", 3)
                                         << QStringList{"110/12/150"};
        QTest::newRow("latest time") << QByteArray("T") << QByteArray("\x59\x23", 2) << QStringList{"23:59"};
        QTest::newRow("midnight") << QByteArray("T") << QByteArray("\x00\x00", 2) << QStringList{"00:00"};
        // Dates and times that fail still take their bytes.
        QTest::newRow("erased date") << QByteArray("DB") << QByteArray("\xFF\xFF\xFF\x09", 4) << QStringList{"", "9"};
        QTest::newRow("month 13") << QByteArray("DB") << QByteArray("\x01\x13\x24\x09", 4) << QStringList{"", "9"};
        QTest::newRow("month 0") << QByteArray("DB") << QByteArray("\x01\x00\x24\x09", 4) << QStringList{"", "9"};
        QTest::newRow("month 0x0A") << QByteArray("DB") << QByteArray("\x01\x0A\x24\x09", 4) << QStringList{"", "9"};
        QTest::newRow("hour 24") << QByteArray("TB") << QByteArray("\x00\x24\x09", 3) << QStringList{"", "9"};
        QTest::newRow("erased time") << QByteArray("TB") << QByteArray("\xFF\xFF\x09", 3) << QStringList{"", "9"};
        // Unrecognised codes take no bytes: the next field reads the same byte.
        QTest::newRow("unknown code in column 2")
            << QByteArray("BxB") << QByteArray("\x01\x02", 2) << QStringList{"1", "", "2"};
        // Codes are case-sensitive: "f" counts as unknown and takes nothing, so B reads the first
        // byte.
        QTest::newRow("lower-case code") << QByteArray("fB") << QByteArray("\x05", 1) << QStringList{"", "5"};
        // A real that can't be decoded shows "?" but still takes its four bytes, so B finds the 9
        // behind it.
        QTest::newRow("malformed real") << QByteArray("FB") << QByteArray("\x00\x00\x00\x05\x09", 5)
                                        << QStringList{"?", "9"};
        // The three values are 2^-3 = 0.125, rounded to 0,13; -2^-10, which rounds to zero and
        // loses its minus sign; and 2^30 = 1073741824, too large for the two-decimal form and so
        // shown with an exponent.
        QTest::newRow("reals") << QByteArray("FFF")
                               << QByteArray("\x00\x00\x40\xFD"
                                             "\x00\x00\xC0\xF6"
                                             "\x00\x00\x40\x1E",
                                             12)
                               << QStringList{"0,13", "0,00", "1,07374182E09"};
    }
    void decodesFields()
    {
        QFETCH(QByteArray, codes);
        QFETCH(QByteArray, record);
        QFETCH(QStringList, cells);
        auto image = archiveImage(codes, 1, 0, record);
        TableGrid grid;
        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        // A code that isn't recognised still gets its column, so the count is that of the codes
        // plus the row number column.
        QCOMPARE(grid.colCount(), codes.size() + 1);
        QCOMPARE(grid.rowCount(), 2);
        QCOMPARE(grid.cell(0, 1), QStringLiteral("1"));
        QCOMPARE(rowCells(grid, 1), cells);
    }

    // Titles come from two sources: the default titles, which begin at column 2, and the titles
    // that go with the codes D, T and a B in column 1, which take precedence. A cell with neither
    // keeps what it held.
    void writesTitles_data()
    {
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("B D T F F") << QByteArray("BDTFF")
                                   << QStringList{Text(TextId::GroupNumberTitle), Text(TextId::DateTitle),
                                                  Text(TextId::TimeTitle), Text(TextId::Somo), Text(TextId::Density)};
        // A B beyond column 1 doesn't bring the group number title; column 3 keeps its default,
        // Fat.
        QTest::newRow("B in column 3") << QByteArray("FFB")
                                       << QStringList{kPriorTitle, Text(TextId::Temperature), Text(TextId::Fat)};
        QTest::newRow("unknown code in column 2")
            << QByteArray("FxF") << QStringList{kPriorTitle, Text(TextId::Temperature), Text(TextId::Fat)};
        QTest::newRow("time over a default title")
            << QByteArray("TD") << QStringList{Text(TextId::TimeTitle), Text(TextId::DateTitle)};
        // The 15 codes reach past the 12 default titles in columns 2 to 13. Column 14 has no
        // source and keeps the prior title, while column 15 gets its title from the code D.
        QTest::newRow("columns beyond the default titles")
            << QByteArray("FFFFFFFFFFFFFFD")
            << (QStringList{kPriorTitle} + MeasurementColumns() + QStringList{kPriorTitle, Text(TextId::DateTitle)});
    }
    void writesTitles()
    {
        QFETCH(QByteArray, codes);
        QFETCH(QStringList, expected);
        TableGrid grid;
        grid.setCell(0, 0, Text(TextId::RowNumberTitle));
        // Marks as many columns as the longest row of data has codes. They are set before the grid
        // has been widened, as cells outside its current size can be held too.
        for (int col = 1; col <= 15; ++col)
            grid.setCell(col, 0, kPriorTitle);
        // With no records the call still succeeds and writes the titles, so this test needs no
        // record bytes.
        auto image = archiveImage(codes, 0, 0, {});

        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        QCOMPARE(titles(grid, 1, codes.size()), expected);
        QCOMPARE(grid.cell(0, 0), Text(TextId::RowNumberTitle));
        // Default titles beyond the last column are written all the same.
        QCOMPARE(grid.cell(13, 0), Text(TextId::Homogenization));
    }

    // The last index names the newest slot, so the oldest, shown first, is the one after it, with
    // a wrap at the record count: with 5 slots and index 2 the order is 3, 4, 0, 1, 2. An index at
    // or beyond the count starts at slot 0; a plain (5 + 1) mod 5 would start at slot 1 instead.
    void followsRingOrder_data()
    {
        QTest::addColumn<int>("recordCount");
        QTest::addColumn<int>("lastIndex");
        QTest::addColumn<QList<int>>("shownSlots");
        QTest::newRow("L 0") << 5 << 0 << QList<int>{1, 2, 3, 4, 0};
        QTest::newRow("L 2") << 5 << 2 << QList<int>{3, 4, 0, 1, 2};
        QTest::newRow("L 4") << 5 << 4 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("L 5") << 5 << 5 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("L 255") << 5 << 255 << QList<int>{0, 1, 2, 3, 4};
        QTest::newRow("one record") << 1 << 0 << QList<int>{0};
        QTest::newRow("no records") << 0 << 0 << QList<int>{};
    }
    void followsRingOrder()
    {
        QFETCH(int, recordCount);
        QFETCH(int, lastIndex);
        QFETCH(QList<int>, shownSlots);
        QByteArray records;
        // Each slot holds 10 plus its own number, so a shown cell tells which slot it came from.
        for (int slot = 0; slot < recordCount; ++slot)
            records += char(10 + slot);
        auto image = archiveImage("B", recordCount, lastIndex, records);
        // Starts with more rows than any data row needs, so the row count checked below also
        // proves that the grid shrinks.
        TableGrid grid(3, 9);

        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        QCOMPARE(grid.rowCount(), recordCount + 1);
        for (int row = 1; row <= shownSlots.size(); ++row) {
            QCOMPARE(grid.cell(0, row), QString::number(row));
            QCOMPARE(grid.cell(1, row), QString::number(10 + shownSlots.at(row - 1)));
        }
    }

    // A real is shown as a whole number when the title above it has at least three characters and
    // the second is a Latin A, C, N or T. Halves go to the even neighbour: 2.5 gives 2 and 3.5
    // gives 4.
    void wholeNumberTitles_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QByteArray>("real");
        QTest::addColumn<QString>("text");
        QTest::newRow("A, 2.5 to even") << "pAH" << QByteArray("\x00\x00\x50\x01", 4) << "2";
        QTest::newRow("C, 3.5 to even") << "xCx" << QByteArray("\x00\x00\x70\x01", 4) << "4";
        QTest::newRow("N, -2.5 to even") << "xNx" << QByteArray("\x00\x00\xD0\x01", 4) << "-2";
        QTest::newRow("T, 1.5 to even") << "xTx" << QByteArray("\x00\x00\x60\x00", 4) << "2";
        // The value is -1.5 * 2^-2 = -0.375; rounded to zero it must not show as "-0".
        QTest::newRow("small negative shows 0") << "xAx" << QByteArray("\x00\x00\xE0\xFE", 4) << "0";
        // The value is 2^126, which no 64-bit integer can hold, so "?" stands in its place.
        QTest::newRow("beyond 64 bits") << "xAx" << QByteArray("\x00\x00\x40\x7E", 4) << "?";
        QTest::newRow("malformed") << "xAx" << QByteArray("\x00\x00\x00\x05", 4) << "?";
        QTest::newRow("two characters") << "xA" << QByteArray("\x00\x00\x50\x01", 4) << "2,50";
        // The middle letter is the Cyrillic А, which looks the same but is another character, so
        // the usual two decimals stay.
        QTest::newRow("Cyrillic look-alike") << QString::fromUtf8("xАx") << QByteArray("\x00\x00\x50\x01", 4) << "2,50";
        QTest::newRow("lower-case letter") << "xax" << QByteArray("\x00\x00\x50\x01", 4) << "2,50";
        QTest::newRow("first character") << "Axx" << QByteArray("\x00\x00\x50\x01", 4) << "2,50";
    }
    void wholeNumberTitles()
    {
        QFETCH(QString, title);
        QFETCH(QByteArray, real);
        QFETCH(QString, text);
        TableGrid grid;
        // Column 1 is used because an F there has no default title: ShowMeasurements would
        // overwrite a title set in a later default column before the number format is chosen by
        // it.
        grid.setCell(1, 0, title);
        auto image = archiveImage("F", 1, 0, real);
        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        QCOMPARE(grid.cell(1, 1), text);
    }

    // A field count of -1 means that no count is written, since the address itself is outside the
    // image.
    void noArchiveKeepsGrid_data()
    {
        QTest::addColumn<int>("address");
        QTest::addColumn<int>("fieldCount");
        QTest::newRow("field count 0") << kArchiveAddress << 0;
        QTest::newRow("erased memory") << kArchiveAddress << 255;
        QTest::newRow("codes past the image end") << kImageSize - 3 << 5;
        // The field count sits at kImageSize - 3, the one code at - 2 and the record count at - 1,
        // which puts the last index just beyond the end.
        QTest::newRow("last index past the image end") << kImageSize - 3 << 1;
        QTest::newRow("address past the image") << kImageSize << -1;
        QTest::newRow("negative address") << -1 << -1;
    }
    void noArchiveKeepsGrid()
    {
        QFETCH(int, address);
        QFETCH(int, fieldCount);
        auto image = std::make_unique<MemoryImage>();
        // A valid field code everywhere, so the refusal must come from the count or the address
        // and not from codes that happen to be unknown.
        image->fill('B');
        // The guard matters: with an address of -1 or kImageSize this write would be outside the
        // image.
        if (fieldCount >= 0)
            (*image)[address] = quint8(fieldCount);
        TableGrid grid(4, 3, 50, 320);
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 3; ++row)
                grid.setCell(col, row, QStringLiteral("x"));

        // A refusal leaves the size, the column width, the titles and column 0 as they were but
        // still empties the data cells, so old measurements don't stay on show.
        QVERIFY(!ShowMeasurements(grid, *image, address));
        QCOMPARE(grid.colCount(), 4);
        QCOMPARE(grid.rowCount(), 3);
        QCOMPARE(grid.defaultColWidth(), 50);
        QCOMPARE(titles(grid, 0, 3), QStringList(4, "x"));
        QCOMPARE(grid.cell(0, 1), QStringLiteral("x"));
        QCOMPARE(rowCells(grid, 1) + rowCells(grid, 2), QStringList(6, QString()));
    }

    void fieldsPastImageStayEmpty()
    {
        // Slot 0 ends at the last image byte; slots 1 and 2 lie beyond it.
        const int address = kImageSize - 10;
        // The header takes 5 bytes and slot 0 another 5, which fills the last 10 bytes of the
        // image. Last index 255 is beyond the count of 3, so slot 0 is in the first row.
        auto image = archiveImage("FB", 3, 255, QByteArray("\x00\x00\x40\x00\x07", 5), address);
        TableGrid grid;
        QVERIFY(ShowMeasurements(grid, *image, address));
        QCOMPARE(grid.rowCount(), 4);
        QCOMPARE(rowCells(grid, 1), (QStringList{"1,00", "7"}));
        QCOMPARE(rowCells(grid, 2), (QStringList{"", ""}));
        QCOMPARE(rowCells(grid, 3), (QStringList{"", ""}));

        // A field that begins inside the image but ends beyond it.
        auto straddling = archiveImage("BF", 1, 0, QByteArray("\x09\x00\x00", 3), kImageSize - 8);
        QVERIFY(ShowMeasurements(grid, *straddling, kImageSize - 8));
        // The record has 3 bytes left: B takes one, and the real needs four where two remain. The
        // whole field stays empty and is not decoded from part of its bytes.
        QCOMPARE(rowCells(grid, 1), (QStringList{"9", ""}));
    }

    void largestDescriptorStaysInsideImage()
    {
        // 254 date fields of 3 bytes: S = 762 mod 256 = 250, and 255 slots
        // reach far past the image.
        auto image = archiveImage(QByteArray(254, 'D'), 255, 254, {});
        // The records begin at 1 + 254 + 1 + 1 = 257 bytes from the archive address. Filled with
        // 01 from there on, any three bytes inside the image make the valid date 01/01/01.
        std::fill(image->begin() + kArchiveAddress + 257, image->end(), quint8(0x01));
        TableGrid grid;
        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        // 254 is the largest field count taken, as 255 is what erased memory reads as and is
        // refused.
        QCOMPARE(grid.colCount(), 255);
        QCOMPARE(grid.rowCount(), 256);
        QCOMPARE(grid.cell(1, 1), QStringLiteral("01/01/01"));
        QCOMPARE(grid.cell(254, 1), QStringLiteral("01/01/01"));
        // The last row lies past the image even with the shortened slot size: slot 254 begins 254
        // * 250 = 63500 bytes after the first.
        QCOMPARE(grid.cell(1, 255), QString());
    }

    void clearsOnlyDataCells()
    {
        TableGrid grid(3, 3);
        // Goes one column and one row past the grid's 3 by 3, to prove that ClearGrid stops at the
        // current size and leaves cells held outside it.
        for (int col = 0; col < 4; ++col)
            for (int row = 0; row < 4; ++row)
                grid.setCell(col, row, QStringLiteral("x"));
        ClearGrid(grid);
        for (int col = 0; col < 4; ++col) {
            for (int row = 0; row < 4; ++row) {
                const bool data = col >= 1 && col <= 2 && row >= 1 && row <= 2;
                QCOMPARE(grid.cell(col, row), data ? QString() : QStringLiteral("x"));
            }
        }
    }

    void exportsEveryRowAndColumn()
    {
        auto image = archiveImage("BxF", 2, 1,
                                  QByteArray("\x07\x66\x66\x6E\x01"
                                             "\x08\xFF\xFF\xFF\xFF",
                                             10));
        TableGrid grid;
        grid.setCell(0, 0, Text(TextId::RowNumberTitle));
        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        // An older, longer file is put at the target first: if the export overwrote it without
        // replacing it whole, some of the 500 bytes would be left at the end.
        writeFile(path("table.txt"), QByteArray(500, 'z'));

        QVERIFY(SaveGridToText(grid, path("table.txt")));
        // The file is in the Windows Cyrillic code page, with a tab between cells and CRLF after
        // each row, the last included. The column of the unknown code stays as an empty cell,
        // hence the two tabs in a row.
        QCOMPARE(fileBytes(path("table.txt")),
                 QByteArray("\xB9 \xF1\xF2\t\xB9 \xE3\xF0.\t"
                            "\xD2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xE0\t\xC6\xE8\xF0\r\n"
                            "1\t7\t\t3,45\r\n"
                            "2\t8\t\t-1,00\r\n"));
    }

    // A copy of chosen rows: the titles first, then the rows asked for, in the
    // export's own cell and column rule.
    void chosenRowsWithTheTitles()
    {
        auto image = archiveImage("BxF", 3, 2,
                                  QByteArray("\x07\x66\x66\x6E\x01"
                                             "\x08\xFF\xFF\xFF\xFF"
                                             "\x09\x00\x00\x40\xFD",
                                             15));
        TableGrid grid;
        grid.setCell(0, 0, Text(TextId::RowNumberTitle));
        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        // Row 2 is left out, and row 3 keeps its number from the grid instead of being counted
        // anew. The result is a Unicode string; the line end is the caller's choice.
        QCOMPARE(GridRowsText(grid, {0, 1, 3}, QStringLiteral("\n")), QStringLiteral("№ ст\t№ гр.\tТемпература\tЖир\n"
                                                                                     "1\t7\t\t3,45\n"
                                                                                     "3\t9\t\t0,13\n"));
        QCOMPARE(GridRowsText(grid, {0}, QStringLiteral("\r\n")), QStringLiteral("№ ст\t№ гр.\tТемпература\tЖир\r\n"));
    }

    // What the program wrote as the measurement table's text is read back
    // as the cells it showed; anything else is refused at the line that is
    // not the program's.
    void readsTheTableText_data()
    {
        // Each row gives the bytes of a file and either the line it is refused at or the field
        // codes, the cells and the number of records without a valid moment. Cells are expected
        // with a decimal point, though the file has a comma, as RecordCells does not follow the
        // locale set for this test.
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<int>("failedLine"); // 0: read
        QTest::addColumn<QByteArray>("codes");
        QTest::addColumn<CellRows>("cells");
        QTest::addColumn<int>("undated");

        // Two rows, though the saved table has three: the row of the erased slot is not taken up
        // as a record.
        const CellRows shown{{"7", "05/03/24", "09:07", "3.45", "0.13"}, {"8", "", "", "?", "-1.00"}};
        const QByteArray table = savedTable();
        QTest::newRow("measurement page") << table << 0 << QByteArray("BDTFF") << shown << 1;
        QVector<HistoryRow> rows(2);
        rows[0].record = {"BDTFF", tableRecords().left(14)};
        rows[1].record = {"BDTFF", tableRecords().mid(14, 14)};
        QTest::newRow("history export") << HistoryExportBytes(rows, HistoryFormat::Text, QLocale(QLocale::Russian)) << 0
                                        << QByteArray("BDTFF") << shown << 1;
        // The title line alone, line end included. Group number, date and time are known by their
        // titles; with no values to judge by, the other two columns get the code "?".
        QTest::newRow("empty table") << table.left(table.indexOf("\r\n") + 2) << 0 << QByteArray("BDT??") << CellRows()
                                     << 0;
        // The table leaves a date or time the archive's checks refuse empty;
        // a day or minute nibble above 9 it still shows.
        QTest::newRow("invalid dates kept")
            << ToAnsi(QStringLiteral("№ ст\tДата\tВремя\tЖир\r\n1\t\t\t1,50\r\n2\t45/03/24\t12:00\t4,00\r\n"
                                     "3\t110/03/24\t09:110\t5,00\r\n"))
            << 0 << QByteArray("DTF")
            << CellRows{{"", "", "1.50"}, {"45/03/24", "12:00", "4.00"}, {"110/03/24", "09:110", "5.00"}} << 3;
        // A column's code is taken from its cells: nothing but empty cells gives "?", a value with
        // decimals gives F even beside an undecodable "?", and whole numbers give W. With no date
        // field both records count as undated.
        QTest::newRow("? and unknown codes")
            << ToAnsi(QStringLiteral("№ ст\t\tТемпература\tЖир\r\n1\t\t?\t12\r\n2\t\t-0,50\t3\r\n")) << 0
            << QByteArray("?FW") << CellRows{{"", "?", "12"}, {"", "-0.50", "3"}} << 2;

        QTest::newRow("torn last line") << table.chopped(2) << 4 << QByteArray() << CellRows() << 0;
        QTest::newRow("LF line ends") << QByteArray(table).replace("\r\n", "\n") << 1 << QByteArray() << CellRows()
                                      << 0;
        QTest::newRow("CSV") << ToAnsi(QStringLiteral("№ ст;№ гр.;Дата\r\n1;7;05/03/24\r\n")) << 1 << QByteArray()
                             << CellRows() << 0;
        QTest::newRow("other titles") << ToAnsi(QStringLiteral("№ ст\tФамилия\r\n1\tИванов\r\n")) << 1 << QByteArray()
                                      << CellRows() << 0;
        QTest::newRow("UTF-8") << FromAnsi(table).toUtf8() << 1 << QByteArray() << CellRows() << 0;
        QTest::newRow("binary") << QByteArray("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIHDR", 16) << 1 << QByteArray()
                                << CellRows() << 0;
        QTest::newRow("empty file") << QByteArray() << 1 << QByteArray() << CellRows() << 0;
        // Row numbers must run on from 1, so the 3 in the third line, where 2 is due, is refused.
        QTest::newRow("rows out of order")
            << ToAnsi(QStringLiteral("№ ст\t\r\n1\t1,00\r\n3\t2,00\r\n")) << 3 << QByteArray() << CellRows() << 0;
        QTest::newRow("more cells than titles")
            << ToAnsi(QStringLiteral("№ ст\t\r\n1\t1,00\t2,00\r\n")) << 2 << QByteArray() << CellRows() << 0;
        // A word ends at 65535, so 70000 can't have come from an archive.
        QTest::newRow("word out of range")
            << ToAnsi(QStringLiteral("№ ст\t\r\n1\t7\r\n2\t70000\r\n")) << 3 << QByteArray() << CellRows() << 0;
        QTest::newRow("three decimals") << ToAnsi(QStringLiteral("№ ст\t\r\n1\t1,00\r\n2\t1,234\r\n")) << 3
                                        << QByteArray() << CellRows() << 0;
        // The first row makes this a column of reals, and a real always shows something, if need
        // be "?". An empty cell is accepted where the whole column is empty, as in the row with
        // unknown codes above.
        QTest::newRow("empty measured value")
            << ToAnsi(QStringLiteral("№ ст\t\r\n1\t1,00\r\n2\t\r\n")) << 3 << QByteArray() << CellRows() << 0;
        // Date and time cells the table could not have shown, in the third line.
        const QString dated =
            QStringLiteral("№ ст\tДата\tВремя\tЖир\r\n1\t05/03/24\t09:07\t1,00\r\n2\t%1\t%2\t2,00\r\n");
        const QVector<std::pair<QString, QString>> refusedDates{
            {QStringLiteral("hello"), QStringLiteral("09:07")},
            {QStringLiteral("05/03/24"), QStringLiteral("=NOW()")},
            {QStringLiteral("05/03/24"), QStringLiteral("14:07") + QString(5 * 1024 * 1024, QLatin1Char('7'))},
            {QStringLiteral("05/13/24"), QStringLiteral("09:07")},
            {QStringLiteral("05/03/24"), QStringLiteral("24:00")},
            {QStringLiteral("5/3/24"), QStringLiteral("09:07")},
            {QStringLiteral("05/03"), QStringLiteral("09:07")},
            {QStringLiteral("05/03/24"), QStringLiteral("9")},
        };
        // The time is cut to 12 characters for the row's name, or the 5 MiB cell would end up in
        // the test output.
        for (const auto &[date, time] : refusedDates)
            QTest::newRow(qPrintable(QStringLiteral("date %1, time %2").arg(date, time.left(12))))
                << ToAnsi(dated.arg(date, time)) << 3 << QByteArray() << CellRows() << 0;
    }
    void readsTheTableText()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(int, failedLine);
        QFETCH(QByteArray, codes);
        QFETCH(CellRows, cells);
        QFETCH(int, undated);
        const MeasurementTextRead read = ReadMeasurementText(bytes, QStringLiteral("t.txt"));
        if (failedLine > 0) {
            // A refusal hands back no table at all, even when the lines before the failing one
            // were good.
            QVERIFY(!read.table);
            QCOMPARE(read.failure.kind, FileFailureKind::NotWrittenByProgram);
            QCOMPARE(read.failure.content, FileContent::MeasurementTable);
            QCOMPARE(read.failure.line, failedLine);
            QCOMPARE(FileFailureSentence(read.failure),
                     QStringLiteral("t.txt is no measurement table saved by this program: line %1 is not one it writes")
                         .arg(failedLine));
            return;
        }
        QVERIFY2(read.table, qPrintable(FileFailureSentence(read.failure)));
        QCOMPARE(read.table->fieldCodes, codes);
        CellRows got;
        int withoutTime = 0;
        for (const ArchiveRecord &record : read.table->records) {
            got << RecordCells(record);
            // RecordMoment gives nothing for a record whose date or time is absent, erased or
            // impossible, such as day 45, even where the cells still show it.
            withoutTime += RecordMoment(record) ? 0 : 1;
        }
        QCOMPARE(got, cells);
        QCOMPARE(withoutTime, undated);
    }

    // A text beyond what the program would take is refused before it is read as a table.
    void refusesAHugeText()
    {
        // One byte over the limit, the smallest size that must be refused. The failure carries the
        // limit in `needed`, not the size of the text.
        const MeasurementTextRead read = ReadMeasurementText(QByteArray(kMeasurementTextLimit + 1, 'a'), "big.txt");
        QVERIFY(!read.table);
        QCOMPARE(read.failure.kind, FileFailureKind::TooLong);
        QCOMPARE(read.failure.needed, kMeasurementTextLimit);
    }

    void exportsTitleRowOfEmptyArchive()
    {
        auto image = archiveImage("BDTFF", 0, 0, {});
        TableGrid grid;
        grid.setCell(0, 0, Text(TextId::RowNumberTitle));
        QVERIFY(ShowMeasurements(grid, *image, kArchiveAddress));
        QCOMPARE(grid.rowCount(), 1);

        QVERIFY(SaveGridToText(grid, path("empty.txt")));
        // An archive without records still gives a valid file: the title line with its CRLF, the
        // same form the reader accepts above as an empty table.
        QCOMPARE(fileBytes(path("empty.txt")),
                 QByteArray("\xB9 \xF1\xF2\t\xB9 \xE3\xF0.\t\xC4\xE0\xF2\xE0\t\xC2\xF0\xE5\xEC\xFF\t"
                            "\xD1\xCE\xCC\xCE\t\xCF\xEB\xEE\xF2\xED\xEE\xF1\xF2\xFC\r\n"));
    }

    void failedExportLeavesNoFile_data()
    {
        QTest::addColumn<QString>("target");
        QTest::newRow("folder does not exist") << QStringLiteral("no-such-folder/table.txt");
        QTest::newRow("target is a folder") << QStringLiteral("folder");
    }
    // Compares the folder's whole content after the failure, so a temporary file left behind would
    // be noticed as well as a partial export.
    void failedExportLeavesNoFile()
    {
        QFETCH(QString, target);
        QVERIFY(m_folder->makeFolder("folder"));
        TableGrid grid(2, 2);
        grid.setCell(1, 1, QStringLiteral("1"));
        FileFailure failure;
        QVERIFY(!SaveGridToText(grid, path(target), &failure));
        // The two targets must be told apart, as the user is given a different reason for each.
        QCOMPARE(failure.kind,
                 target == QLatin1String("folder") ? FileFailureKind::NotRegularFile : FileFailureKind::NotFound);
        QVERIFY(failure.writing);
        QCOMPARE(m_folder->entries(), QStringList{"folder"});
        QVERIFY(QFileInfo(path("folder")).isDir());
    }

    void exportFailingMidwayKeepsOldFile()
    {
        // The failure is forced through a limit on file size set by the system; where there is
        // none, the test is skipped and does not count as passed.
        if (!FileSizeLimit::supported())
            QSKIP("this system has no limit on file sizes");
        const QByteArray old("an earlier export\r\n");
        writeFile(path("table.txt"), old);
        // A row takes 10 * 10 characters, 9 tabs and CRLF, 111 bytes, so the table comes to about
        // 333000 bytes. The limit of 4096 is met well after writing has begun.
        TableGrid grid(10, 3000);
        for (int row = 0; row < 3000; ++row)
            for (int col = 0; col < 10; ++col)
                grid.setCell(col, row, QStringLiteral("1234567,89"));
        {
            // Kept in a block of its own so that the limit ends before the results are checked.
            FileSizeLimit limit(4096);
            QVERIFY(limit.active());
            QVERIFY(!SaveGridToText(grid, path("table.txt")));
        }
        // The old export must survive byte for byte, and the folder must hold nothing beside it.
        // This rules out writing straight into the target.
        QCOMPARE(fileBytes(path("table.txt")), old);
        QCOMPARE(m_folder->entries(), QStringList{"table.txt"});
    }
};

// No GUI application is created, so the tests run without a display. The .moc include below is
// needed because the Q_OBJECT class is defined in a source file.
QTEST_GUILESS_MAIN(ArchiveTest)
#include "tst_archive.moc"
