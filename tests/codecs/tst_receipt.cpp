// SPDX-License-Identifier: GPL-3.0-or-later
#include <QRandomGenerator>
#include <QtTest>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/MemoryMap.h"
#include "model/Receipt.h"

using namespace tamers2;

// Lets counts_data() carry a ReceiptCounts in a test column and counts() fetch it. The macro has
// to stand outside any namespace.
Q_DECLARE_METATYPE(tamers2::ReceiptCounts)

namespace {

const QString kEnd = Text(TextId::PrintEndMark);
const QString kFat = Text(TextId::PrintFat);
const QString kLactose = Text(TextId::PrintLactose);

// The eight-byte epilogue that the encoder puts after the last line. The count of blank lines at
// the end is its third byte, which is where the decoder looks for it.
QByteArray trailer(int count) { return QByteArray::fromHex("1b64") + char(count) + QByteArray::fromHex("1d56010000"); }

// Does not check the range: the bytes must fit between the address and the end of the image.
void put(MemoryImage &image, int address, const QByteArray &bytes)
{
    std::copy(bytes.begin(), bytes.end(), image.begin() + address);
}

QByteArray bytesAt(const MemoryImage &image, int first, int count)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + first, count);
}

// The rest of the image is zero, including the copies and the blank lines at the start. Lines
// without an epilogue are therefore followed by zeros, and two zeros in a row end the template.
MemoryImage imageWithLines(const QByteArray &lines)
{
    MemoryImage image{};
    put(image, kReceiptLinesFirst, lines);
    return image;
}

// A receipt grid as the window has it: 3 columns, 50 rows, row numbers in column 0.
TableGrid receiptGrid()
{
    // Row 0 is left empty, so a grid row has the same number as the receipt row that an error
    // message names.
    TableGrid grid(3, 50);
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row)
        grid.setCell(0, row, QString::number(row));
    return grid;
}

// Rows 1.. as "text|parameter".
void setRows(StringGrid &grid, const QStringList &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        // Splits at the first bar, so the text itself cannot hold one. An entry without a bar
        // would put the whole string into both columns, as indexOf() then gives -1.
        const qsizetype bar = rows.at(i).indexOf(QLatin1Char('|'));
        grid.setCell(1, i + 1, rows.at(i).left(bar));
        grid.setCell(2, i + 1, rows.at(i).mid(bar + 1));
    }
}

// Rows 1..49 as "text|parameter", empty rows at the end left out.
QStringList shownRows(const StringGrid &grid)
{
    QStringList rows;
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row)
        rows << grid.cell(1, row) + QLatin1Char('|') + grid.cell(2, row);
    // Only the tail is trimmed. An empty row between others is a line of the receipt and stays in
    // the list as "|".
    while (!rows.isEmpty() && rows.constLast() == QLatin1String("|"))
        rows.removeLast();
    return rows;
}

// Lines "L01\r\n", "L02\r\n", ...
QByteArray numberedLines(int count)
{
    QByteArray lines;
    // Two digits keep each line at five bytes, so 60 lines take 300 bytes and stay well inside the
    // template area; the row limit, not the space, is what stops the decoder.
    for (int i = 1; i <= count; ++i)
        lines += QStringLiteral("L%1\r\n").arg(i, 2, 10, QLatin1Char('0')).toLatin1();
    return lines;
}

// The rows those lines show, "L01|", "L02|", ...
QStringList numberedRows(int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << QStringLiteral("L%1|").arg(i, 2, 10, QLatin1Char('0'));
    return rows;
}

} // namespace

