// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

// The code pages are checked against glibc's iconv where there is one (not on Windows).
#if __has_include(<iconv.h>)
#include <iconv.h>
// Checks the operator texts, counted nouns, parameter lists and code page conversions against
// literal expected values. Where iconv.h exists, this switch also compiles a helper that decodes
// single bytes, and the code page test uses it as an independent reference for all 256 byte
// values. Without it that test skips itself. Most cases are table driven: a slot ending in _data
// fills rows, and the slot of the same name runs once per row.
#define TAMERS2_HAVE_ICONV 1
#endif

using namespace tamers2;

namespace {

#ifdef TAMERS2_HAVE_ICONV
// Decodes one byte with glibc's iconv; -1 when iconv rejects it.
int iconvDecode(const char *codePage, unsigned char byte)
{
    // A code page that iconv does not know ends the whole run through qFatal, so it cannot pass
    // for a rejected byte.
    iconv_t cd = iconv_open("UTF-32LE", codePage);
    if (cd == reinterpret_cast<iconv_t>(-1))
        qFatal("iconv has no %s", codePage);
    char in[1] = {static_cast<char>(byte)};
    char out[8] = {};
    char *inPtr = in;
    char *outPtr = out;
    size_t inLeft = 1;
    size_t outLeft = sizeof out;
    const size_t rc = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft);
    iconv_close(cd);
    // One decoded character takes four of the eight output bytes, so outLeft must have dropped
    // from 8 to 4. Any other amount means that the byte did not give exactly one character, and it
    // is reported as -1 like a rejected byte.
    if (rc == static_cast<size_t>(-1) || outLeft != sizeof out - 4)
        return -1;
    // UTF-32LE puts the lowest byte first. Three bytes are enough, because Unicode ends at
    // 0x10FFFF. The casts to unsigned keep bytes from 0x80 up from being sign-extended.
    return static_cast<unsigned char>(out[0]) | static_cast<unsigned char>(out[1]) << 8
           | static_cast<unsigned char>(out[2]) << 16;
}
#endif

} // namespace

