// SPDX-License-Identifier: GPL-3.0-or-later
// Opening a receipt or indicator file takes only what the program could have
// written, and which commands stay live while a transfer runs.

#include <QRandomGenerator>
#include <QtTest>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/PageEdits.h"
#include "model/PageFiles.h"
#include "model/Pages.h"
#include "model/WriteConfirmation.h"

#include "ScratchFolder.h"

using namespace tamers2;

// Exercises the page logic around files and edits without a window. Encoded pages are written to a
// scratch folder, whole or damaged, and loaded into an image with a known pattern, so both a wrong
// refusal and a stray write show. The remaining tests cover finding the receipt's end row,
// tracking unsaved edits, choosing which pages to ask about before their content is replaced, and
// the question put before a write. The metatype declarations let the two enums travel through
// QtTest's data columns.
Q_DECLARE_METATYPE(Page)
Q_DECLARE_METATYPE(FileFailureKind)

namespace {

// The bytes the encoder writes for a page as a fresh window holds it.
QByteArray EncodedSlice(Page page)
{
    // Encoding into an empty image and cutting out the page's range gives exactly the bytes a file
    // would hold. Any page other than Print is encoded as indicators, so call this only with Print
    // or ExtInd. The result is a copy and outlives the local image.
    MemoryImage image{};
    if (page == Page::Print)
        ReencodeReceipt(image, kVersionRefusingNothing);
    else
        ReencodeIndicators(image, kVersionRefusingNothing);
    const AddressRange range = PageFileOf(page)->range;
    return QByteArray(reinterpret_cast<const char *>(image.data()) + range.first, range.length());
}

MemoryImage Marked()
{
    // Neighbouring bytes differ by 7 and the pattern repeats only after 256 bytes, because 7 is
    // odd. Bytes written to a wrong place therefore stand out: address 192 holds 1344 mod 256 =
    // 64, address 193 holds 71.
    MemoryImage image{};
    for (std::size_t i = 0; i < image.size(); ++i)
        image[i] = quint8(i * 7);
    return image;
}

} // namespace

class PageFilesTest : public QObject
{
    Q_OBJECT

private slots:
    void refusedFilesChangeNothing_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<FileFailureKind>("fault");
        QByteArray random(kReceiptLength, '\0');
        // The fixed seed gives the same bytes on each run, so a failing row can be repeated.
        QRandomGenerator generator(12);
        for (char &byte : random)
            byte = char(generator.bounded(256));
        const QByteArray receipt = EncodedSlice(Page::Print);
        QByteArray noCount = receipt;
        noCount[6] = '\0'; // ESC d 0: no count the spin box can hold
        QByteArray strayIndicator = EncodedSlice(Page::ExtInd);
        strayIndicator[2] = char(81); // 81 lies between two entries
        QByteArray pastLastIndicator = EncodedSlice(Page::ExtInd);
        // Entry n is stored as 80 + 4 * n, counted from 0, so the list's size gives the first
        // value without an entry. The sum has to stay below 256 to fit the byte, which holds for
        // up to 43 entries.
        pastLastIndicator[6] = char(80 + 4 * IndicatorParams().size());

