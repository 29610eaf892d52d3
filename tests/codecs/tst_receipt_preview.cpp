// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/MemoryMap.h"
#include "model/ReceiptPreview.h"

#include <memory>

using namespace tamers2;

// Checks BuildReceiptPreview, which lays a receipt out as paper lines, together with what feeds
// it: rows read from a grid, and parameter values taken from an archive table or from the example
// set. The data-driven cases pass through rowsOf and are compared line by line with the expected
// paper, blank lines before and after included. The archive cases start further back: archiveImage
// puts raw records into a memory image, ShowMeasurements fills a table from it, and
// ReceiptValuesFromArchive picks the values out of that table. The tests depend on the default
// locale set in initTestCase.
Q_DECLARE_METATYPE(tamers2::ReceiptCounts)

namespace {

const QString kEnd = Text(TextId::PrintEndMark);

// Rows as "text|parameter".
QVector<ReceiptRow> rowsOf(const QStringList &given)
{
    // Each given string needs a bar. Without one indexOf gives -1, and both left(-1) and mid(0)
    // return the whole string, so the text would also land in the parameter.
    QVector<ReceiptRow> rows;
    for (const QString &row : given) {
        const qsizetype bar = row.indexOf(QLatin1Char('|'));
        rows.append({row.left(bar), row.mid(bar + 1)});
    }
    return rows;
}

// The entries are null strings, which QString compares as equal to empty ones, so they match blank
// lines however the preview made them.
QStringList blank(int count) { return QStringList(QVector<QString>(count)); }

ReceiptValues russianExamples() { return ExampleReceiptValues(QLocale(QLocale::Russian, QLocale::Russia)); }

// An all-zero image holding one archive of the given field codes and records.
std::unique_ptr<MemoryImage> archiveImage(const QByteArray &codes, int recordCount, int lastIndex,
                                          const QByteArray &records)
{
    // make_unique value-initialises the image, so whatever the descriptor does not cover stays
    // zero.
    auto image = std::make_unique<MemoryImage>();
    // Layout: number of fields, their codes, number of records, last index, then the slots from 0
    // on. For "BDTFF", 2, 0 that is the byte 5, the five letters, the bytes 2 and 0, then the
    // records. Each count is a single byte.
    const QByteArray descriptor = char(codes.size()) + codes + char(recordCount) + char(lastIndex) + records;
    std::copy(descriptor.cbegin(), descriptor.cend(), image->begin() + kArchiveAddress);
    return image;
}

} // namespace

class ReceiptPreviewTest : public QObject
{
    Q_OBJECT

private slots:
    // ShowMeasurements and ReceiptValuesFromArchive are given no locale, yet the expected texts
    // have a decimal comma, so the default is fixed here instead of depending on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void printsWhatTheInstrumentSends_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<ReceiptCounts>("counts");
        QTest::addColumn<int>("width");
        QTest::addColumn<QStringList>("lines");