// Checks the receipt template in both directions between the instrument's memory and the
// three-column grid. In memory stand the number of copies, a prologue with the blank lines at the
// start, the lines from address 201 on, and an epilogue with the blank lines at the end. A line is
// text, an optional zero byte with a marker code, and CR LF. The table-driven tests pin single
// rules of ShowPrintTemplate() and StorePrintTemplate(); the two random ones run both in turn. A
// codec object keeps the last epilogue count, so tests that decode twice with one codec do so on
// purpose.
class ReceiptTest : public QObject
{
    Q_OBJECT

private slots:
    void freshImage()
    {
        ReceiptCodec codec;
        MemoryImage image{};
        TableGrid grid = receiptGrid();
        // Every row holds old content, so a decoder that only writes the rows it finds would leave
        // some of it showing.
        setRows(grid, QStringList(ReceiptCodec::kRowCount, QStringLiteral("stale|stale")));
        ReceiptCounts counts{7, 7, 7};

        codec.ShowPrintTemplate(image, grid, counts);
        // The first two bytes at 201 are both zero, which ends the template at once: the end mark
        // lands in row 1 and the rows below are emptied. The zero counts come out as 1, the lowest
        // value shown.
        QCOMPARE(shownRows(grid), QStringList{QLatin1Char('|') + kEnd});
        QCOMPARE(counts, (ReceiptCounts{1, 1, 1}));
        QCOMPARE(grid.cell(0, 49), QStringLiteral("49"));

        QVERIFY(codec.StorePrintTemplate(image, grid, counts, 3));
        // The end mark in row 1 means no lines, so the epilogue follows the nine leading bytes
        // directly: 192 to 200, then 201 to 208. The check after this one starts at 209 for that
        // reason.
        QCOMPARE(bytesAt(image, kReceiptFirst, 17), QByteArray::fromHex("01"
                                                                        "1b74111b64010001"
                                                                        "1b64011d56010000"));
        QCOMPARE(bytesAt(image, 209, kReceiptClearLast - 208), QByteArray(kReceiptClearLast - 208, 0));
    }

    void encodeClearsAreaAndTwoBytesBeyond()
    {
        ReceiptCodec codec;
        // Filled with 0xEE instead of zero, so a byte the encoder forgets to clear can be told
        // from one it cleared.
        MemoryImage image;
        image.fill(0xEE);
        const TableGrid grid = receiptGrid();
        // The counts are given as start, end, copies. Copies 4 therefore opens the area, 2 sits in
        // the prologue and 3 in the epilogue.
        QVERIFY(codec.StorePrintTemplate(image, grid, {2, 3, 4}, 255));

        QCOMPARE(image[kReceiptFirst - 1], quint8(0xEE));
        QCOMPARE(bytesAt(image, kReceiptFirst, 9), QByteArray::fromHex("04"
                                                                       "1b74111b64020001"));
        // 49 empty rows, each a bare line end, then the epilogue.
        const int epilogue = kReceiptLinesFirst + 2 * ReceiptCodec::kRowCount;
        QCOMPARE(bytesAt(image, kReceiptLinesFirst, epilogue - kReceiptLinesFirst),
                 QByteArray("\r\n").repeated(ReceiptCodec::kRowCount));
        QCOMPARE(bytesAt(image, epilogue, 8), trailer(3));
        // The length is everything from the byte after the epilogue through kReceiptClearLast,
        // both ends included; the bytes just outside the cleared range must keep 0xEE.
        QCOMPARE(bytesAt(image, epilogue + 8, kReceiptClearLast - epilogue - 7),
                 QByteArray(kReceiptClearLast - epilogue - 7, 0));
        QCOMPARE(image[kReceiptClearLast + 1], quint8(0xEE));
    }

    void decode_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("blankLinesEnd");

        const QString end = QLatin1Char('|') + kEnd;
        // Literals with a zero byte need their length given, or the byte array would end at the
        // zero. Here the marker is 00 07, so the line AB takes six bytes.
        QTest::newRow("text and marker") << QByteArray("AB\0\x07\r\n", 6) + trailer(9) << QStringList{"AB|" + kFat, end}
                                         << 9;
        QTest::newRow("marker only") << QByteArray("\0\x06\r\n", 4) + trailer(9)
                                     << QStringList{"|" + Text(TextId::PrintMeasurement), end} << 9;
        // A CR in any place is dropped, and LF alone ends a line. The last CR LF has nothing
        // before it and still makes an empty row.
        QTest::newRow("CR ignored, LF ends a line")
            << QByteArray("\rA\rB\r\nC\n\r\n") + trailer(9) << QStringList{"AB|", "C|", "|", end} << 9;
        // A line has room for one parameter in the grid. Both markers are taken out of the text,
        // and the second one replaces the first.
        QTest::newRow("later marker wins") << QByteArray("\0\x06X\0\x0c\r\n", 7) + trailer(9)
                                           << QStringList{"X|" + Text(TextId::PrintTemperature), end} << 9;
        QTest::newRow("OEM text") << QByteArray("\x8f\xe0\xa8\xa2\xa5\xe2\r\n") + trailer(9)
                                  << QStringList{QStringLiteral("Привет|"), end} << 9;
        // ESC ends the template even in the middle of a line, and the unfinished BC is dropped.
        // The count is the byte two places after the ESC: here 0x0A is read as 10 and not as a
        // line end.
        QTest::newRow("ESC inside a line") << QByteArray("A\r\nBC\x1b\x64\x0a\n\n") << QStringList{"A|", end} << 10;
        // GS ends the template in the same way, with the count again two places further on: 0x0C
        // is 12.
        QTest::newRow("GS inside a line") << QByteArray("BC\x1d\x56\x0c\n") << QStringList{end} << 12;
        // A marker counts only once its line has ended; without the LF both X and its parameter
        // are dropped.
        QTest::newRow("marker of an unended line") << QByteArray("X\0\x07", 3) + trailer(9) << QStringList{end} << 9;
        // The second zero is the byte that ends the template, and the count is taken two places
        // after that one: past 0x05 to 0x0B, which is 11.
        QTest::newRow("double zero") << QByteArray("A\r\n\0\0\x05\x0b\n", 8) << QStringList{"A|", end} << 11;