        // Both names hold the same kind; they only make the rows readable. The test tells receipt
        // from indicators by the failure's content field.
        const FileFailureKind notReceipt = FileFailureKind::NotWrittenByProgram;
        const FileFailureKind notIndicators = FileFailureKind::NotWrittenByProgram;
        QTest::newRow("random receipt") << Page::Print << "t.prn" << random << notReceipt;
        QTest::newRow("all FF receipt") << Page::Print << "t.prn" << QByteArray(kReceiptLength, '\xFF') << notReceipt;
        QTest::newRow("blank count 0") << Page::Print << "t.prn" << noCount << notReceipt;
        QTest::newRow("short receipt") << Page::Print << "t.prn" << receipt.left(100) << FileFailureKind::TooShort;
        // A receipt is longer than the eight bytes an indicator file needs, so it passes the
        // length check and is refused for its content. The reverse case, eight bytes offered as a
        // receipt, already fails on length.
        QTest::newRow("receipt named ind") << Page::ExtInd << "t.ind" << receipt << notIndicators;
        QTest::newRow("random indicators") << Page::ExtInd << "t.ind" << random.left(8) << notIndicators;
        QTest::newRow("all FF indicators") << Page::ExtInd << "t.ind" << QByteArray(8, '\xFF') << notIndicators;
        QTest::newRow("between entries") << Page::ExtInd << "t.ind" << strayIndicator << notIndicators;
        QTest::newRow("past the last entry") << Page::ExtInd << "t.ind" << pastLastIndicator << notIndicators;
        QTest::newRow("indicators named prn")
            << Page::Print << "t.prn" << EncodedSlice(Page::ExtInd) << FileFailureKind::TooShort;
        // The content is a valid receipt, so only the suffix can cause this refusal.
        QTest::newRow("wrong suffix") << Page::Print << "t.bin" << receipt << FileFailureKind::WrongSuffix;
    }
    void refusedFilesChangeNothing()
    {
        QFETCH(Page, page);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(FileFailureKind, fault);
        ScratchFolder folder;
        writeFile(folder.path(name), bytes);
        MemoryImage image = Marked();
        const FileFailure result = LoadPageFile(image, page, folder.path(name));
        QCOMPARE(result.kind, fault);
        // A refused file must leave the image untouched as a whole, not just outside the page's
        // range; a loader that copied first and checked afterwards would fail here.
        QVERIFY(image == Marked());
        QCOMPARE(result.fileName, folder.path(name));
        // The content field is compared only for this kind, as the other failures concern the name
        // or the length and not what the bytes mean.
        if (fault == FileFailureKind::NotWrittenByProgram)
            QCOMPARE(result.content, page == Page::Print ? FileContent::Receipt : FileContent::Indicators);
        const QString sentence = FileFailureSentence(result);
        QVERIFY2(sentence.contains(folder.path(name)), qPrintable(sentence));
        QVERIFY(FileFailureMessage(result).startsWith(Text(TextId::FileReadError) + '\n'));
    }

    // Everything the encoder writes is taken back: every count, every entry
    // and no selection.
    void encodedFilesAreTaken()
    {
        ScratchFolder folder;
        for (int count = kReceiptCountMin; count <= kReceiptCountMax; ++count) {
            QByteArray receipt = EncodedSlice(Page::Print);
            receipt[6] = char(count);
            writeFile(folder.path("t.prn"), receipt);
            // A new pattern for each count, so that bytes left by the previous round cannot make a
            // failed copy look right.
            MemoryImage image = Marked();
            QVERIFY(!LoadPageFile(image, Page::Print, folder.path("t.prn")).failed());
            QVERIFY(std::equal(receipt.cbegin(), receipt.cend(), image.begin() + kReceiptFirst));
        }
        QByteArray indicators;
        // Four words, low byte first, fill the eight bytes of the slots: 76 lies one step below
        // the first entry at 80, then come the first entry, the last one and entry 5 at 100.
        for (int word : {76, 80, 80 + 4 * (int(IndicatorParams().size()) - 1), 100})
            indicators.append(char(word)).append('\0');
        // The upper-case suffix checks that the comparison of suffixes ignores case.
        writeFile(folder.path("t.IND"), indicators);
        MemoryImage image = Marked();
        QVERIFY(!LoadPageFile(image, Page::ExtInd, folder.path("t.IND")).failed());
        QVERIFY(std::equal(indicators.cbegin(), indicators.cend(), image.begin() + kIndicatorSlotsFirst));
    }

    void endRowIsTheFirstEndMark()
    {
        ReceiptPage page;
        // Without an end mark the result is 0, which cannot be mistaken for a line because row 0
        // holds the column titles.
        QCOMPARE(ReceiptEndRow(page.grid), 0);
        page.grid.setCell(ReceiptCodec::kParamColumn, 9, Text(TextId::PrintEndMark).toUpper());
        // Set after the mark in row 9 but above it: the topmost mark counts, not the one entered
        // first.
        page.grid.setCell(ReceiptCodec::kParamColumn, 4, Text(TextId::PrintEndMark));
        QCOMPARE(ReceiptEndRow(page.grid), 4);
    }

    // A page knows when it differs from what it last took or kept, and holds
    // something once anything was taken or edited.
    void pageEdits()
    {
        PageEdits edits;
        const QStringList fresh{"", "", "1"};
        // Sets the state later ones are compared with. Being dirty is a comparison and not a flag
        // that sticks, so typing the old content back makes the page clean again.
        edits.begin(fresh);
        QVERIFY(!edits.dirty() && !edits.holdsSomething());
        edits.changed({"a", "", "1"});
        QVERIFY(edits.dirty() && edits.holdsSomething());
        edits.changed(fresh); // undone by hand
        QVERIFY(!edits.dirty() && !edits.holdsSomething());

        // Taking a file makes its content the new reference: the page is clean, yet it holds
        // something. The file's bytes stay available only while the page still shows what they
        // gave.
        edits.taken({"b", "", "2"}, QByteArray("file"));
        QVERIFY(!edits.dirty() && edits.holdsSomething());
        QCOMPARE(edits.unchangedFileBytes(), QByteArray("file"));
        edits.changed({"c", "", "2"});
        QVERIFY(edits.dirty());
        QCOMPARE(edits.unchangedFileBytes(), QByteArray());
        // Keeping the current content ends the dirty state but does not bring the file's bytes
        // back, since the page has moved on from \"2\" with b to \"2\" with c.
        edits.kept({"c", "", "2"});
        QVERIFY(!edits.dirty() && edits.holdsSomething());
        QCOMPARE(edits.unchangedFileBytes(), QByteArray()); // what shows is no longer the file's

        // Edits of a fresh page, saved, are held.
        edits.begin(fresh);
        edits.changed({"d", "", "1"});
        edits.kept({"d", "", "1"});
        QVERIFY(!edits.dirty() && edits.holdsSomething());
    }

    void pagesLosingEdits_data()
    {
        // The replacement travels as int because only Page and FileFailureKind are declared as
        // metatypes here; the test casts it back.
        QTest::addColumn<int>("replacement");
        QTest::addColumn<Page>("shown");
        QTest::addColumn<QString>("asked"); // R receipt, I indicators, in order
        const int close = int(PageReplacement::CloseWindow);
        const int read = int(PageReplacement::ReadPage);
        const int load = int(PageReplacement::LoadPageFile);
        QTest::newRow("close") << close << Page::Main << "RI";
        QTest::newRow("open snapshot") << int(PageReplacement::OpenSnapshot) << Page::Print << "RI";
        QTest::newRow("full snapshot") << int(PageReplacement::FullSnapshot) << Page::Main << "RI";
        QTest::newRow("read receipt") << read << Page::Print << "R";
        QTest::newRow("load indicators") << load << Page::ExtInd << "I";
        // The general page has no edits to lose, so reading on it asks about nothing even though
        // both other pages are dirty.
        QTest::newRow("read version") << read << Page::Main << "";
    }
    void pagesLosingEdits()
    {
        QFETCH(int, replacement);
        QFETCH(Page, shown);
        QFETCH(QString, asked);
        QString got;
        // Both pages are passed as edited, and the letters collect in the order returned, so a
        // swapped order fails as well as a missing page.
        for (const Page page : PagesLosingEdits(PageReplacement(replacement), shown, {Page::Print, Page::ExtInd}))
            got += page == Page::Print ? 'R' : 'I';
        QCOMPARE(got, asked);
        QVERIFY(PagesLosingEdits(PageReplacement(replacement), shown, {}).empty());
    }

    // The write question names what, where and that it is replaced.
    void writeQuestion()
    {
        QCOMPARE(WriteQuestion(Page::Print, 12, QStringLiteral("COM3")),
                 QStringLiteral("Записать шаблон чека в прибор № 12 (COM3)? Текущий шаблон в приборе будет заменён."));
        QVERIFY(WriteQuestion(Page::ExtInd, 0, QStringLiteral("SIM")).contains(QStringLiteral("№ 0 (SIM)")));
        // An empty question means the page has nothing that could be written.
        QVERIFY(WriteQuestion(Page::Main, 0, QStringLiteral("SIM")).isEmpty());
        WriteConfirmation confirmation;
        QVERIFY(confirmation.mustAsk());
        confirmation.setAskEveryWrite(false);
        QVERIFY(confirmation.mustAsk()); // the first write of the session always asks
        confirmation.confirmed();
        QVERIFY(!confirmation.mustAsk());
        // Asking for each write again takes effect at once, even after a confirmation earlier in
        // the session.
        confirmation.setAskEveryWrite(true);
        QVERIFY(confirmation.mustAsk());
    }
};

QTEST_GUILESS_MAIN(PageFilesTest)
#include "tst_page_files.moc"