        const QString x50(50, QLatin1Char('x'));
        // In order: blank lines before the rows, blank lines after them, copies. The first case
        // below uses 2, 3, 1 so that swapping the first two would show.
        const ReceiptCounts ones{1, 1, 1};
        QTest::newRow("blank lines at start and end") << QStringList{"Молоко|", "|" + kEnd} << ReceiptCounts{2, 3, 1}
                                                      << 32 << blank(2) + QStringList{"Молоко"} + blank(3);
        QTest::newRow("end mark: its text and every row below are left out")
            << QStringList{"A|", "|", "B|", "не печатается|" + kEnd, "C|"} << ones << 32
            << blank(1) + QStringList{"A", "", "B"} + blank(1);
        // The two lines left are the blank one before the rows and the blank one after; the counts
        // still apply when no row prints.
        QTest::newRow("end mark in row 1 prints no line") << QStringList{"A|" + kEnd, "B|"} << ones << 32 << blank(2);
        // Row 1 gives "A" and the 48 empty rows a blank line each; the last blank(1) is the line
        // after the receipt.
        QTest::newRow("without an end mark all 49 rows print")
            << QStringList{"A|"} << ones << 32 << blank(1) + QStringList{"A"} + blank(48) + blank(1);
        QTest::newRow("values follow the text; the name in any case")
            << QStringList{"Жир, %: |<Жир>", "|<белок>", "Т: |<Т.замерзания>", "|" + kEnd} << ones << 32
            << blank(1) + QStringList{"Жир, %: 3,45", "3,12", "Т: -0,52"} + blank(1);
        QTest::newRow("no such parameter: no value")
            << QStringList{"A|<Жыр>", "|" + kEnd} << ones << 32 << blank(1) + QStringList{"A"} + blank(1);
        // The 50 x's must break into exactly two lines, which holds for widths from 25 to 49. The
        // row of y's is exactly as wide as the paper and must not bring an empty line after it.
        for (int width : kPaperWidths) {
            QTest::addRow("wrap at %d", width)
                << QStringList{x50 + "|", QString(width, QLatin1Char('y')) + "|", "|" + kEnd} << ones << width
                << blank(1) + QStringList{x50.left(width), x50.mid(width), QString(width, QLatin1Char('y'))} + blank(1);
        }
        // 30 letters and the four characters of "3,45" make 34, so at width 32 the break falls
        // inside the value: two characters stay and "45" goes to the next line.
        QTest::newRow("a value wraps with its text")
            << QStringList{QString(30, QLatin1Char('z')) + "|<Жир>", "|" + kEnd} << ones << 32
            << blank(1) + QStringList{QString(30, QLatin1Char('z')) + "3,", "45"} + blank(1);
        // The emoji takes two UTF-16 units in a QString but must come out as a single "?", so
        // replacing unit by unit would fail here.
        QTest::newRow("what code page 866 lacks arrives as ?")
            << QStringList{"Ёж № 5 €|", QString::fromUtf8("Ля \U0001F95B|"), "|" + kEnd} << ones << 32
            << blank(1) + QStringList{"Ёж № 5 ?", "Ля ?"} + blank(1);
        // Width 2 proves the column count: tab and 0x01 take one column each, so the four
        // characters fill two lines exactly.
        QTest::newRow("control bytes show as pictures, one column each")
            << QStringList{"a\tb\x01|", "|" + kEnd} << ones << 2
            << blank(1) + QStringList{QString::fromUtf8("a\u2409"), QString::fromUtf8("b\u2401")} + blank(1);
    }
    void printsWhatTheInstrumentSends()
    {
        QFETCH(QStringList, rows);
        QFETCH(ReceiptCounts, counts);
        QFETCH(int, width);
        QFETCH(QStringList, lines);
        const ReceiptPreview preview = BuildReceiptPreview(rowsOf(rows), counts, russianExamples(), width);
        QCOMPARE(preview.lines, lines);
        // Row numbers here count from 1, so 0 means that every row fits.
        QCOMPARE(preview.firstRowNotFitting, 0);
    }

    void copiesAndPrintedLengths()
    {
        // Lengths are taken after the value is put in and before wrapping: "abc" with "3,45" gives
        // 7, and the 40 w's stay 40 although the paper is 32 wide. An empty row that prints has 0,
        // while the end mark's row and those below it have -1.
        const QStringList rows{"abc|<Жир>", "|", QString(40, QLatin1Char('w')) + "|", "x|" + kEnd, "y|"};
        const ReceiptPreview preview = BuildReceiptPreview(rowsOf(rows), {1, 1, 3}, russianExamples(), 32);
        QCOMPARE(preview.copiesLine, QString::fromUtf8("× 3 копии"));
        QCOMPARE(preview.printedLengths, (QVector<int>{7, 0, 40, -1, -1}));
    }

    // The template area holds 31 lines of 30 characters: the 32nd and the
    // rows after it are what the encoder refuses, and they do not print.
    void rowsThatDoNotFitAreLeftOut()
    {
        QStringList rows;
        for (int i = 0; i < ReceiptCodec::kRowCount; ++i)
            rows << QString(30, QLatin1Char(char('a' + i % 26))) + "|";
        const ReceiptPreview preview = BuildReceiptPreview(rowsOf(rows), {2, 2, 1}, russianExamples(), 32);
        // This number counts from 1 while printedLengths counts from 0, so the refused row 32 is
        // entry 31 below.
        QCOMPARE(preview.firstRowNotFitting, 32);
        QCOMPARE(preview.lines.size(), 2 + 31 + 2);
        // Two blank lines come first, so index 32 is row 31, the last that fits; its letter is 'a'
        // + 4, an "e".
        QCOMPARE(preview.lines.at(2 + 30), QString(30, QLatin1Char(char('a' + 30 % 26))));
        QCOMPARE(preview.printedLengths.at(30), 30);
        QCOMPARE(preview.printedLengths.at(31), -1);
    }

    // Fields B D T F F: the F columns are titled "СОМО" and "Плотность".
    // Two records, last index 0: the last row, the newest, is slot 0.
    void valuesFromTheNewestRecord()
    {
        const QByteArray slot0 = QByteArray::fromHex("01"
                                                     "050324"
                                                     "3009"
                                                     "66666e01"
                                                     "00005001"); // 3,45  2,50
        // Slot 1 holds other numbers than slot 0, so reading the wrong slot would fail the
        // comparisons below.
        const QByteArray slot1 = QByteArray::fromHex("02"
                                                     "040324"
                                                     "3009"
                                                     "ffffffff"
                                                     "00000005"); // -1,00 ?
        const auto image = archiveImage("BDTFF", 2, 0, slot0 + slot1);
        TableGrid archive(6, 5);
        QVERIFY(ShowMeasurements(archive, *image, kArchiveAddress));

        const ReceiptValues values = ReceiptValuesFromArchive(archive);
        const QStringList &params = PrintParams();
        // Texts and example flags are parallel lists in the order of PrintParams, so one index
        // serves both.
        const int somo = int(params.indexOf(Text(TextId::PrintSomo)));
        const int density = int(params.indexOf(Text(TextId::PrintDensity)));
        const int fat = int(params.indexOf(Text(TextId::PrintFat)));
        QCOMPARE(values.texts.at(somo), QStringLiteral("3,45"));
        QCOMPARE(values.texts.at(density), QStringLiteral("2,50"));
        QVERIFY(!values.example.at(somo) && !values.example.at(density));
        // No column of this archive is titled for fat, so its example text stays and remains
        // flagged, next to the measured values.
        QCOMPARE(values.texts.at(fat), russianExamples().texts.at(fat));
        QVERIFY(values.example.at(fat));

        const QStringList measured{"С: |<СОМО>", "П: |<Плотность>", "|" + kEnd};
        const ReceiptPreview fromRecord = BuildReceiptPreview(rowsOf(measured), {1, 1, 1}, values, 32);
        QCOMPARE(fromRecord.lines, blank(1) + (QStringList{"С: 3,45", "П: 2,50"}) + blank(1));
        // The flag depends on the rows that print, not on the whole value set: fat is still an
        // example in these values, but no row here asks for it.
        QVERIFY(!fromRecord.showsExample);
        const QStringList withFat{"|<Жир>", "|" + kEnd};
        QVERIFY(BuildReceiptPreview(rowsOf(withFat), {1, 1, 1}, values, 32).showsExample);
    }

    void exampleValuesWithoutRecords()
    {
        const auto image = archiveImage("BDTFF", 0, 0, QByteArray());
        TableGrid archive(6, 5);
        // An archive with no records is still a success for ShowMeasurements; the table just
        // offers no measurement to take.
        QVERIFY(ShowMeasurements(archive, *image, kArchiveAddress));
        const ReceiptValues values = ReceiptValuesFromArchive(archive);
        QCOMPARE(values.texts, russianExamples().texts);
        QCOMPARE(values.example.count(true), PrintParams().size() - 2); // all but entry 0 and the end mark

        // The example set follows the locale as the measurement table does.
        const ReceiptValues english = ExampleReceiptValues(QLocale::c());
        // The locale passed in wins over the Russian default set in initTestCase, hence the point.
        QCOMPARE(english.texts.at(int(PrintParams().indexOf(Text(TextId::PrintFat)))), QStringLiteral("3.45"));
    }

    void rowsFromTheGrid()
    {
        // Row 0 of the grid is not a receipt row: 50 grid rows give 49 receipt rows, with text in
        // column 1 and parameter in column 2. Filling the first and the last shows a shift at
        // either end.
        TableGrid grid(3, 50);
        grid.setCell(1, 1, QStringLiteral("first"));
        grid.setCell(2, 49, kEnd);
        const QVector<ReceiptRow> rows = ReceiptRowsFromGrid(grid);
        QCOMPARE(rows.size(), ReceiptCodec::kRowCount);
        QCOMPARE(rows.first().text, QStringLiteral("first"));
        QCOMPARE(rows.last().param, kEnd);
    }
};

QTEST_GUILESS_MAIN(ReceiptPreviewTest)
#include "tst_receipt_preview.moc"