        QTest::newRow("48 lines") << numberedLines(48) + trailer(9) << numberedRows(48) + QStringList{end} << 9;
        // 49 lines fill every row: there is no row left for the end mark, and
        // the epilogue after them still gives its count.
        QTest::newRow("49 lines") << numberedLines(49) + trailer(9) << numberedRows(49) << 9;
        // The row limit stops at the start of line 50, where no epilogue
        // stands: the count the codec had (7, from the first decode) stays.
        QTest::newRow("more than 49 lines") << numberedLines(60) + trailer(9) << numberedRows(49) << 7;
    }
    void decode()
    {
        QFETCH(QByteArray, lines);
        ReceiptCodec codec;
        TableGrid grid = receiptGrid();
        ReceiptCounts counts;
        // Gives the codec a count of 7 first. Where the second decode finds no epilogue count, 7
        // is what must remain.
        codec.ShowPrintTemplate(imageWithLines(trailer(7)), grid, counts);
        codec.ShowPrintTemplate(imageWithLines(lines), grid, counts);
        QTEST(shownRows(grid), "rows");
        QTEST(counts.blankLinesEnd, "blankLinesEnd");
    }

    // Codes 6..19 name PrintParams entries 1..14; every other code is skipped.
    // Whatever the decoded row shows, the next encoding reproduces or ends there.
    void markers_data()
    {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("param");

        const TextId named[] = {
            TextId::PrintMeasurement,  TextId::PrintFat,        TextId::PrintProtein,       TextId::PrintDensity,
            TextId::PrintSomo,         TextId::PrintAddedWater, TextId::PrintTemperature,   TextId::PrintLactose,
            TextId::PrintSalts,        TextId::PrintSmo,        TextId::PrintFreezingPoint, TextId::PrintHomogenization,
            TextId::PrintOutputSignal, TextId::PrintEndMark,
        };
        // Zero is left out because a second zero is no marker code but ends the template. Codes 10
        // and 13 are in the list on purpose: after a zero byte they are markers, not LF and CR.
        for (int code : QList<int>{1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,  13, 14,
                                   15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 128, 255}) {
            // The marker code minus 6 is the index in the list above: 13 gives entry 7, lactose. A
            // code outside 6 to 19 leaves the parameter cell empty.
            const QString param = code >= 6 && code <= 19 ? Text(named[code - 6]) : QString();
            QTest::addRow("code %d", code) << code << param;
        }
    }
    void markers()
    {
        QFETCH(int, code);
        QFETCH(QString, param);
        ReceiptCodec codec;
        MemoryImage image = imageWithLines(QByteArray("X\0", 2) + char(code) + "\r\n" + trailer(9));
        TableGrid grid = receiptGrid();
        ReceiptCounts counts;
        codec.ShowPrintTemplate(image, grid, counts);
        QCOMPARE(shownRows(grid), (QStringList{"X|" + param, "|" + kEnd}));

        QVERIFY(codec.StorePrintTemplate(image, grid, counts, 255));
        // Three outcomes are possible. A named code is written back as it was, and an unknown one
        // is lost so that only X and the line end remain. Code 19 is the end mark: it stands in
        // row 1, so the encoder stops there and drops the X as well.
        QByteArray expected = trailer(9);
        if (param != kEnd)
            expected.prepend(!param.isEmpty() ? QByteArray("X\0", 2) + char(code) + "\r\n" : QByteArray("X\r\n"));
        // Takes one byte more than expected, which must be zero: nothing of a longer template may
        // follow the epilogue.
        QCOMPARE(bytesAt(image, kReceiptLinesFirst, int(expected.size()) + 1), expected + '\0');
    }

    // Counts outside 1..15 show clamped, and the next encoding writes what is shown.
    void counts_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<int>("copies");
        QTest::addColumn<ReceiptCounts>("shown");

        // The columns are start, end and copies as they stand in memory, then what is shown in the
        // same order. Anything below 1 becomes 1 and anything above 15 becomes 15.
        QTest::newRow("zero") << 0 << 0 << 0 << ReceiptCounts{1, 1, 1};
        QTest::newRow("above 15") << 16 << 200 << 255 << ReceiptCounts{15, 15, 15};
        QTest::newRow("in range") << 1 << 15 << 7 << ReceiptCounts{1, 15, 7};
    }
    void counts()
    {
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, copies);
        QFETCH(ReceiptCounts, shown);

        ReceiptCodec codec;
        MemoryImage image = imageWithLines(trailer(end));
        image[kReceiptCopiesAddress] = quint8(copies);
        image[198] = quint8(start);
        TableGrid grid = receiptGrid();
        ReceiptCounts counts;
        codec.ShowPrintTemplate(image, grid, counts);
        QCOMPARE(counts, shown);

        QVERIFY(codec.StorePrintTemplate(image, grid, counts, 4));
        QCOMPARE(int(image[kReceiptCopiesAddress]), shown.copies);
        QCOMPARE(int(image[198]), shown.blankLinesStart);
        // The decoded template has its end mark in row 1, so the epilogue starts at the first line
        // address and its count is two bytes further on.
        QCOMPARE(int(image[kReceiptLinesFirst + 2]), shown.blankLinesEnd);
    }

    // Where the bytes hold no end of their own, the scan stops at the end of
    // the template area; the epilogue count then keeps its earlier value (7).
    void decodeStopsAtAreaEnd_data()
    {
        QTest::addColumn<QByteArray>("lines");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("blankLinesEnd");

        // The area runs through kReceiptLast, both ends included. The cases below are sized so
        // that one chosen byte falls exactly on the last address or just after it.
        const int area = kReceiptLast - kReceiptLinesFirst + 1;
        const QString end = QLatin1Char('|') + kEnd;
        // Beyond the area: a line end, a marker and an epilogue that a longer scan would take.
        const QByteArray beyond("\x07\n\x1b\x64\x05", 5);
        // No LF comes within the area, so the line is never finished and gives no row. A scan one
        // or two bytes longer would meet the LF in the extra bytes and show it.
        QTest::newRow("text to the last byte") << QByteArray(area, 'A') + beyond << QStringList{end} << 7;
        // The zero lies on the last byte and its code 0x07 just outside. The code must not be
        // fetched, or the decoder would read past the area.
        QTest::newRow("marker lead on the last byte")
            << QByteArray(area - 1, 'A') + '\0' + beyond << QStringList{end} << 7;
        // 2 + (area - 4) + 2 bytes put 0x64 on the last address and the count 5 just outside. ESC
        // still ends the template, but the count is not read and 7 stays.
        QTest::newRow("epilogue count beyond the area")
            << "A\n" + QByteArray(area - 4, 'A') + "\x1b\x64" + beyond.mid(4) << QStringList{"A|", end} << 7;
        // One filler byte less moves the count onto the last address, where it is read: the limit
        // includes that byte.
        QTest::newRow("epilogue count on the last byte")
            << "A\n" + QByteArray(area - 5, 'A') + "\x1b\x64\x05" << QStringList{"A|", end} << 5;
    }
    void decodeStopsAtAreaEnd()
    {
        QFETCH(QByteArray, lines);
        ReceiptCodec codec;
        TableGrid grid = receiptGrid();
        ReceiptCounts counts;
        codec.ShowPrintTemplate(imageWithLines(trailer(7)), grid, counts);
        QCOMPARE(counts.blankLinesEnd, 7);

        codec.ShowPrintTemplate(imageWithLines(lines), grid, counts);
        QTEST(shownRows(grid), "rows");
        QTEST(counts.blankLinesEnd, "blankLinesEnd");
    }

    void encode_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<int>("version");
        QTest::addColumn<QByteArray>("lines"); // bytes from 201 up to the epilogue
        QTest::addColumn<int>("refusedRow");   // 0 when accepted
        QTest::addColumn<QString>("message");

        const QString end = QLatin1Char('|') + kEnd;
        // An empty row costs a bare CR LF and keeps its place. The row with the end mark is not
        // written, not even its text, and the row after it is ignored.
        QTest::newRow("text, marker, empty row, OEM; end mark ends it")
            << QStringList{"AB|" + kFat, "|", QStringLiteral("При|"), "ignored" + end, "after|"} << 3
            << QByteArray("AB\0\x07\r\n\r\n\x8f\xe0\xa8\r\n", 13) << 0 << QString();
        QTest::newRow("end mark in row 1")
            << QStringList{"X" + end, "Y|" + kFat} << 3 << QByteArray() << 0 << QString();
        // Names are matched without regard to letter case, the end mark included, so the Y row is
        // not written.
        QTest::newRow("names in any letter case")
            << QStringList{"|<жир>", QStringLiteral("|<ВЫХ.СИГНАЛ>"), QStringLiteral("Z|<конец чека>"), "Y|"} << 255
            << QByteArray("\0\x07\r\n\0\x12\r\n", 8) << 0 << QString();
        // Apart from letter case the name must match exactly: missing brackets or a trailing space
        // make it unknown. Such a row is accepted and written as plain text without a marker, not
        // refused.
        QTest::newRow("unknown names give no marker")
            << QStringList{QStringLiteral("A|Жир"), "B|" + kFat + " ", "C|foo", end} << 3
            << QByteArray("A\r\nB\r\nC\r\n") << 0 << QString();
        // The row that the version refuses is already in memory, marker included, when the encoder
        // stops; the epilogue follows it and row 3 is not written. Rows refused for their length
        // or their characters leave no bytes of their own.
        QTest::newRow("version 3 refuses lactose")
            << QStringList{"A|" + kFat, "B|" + kLactose, "C|" + Text(TextId::PrintSalts), end} << 3
            << QByteArray("A\0\x07\r\nB\0\x0d\r\n", 10) << 2 << ParamMissingMessage(kLactose);
        // The message repeats the cell in lower case as it was entered, not the spelling of the
        // parameter list.
        QTest::newRow("refusal names the cell as typed")
            << QStringList{QStringLiteral("|<вых.сигнал>"), end} << 3 << QByteArray("\0\x12\r\n", 4) << 1
            << ParamMissingMessage(QStringLiteral("<вых.сигнал>"));
        QTest::newRow("version 3 takes temperature") << QStringList{"|" + Text(TextId::PrintTemperature), end} << 3
                                                     << QByteArray("\0\x0c\r\n", 4) << 0 << QString();
        QTest::newRow("version 4 takes lactose")
            << QStringList{"|" + kLactose, end} << 4 << QByteArray("\0\x0d\r\n", 4) << 0 << QString();
        QTest::newRow("file save takes everything") << QStringList{"|" + Text(TextId::PrintOutputSignal), end} << 255
                                                    << QByteArray("\0\x12\r\n", 4) << 0 << QString();
    }
    void encode()
    {
        QFETCH(QStringList, rows);
        QFETCH(int, version);
        QFETCH(QByteArray, lines);
        QFETCH(int, refusedRow);

        ReceiptCodec codec;
        MemoryImage image{};
        TableGrid grid = receiptGrid();
        setRows(grid, rows);
        const TableGrid before = grid;
        const EncodeResult result = codec.StorePrintTemplate(image, grid, {5, 6, 2}, quint8(version));

        QCOMPARE(result.ok, refusedRow == 0);
        if (!result.ok) {
            QTEST(result.message, "message");
            QCOMPARE(result.row, refusedRow);
            // A refused parameter points at column 2, the parameter cell. A text that does not fit
            // or holds a control character points at column 1.
            QCOMPARE(result.column, 2);
        }
        // The epilogue is expected after a refusal too, so the image holds a complete, shorter
        // template in either case.
        const QByteArray expected = lines + trailer(6);
        QCOMPARE(bytesAt(image, kReceiptLinesFirst, int(expected.size()) + 1), expected + '\0');
        QCOMPARE(bytesAt(image, kReceiptFirst, 9), QByteArray::fromHex("02"
                                                                       "1b74111b64050001"));
        QCOMPARE(shownRows(grid), shownRows(before));
    }

    // Ten rows of 100 bytes leave 21 bytes for row 11 before the epilogue
    // must end on the area's last byte.
    void fit_data()
    {
        QTest::addColumn<QStringList>("tail"); // rows from 11 on
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("refusedRow");
        QTest::addColumn<int>("epilogue");

        const QString end = QLatin1Char('|') + kEnd;
        const auto text = [](int length) { return QString(length, QLatin1Char('y')); };
        // 19 characters and CR LF make 21 bytes, so the epilogue starts at 1201 + 21 = 1222 and
        // ends at 1229.
        QTest::newRow("fits exactly") << QStringList{text(19) + "|", end} << 3 << 0 << 1222;
        // A marker costs two bytes, which leaves 17 characters: 17 + 2 + 2 = 21.
        QTest::newRow("with marker fits exactly") << QStringList{text(17) + "|" + kFat, end} << 3 << 0 << 1222;
        // 20 + 2 = 22 bytes are one too many. Nothing of row 11 is written, not even a part, and
        // the epilogue stands at 1201, right after row 10.
        QTest::newRow("one byte too long") << QStringList{text(20) + "|", end} << 3 << 11 << 1201;
        QTest::newRow("marker makes it too long") << QStringList{text(18) + "|" + kFat, end} << 3 << 11 << 1201;
        // An empty row still needs two bytes for its line end, and none are left after row 11.
        QTest::newRow("a full area leaves no room for an empty row")
            << QStringList{text(19) + "|", "|", end} << 255 << 12 << 1222;
        QTest::newRow("the end-mark row's text takes no room") << QStringList{text(2000) + end} << 3 << 0 << 1201;
        // Version 3 would refuse lactose as well. The space is checked first, so the message is
        // about the fit and the row is not in memory.
        QTest::newRow("too long before the version gate")
            << QStringList{text(20) + "|" + kLactose, end} << 3 << 11 << 1201;
    }
    void fit()
    {
        QFETCH(QStringList, tail);
        QFETCH(int, version);
        QFETCH(int, refusedRow);
        QFETCH(int, epilogue);

        ReceiptCodec codec;
        MemoryImage image{};
        TableGrid grid = receiptGrid();
        // 98 characters and CR LF make the 100 bytes of each leading row, which puts row 11 at 201
        // + 1000 = 1201.
        setRows(grid, QStringList(10, QString(98, QLatin1Char('x')) + "|") + tail);
        const EncodeResult result = codec.StorePrintTemplate(image, grid, {1, 4, 1}, quint8(version));

        QCOMPARE(result.ok, refusedRow == 0);
        if (!result.ok) {
            QCOMPARE(result.message, Text(TextId::TemplateDoesNotFit) + QString::number(refusedRow));
            QCOMPARE(result.message,
                     QStringLiteral("Шаблон чека не помещается в память прибора, строка %1").arg(refusedRow));
            QCOMPARE(result.row, refusedRow);
            QCOMPARE(result.column, 1);
        }
        // Starts two bytes early to show that a complete line end stands right before the
        // epilogue.
        QCOMPARE(bytesAt(image, epilogue - 2, 10), "\r\n" + trailer(4));
        QCOMPARE(bytesAt(image, epilogue + 8, kReceiptClearLast - epilogue - 7),
                 QByteArray(kReceiptClearLast - epilogue - 7, 0));
    }

    // Templates that fit, with texts that survive code page 866 and hold no
    // byte the decoder treats as structure, come back row for row.
    void roundTrip()
    {
        QString alphabet;
        for (int b = 1; b < 256; ++b) {
            // These four bytes end a line, vanish or end the template on decoding; zero, which
            // leads a marker, is left out by starting at 1.
            if (b != 0x0A && b != 0x0D && b != 0x1B && b != 0x1D)
                alphabet += FromOem(QByteArray(1, char(b)));
        }
        QVERIFY(FitsOem(alphabet));

        const QStringList &params = PrintParams();
        const int endMark = int(params.size()) - 1;
        // The eight bytes taken off are the epilogue, which has to fit in the area after the last
        // line.
        const int lineRoom = kReceiptLast - kReceiptLinesFirst + 1 - 8;
        // A fixed seed gives the same grids on every run, so a failing round can be repeated.
        QRandomGenerator random(20240611);
        for (int round = 0; round < 300; ++round) {
            TableGrid grid = receiptGrid();
            QStringList expected;
            // The upper bound of bounded() is not included, so the end mark falls in rows 1 to 49.
            int endRow = random.bounded(1, ReceiptCodec::kRowCount + 1);
            const int maxLength = random.bounded(1, 60);
            int used = 0;
            for (int row = 1; row < endRow; ++row) {
                // Stays below the index of the end mark, which is the last entry; an early end
                // mark would cut off the rows after it. Entry 0 means no parameter.
                const int k = random.bounded(endMark);
                // What the text may take after the marker, if there is one, and the line end are
                // paid for. With 30 bytes free and a marker, 26 characters remain.
                const int room = lineRoom - used - (k > 0 ? 2 : 0) - 2;
                if (room < 0) {
                    endRow = row; // the template is full: end it here
                    break;
                }
                QString text;
                for (int n = std::min(random.bounded(maxLength), room); n > 0; --n)
                    text += alphabet.at(random.bounded(int(alphabet.size())));
                // Characters can be counted as bytes here because each one in the alphabet comes
                // from a single byte of the code page.
                used += int(text.size()) + (k > 0 ? 2 : 0) + 2;
                grid.setCell(1, row, text);
                // Half of the names are entered in lower case, while the expected row has the
                // spelling of the list: the decoder rebuilds the name from the marker code.
                grid.setCell(2, row, random.bounded(2) ? params.at(k).toLower() : params.at(k));
                expected << text + QLatin1Char('|') + params.at(k);
            }
            grid.setCell(1, endRow, QStringLiteral("dropped"));
            grid.setCell(2, endRow, kEnd);
            expected << QLatin1Char('|') + kEnd;
            // Text below the end mark must not reach memory; if it did, the rows read back would
            // differ from the expected ones.
            for (int row = endRow + 1; row <= ReceiptCodec::kRowCount; ++row)
                grid.setCell(1, row, QStringLiteral("below"));
            const ReceiptCounts counts{random.bounded(1, 16), random.bounded(1, 16), random.bounded(1, 16)};

            MemoryImage image{};
            // Encoder and decoder are separate objects, so the count read back can only come from
            // the image.
            QVERIFY(ReceiptCodec().StorePrintTemplate(image, grid, counts, 255));
            TableGrid back = receiptGrid();
            ReceiptCounts backCounts;
            ReceiptCodec().ShowPrintTemplate(image, back, backCounts);
            QCOMPARE(shownRows(back), expected);
            QCOMPARE(backCounts, counts);
        }
    }

    // Whatever the encoder writes reads back as the same template: encode,
    // decode and encode again give the same bytes, or the first encode
    // refuses. Grids of every kind: with and without an end mark (all 49
    // rows then), texts with control characters, characters outside code
    // page 866, names in other letter case or none of the list, too long.
    void encodeDecodeEncodeIsTheIdentity()
    {
        // Mixes plain text, the characters that break a template, other control characters and two
        // that code page 866 does not have.
        QString characters = QStringLiteral("ab Z09?<>|\t\x0e\x0c\x01\x7f€✓\r\n\x1b\x1d");
        characters += QChar(0);
        for (int b = 0x80; b < 0x100; b += 7)
            characters += FromOem(QByteArray(1, char(b)));
        QStringList names = PrintParams();
        // A known name in lower case, one without its brackets and one that is not in the list at
        // all: the last two leave no marker.
        names << QStringLiteral("<жир>") << QStringLiteral("Жир") << QStringLiteral("x");
        const int endMark = int(PrintParams().size()) - 1;

        QRandomGenerator random(20261216);
        int refused = 0;
        int withoutEnd = 0;
        for (int round = 0; round < 400; ++round) {
            TableGrid grid = receiptGrid();
            // In every third round texts have at most 6 characters. A row then takes no more than
            // 10 bytes, and 49 of them fit without an end mark; longer texts often fill the area.
            const int maxLength = random.bounded(1, round % 3 == 0 ? 8 : 40);
            const bool controls = random.bounded(4) == 0;
            bool hasEnd = false;
            for (int row = 1; row <= ReceiptCodec::kRowCount; ++row) {
                QString text;
                for (int n = random.bounded(maxLength); n > 0; --n) {
                    const int pick = random.bounded(int(characters.size()));
                    const QChar c = characters.at(pick);
                    // Without this replacement nearly every grid would be refused for a control
                    // character, and few would get as far as the comparison.
                    text += (controls || !BreaksReceiptTemplate(c)) ? c : QLatin1Char('c');
                }
                // The end mark rarely, so that many grids have none.
                int k = random.bounded(int(names.size()));
                // The end mark is drawn once in 18 and kept once in 8 of those, that is about once
                // in 144 rows, so roughly seven grids in ten have none.
                if (k == endMark && random.bounded(8) != 0)
                    k = 0;
                hasEnd = hasEnd || k == endMark;
                grid.setCell(1, row, text);
                grid.setCell(2, row, names.at(k));
            }
            const ReceiptCounts counts{random.bounded(1, 16), random.bounded(1, 16), random.bounded(1, 16)};

            MemoryImage first{};
            // Version 255 accepts the parameters, so a refusal here comes from the length or from
            // a control character. There is nothing to read back then.
            if (!ReceiptCodec().StorePrintTemplate(first, grid, counts, 255)) {
                ++refused;
                continue;
            }
            withoutEnd += hasEnd ? 0 : 1;
            ReceiptCodec codec;
            TableGrid back = receiptGrid();
            ReceiptCounts backCounts;
            codec.ShowPrintTemplate(first, back, backCounts);
            QCOMPARE(backCounts, counts);
            MemoryImage second{};
            QVERIFY(codec.StorePrintTemplate(second, back, backCounts, 255));
            // Bytes are compared, not grids, because the second grid may differ from the first: an
            // unknown name has come back as an empty cell. The compared range takes in the copies
            // and the prologue as well as the lines.
            QVERIFY2(bytesAt(first, kReceiptFirst, kReceiptLength) == bytesAt(second, kReceiptFirst, kReceiptLength),
                     qPrintable(QStringLiteral("round %1").arg(round)));
        }
        // Both kinds were tried, and most grids were taken.
        QVERIFY2(withoutEnd > 50, qPrintable(QString::number(withoutEnd)));
        // Guards against a test that passes without testing: with too few refusals the limits are
        // not reached, with too many hardly any round gets to the comparison.
        QVERIFY2(refused > 20 && refused < 300, qPrintable(QString::number(refused)));
    }

    // The template of the tool's own encoder without an end mark: one line
    // and 48 empty ones, 4 blank lines at the end. It reads back whole.
    void fortyNineLinesWithoutEndMarkReadBack()
    {
        TableGrid grid = receiptGrid();
        grid.setCell(1, 1, QStringLiteral("x"));
        MemoryImage image{};
        QVERIFY(ReceiptCodec().StorePrintTemplate(image, grid, {1, 4, 1}, 255));
        // The x takes three bytes with its line end and the 48 empty rows two each: 201 + 3 + 96 =
        // 300.
        const int epilogue = kReceiptLinesFirst + 3 + 48 * 2;
        QCOMPARE(bytesAt(image, epilogue - 2, 10), "\r\n" + trailer(4));

        ReceiptCodec codec;
        TableGrid back = receiptGrid();
        ReceiptCounts counts;
        codec.ShowPrintTemplate(image, back, counts);
        // The 48 empty rows are trimmed by shownRows(), so the check of row 49 after this one
        // makes sure that no end mark was put there.
        QCOMPARE(shownRows(back), QStringList{"x|"});
        QCOMPARE(back.cell(2, 49), QString());
        QCOMPARE(counts.blankLinesEnd, 4);
    }

    void controlCharactersAreRefused_data()
    {
        QTest::addColumn<QString>("text");
        // Each character is put in the middle of a text, where the decoder would take it for
        // structure: the characters after it would be lost or moved to another row.
        for (const char c : {'\0', '\n', '\r', '\x1b', '\x1d'})
            QTest::addRow("0x%02x", c) << QStringLiteral("ab") + QChar(ushort(c)) + QStringLiteral("cd");
    }
    void controlCharactersAreRefused()
    {
        QFETCH(QString, text);
        TableGrid grid = receiptGrid();
        grid.setCell(1, 1, QStringLiteral("ok"));
        grid.setCell(1, 2, text);
        grid.setCell(2, 3, kEnd);
        MemoryImage image{};
        // Version 255 and a short text rule out the other reasons for a refusal.
        const EncodeResult result = ReceiptCodec().StorePrintTemplate(image, grid, {1, 1, 1}, 255);
        QVERIFY(!result);
        QCOMPARE(result.row, 2);
        QCOMPARE(result.column, 1);
        QCOMPARE(result.message, Text(TextId::TemplateControlChar).arg(2));
        // Rows above it are there, followed by the epilogue.
        QCOMPARE(bytesAt(image, kReceiptLinesFirst, 14), "ok\r\n" + trailer(1) + QByteArray(2, 0));
    }
};

QTEST_GUILESS_MAIN(ReceiptTest)
#include "tst_receipt.moc"
