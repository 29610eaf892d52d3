// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "texts/Texts.h"

#include "model/MemoryMap.h"
#include "model/Pages.h"

using namespace tamers2;

// Checks what the pages know about their files, the version text read from an image and the empty
// receipt grid. The file table is looked up by page and yields a pointer, null for the general
// page, so callers have to test it first.
Q_DECLARE_METATYPE(Page)

class PagesTest : public QObject
{
    Q_OBJECT

private slots:
    // The window's file commands and the tool's read and write commands all
    // take a page's slice and suffix from here.
    void pageFiles_data()
    {
        QTest::addColumn<Page>("page");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("imageSlice");
        QTest::newRow("receipt") << Page::Print << 192 << 1229 << "prn" << true;
        QTest::newRow("indicators") << Page::ExtInd << 180 << 187 << "ind" << true;
        // The zeros are no address: a range of 0 to 0 would still be one byte long. Only
        // imageSlice tells whether the range may be used.
        QTest::newRow("measurements") << Page::LastMeas << 0 << 0 << "txt" << false;
        QTest::newRow("history") << Page::History << 0 << 0 << "csv" << false;
    }
    void pageFiles()
    {
        QFETCH(Page, page);
        const PageFile *file = PageFileOf(page);
        QVERIFY(file);
        QTEST(int(file->range.first), "first");
        QTEST(int(file->range.last), "last");
        QTEST(QString::fromLatin1(file->suffix), "suffix");
        QTEST(file->imageSlice, "imageSlice");
    }
    void generalPageHasNoFile() { QCOMPARE(PageFileOf(Page::Main), nullptr); }

    void versionText_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // the five bytes at 2040
        QTest::addColumn<QString>("text");
        QTest::newRow("five characters") << QByteArray("4.2ru") << "4.2ru";
        // The explicit length keeps the byte after the zero; without it the array would end at
        // \"4.2\".
        QTest::newRow("ends at a zero byte") << QByteArray("4.2\0x", 5) << "4.2";
        QTest::newRow("empty") << QByteArray(5, '\0') << "";
        // The digits are written as \\x31 and \\x32 because a plain 1 after \\xf0 would be read as
        // part of that escape.
        QTest::newRow("Windows-1251") << QByteArray("\xc2\xe5\xf0\x31\x32") << QStringLiteral("Вер12");
    }
    void versionText()
    {
        QFETCH(QByteArray, bytes);
        MemoryImage image{};
        // Surrounds the text with the letter A, so reading past the fifth byte would show as
        // \"4.2ruA\".
        image.fill(0x41);
        std::copy(bytes.cbegin(), bytes.cend(), image.begin() + kVersionTextFirst);
        QTEST(VersionText(image), "text");
    }

    void receiptGridTitles()
    {
        ReceiptPage page;
        QCOMPARE(page.grid.colCount(), 3);
        // One title row and 49 lines; cells are addressed by column first, then row.
        QCOMPARE(page.grid.rowCount(), 50);
        QCOMPARE(page.grid.cell(0, 1), QStringLiteral("1"));
        QCOMPARE(page.grid.cell(0, 49), QStringLiteral("49"));
        QCOMPARE(page.grid.cell(ReceiptCodec::kParamColumn, 0), Text(TextId::Parameter));
    }
};

QTEST_GUILESS_MAIN(PagesTest)
#include "tst_pages.moc"