class TextsTest : public QObject
{
    Q_OBJECT

private slots:
    void tableHoldsTheOperatorTexts_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("text");
        // A sample across the table, including texts whose spaces belong to them.
        QTest::newRow("caption") << int(TextId::WindowCaption) << QStringLiteral("Тамерс2 - Конфигуратор");
        QTest::newRow("error") << int(TextId::ErrorCaption) << QStringLiteral("Ошибка");
        QTest::newRow("no answer") << int(TextId::DeviceNoAnswer) << QStringLiteral("Прибор не отвечает");
        QTest::newRow("not completed") << int(TextId::ActionNotCompleted) << QStringLiteral("Действие не завершено");
        QTest::newRow("gate tail") << int(TextId::ParamMissingTail)
                                   << QStringLiteral(" не существует в этой версии прибора");
        QTest::newRow("text title") << int(TextId::TextColumnTitle) << QStringLiteral("  Текст");
        QTest::newRow("group title") << int(TextId::GroupNumberTitle) << QStringLiteral("№ гр.");
        QTest::newRow("end mark") << int(TextId::PrintEndMark) << QStringLiteral("<Конец чека>");
    }
    void tableHoldsTheOperatorTexts()
    {
        QFETCH(int, id);
        QFETCH(QString, text);
        // The id travels through the data table as an int, which needs no meta-type registration
        // for the enum, and is cast back here.
        QCOMPARE(Text(static_cast<TextId>(id)), text);
    }

    void everyTextIsPresentAndHasNoStrayBlanks()
    {
        // Only the two texts whose blanks belong to them may start or end with one.
        for (int i = 0; i < int(TextId::Count); ++i) {
            const auto id = static_cast<TextId>(i);
            const QString text = Text(id);
            QVERIFY2(!text.isEmpty(), qPrintable(QString::number(i)));
            if (id == TextId::ParamMissingTail || id == TextId::TextColumnTitle || id == TextId::TemplateDoesNotFit)
                continue;
            QCOMPARE(text.trimmed(), text);
        }
    }

    void gateMessage()
    {
        QCOMPARE(ParamMissingMessage(QStringLiteral("<Лактоза>")),
                 QStringLiteral("Параметр <Лактоза> не существует в этой версии прибора"));
    }

    // The copies line beside the receipt preview takes the word's form that
    // the number calls for, the teens included.
    void copiesLineAgreesWithTheNumber_data()
    {
        QTest::addColumn<int>("copies");
        QTest::addColumn<QString>("line");
        const struct
        {
            // The last digit picks the form unless the last two digits are 11 to 14. So 21 takes
            // the form of 1 and 22 that of 2, while 11, 12, 14 and 111 take the form of 5.
            int copies;
            const char *line;
        } cases[] = {{1, "× 1 копия"},   {2, "× 2 копии"},   {4, "× 4 копии"},     {5, "× 5 копий"},
                     {11, "× 11 копий"}, {12, "× 12 копий"}, {14, "× 14 копий"},   {15, "× 15 копий"},
                     {21, "× 21 копия"}, {22, "× 22 копии"}, {111, "× 111 копий"}, {0, "× 0 копий"}};
        for (const auto &c : cases)
            QTest::newRow(c.line) << c.copies << QString::fromUtf8(c.line);
    }
    void copiesLineAgreesWithTheNumber()
    {
        QFETCH(int, copies);
        QFETCH(QString, line);
        QCOMPARE(CopiesLine(copies), line);
    }

    // One rule for every number shown with a noun, the teens and the large
    // numbers included.
    void countedNounsAgreeWithTheNumber_data()
    {
        QTest::addColumn<qint64>("number");
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("instruments");
        const struct
        {
            // The large numbers show that the last two digits decide before the last one does:
            // 3013 ends in 13 and takes the form of 5, while 16384 ends in 84 and takes the form
            // of 4. Both nouns run through the same numbers.
            qint64 number;
            const char *bytes, *instruments;
        } cases[] = {{1, "1 байт", "1 прибор"},
                     {2, "2 байта", "2 прибора"},
                     {5, "5 байт", "5 приборов"},
                     {11, "11 байт", "11 приборов"},
                     {21, "21 байт", "21 прибор"},
                     {22, "22 байта", "22 прибора"},
                     {25, "25 байт", "25 приборов"},
                     {111, "111 байт", "111 приборов"},
                     {3013, "3013 байт", "3013 приборов"},
                     {16384, "16384 байта", "16384 прибора"},
                     {0, "0 байт", "0 приборов"},
                     {34816, "34816 байт", "34816 приборов"}};
        for (const auto &c : cases)
            QTest::newRow(c.bytes) << c.number << QString::fromUtf8(c.bytes) << QString::fromUtf8(c.instruments);
    }
    void countedNounsAgreeWithTheNumber()
    {
        QFETCH(qint64, number);
        // QTEST compares with the named column of the current row, so that column needs no QFETCH.
        QTEST(Counted(number, CountedNoun::Byte), "bytes");
        QTEST(Counted(number, CountedNoun::Instrument), "instruments");
    }

    void listsKeepTheirOrder()
    {
        // The comparison is by position as well as by content: a swapped pair fails even though no
        // text is missing. The receipt list begins with an empty entry.
        QCOMPARE(IndicatorParams(),
                 (QStringList{"Температура", "Жир", "СОМО", "Плотность", "Белок", "Доб.вода", "Лактоза", "Соли", "СМО",
                              "Т.замерзания", "Ст.гомогенизации", "Вых.сигнал"}));
        QCOMPARE(PrintParams(), (QStringList{"", "<Измерение>", "<Жир>", "<Белок>", "<Плотность>", "<СОМО>",
                                             "<Доб.вода>", "<Температура>", "<Лактоза>", "<Соли>", "<СМО>",
                                             "<Т.замерзания>", "<Ст.гомогенизации>", "<Вых.сигнал>", "<Конец чека>"}));
        QCOMPARE(MeasurementColumns(),
                 (QStringList{"Температура", "Жир", "СОМО", "Плотность", "Белок", "Доб.вода", "Вых.сигнал", "Лактоза",
                              "Соли", "СМО", "Т.замерзания", "Ст.гомогенизации"}));
    }

    void codePagesMatchIconvForEveryByte_data()
    {
        QTest::addColumn<QString>("iconvName");
        QTest::addColumn<bool>("oem");
        QTest::newRow("ANSI 1251") << "CP1251" << false;
        QTest::newRow("OEM 866") << "CP866" << true;
    }
    void codePagesMatchIconvForEveryByte()
    {
#ifndef TAMERS2_HAVE_ICONV
        QSKIP("no iconv on this platform to compare with");
#else
        QFETCH(QString, iconvName);
        QFETCH(bool, oem);
        for (int b = 0; b < 256; ++b) {
            const QByteArray byte(1, static_cast<char>(b));
            const QString decoded = oem ? FromOem(byte) : FromAnsi(byte);
            // Each byte must give exactly one UTF-16 unit, even an undefined one; the at(0) calls
            // below rely on it.
            QCOMPARE(decoded.size(), 1);
            const int expected = iconvDecode(qPrintable(iconvName), static_cast<unsigned char>(b));
            const QString where = QStringLiteral("byte 0x%1").arg(b, 2, 16, QLatin1Char('0'));
            if (expected < 0) {
                // Undefined in the code page: shown as the replacement character.
                QVERIFY2(decoded.at(0).unicode() == 0xFFFD, qPrintable(where));
                // An undefined byte has no way back, because the replacement character does not
                // encode to it, so the round trip below is left out.
                continue;
            }
            QVERIFY2(decoded.at(0).unicode() == expected, qPrintable(where));
            // Encoding the decoded character must return the same byte, which also shows that no
            // two defined bytes share a character.
            const QByteArray back = oem ? ToOem(decoded) : ToAnsi(decoded);
            QVERIFY2(back == byte, qPrintable(where));
        }
#endif
    }

    void unencodableCharactersBecomeQuestionMarks_data()
    {
        QTest::addColumn<bool>("oem");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ansi cjk") << false << QStringLiteral("a中b") << QByteArray("a?b");
        // The emoji is a surrogate pair, two QChars in the string, yet it must become one question
        // mark, not two.
        QTest::newRow("ansi emoji is one char") << false << QStringLiteral("x\U0001F600y") << QByteArray("x?y");
        QTest::newRow("ansi euro") << false << QStringLiteral("€") << QByteArray("\x88");
        QTest::newRow("oem euro") << true << QStringLiteral("€1") << QByteArray("?1");
        QTest::newRow("oem cyrillic") << true << QStringLiteral("Жир") << QByteArray("\x86\xA8\xE0");
        // The replacement character stands for undefined bytes after decoding; encoding it must
        // give a plain question mark rather than some byte of the code page.
        QTest::newRow("oem replacement char") << true << QString(QChar(0xFFFD)) << QByteArray("?");
    }
    void unencodableCharactersBecomeQuestionMarks()
    {
        QFETCH(bool, oem);
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        QCOMPARE(oem ? ToOem(text) : ToAnsi(text), bytes);
    }

    void fitsOemTellsWhatCodePage866Can()
    {
        // The numero sign is in code page 866, so this text fits although it is neither ASCII nor
        // a Cyrillic letter.
        QVERIFY(FitsOem(QStringLiteral("Жир 3,45% №")));
        QVERIFY(!FitsOem(QStringLiteral("€")));
        QVERIFY(!FitsOem(QStringLiteral("\U0001F600")));
    }
};

// No widget is used, so a QCoreApplication is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TextsTest)
#include "tst_texts.moc"
