// SPDX-License-Identifier: GPL-3.0-or-later
#include <QSerialPort>
#include <QtTest>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "SimOnTerminal.h"
#include "SmallFileSystem.h"
#include "ToolRun.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace tamers2;

namespace {

// The tool's messages are English: nothing Russian in them but the input
// they quote and a parameter's own name.
bool englishOnly(QString text)
{
    // The quoted parts go first, since a message may repeat Cyrillic input inside quotes, then the
    // lactose parameter's name, which messages can carry without quotes. What is left must hold no
    // character from U+0400 to U+04FF. So `"<Жыр>" is not a receipt parameter` passes, while a
    // Cyrillic word outside quotes fails. The text is taken by value, so the caller's message
    // stays whole for its other checks.
    text.remove(QRegularExpression(QStringLiteral("\"[^\"]*\""))).remove(Text(TextId::Lactose));
    return std::none_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x400 && c.unicode() <= 0x4FF; });
}

// The common way to run the tool to its end. The setup callback gets the QProcess, so a test can
// give the child its own environment, redirect its output or change its limits. Tests that must
// send a signal or cut the line while the tool works start a QProcess themselves, because this
// call returns only a finished run.
ToolRun runToolWith(const QStringList &arguments, const std::function<void(QProcess &)> &setup, int timeoutMs = 120000)
{
    return RunProgram(QStringLiteral(TAMERS2CTL_PATH), arguments, setup, timeoutMs);
}

// The locale is a parameter because it decides the decimal sign in what the tool prints: the
// decode test expects 3.45 under C.UTF-8 and 3,45 under ru_RU.UTF-8. The default gives the other
// callers the point form that their expected texts are written in.
ToolRun runTool(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"))
{
    return runToolWith(arguments, [&](QProcess &process) { process.setProcessEnvironment(ToolEnvironment(locale)); });
}

// The expected reason is taken from the system by its error number instead of being spelled out
// here, so the checks on a full disk, a size limit or a closed output do not depend on how the C
// library words it.
QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// QVERIFY returns from the function it stands in, which here is only this helper. A write that
// fails marks the running test as failed, but the test itself goes on to its next line, so later
// failures in the same test may just follow from this one.
void writeAll(const QString &fileName, const QByteArray &bytes) { QVERIFY(SaveBytesToFile(bytes, fileName)); }

// The QByteArray constructor copies the bytes, so the result may outlive the image. Callers rely
// on that when they pass a temporary, as in slice(sim::MakeDemoImage(), ...). The range is not
// checked: first and count must lie within the image.
QByteArray slice(const MemoryImage &image, int first, int count)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + first, count);
}

// Gives the image the type ReadWholeFile returns, so that a saved snapshot or the simulated memory
// can be compared in one QCOMPARE.
QByteArray wholeImage(const MemoryImage &image) { return slice(image, 0, kImageSize); }

// Stores the values at consecutive addresses from the given one on, each cut to its low eight
// bits. The list holds int so that characters such as 'T' and numbers such as 0x1B can stand in
// one call without narrowing errors. The address is a copy, so a second call has to name its own
// start.
void put(MemoryImage &image, int address, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        image[std::size_t(address++)] = quint8(b);
}

// A small image whose every region is known: version text "T4.5", a receipt
// of two lines, indicator slots 0, 11, none, 3 and an archive of two records.
MemoryImage decodeFixture()
{
    // The braces set every byte to zero, and the tests lean on it: whatever is not put below is
    // known to be 0, which lets a receipt encoded from the decoded fixture match this image byte
    // for byte, the unused tail included.
    MemoryImage image{};
    put(image, kVersionTextFirst, {'T', '4', '.', '5', 0});
    // Nine bytes fill addresses 192 to 200, so the lines start at 201. The first is the number of
    // copies, 2, and the one at 198 the blank lines at the start, 3; the decode test expects
    // exactly these as copies and blank_start.
    put(image, 192, {2, 0x1B, 0x74, 0x11, 0x1B, 0x64, 3, 0, 1});
    // "AB" with the marker of "<Жир>" (entry 2, code 7), then an empty line, then the epilogue.
    put(image, 201, {'A', 'B', 0, 7, 0x0D, 0x0A, 0x0D, 0x0A, 0x1B, 0x64, 5, 0x1D, 0x56, 1, 0, 0});
    // Each slot takes two bytes, and here the first one carries the value. An indicator number n
    // is stored as 80 + 4 * n: 80 gives 0, 124 gives 11 and 92 gives 3. The zero pair stands for a
    // slot without a parameter, which decode shows as null.
    put(image, kIndicatorSlotsFirst, {80, 0, 124, 0, 0, 0, 92, 0});
    // Fields B and F, two records, last index 0: slot 1 shows first.
    put(image, kArchiveAddress, {2, 'B', 'F', 2, 0});
    // The archive's header takes five bytes (field count, two field codes, record count, last
    // index), so the first record starts at offset 5. A record is five bytes here as well: one for
    // the group number, 7, and four for the value.
    put(image, kArchiveAddress + 5, {7, 0x66, 0x66, 0x6E, 0x01});  // 3.45
    // The second record follows at 5 + 5 = 10, with group 8. It is the older one, as the last
    // index names slot 0, and therefore comes out as row 1 in decode and in the export, ahead of
    // group 7.
    put(image, kArchiveAddress + 10, {8, 0xFF, 0xFF, 0xFF, 0xFF}); // -1.00
    return image;
}

// A receipt template file: two copies, one blank line at the start, two at
// the end; "Т=" with the temperature, "P=" with the protein and 40 x's.
QByteArray previewPrn()
{
    // Only the receipt area of this image is cut out at the end; building it in a full image lets
    // the same addresses be used as in the fixture above. Bytes that are not set stay zero and
    // fill the file up behind the epilogue.
    MemoryImage image{};
    put(image, 192, {2, 0x1B, 0x74, 0x11, 0x1B, 0x64, 1, 0, 1});
    // A zero byte announces a parameter, and the byte after it is the parameter's index plus 5:
    // 0x0c means entry 7 and 0x08 entry 3. The label is converted by ToOem because the template
    // holds single-byte text, not UTF-8. The last chunk is the epilogue, whose third byte is the
    // number of blank lines at the end, 2.
    const QByteArray lines = ToOem(QStringLiteral("Т=")) + QByteArray::fromHex("000c0d0a")
                             + "P=" + QByteArray::fromHex("00080d0a") + QByteArray(40, 'x') + "\r\n"
                             + QByteArray::fromHex("1b64021d56010000");
    std::copy(lines.begin(), lines.end(), image.begin() + kReceiptLinesFirst);
    return slice(image, kReceiptFirst, kReceiptLength);
}

// Decode lists 49 rows whatever the template holds, so an expected value must be padded with rows
// of two empty strings. Three given rows become 49 entries, 46 of them empty. A list of more than
// 49 would lose its tail here without notice.
QJsonArray receiptRows(const QList<QPair<QString, QString>> &given)
{
    QJsonArray rows;
    for (int i = 0; i < 49; ++i) {
        const auto row = i < given.size() ? given.at(i) : QPair<QString, QString>();
        rows.append(QJsonObject{{"text", row.first}, {"param", row.second}});
    }
    return rows;
}

// The index is also what ties a name to the bytes of a template: the marker code is the index plus
// 5, so param(2) is stored as 7 and param(8) as 13. A change in the order of the list would break
// both the byte fixtures and the tests that use these indices.
QString param(int index) { return PrintParams().at(index); }

// A template of one line with a parameter, closed by the end mark (without it
// the 48 rows not given would each become an empty line).
QByteArray templateJson(const QString &paramName)
{
    // The three counts differ from one another on purpose of telling them apart: in the encoded
    // bytes 4 must appear as the copies, 2 in the header and 3 in the epilogue, so two swapped
    // fields cannot cancel out. The second row leaves its text out, which the encoder accepts.
    const QJsonObject receipt{{"blank_start", 2},
                              {"blank_end", 3},
                              {"copies", 4},
                              {"rows", QJsonArray{QJsonObject{{"text", "AB"}, {"param", paramName}},
                                                  QJsonObject{{"param", PrintParams().constLast()}}}}};
    return QJsonDocument(receipt).toJson();
}

// Receipt template bytes 192..1229 of the one line "AB" with marker code 7.
QByteArray expectedPrn()
{
    // The counterpart of templateJson(param(2)), byte for byte: 04 for the copies, 02 within the
    // header for the blank lines at the start, 4142 for "AB", 0007 for the parameter, 0d0a to end
    // the line, and 03 within the epilogue for the blank lines at the end. The other bytes stay
    // zero.
    QByteArray prn(kReceiptLength, '\0');
    const QByteArray head = QByteArray::fromHex("04"
                                                "1b74111b64020001"
                                                "4142"
                                                "0007"
                                                "0d0a"
                                                "1b64031d56010000");
    // As many bytes are taken out as are put in, so the array keeps its full length of 1038. The
    // tests that alter a single byte by its index count on that.
    prn.replace(0, head.size(), head);
    return prn;
}

} // namespace

// Each test slot runs the built tool as a child process and judges it by exit code, output, files
// and, where one is used, the instrument's memory. There are three kinds of instrument: the one
// inside the tool (--sim), one in this process behind a pseudo-terminal (startSim), whose counters
// and memory can be looked at, and the separate simulator program. Qt Test feeds a slot from the
// function of the same name with _data at its end, once per row.
class CliToolTest : public QObject
{
    Q_OBJECT

private:
    // One folder serves the whole run, so files outlive the slot that made them. Names such as
    // "output", "input" and "template.json" are used by several slots, and a slot must write or
    // remove such a file itself before it relies on what is in it. The folder goes away with this
    // object.
    QTemporaryDir m_dir;
    // Only joins the names; nothing is created or looked up. The name "." gives the folder itself,
    // which the failure table uses as a target that cannot be written as a file.
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Arguments written "@name" stand for the file name in the test's folder.
    QStringList withPaths(QStringList arguments) const
    {
        // The list is a copy, so the row of the data table stays as it was. Only a leading "@"
        // counts and is dropped: "@input" becomes the path of input, "@." the folder itself, while
        // "--values" or "/dev/zero" pass unchanged.
        for (QString &argument : arguments) {
            if (argument.startsWith('@'))
                argument = path(argument.mid(1));
        }
        return arguments;
    }

    // A simulated instrument in this process, for faults and for checking what reached it.
    std::unique_ptr<sim::SimInstrument> startSim(const sim::SimOptions &options, const MemoryImage &image)
    {
        // The caller owns the instrument and has to hold it not just for the tool's run but until
        // the last look at device(), since step counts and memory are read from it afterwards.
        return StartSimOnTerminal(options, image);
    }

private slots:
    // Qt Test calls this slot once before the others, and a failure here keeps them from running.
    // The files written now are inputs that later slots only read; a slot that needs a variation
    // writes it under another name.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeAll(path("fixture.bin"), wholeImage(decodeFixture()));
        writeAll(path("demo.bin"), wholeImage(sim::MakeDemoImage()));
        writeAll(path("receipt.prn"), previewPrn());
        // 48 lines ended by LF alone fit the area; with the CR each gets when
        // stored again, row 47 no longer does.
        QByteArray crowded = QByteArray(1, 1) + QByteArray::fromHex("1b74111b64010001")
                             + QByteArray(20, 'x').append('\n').repeated(48) + QByteArray::fromHex("1b64031d56010000");
        // The sum behind it: the area of 1038 bytes leaves 1029 after the nine header bytes. As
        // stored, 48 lines of 21 bytes and the epilogue of 8 take 1016 and fit. With a CR each
        // line takes 22: 46 lines are 1012 bytes, the 47th brings them to 1034, past the end.
        // Padding with zeros gives the file the exact length a receipt file must have.
        writeAll(path("crowded.prn"), crowded.leftJustified(kReceiptLength, '\0'));
    }

    // Each row is a command line that is wrong by itself. Files such as a.bin and ports such as x
    // are named without being made, because the complaint has to come from the arguments alone:
    // exit code 2 here, against 1 for a command that was understood but failed.
    void usageErrors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no command") << QStringList{};
        QTest::newRow("unknown command") << QStringList{"erase"};
        QTest::newRow("unknown option") << QStringList{"--speed", "2", "ports"};
        QTest::newRow("read without page") << QStringList{"--sim", "read"};
        QTest::newRow("write archive") << QStringList{"--sim", "write", "archive", "a.txt"};
        QTest::newRow("missing file") << QStringList{"--sim", "snapshot"};
        QTest::newRow("extra file") << QStringList{"decode", "a.bin", "b.bin"};
        // Device numbers end at 65535, so this is the first one outside. The scan's upper limit is
        // held to the same bound further down.
        QTest::newRow("device out of range") << QStringList{"--device", "65536", "--sim", "info"};
        QTest::newRow("device not a number") << QStringList{"--device", "-1", "--sim", "info"};
        QTest::newRow("sim and port") << QStringList{"--sim", "--port", "ttyS0", "info"};
        QTest::newRow("sim option without sim") << QStringList{"--sim-version-code", "3", "--port", "x", "info"};
        QTest::newRow("sim line without sim") << QStringList{"--sim-device", "1,3", "--port", "x", "info"};
        // Two instruments with one number on one line would both answer the same request, so the
        // list must not repeat a number.
        QTest::newRow("sim line of one number twice") << QStringList{"--sim", "--sim-device", "3,3", "info"};
        QTest::newRow("sim line with a stray word") << QStringList{"--sim", "--sim-device", "1,three", "info"};
        QTest::newRow("set outside clock") << QStringList{"--sim", "snapshot", "a.bin", "--set"};
        QTest::newRow("no-verify outside write") << QStringList{"--sim", "read", "receipt", "a.prn", "--no-verify"};
        QTest::newRow("version code outside encode") << QStringList{"decode", "a.bin", "--version-code", "3"};
        QTest::newRow("version code too big")
            << QStringList{"encode-receipt", "t.json", "a.prn", "--version-code", "256"};
        QTest::newRow("device command without port") << QStringList{"info"};
        // 40 is a plausible number but not a paper width; the preview test uses 32 (the default),
        // 42 and 48. The row after it checks that a number followed by a unit is not cut down to
        // the number.
        QTest::newRow("paper width no printer has") << QStringList{"preview", "a.prn", "--width", "40"};
        QTest::newRow("paper width not a number") << QStringList{"preview", "a.prn", "--width", "32mm"};
        QTest::newRow("values outside preview") << QStringList{"decode", "a.bin", "--values", "b.bin"};
        QTest::newRow("scan range backwards") << QStringList{"--sim", "scan", "--from", "9", "--to", "8"};
        QTest::newRow("scan past the last number") << QStringList{"--sim", "scan", "--to", "65536"};
        QTest::newRow("scan option elsewhere") << QStringList{"--sim", "info", "--from", "3"};
        QTest::newRow("scan of all ports and one") << QStringList{"--port", "x", "scan", "--all-ports"};
        QTest::newRow("scan with a number on a port") << QStringList{"--port", "x", "--device", "3", "scan"};
        QTest::newRow("scan without a port") << QStringList{"scan"};
        // The archive can be read but not written, and one bad name is enough to refuse the whole
        // list although receipt alone would be accepted.
        QTest::newRow("restore of a page no write takes")
            << QStringList{"--sim", "restore", "a.bin", "--pages", "receipt,archive"};
        QTest::newRow("restore without a file") << QStringList{"--sim", "restore", "--set-clock"};
        QTest::newRow("pages outside restore")
            << QStringList{"--sim", "write", "receipt", "a.prn", "--pages", "receipt"};
        QTest::newRow("set-clock outside restore") << QStringList{"--sim", "clock", "--set-clock"};
        QTest::newRow("no backups kept") << QStringList{"--sim", "write", "receipt", "a.prn", "--keep-backups", "0"};
        QTest::newRow("keep-backups outside writes") << QStringList{"backups", "--keep-backups", "3"};
        // These rows hold the date format to exactly yyyy-MM-dd: no rest after it, no missing
        // zeros, and a day that exists, so 30 February is refused instead of rolling over into
        // March.
        QTest::newRow("history date with a tail") << QStringList{"history", "list", "--from", "2024-03-05x"};
        QTest::newRow("history date without its zeros") << QStringList{"history", "list", "--to", "2024-3-5"};
        QTest::newRow("history date the calendar lacks") << QStringList{"history", "list", "--from", "2024-02-30"};
        QTest::newRow("history from after to")
            << QStringList{"history", "export", "x.csv", "--from", "2024-03-06", "--to", "2024-03-05"};
    }
    // Three things together make a usage error: the code 2, nothing on standard output, so a
    // script that reads it gets no half result, and a single line on standard error.
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const ToolRun run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.oneErrorLine(), run.err.constData());
    }

    // The preview line is compared as a whole, so a new option of that command has to be added
    // here along with the help text. Both requests need no command and no port.
    void helpAndVersion()
    {
        const ToolRun help = runTool({"--help"});
        QCOMPARE(help.exitCode, 0);
        QVERIFY(help.out.contains("encode-receipt"));
        QVERIFY(help.out.contains("preview FILE.prn [--width N] [--values IMAGE.bin]"));
        const ToolRun version = runTool({"--version"});
        QCOMPARE(version.exitCode, 0);
        QVERIFY(version.out.startsWith("tamers2ctl "));
    }

    // The values are strings because decode puts the archive's cells into the JSON as the text a
    // table would show, decimal sign included, not as JSON numbers.
    void decodeShowsWhatTheWindowShows_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("fat");
        QTest::addColumn<QString>("minusOne");
        QTest::newRow("C") << "C.UTF-8"
                           << "3.45"
                           << "-1.00";
        QTest::newRow("Russian: comma") << "ru_RU.UTF-8"
                                        << "3,45"
                                        << "-1,00";
    }
    void decodeShowsWhatTheWindowShows()
    {
        QFETCH(QString, locale);
        QFETCH(QString, fat);
        QFETCH(QString, minusOne);
        const ToolRun run = runTool({"decode", path("fixture.bin")}, locale);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());

        // The whole object is compared, so a key too many fails just as a missing one does. The
        // receipt's third row comes from the epilogue, which decode shows as a row with the end
        // mark. The archive's first column is a running number, counted from the oldest record.
        const QJsonObject expected{
            {"version_text", "T4.5"},
            {"receipt", QJsonObject{{"blank_start", 3},
                                    {"blank_end", 5},
                                    {"copies", 2},
                                    {"rows", receiptRows({{"AB", param(2)}, {"", ""}, {"", param(14)}})}}},
            {"indicators", QJsonArray{0, 11, QJsonValue::Null, 3}},
            {"archive", QJsonObject{{"titles", QJsonArray{Text(TextId::RowNumberTitle), Text(TextId::GroupNumberTitle),
                                                          Text(TextId::Temperature)}},
                                    {"rows", QJsonArray{QJsonArray{"1", "8", minusOne}, QJsonArray{"2", "7", fat}}}}},
        };
        // Output that is no JSON gives a null document and from it an empty object, so it fails
        // this comparison without a check of its own.
        QCOMPARE(QJsonDocument::fromJson(run.out).object(), expected);
    }

    // Both values of the field count mean that there is no archive: 0 when it holds nothing, 255
    // when the memory cell was erased.
    void decodeWithoutArchive_data()
    {
        QTest::addColumn<int>("fieldCount");
        QTest::newRow("empty") << 0;
        QTest::newRow("erased") << 255;
    }
    void decodeWithoutArchive()
    {
        QFETCH(int, fieldCount);
        MemoryImage image = decodeFixture();
        // Only the count changes; the field codes and both records are still in the image. That
        // shows the count alone decides and the records behind it are not read.
        image[kArchiveAddress] = quint8(fieldCount);
        writeAll(path("noarchive.bin"), wholeImage(image));
        const ToolRun run = runTool({"decode", path("noarchive.bin")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject decoded = QJsonDocument::fromJson(run.out).object();
        // isNull() is false for a key that does not exist, as value() then gives Undefined. The
        // key must therefore be there with null, which tells "no archive" from output that is cut
        // short.
        QVERIFY(decoded.value("archive").isNull());
        QCOMPARE(decoded.value("version_text").toString(), QString("T4.5"));
    }

    // Goes both ways: first a template written by hand against bytes worked out by hand, then the
    // fixture decoded and encoded again. The second half finds anything that decode leaves out or
    // changes, since the result must match the memory it came from.
    void encodeReceipt()
    {
        writeAll(path("template.json"), templateJson(param(2)));
        const ToolRun run = runTool({"encode-receipt", path("template.json"), path("out.prn")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(ReadWholeFile(path("out.prn")), expectedPrn());

        // The whole output of decode is accepted as a template too.
        const ToolRun decoded = runTool({"decode", path("fixture.bin")});
        // The document holds version_text, indicators and archive beside the receipt. The encoder
        // must pass over these known keys and take the receipt out, while an unknown key at the
        // same place is refused, as templateTyposAreRefused checks.
        writeAll(path("decoded.json"), decoded.out);
        QCOMPARE(runTool({"encode-receipt", path("decoded.json"), path("fixture.prn")}).exitCode, 0);
        QCOMPARE(ReadWholeFile(path("fixture.prn")), slice(decodeFixture(), kReceiptFirst, kReceiptLength));
    }

    // Printer control bytes that do not shape the template (SO for wide print,
    // TAB, FF, DEL) are text like any other: what decode shows encodes back.
    void decodedControlBytesEncodeBack()
    {
        MemoryImage image = decodeFixture();
        // These 18 bytes cover the 16 that the fixture holds from 201 on, so nothing of the old
        // lines is left behind the new epilogue. A shorter list would leave a tail, and the
        // comparison at the end would fail, since an encoded template has zeros there.
        put(image, 201, {0x0E, 'W', 0x0F, 0x09, 'T', 0x0C, 0x7F, 0x01, 0x0D, 0x0A, 0x1B, 0x64, 5, 0x1D, 0x56, 1, 0, 0});
        writeAll(path("control.bin"), wholeImage(image));
        const ToolRun decoded = runTool({"decode", path("control.bin")});
        QCOMPARE(decoded.exitCode, 0);
        writeAll(path("control.json"), decoded.out);

        const ToolRun run = runTool({"encode-receipt", path("control.json"), path("control.prn")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(ReadWholeFile(path("control.prn")), slice(image, kReceiptFirst, kReceiptLength));
    }

    // The file is a tab-separated table with CR LF line ends and titles in a single-byte Cyrillic
    // code page, hence the escaped bytes: a UTF-8 literal would not match. The rows run from the
    // older record to the newer one, as in decode.
    void exportArchive()
    {
        const ToolRun run = runTool({"export-archive", path("fixture.bin"), path("fixture.txt")});
        QCOMPARE(run.exitCode, 0);
        const QByteArray expected =
            QByteArray("\xB9 \xF1\xF2\t\xB9 \xE3\xF0.\t\xD2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xE0\r\n")
            + "1\t8\t-1.00\r\n" + "2\t7\t3.45\r\n";
        QCOMPARE(ReadWholeFile(path("fixture.txt")), expected);
    }

    // Every failing file command: exit 1, one line naming the fault, and the
    // output file exactly as it was.
    void fileCommandFailures_data()
    {
        // The three columns are the command, the content of the file "input" and a part of the
        // expected message. Rows that do not use "input" give an empty array, and the test then
        // writes an empty file that the command never names.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        QTest::newRow("decode: missing file")
            << QStringList{"decode", "@missing.bin"} << QByteArray() << "missing.bin: no such file";
        // One byte below the limit. The low bank of 2048 bytes is the least a snapshot may hold,
        // and the rows with exactly 2048 zero bytes get past this check and fail later, for want
        // of an archive.
        QTest::newRow("decode: shorter than the low bank") << QStringList{"decode", "@input"} << QByteArray(2047, '\0')
                                                           << "input holds 2047 bytes, at least 2048 needed";
        QTest::newRow("export: no archive")
            << QStringList{"export-archive", "@input", "@output"} << QByteArray(2048, '\0') << "no measurement archive";
        QTest::newRow("export: target is a folder")
            << QStringList{"export-archive", "@fixture.bin", "@."} << QByteArray() << "cannot write";
        QTest::newRow("encode: no JSON") << QStringList{"encode-receipt", "@input", "@output"}
                                         << QByteArray("{\"rows\": [") << "no valid JSON";
        // The name differs from a real parameter by one letter. The message quotes it, which is
        // why englishOnly takes quoted text out before it looks for Cyrillic.
        QTest::newRow("encode: unknown parameter")
            << QStringList{"encode-receipt", "@input", "@output"} << templateJson("<Жыр>") << "not a receipt parameter";
        QTest::newRow("encode: count out of range")
            << QStringList{"encode-receipt", "@input", "@output"} << QByteArray("{\"copies\": 16}") << "copies";
        // A line feed would end the printed line and so alter the template's shape. Control bytes
        // without such an effect are accepted as text, as decodedControlBytesEncodeBack shows.
        QTest::newRow("encode: line break in a text")
            << QStringList{"encode-receipt", "@input", "@output"} << QByteArray("{\"rows\": [{\"text\": \"a\\nb\"}]}")
            << "control character";
        // Fifty rows are one more than the 49 a template can have, so this is the smallest count
        // that must be refused.
        QJsonArray fiftyRows;
        for (int i = 0; i < 50; ++i)
            fiftyRows.append(QJsonObject{{"text", "x"}});
        QTest::newRow("encode: more rows than the grid")
            << QStringList{"encode-receipt", "@input", "@output"}
            << QJsonDocument(QJsonObject{{"rows", fiftyRows}}).toJson() << "at most 49";
        QTest::newRow("preview: missing file")
            << QStringList{"preview", "@missing.prn"} << QByteArray() << "missing.prn: no such file";
        QTest::newRow("preview: not a receipt file")
            << QStringList{"preview", "@input"} << QByteArray(kReceiptLength, '\0') << ".prn file is needed";
        // The file has the right length and a sound structure, so it passes the checks of the row
        // before and fails only when its lines are laid out again with CR LF.
        QTest::newRow("preview: lines that no longer fit")
            << QStringList{"preview", "@crowded.prn"} << QByteArray() << "receipt row 47 no longer fits";
        QTest::newRow("preview: values from a snapshot without archive")
            << QStringList{"preview", "@receipt.prn", "--values", "@input"} << QByteArray(2048, '\0')
            << "no measurement";
        QTest::newRow("preview: values from a file too short for a snapshot")
            << QStringList{"preview", "@receipt.prn", "--values", "@input"} << QByteArray(10, '\0')
            << "input holds 10 bytes, at least 2048 needed";
        // Version code 3 does not know this parameter. The same template without the option
        // encodes, so the row also shows that --version-code reaches the encoder.
        QTest::newRow("encode: parameter unknown to version 3")
            << QStringList{"encode-receipt", "@input", "@output", "--version-code", "3"} << templateJson(param(8))
            << ParamMissingEnglish(param(8));
    }
    void fileCommandFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        // Both files are written anew for each row, because the rows share their names. The
        // content of "output" is what the last check looks for: the tool may neither replace nor
        // shorten it, and rows without an output file must leave it alone too.
        writeAll(path("input"), input);
        writeAll(path("output"), "old content");
        const ToolRun run = runTool(withPaths(arguments));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(message), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QVERIFY(run.out.isEmpty());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    // The paper lines as UTF-8, then the copies line; the fixture's newest
    // record (slot 0, 3.45 under the title "Температура") gives the
    // temperature, the protein has no column and keeps its example value.
    void preview_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("lines");
        const QString x40(40, 'x');
        // The template asks for one blank line at the start and two at the end, which gives the
        // empty strings around the text. The row of 40 x's breaks at the paper width, 32 and 8,
        // while the 42 and 48 of the next rows hold it in one line.
        QTest::newRow("example values, 32 a line")
            << QStringList{} << QStringList{"", "Т=18.50", "P=3.12", x40.left(32), x40.mid(32), "", ""};
        QTest::newRow("48 a line") << QStringList{"--width", "48"} << QStringList{"", "Т=18.50", "P=3.12", x40, "", ""};
        QTest::newRow("values from a snapshot") << QStringList{"--values", "@fixture.bin", "--width", "42"}
                                                << QStringList{"", "Т=3.45", "P=3.12", x40, "", ""};
    }
    void preview()
    {
        QFETCH(QStringList, options);
        QFETCH(QStringList, lines);
        const ToolRun run = runTool(withPaths(QStringList{"preview", "@receipt.prn"} + options));
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());
        // The empty string at the end of the list makes join() add the final line feed, so the
        // comparison covers the end of the output as well.
        QCOMPARE(QString::fromUtf8(run.out), (lines + QStringList{"× 2 копии", ""}).join('\n'));
    }

    // Each read command against the built-in instrument saves what the window would.
    void readCommands_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("expected");
        // The demo image is what the instrument inside the tool holds, so the expected bytes can
        // be cut from a copy made here without asking that instrument.
        const MemoryImage demo = sim::MakeDemoImage();
        QTest::newRow("snapshot") << QStringList{"snapshot"} << wholeImage(demo);
        QTest::newRow("receipt") << QStringList{"read", "receipt"} << slice(demo, kReceiptFirst, kReceiptLength);
        QTest::newRow("indicators") << QStringList{"read", "indicators"}
                                    << slice(demo, kIndicatorSlotsFirst, kIndicatorSlotsLength);
        // The archive as the export of a snapshot of the same memory.
        QVERIFY(runTool({"export-archive", path("demo.bin"), path("demo.txt")}).exitCode == 0);
        // The expected table is not written out here but made by export-archive from a snapshot of
        // the same memory. The test thus demands that the two ways to an archive file agree, and
        // leaves the format itself to exportArchive.
        QTest::newRow("archive") << QStringList{"read", "archive"} << ReadWholeFile(path("demo.txt"));
    }
    void readCommands()
    {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, expected);
        // The rows share one file name, and a command that saved nothing could pass on the file of
        // the row before. Removing it first rules that out.
        QFile::remove(path("read.out"));
        const ToolRun run = runTool(QStringList{"--sim"} + command + QStringList{path("read.out")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(ReadWholeFile(path("read.out")), expected);
    }

    // The device number 513 does not fit into one byte, so the run succeeds only if the whole
    // number goes out with the requests. Three lines are expected: version code, version text and
    // clock.
    void info()
    {
        const ToolRun run = runTool({"--sim", "--device", "513", "info"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QString("version code: 4"));
        // The version text lies in a field of fixed length that is filled up with zero bytes. They
        // are taken out here because the tool prints only the text.
        QCOMPARE(lines.at(1),
                 "version text: "
                     + QString::fromLatin1(slice(sim::MakeDemoImage(), kVersionTextFirst, kVersionTextLength))
                           .remove(QChar(0)));
        const QDateTime clock = QDateTime::fromString(lines.at(2).mid(7), "yyyy-MM-dd HH:mm:ss");
        QVERIFY2(qAbs(clock.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(lines.at(2)));
    }

    // The simulator's program on its pseudo-terminal, numbered 25: the scan
    // lists the numbers that answered, and fails when none did.
    void scanAgainstTheSimulatorProgram_data()
    {
        // Each row gives the simulator's own options, the range for the scan and the numbers that
        // must be listed. In the row "wrong echo" the simulator signs its replies with one number
        // less than it was given.
        QTest::addColumn<QStringList>("simOptions");
        QTest::addColumn<QStringList>("range");
        QTest::addColumn<QStringList>("found"); // empty: nothing answers
        const QStringList at25{"--device", "25"};
        QTest::newRow("inside") << at25 << QStringList{"--from", "20", "--to", "30"} << QStringList{"25"};
        QTest::newRow("outside") << at25 << QStringList{"--from", "26", "--to", "29"} << QStringList{};
        // It takes requests for 25 and signs its replies 24: 24 is its number.
        QTest::newRow("wrong echo") << at25 + QStringList{"--wrong-echo"} << QStringList{"--from", "23", "--to", "26"}
                                    << QStringList{"24"};
        // Up to 21: 17, 19 and 21 share their lowest nibble with 1, 3 and 5.
        QTest::newRow("three on one line") << QStringList{"--device", "1,3,5"}
                                           << QStringList{"--from", "0", "--to", "21"} << QStringList{"1", "3", "5"};
        QTest::newRow("three on one line, the middle one mute")
            << QStringList{"--device", "1,3,5", "--on", "3:mute"} << QStringList{"--from", "0", "--to", "6"}
            << QStringList{"1", "5"};
    }
    void scanAgainstTheSimulatorProgram()
    {
        QFETCH(QStringList, simOptions);
        QFETCH(QStringList, range);
        QFETCH(QStringList, found);
        QProcess simulator;
        // The simulator is a separate program here, so the scan meets a real port name. It prints
        // the name of its pseudo-terminal as the first line, which is why the test waits for
        // output before it goes on.
        simulator.start(QStringLiteral(TAMERS2_SIM_TOOL), QStringList{"--demo", "--line-baud", "9600"} + simOptions);
        QVERIFY(simulator.waitForStarted(5000));
        QVERIFY(simulator.waitForReadyRead(10000));
        const QString port = QString::fromLocal8Bit(simulator.readLine()).trimmed();
        QVERIFY2(port.startsWith("/dev/"), qPrintable(port));

        const ToolRun run = runTool(QStringList{"--port", port, "scan"} + range);
        // The simulator is ended before the result is judged, since a check that fails leaves the
        // function at once.
        simulator.terminate();
        simulator.waitForFinished(5000);
        if (found.isEmpty()) {
            QCOMPARE(run.exitCode, 1);
            QVERIFY(run.out.isEmpty());
            QVERIFY2(run.oneErrorLine() && run.err.contains("no instrument answered"), run.err.constData());
            return;
        }
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QString expected;
        // One line per instrument: port, number, version code and version text, separated by tabs.
        // The numbers in the table stand in rising order because the output is compared as a
        // whole.
        for (const QString &number : found)
            expected += QStringList{port, number, "4", "M4.21"}.join('\t') + '\n';
        QCOMPARE(QString::fromUtf8(run.out), expected);
    }

    // The instrument's USB adapter plugged in again comes up as another
    // pseudo-terminal, three measurements later: whichever way its archive is
    // read there, and back on the first one, the history keeps one
    // instrument under its first name, and each measurement once.
    void historyFollowsTheInstrumentToAnotherPort()
    {
        QProcess simulators[2];
        QString ports[2];
        // The second simulator starts from the same demo archive and adds three measurements, so
        // the two stand for one instrument at two moments. Both run at the same time, which makes
        // sure that their pseudo-terminals have different names.
        const QStringList options[2] = {{"--demo"}, {"--demo", "--measure", "3"}};
        for (int k = 0; k < 2; ++k) {
            simulators[k].start(QStringLiteral(TAMERS2_SIM_TOOL), options[k]);
            QVERIFY(simulators[k].waitForStarted(5000));
            QVERIFY(simulators[k].waitForReadyRead(10000));
            ports[k] = QString::fromLocal8Bit(simulators[k].readLine()).trimmed();
            QVERIFY2(ports[k].startsWith("/dev/"), qPrintable(ports[k]));
        }
        QVERIFY(ports[0] != ports[1]);
        const QString history = path("moved.sqlite");
        // The counts below are exact, so the history has to start empty.
        QFile::remove(history);
        // Each call is a new process, so what one command knows of an earlier one comes from the
        // history file alone. An empty port leaves --port out, for the commands that work on the
        // file without an instrument.
        auto tool = [&](const QString &port, const QStringList &command) {
            QStringList arguments{"--history", history};
            if (!port.isEmpty())
                arguments << "--port" << port;
            return runTool(arguments + command);
        };
        // The order matters. The first sync brings all 50 records and gives the instrument its
        // name; the second one finds 3 new ones on the other port. The archive read, the import of
        // a snapshot and the sync on the first port must then add nothing. The snapshot is taken
        // with --no-history, so the import is what brings it in.
        ToolRun run = tool(ports[0], {"history", "sync"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QVERIFY2(run.out.startsWith("new records: 50\n"), run.out.constData());
        run = tool(ports[1], {"history", "sync"});
        QVERIFY2(run.out.startsWith("new records: 3\n"), run.out.constData());
        QCOMPARE(tool(ports[1], {"read", "archive", path("moved.txt")}).exitCode, 0);
        QCOMPARE(tool(ports[1], {"--no-history", "snapshot", path("moved.bin")}).exitCode, 0);
        QCOMPARE(QString::fromUtf8(tool(QString(), {"history", "import", path("moved.bin")}).out),
                 path("moved.bin") + "\t0 new records\tinstrument 0\n");
        run = tool(ports[0], {"history", "sync"});
        QVERIFY2(run.out.startsWith("new records: 0\n"), run.out.constData());
        for (QProcess &simulator : simulators) {
            simulator.terminate();
            simulator.waitForFinished(5000);
        }

        run = tool(QString(), {"history", "list"});
        const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 53);
        // The count of 53 alone would also hold if one record stood there twice and another were
        // missing. A set of the same size shows that the lines differ.
        QCOMPARE(QSet<QString>(lines.cbegin(), lines.cend()).size(), 53);
        // The name holds the first port although the last three records came over the second one:
        // the instrument was recognised, not entered again.
        for (const QString &line : lines)
            QVERIFY2(line.startsWith(QStringLiteral("Прибор № 0 (%1)\t0\t").arg(ports[0])), qPrintable(line));
    }

    // The built-in instrument has no port, so SIM stands in its place. The second run gives the
    // numbers as 5,1,3 and expects them as 1, 3, 5, as the scan goes through its range upwards.
    // The count goes to standard error, which keeps standard output a plain table.
    void scanOfTheBuiltInSimulator()
    {
        const ToolRun run = runTool({"--sim", "--device", "300", "scan", "--from", "299", "--to", "301"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out, QByteArray("SIM\t300\t4\tM4.21\n"));
        QCOMPARE(run.err, QByteArray("1 instrument answered\n"));

        const ToolRun line = runTool({"--sim", "--sim-device", "5,1,3", "scan", "--from", "0", "--to", "6"});
        QVERIFY2(line.exitCode == 0, line.err.constData());
        QCOMPARE(line.out, QByteArray("SIM\t1\t4\tM4.21\nSIM\t3\t4\tM4.21\nSIM\t5\t4\tM4.21\n"));
        QCOMPARE(line.err, QByteArray("3 instruments answered\n"));
    }

    // The instrument's version text is its own bytes: terminal controls and
    // line breaks in it come out escaped, one line per instrument.
    void instrumentTextIsEscaped_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("shown");
        QTest::newRow("clear screen and bell") << QByteArray("\x1b[2J\x07") << "\\x1b[2J\\x07";
        QTest::newRow("line break") << QByteArray("M4\r\n1") << "M4\\r\\n1";
        QTest::newRow("tab") << QByteArray("M\t4.2") << "M\\t4.2";
    }
    void instrumentTextIsEscaped()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, shown);
        MemoryImage image = sim::MakeDemoImage();
        // Only as many bytes are replaced as the text has. Each text in the table has five, like
        // the demo's own M4.21, so nothing of that is left behind it; a shorter text would show
        // the rest of the old one.
        std::copy(text.cbegin(), text.cend(), image.begin() + kVersionTextFirst);
        QVERIFY(SaveSnapshotFile(image, path("odd.bin"), kImageSize));

        const ToolRun info = runTool({"--sim", "--sim-image", path("odd.bin"), "info"});
        QVERIFY2(info.exitCode == 0, info.err.constData());
        const QStringList lines = QString::fromUtf8(info.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(1), "version text: " + shown);

        const ToolRun scan = runTool({"--sim", "--sim-image", path("odd.bin"), "scan", "--from", "0", "--to", "1"});
        QVERIFY2(scan.exitCode == 0, scan.err.constData());
        QCOMPARE(QString::fromUtf8(scan.out), "SIM\t0\t4\t" + shown + '\n');
        // The escaped form contains the letters of the sequence but not the ESC byte. This looks
        // for the byte itself on both outputs, as a terminal would act on it in either.
        QVERIFY(!scan.out.contains('\x1b') && !scan.err.contains('\x1b'));
    }

    // Commands the instrument's version code refuses: exit 1 with the version
    // message, and the output file untouched.
    void versionGates_data()
    {
        // The codes lie on both sides of what the tool supports, and the rows cover reads, writes
        // and the clock, because each command has to ask for the version before it does its work.
        QTest::addColumn<int>("versionCode");
        QTest::addColumn<QStringList>("command");
        QTest::newRow("2: receipt read") << 2 << QStringList{"read", "receipt", "@output"};
        QTest::newRow("2: archive read") << 2 << QStringList{"read", "archive", "@output"};
        QTest::newRow("2: clock read") << 2 << QStringList{"clock"};
        QTest::newRow("1: clock set") << 1 << QStringList{"clock", "--set"};
        QTest::newRow("7: clock set") << 7 << QStringList{"clock", "--set"};
        QTest::newRow("7: snapshot") << 7 << QStringList{"snapshot", "@output"};
        QTest::newRow("7: info") << 7 << QStringList{"info"};
        QTest::newRow("2: receipt write") << 2 << QStringList{"write", "receipt", "@demo.prn"};
    }
    void versionGates()
    {
        QFETCH(int, versionCode);
        QFETCH(QStringList, command);
        writeAll(path("output"), "old content");
        // The file is a sound receipt, so a refused write can only be due to the version and not
        // to the file.
        writeAll(path("demo.prn"), slice(sim::MakeDemoImage(), kReceiptFirst, kReceiptLength));
        const ToolRun run =
            runTool(QStringList{"--sim", "--sim-version-code", QString::number(versionCode)} + withPaths(command));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("does not allow this command"), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    void writeCommands_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("length");
        QTest::newRow("receipt") << "receipt" << kReceiptFirst << kReceiptLength;
        QTest::newRow("indicators") << "indicators" << kIndicatorSlotsFirst << kIndicatorSlotsLength;
    }
    void writeCommands()
    {
        QFETCH(QString, page);
        QFETCH(int, first);
        QFETCH(int, length);
        const QByteArray bytes = slice(sim::MakeDemoImage(), first, length);
        const QString file = path(page == "receipt" ? "w.prn" : "w.ind");
        writeAll(file, bytes);
        sim::SimOptions options;
        options.deviceNumber = 7;
        // The memory starts as zeros, so the demo's bytes can be there afterwards only if the
        // write brought them.
        auto instrument = startSim(options, MemoryImage{});
        const ToolRun run = runTool({"--port", instrument->portName(), "--device", "7", "write", page, file});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(slice(instrument->device()->memory(), first, length), bytes);
        // Read for the backup, written, read back and compared, and it says so.
        QCOMPARE(instrument->device()->stepCount(), 3 * length);
        // One step moves one byte, so the count shows which passes were made. For the receipt that
        // is 3 * 1038 = 3114.
        QVERIFY2(run.out.endsWith(" and verified\n"), run.out.constData());

        const ToolRun unverified =
            runTool({"--port", instrument->portName(), "--device", "7", "write", page, file, "--no-verify"});
        QVERIFY2(unverified.exitCode == 0, unverified.err.constData());
        // The counter goes on from the first write. Without the read-back a write costs two
        // passes, the backup read and the write itself, which makes 3 + 2 = 5 lengths.
        QCOMPARE(instrument->device()->stepCount(), 5 * length);
        QVERIFY2(unverified.out.endsWith(", not verified\n"), unverified.out.constData());
    }

    // A cell that does not keep what was written: the read-back finds it,
    // names its address, and the write fails; --no-verify does not look.
    void verifyFindsACellThatDoesNotKeepItsByte()
    {
        const QByteArray bytes = slice(sim::MakeDemoImage(), kReceiptFirst, kReceiptLength);
        writeAll(path("v.prn"), bytes);
        sim::SimOptions options;
        // Address 300 lies within the receipt's range of 192 to 1229. The instrument accepts the
        // byte and answers as usual, so only reading it back can show that the cell did not keep
        // it.
        options.faults.badCell = 300;
        auto instrument = startSim(options, MemoryImage{});
        const ToolRun run = runTool({"--port", instrument->portName(), "write", "receipt", path("v.prn")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("verification failed") || run.errText().contains("verifying"),
                 run.err.constData());
        QVERIFY2(run.errText().contains("at address 300"), run.err.constData());
        QVERIFY2(!run.errText().contains("partly"), run.err.constData()); // every byte went out
        QVERIFY(run.out.isEmpty());

        const ToolRun unchecked =
            runTool({"--port", instrument->portName(), "write", "receipt", path("v.prn"), "--no-verify"});
        QCOMPARE(unchecked.exitCode, 0);
    }

    // Every write keeps what the instrument held before it; `backups` lists
    // it and `restore` puts it back, with the same read-back check. Only the
    // last --keep-backups stay.
    void writeKeepsABackupThatRestores()
    {
        // The tool keeps its backups below XDG_DATA_HOME. A folder of its own makes the counts in
        // this test exact, as writes in other tests leave backups too.
        const QString data = path("backup-data");
        const auto inData = [&](const QStringList &arguments) {
            return runToolWith(arguments, [&](QProcess &process) {
                QProcessEnvironment env = ToolEnvironment();
                env.insert("XDG_DATA_HOME", data);
                process.setProcessEnvironment(env);
            });
        };
        writeAll(path("new.prn"), expectedPrn());
        sim::SimOptions options;
        options.deviceNumber = 9;
        const MemoryImage before = sim::MakeDemoImage();
        auto instrument = startSim(options, before);
        const QString port = instrument->portName();

        const ToolRun write = inData({"--port", port, "--device", "9", "write", "receipt", path("new.prn")});
        QVERIFY2(write.exitCode == 0, write.err.constData());
        QCOMPARE(slice(instrument->device()->memory(), kReceiptFirst, kReceiptLength), expectedPrn());

        const ToolRun listed = inData({"backups", "--device", "9"});
        QCOMPARE(listed.exitCode, 0);
        // One line per backup with six cells: time, device number, port, version code, page and
        // file name. The write printed the same file name in its first line, so either output
        // leads to the file.
        const QStringList lines = QString::fromUtf8(listed.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 1);
        const QStringList cells = lines.at(0).split('\t');
        QCOMPARE(cells.size(), 6);
        QCOMPARE(cells.mid(1, 4), (QStringList{"9", port, "4", "receipt"}));
        QVERIFY2(QDateTime::fromString(cells.at(0), Qt::ISODateWithMs).isValid(), qPrintable(cells.at(0)));
        QVERIFY2(write.out.startsWith("backup: " + cells.at(5).toUtf8() + "\n"), write.out.constData());
        // The backup holds the bytes from before the write, cut to the page that was written, and
        // so is itself a file that restore takes.
        QCOMPARE(ReadWholeFile(cells.at(5)), slice(before, kReceiptFirst, kReceiptLength));
        QVERIFY(inData({"backups", "--device", "8"}).out.isEmpty());

        const ToolRun restore = inData({"--port", port, "--device", "9", "restore", cells.at(5)});
        QVERIFY2(restore.exitCode == 0, restore.err.constData());
        QVERIFY2(restore.out.endsWith(" and verified\n"), restore.out.constData());
        QCOMPARE(slice(instrument->device()->memory(), kReceiptFirst, kReceiptLength),
                 slice(before, kReceiptFirst, kReceiptLength));
        // The restore kept a backup of its own: what the write had put there.
        QCOMPARE(inData({"backups"}).out.count('\n'), 2);
        // A page the backup does not hold: refused, naming the whole file
        // (a backup's name ends in what tells it from the others).
        const ToolRun refused =
            inData({"--port", port, "--device", "9", "restore", cells.at(5), "--pages", "indicators"});
        QCOMPARE(refused.exitCode, 1);
        QVERIFY2(refused.errText().contains(QuoteInput(cells.at(5), -1) + " holds no indicators"),
                 refused.err.constData());
        QCOMPARE(inData({"backups"}).out.count('\n'), 2);

        // Two backups exist already, and three more writes would make five. With --keep-backups 2
        // each write drops what is beyond the last two.
        for (int i = 0; i < 3; ++i) {
            const ToolRun again =
                inData({"--port", port, "--device", "9", "write", "receipt", path("new.prn"), "--keep-backups", "2"});
            QVERIFY2(again.exitCode == 0, again.err.constData());
        }
        QCOMPARE(inData({"backups"}).out.count('\n'), 2);
    }

    // A snapshot's receipt and indicators go back, the clock is set in the
    // same command; a cell that does not keep its byte fails the read-back,
    // named by its address, and nothing after it is written.
    void restoreOfASnapshot_data()
    {
        QTest::addColumn<int>("badCell");
        // -1 is no address and stands for an instrument without a fault.
        QTest::newRow("whole instrument") << -1;
        // Address 700 belongs to the receipt, which is written before the indicators and the
        // clock, so the failure has something left to hold back.
        QTest::newRow("stuck receipt cell") << 700;
    }
    void restoreOfASnapshot()
    {
        QFETCH(int, badCell);
        sim::SimOptions options;
        options.faults.badCell = badCell;
        // A start far from the present makes it visible whether the clock was set: afterwards it
        // is either within a minute of the computer's time or years behind it.
        options.clockStart = QDateTime(QDate(2020, 1, 1), QTime(0, 0));
        auto instrument = startSim(options, MemoryImage{});
        const MemoryImage demo = sim::MakeDemoImage();
        const ToolRun run = runTool({"--port", instrument->portName(), "restore", path("demo.bin"), "--pages",
                                     "receipt,indicators", "--set-clock"});
        // Memory and clock are read before the result is judged, as both branches need them.
        const MemoryImage now = instrument->device()->memory();
        const bool clockSet = std::abs(instrument->device()->clock().secsTo(QDateTime::currentDateTime())) < 60;
        if (badCell < 0) {
            QVERIFY2(run.exitCode == 0, run.err.constData());
            QCOMPARE(slice(now, kReceiptFirst, kReceiptLength), slice(demo, kReceiptFirst, kReceiptLength));
            QCOMPARE(slice(now, kIndicatorSlotsFirst, kIndicatorSlotsLength),
                     slice(demo, kIndicatorSlotsFirst, kIndicatorSlotsLength));
            QVERIFY(clockSet);
            return;
        }
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("at address 700"), run.err.constData());
        QVERIFY2(run.errText().contains("what it held before is kept in"), run.err.constData());
        // The memory began as zeros, so zeros in the slots show that the indicators were never
        // sent once the receipt had failed. The clock, the last item, is still in 2020 for the
        // same reason.
        QCOMPARE(slice(now, kIndicatorSlotsFirst, kIndicatorSlotsLength), QByteArray(kIndicatorSlotsLength, '\0'));
        QVERIFY(!clockSet);
    }

    // The tool's own encoder, a template without an end mark: the instrument
    // gets the file's bytes exactly, 49 lines and 4 blank lines at the end.
    void writtenAsTheFileHoldsIt()
    {
        writeAll(path("t.json"), R"({"blank_end": 4, "rows": [{"text": "x", "param": ""}]})");
        QCOMPARE(runTool({"encode-receipt", path("t.json"), path("t.prn")}).exitCode, 0);
        const QByteArray file = ReadWholeFile(path("t.prn"));
        // 201 - 192 = 9 header bytes, then "x" with CR LF as 3, then 48 empty lines of 2 bytes
        // each: 9 + 3 + 96 = 108. A template without an end mark fills up to 49 lines, so this is
        // where its epilogue must begin.
        const int epilogue = 201 - kReceiptFirst + 3 + 48 * 2;
        // Starting two bytes earlier takes in the end of the last empty line and so fixes the
        // place of the epilogue from both sides. The 04 within it is blank_end from the template.
        QCOMPARE(file.mid(epilogue - 2, 10), QByteArray::fromHex("0d0a1b64041d56010000"));
        auto instrument = startSim(sim::SimOptions(), sim::MakeDemoImage());
        const ToolRun run = runTool({"--port", instrument->portName(), "write", "receipt", path("t.prn")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(slice(instrument->device()->memory(), kReceiptFirst, kReceiptLength), file);
    }

    // A file the program would send otherwise than it stands is refused
    // before anything is sent: here a byte after the epilogue.
    void writeRefusesWhatItWouldChange()
    {
        QByteArray prn = expectedPrn();
        // The contents of this file end at index 22, so index 600 lies in the zeros behind the
        // epilogue. The message counts in the instrument's addresses, hence 192 + 600 = 792.
        prn[600] = 'z';
        writeAll(path("changed.prn"), prn);
        auto instrument = startSim(sim::SimOptions(), sim::MakeDemoImage());
        const ToolRun run = runTool({"--port", instrument->portName(), "write", "receipt", path("changed.prn")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(QString("byte %1").arg(kReceiptFirst + 600)), run.err.constData());
        // No step at all means that not even the backup was read: the file is checked first.
        QCOMPARE(instrument->device()->stepCount(), 0);
        QCOMPARE(wholeImage(instrument->device()->memory()), wholeImage(sim::MakeDemoImage()));
    }

    // Version code 3 lacks the newer parameters: the encoder refuses and nothing is written.
    void writeRefusedByEncoder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QByteArray prn = expectedPrn();
        // The index is 9 + 3 = 12: after the header come 'A', 'B' and the zero of the marker, then
        // the code. Replacing 7 by 13 turns the parameter into entry 8 and leaves the rest of the
        // file sound.
        prn[int(201 - kReceiptFirst) + 3] = char(8 + 5); // "<Лактоза>"
        QTest::newRow("receipt") << "receipt" << prn << ParamMissingEnglish(param(8));
        // Four slots as in the fixture: 0x50 is 80 and means indicator 0, 0x68 is 104 and means
        // (104 - 80) / 4 = 6, the lactose.
        QTest::newRow("indicators") << "indicators" << QByteArray::fromHex("5000680050005000")
                                    << ParamMissingEnglish(Text(TextId::Lactose));
    }
    void writeRefusedByEncoder()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString fileName = path(page == "receipt" ? "refused.prn" : "refused.ind");
        writeAll(fileName, file);
        sim::SimOptions options;
        // The same files would be accepted by an instrument of version 4. The tool learns the code
        // from the instrument, so it has to ask for the version first, which does not count as a
        // step.
        options.versionCode = 3;
        auto instrument = startSim(options, MemoryImage{});
        const ToolRun run = runTool({"--port", instrument->portName(), "write", page, fileName});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(message), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QCOMPARE(instrument->device()->stepCount(), 0);
        QCOMPARE(wholeImage(instrument->device()->memory()), wholeImage(MemoryImage{}));
    }

    // A file the program could not have written never reaches the instrument.
    void writeRefusesForeignFiles_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // Three bytes 346 times make 1038, the exact length of a receipt file, so the length check
        // lets it through and the content has to be what is refused. The rows filled with FF are
        // of the right length for the same reason.
        QTest::newRow("random receipt") << "receipt"
                                        << "r.prn" << QByteArray::fromHex("5ac3e1").repeated(346);
        QTest::newRow("all FF receipt") << "receipt"
                                        << "f.prn" << QByteArray(kReceiptLength, '\xFF');
        // Sound bytes under the wrong extension: the page is named on the command line and the
        // file must fit it.
        QTest::newRow("receipt renamed ind") << "indicators"
                                             << "r.ind" << expectedPrn();
        QTest::newRow("all FF indicators") << "indicators"
                                           << "f.ind" << QByteArray(8, '\xFF');
    }
    void writeRefusesForeignFiles()
    {
        QFETCH(QString, page);
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        writeAll(path(fileName), bytes);
        auto instrument = startSim(sim::SimOptions(), sim::MakeDemoImage());
        const ToolRun run = runTool({"--port", instrument->portName(), "write", page, path(fileName)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QVERIFY2(run.errText().contains(path(fileName)), run.err.constData());
        QCOMPARE(instrument->device()->stepCount(), 0);
        QCOMPARE(wholeImage(instrument->device()->memory()), wholeImage(sim::MakeDemoImage()));
    }

    // A page file that cannot be opened stops the command before the instrument is asked.
    void writeFileFailures_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        // A null array tells the test not to make the file at all. An empty one would not be the
        // same, as the test asks isNull() and not isEmpty().
        QTest::newRow("missing") << "missing.prn" << QByteArray();
        QTest::newRow("one byte short") << "short.prn" << QByteArray(kReceiptLength - 1, '\0');
        // Page files are told apart by their extension, so a file of the right length is still
        // refused when it ends in .txt.
        QTest::newRow("other extension") << "receipt.txt" << QByteArray(kReceiptLength, '\0');
    }
    void writeFileFailures()
    {
        QFETCH(QString, fileName);
        QFETCH(QByteArray, bytes);
        if (!bytes.isNull())
            writeAll(path(fileName), bytes);
        const ToolRun run = runTool({"--sim", "write", "receipt", path(fileName)});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
    }

    // The rows cover a plain query, a command that sets something and two that save a file. Each
    // begins with a question to the instrument, so silence has to stop them at the same point.
    void muteInstrument_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("info") << QStringList{"info"};
        QTest::newRow("clock set") << QStringList{"clock", "--set"};
        QTest::newRow("snapshot") << QStringList{"snapshot", "@output"};
        QTest::newRow("receipt read") << QStringList{"read", "receipt", "@output"};
    }
    void muteInstrument()
    {
        QFETCH(QStringList, command);
        writeAll(path("output"), "old content");
        sim::SimOptions options;
        // The port opens and takes the requests, but no reply ever comes. That separates this case
        // from portCannotOpen, where the tool gets no further than the port.
        options.faults.mute = true;
        auto instrument = startSim(options, sim::MakeDemoImage());
        const ToolRun run = runTool(QStringList{"--port", instrument->portName()} + withPaths(command));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("does not answer"), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    // One line naming the port, with the group hint only when this user is
    // refused the port's device file.
    void portCannotOpen_data()
    {
        QTest::addColumn<QString>("port"); // "@x": x in the test folder, made without permissions
        QTest::addColumn<bool>("hint");    // "%": an instrument's port that this test holds open
        QTest::newRow("missing") << "/dev/tamers2-no-such-port" << false;
        QTest::newRow("refused") << "@refused-port" << true;
        // Windows names go to the port as given; no group would help.
        QTest::newRow("COM name") << "COM3" << false;
        QTest::newRow("COM path") << "\\\\.\\COM12" << false;
        QTest::newRow("held by another program") << "%" << false;
    }
    void portCannotOpen()
    {
        QFETCH(QString, port);
        QFETCH(bool, hint);
        // The instrument is declared before the port that holds it open, so at the end of the slot
        // the port is closed first and its other side goes afterwards.
        std::unique_ptr<sim::SimInstrument> instrument;
        QSerialPort holder;
        if (port == QLatin1String("%")) {
            instrument = startSim(sim::SimOptions(), MemoryImage{});
            port = instrument->portName();
            // QSerialPort opens a port for itself alone. While this object holds it, the tool
            // meets a port that exists and that this user may use, but that is taken.
            holder.setPortName(port);
            QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        } else if (port.startsWith(QLatin1Char('@'))) {
            port = path(port.mid(1));
            writeAll(port, QByteArray());
            QFile file(port);
            // Without any permission bits the file refuses even its owner. The superuser gets in
            // all the same, and the open below finds that out, so the row is skipped rather than
            // failed.
            QVERIFY(file.setPermissions({}));
            if (file.open(QIODevice::ReadWrite))
                QSKIP("this user passes every permission check");
        }
        const ToolRun run = runTool({"--port", port, "info"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QVERIFY2(run.errText().contains(port), run.err.constData());
        // Compared with the flag in both directions: the hint has to be there for the refused file
        // and must be missing in the other rows, where joining a group would not help.
        QCOMPARE(run.errText().contains(QStringLiteral("dialout")), hint);
        // A port in use is no permission problem, whatever the system calls it.
        QCOMPARE(run.errText().contains(QStringLiteral("ermission")), hint);
        if (holder.isOpen())
            QVERIFY2(run.errText().contains(QStringLiteral("busy")), run.err.constData());
    }

    void otherInstrumentAnswering()
    {
        sim::SimOptions options;
        options.deviceNumber = 7;
        // The reply carries the number 6 although 7 was asked. The tool must not take the data as
        // those of instrument 7, and it names the number that did answer.
        options.faults.wrongEcho = true; // instrument 6 answers
        auto instrument = startSim(options, sim::MakeDemoImage());
        const ToolRun run = runTool({"--port", instrument->portName(), "--device", "7", "info"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(QStringLiteral("instrument 6 answered")), run.err.constData());
    }

    // --trace shows the frames of the line on standard error and changes
    // nothing else.
    void traceShowsTheFrames()
    {
        const ToolRun run = runTool({"--sim", "--trace", "clock"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // The time alone goes to standard output, so a trace can be switched on without disturbing
        // a script that reads the result.
        QCOMPARE(run.out.count('\n'), 1);
        const QString trace = run.errText();
        QVERIFY2(trace.contains(QStringLiteral("tamers2.link: open ")), qPrintable(trace));
        // The version query of instrument 0 and the reply of a version 4 instrument.
        QVERIFY2(trace.count(QStringLiteral("sent 90 a0 a0 a0 08")) == 1, qPrintable(trace));
        // The reply is one data byte, the version code 04, followed by the first four bytes of the
        // request, which the instrument sends back.
        QVERIFY2(trace.contains(QStringLiteral("received 5 of 5 04 90 a0 a0 a0")), qPrintable(trace));
        QVERIFY2(trace.contains(QStringLiteral("sent 90 a0 a0 a0 0d")), qPrintable(trace));
        QVERIFY2(trace.contains(QStringLiteral("close ")), qPrintable(trace));

        // The same command without the option leaves standard error empty, so what was seen above
        // came from --trace.
        const ToolRun quiet = runTool({"--sim", "clock"});
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.err, QByteArray());
    }

    // One reply lost on the line costs one more request, not the transfer:
    // the trace shows the step asked again and the tool counts it.
    void oneLostReplyIsAskedAgain_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("before"); // steps before the transfer of the command's own: a write's backup read
        QTest::newRow("read") << QStringList{"read", "receipt", "@r.prn"} << 0;
        QTest::newRow("write") << QStringList{"write", "receipt", "@demo.prn", "--no-verify"} << kReceiptLength;
    }
    void oneLostReplyIsAskedAgain()
    {
        QFETCH(QStringList, command);
        QFETCH(int, before);
        const MemoryImage demo = sim::MakeDemoImage();
        QVERIFY(SaveImagePart(demo, path("demo.prn"), kReceiptFirst, kReceiptLength));
        sim::SimOptions options;
        // The seventh step of the command's own transfer. For the read that is step 7; the write
        // first reads 1038 bytes for its backup, so there it is step 1038 + 7 = 1045.
        options.faults.dropReplyOfStep = before + 7;
        auto instrument = startSim(options, demo);
        const ToolRun run = runTool(QStringList{"--port", instrument->portName(), "--trace"} + withPaths(command));
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QString err = run.errText();
        QCOMPARE(err.count(QStringLiteral("asking once more")), 1);
        QVERIFY2(err.contains(QStringLiteral("\n1 step was asked again after no whole reply\n")), qPrintable(err));
        if (command.first() == QLatin1String("read"))
            QCOMPARE(ReadWholeFile(path("r.prn")), slice(demo, kReceiptFirst, kReceiptLength));
        // One step more than without the loss: 1039 for the read, 1038 + 1039 = 2077 for the
        // write. The write runs with --no-verify, as a read-back would add another 1038.
        QCOMPARE(instrument->device()->stepCount(), before + kReceiptLength + 1);
    }

    // The instrument stops answering in the middle of a read: nothing is saved.
    void transferFailsMidway()
    {
        sim::SimOptions options;
        // 100 steps are well inside the 1038 of a receipt. The tool then holds a part of the page,
        // and none of it may reach the file.
        options.faults.muteAfterSteps = 100;
        auto instrument = startSim(options, sim::MakeDemoImage());
        writeAll(path("output"), "old content");
        const ToolRun run = runTool({"--port", instrument->portName(), "read", "receipt", path("output")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("failed after"), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    // Lines the instrument ended with LF alone take one byte more each once
    // stored again: a template that then no longer fits is refused, not cut.
    void readReceiptThatNoLongerFits()
    {
        MemoryImage image = sim::MakeDemoImage();
        // 48 lines of 21 bytes and the epilogue make 1016 bytes and fit into the 1029 behind the
        // header. With CR LF a line takes 22, so the 47th ends at 1034. The header in front of
        // address 201 stays the demo's own.
        QByteArray lines = QByteArray(20, 'x').append('\n').repeated(48);
        lines += QByteArray::fromHex("1b64031d56010000");
        std::copy(lines.cbegin(), lines.cend(), image.begin() + 201);
        auto instrument = startSim(sim::SimOptions(), image);
        writeAll(path("output"), "old content");

        const ToolRun run = runTool({"--port", instrument->portName(), "read", "receipt", path("output")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("(row 47)"), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    void clockSetFromComputer()
    {
        sim::SimOptions options;
        options.clockStart = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
        auto instrument = startSim(options, sim::MakeDemoImage());
        const ToolRun shown = runTool({"--port", instrument->portName(), "clock"});
        QVERIFY2(shown.exitCode == 0, shown.err.constData());
        // The comparison stops in front of the seconds, because the simulated clock runs on while
        // the tool starts and asks.
        QVERIFY2(shown.out.startsWith("2001-02-03 04:05:"), shown.out.constData());

        const ToolRun set = runTool({"--port", instrument->portName(), "clock", "--set"});
        QVERIFY2(set.exitCode == 0, set.err.constData());
        QVERIFY(QString::fromUtf8(set.out).startsWith("the instrument's clock was set\n"));
        QVERIFY(qAbs(instrument->device()->clock().secsTo(QDateTime::currentDateTime())) < 60);
    }

    // ---- a failed save leaves the old file -------------------------------------

    // Every command that saves, against a real full file system: exit 1 with
    // the system's reason, the old file whole and nothing left beside it.
    void fullDiskKeepsTheOldFile_data()
    {
        // The indicators are in this table although they are only a few bytes: on a disk without
        // any room even the smallest save has to fail.
        QTest::addColumn<QStringList>("command"); // "%": the file on the full disk
        QTest::newRow("export-archive") << QStringList{"export-archive", "@fixture.bin", "%"};
        QTest::newRow("encode-receipt") << QStringList{"encode-receipt", "@template.json", "%"};
        QTest::newRow("read receipt") << QStringList{"--sim", "read", "receipt", "%"};
        QTest::newRow("read indicators") << QStringList{"--sim", "read", "indicators", "%"};
        QTest::newRow("read archive") << QStringList{"--sim", "read", "archive", "%"};
        QTest::newRow("snapshot") << QStringList{"--sim", "snapshot", "%"};
    }
    void fullDiskKeepsTheOldFile()
    {
        QFETCH(QStringList, command);
        SmallFileSystem disk(16);
        // Mounting needs rights that not every machine gives. Without them there is no full disk
        // to test, so the rows are skipped with the reason.
        if (!disk.mounted())
            QSKIP(qPrintable("cannot mount a small tmpfs here: " + disk.reason()));
        writeAll(path("template.json"), templateJson(param(2)));
        const QByteArray old = QByteArray("old contents\n").repeated(50);
        // The old file must be written before the disk is filled, or there would be no room for
        // it. Afterwards its 650 bytes are compared in full, since a save that wrote in place
        // would have cut it.
        writeAll(disk.path("table.txt"), old);
        QVERIFY(disk.fill("filler"));
        // The pattern matches an argument that is "%" alone. The path put in is absolute and does
        // not begin with "@", so withPaths leaves it as it is.
        command.replaceInStrings(QRegularExpression("^%$"), disk.path("table.txt"));

        const ToolRun run = runTool(withPaths(command));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(systemReason(ENOSPC)), run.err.constData());
        QVERIFY2(run.errText().contains("cannot write"), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QCOMPARE(ReadWholeFile(disk.path("table.txt")), old);
        // Just the two files the test made: a temporary file left over from the failed save would
        // appear here, and would go on using up the full disk.
        QCOMPARE(disk.entries(), (QStringList{"filler", "table.txt"}));
    }

    // Under a file size limit (ulimit -f) the tool is not ended by SIGXFSZ:
    // the save fails, says why, and the old file stays.
    void fileSizeLimitFailsTheSave_data()
    {
        // Every save here is larger than the limit, which leaves room for the
        // port's lock file.
        QTest::addColumn<QStringList>("command"); // "%": the file to replace
        // The demo's archive is taken here because the fixture's exports to only 45 bytes, which
        // would fit under the limit of 200. For the same reason the table has no row for the
        // indicators, whose page is 8 bytes long.
        QTest::newRow("export-archive") << QStringList{"export-archive", "@demo.bin", "%"};
        QTest::newRow("encode-receipt") << QStringList{"encode-receipt", "@template.json", "%"};
        QTest::newRow("read receipt") << QStringList{"--sim", "read", "receipt", "%"};
        QTest::newRow("read archive") << QStringList{"--sim", "read", "archive", "%"};
        QTest::newRow("snapshot") << QStringList{"--sim", "snapshot", "%"};
    }
    void fileSizeLimitFailsTheSave()
    {
        QFETCH(QStringList, command);
        writeAll(path("template.json"), templateJson(param(2)));
        const QByteArray old = "old contents";
        writeAll(path("limited.txt"), old);
        command.replaceInStrings(QRegularExpression("^%$"), path("limited.txt"));

        const ToolRun run = runToolWith(withPaths(command), [](QProcess &process) {
            // The modifier runs in the child between fork and exec. The limit and the signal's
            // default action set there carry over into the tool, while this test process keeps its
            // own. Only calls allowed after a fork may stand in it.
            process.setChildProcessModifier([] {
                // Smaller than every save; the signal as a shell leaves it.
                const rlimit limit{200, 200};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                ::signal(SIGXFSZ, SIG_DFL);
            });
        });
        QCOMPARE(run.exitCode, 1); // -1 when a signal ended it
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(systemReason(EFBIG)), run.err.constData());
        QCOMPARE(ReadWholeFile(path("limited.txt")), old);
        // The pattern also finds names that begin with the target's name, so a temporary file left
        // beside it would make the list longer.
        QCOMPARE(QDir(m_dir.path()).entryList({"limited.txt*"}), QStringList{"limited.txt"});
    }

    // Output that cannot be written is a failure: exit 1 and one line.
    void unwritableStandardOutput_data()
    {
        QTest::addColumn<QStringList>("command");
        // The two ways fail with different errors: a write to /dev/full gives ENOSPC, one to a
        // closed descriptor EBADF. The test expects the reason that belongs to each.
        QTest::addColumn<bool>("closed"); // standard output closed rather than /dev/full
        QTest::newRow("decode to /dev/full") << QStringList{"decode", "@fixture.bin"} << false;
        QTest::newRow("decode, output closed") << QStringList{"decode", "@fixture.bin"} << true;
        QTest::newRow("help to /dev/full") << QStringList{"--help"} << false;
        QTest::newRow("version, output closed") << QStringList{"--version"} << true;
        QTest::newRow("info to /dev/full") << QStringList{"--sim", "info"} << false;
        QTest::newRow("info, output closed") << QStringList{"--sim", "info"} << true;
        // The command has done its work on the instrument when the message fails, and still has to
        // report failure, since the caller never learns of the success.
        QTest::newRow("clock set to /dev/full") << QStringList{"--sim", "clock", "--set"} << false;
    }
    void unwritableStandardOutput()
    {
        QFETCH(QStringList, command);
        QFETCH(bool, closed);
        const ToolRun run = runToolWith(withPaths(command), [&](QProcess &process) {
            // Closing happens in the child, so this process keeps its own standard output, which
            // the test report may be going to.
            if (closed)
                process.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
            else
                process.setStandardOutputFile(QStringLiteral("/dev/full"));
        });
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("standard output"), run.err.constData());
        QVERIFY2(run.errText().contains(systemReason(closed ? EBADF : ENOSPC)), run.err.constData());
    }

    // ---- strict inputs, clean messages -------------------------------------------

    // A template with a misspelt or misplaced key is refused, the key named:
    // none may encode to a template without its lines.
    void templateTyposAreRefused_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("message");
        QTest::newRow("misspelt rows") << QByteArray("{\"Rows\": [{\"text\": \"a\"}]}") << "unknown key \"Rows\"";
        QTest::newRow("receipt no object")
            << QByteArray("{\"receipt\": \"oops\", \"version_text\": \"x\"}") << "\"receipt\" must be an object";
        // The outer "receipt" is the form decode writes. Within it only the keys of a template are
        // known, so a second level is refused rather than followed.
        QTest::newRow("receipt inside receipt")
            << QByteArray("{\"receipt\": {\"receipt\": {\"rows\": []}}}") << "unknown key \"receipt\"";
        QTest::newRow("unknown key in a row") << QByteArray("{\"rows\": [{\"txt\": \"a\"}]}") << "unknown key \"txt\"";
        // A document with a receipt may carry the other keys of decode's output, but no others.
        QTest::newRow("unknown key beside the receipt")
            << QByteArray("{\"receipt\": {\"rows\": []}, \"extra\": 1}") << "unknown key \"extra\"";
        // "copies" alone is well formed, but without rows it would encode to a template with no
        // text in it.
        QTest::newRow("no rows") << QByteArray("{\"copies\": 2}") << "no \"rows\"";
        QTest::newRow("rows no array") << QByteArray("{\"rows\": {\"text\": \"a\"}}") << "\"rows\" must be an array";
    }
    void templateTyposAreRefused()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, message);
        writeAll(path("typo.json"), json);
        writeAll(path("output"), "old content");
        const ToolRun run = runTool({"encode-receipt", path("typo.json"), path("output")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(message), run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    // Input quoted in a message keeps the message one short harmless line:
    // control characters escaped, long values cut.
    void inputIsQuotedInMessages_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("json"); // the template file @input, when given
        QTest::addColumn<QString>("shown");   // how the message shows the input
        const QStringList encode{"encode-receipt", "@input", "@output"};
        // The JSON holds the escape \n, which becomes a real line break when it is parsed. The
        // message has to turn it back into two visible characters to stay on one line.
        QTest::newRow("parameter with a line break")
            << encode << QByteArray("{\"rows\": [{\"param\": \"<Жир>\\nX\"}]}") << "\"<Жир>\\nX\"";
        QTest::newRow("parameter with a terminal escape")
            << encode << QByteArray("{\"rows\": [{\"param\": \"\\u001b[2J\\u001b[H\"}]}") << "\"\\x1b[2J\\x1b[H\"";
        // Half a million characters are long enough to flood a terminal, yet the file stays below
        // the limit of 1048576 bytes, so the value itself reaches the message. It is cut to 60
        // characters and an ellipsis.
        const QByteArray longValue(500000, 'x');
        QTest::newRow("parameter of 500000 characters")
            << encode << QByteArray("{\"rows\": [{\"param\": \"" + longValue + "\"}]}")
            << '"' + QString(60, 'x') + QChar(0x2026) + '"';
        QTest::newRow("key with a line break") << encode << QByteArray("{\"ro\\nws\": []}") << "\"ro\\nws\"";
        QTest::newRow("key of 500000 characters")
            << encode << QByteArray("{\"" + longValue + "\": []}") << '"' + QString(60, 'x') + QChar(0x2026) + '"';
        QTest::newRow("command with a line break") << QStringList{"era\nse"} << QByteArray() << "\"era\\nse\"";
        QTest::newRow("command with a terminal escape")
            << QStringList{"\x1b[2Jerase"} << QByteArray() << "\"\\x1b[2Jerase\"";
        // The option's name is shown without its two dashes, so the quoted text begins with the
        // escape character.
        QTest::newRow("option with a terminal escape")
            << QStringList{"--\x1b[31mred", "ports"} << QByteArray() << "\"\\x1b[31mred\"";
        QTest::newRow("number with a line break")
            << QStringList{"--device", "1\n2", "--sim", "info"} << QByteArray() << "\"1\\n2\"";
        // 100000 digits stay below the 128 KiB that Linux allows for one argument; a longer one
        // could not be passed to the tool at all.
        QTest::newRow("number of 100000 digits") << QStringList{"--device", QString(100000, '7'), "--sim", "info"}
                                                 << QByteArray() << '"' + QString(60, '7') + QChar(0x2026) + '"';
    }
    void inputIsQuotedInMessages()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, json);
        QFETCH(QString, shown);
        // Rows about the command line give a null array, as no template is read in them.
        if (!json.isNull())
            writeAll(path("input"), json);
        const ToolRun run = runTool(withPaths(arguments));
        // Both codes occur in the table: 1 for what a template file holds, 2 for a wrong command
        // line. The quoting has to be the same for both.
        QVERIFY(run.exitCode == 1 || run.exitCode == 2);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(shown), run.err.constData());
        QVERIFY2(!run.err.contains('\x1b'), run.err.constData());
        // The limit leaves room for the wording around a quote of 60 characters, but not for an
        // input of thousands that was passed on uncut.
        QVERIFY2(run.err.size() < 400, run.err.left(400).constData());
    }

    // Only regular files are read: a device or a FIFO nobody writes ends the
    // command at once instead of filling memory or waiting for ever.
    void onlyRegularFilesAreRead_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("template from /dev/zero") << QStringList{"encode-receipt", "/dev/zero", "@output"};
        QTest::newRow("template from a FIFO") << QStringList{"encode-receipt", "@fifo", "@output"};
        QTest::newRow("decode a FIFO") << QStringList{"decode", "@fifo"};
        QTest::newRow("export from /dev/zero") << QStringList{"export-archive", "/dev/zero", "@output"};
        QTest::newRow("write receipt from a FIFO") << QStringList{"--sim", "write", "receipt", "@fifo.prn"};
        QTest::newRow("simulated memory from /dev/zero") << QStringList{"--sim", "--sim-image", "/dev/zero", "info"};
    }
    void onlyRegularFilesAreRead()
    {
        QFETCH(QStringList, arguments);
        // mkfifo fails on a name that exists, and the folder is shared by the rows, so each FIFO
        // is made once. The second one ends in .prn because a receipt file must have that
        // extension to get as far as being opened.
        for (const char *fifo : {"fifo", "fifo.prn"}) {
            const QString name = path(fifo);
            if (!QFileInfo::exists(name))
                QVERIFY(::mkfifo(QFile::encodeName(name).constData(), 0600) == 0);
        }
        writeAll(path("output"), "old content");
        // A shorter time than usual: a tool that did open the FIFO would wait for a writer who
        // never comes, and the run should then fail after 20 seconds, not after two minutes.
        const ToolRun run = runToolWith(withPaths(arguments), nullptr, 20000);
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("not a regular file"), run.err.constData());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    void templateLargerThanOneMebibyteIsRefused()
    {
        // Valid JSON, but far beyond any template: refused before it is parsed.
        QByteArray json = "{\"rows\": [], \"pad\": \"";
        // The padding alone is 1048576 bytes, exactly the limit, so with the text around it the
        // file is just above. The unknown key "pad" would be refused as well, which is why the
        // message is checked for the size.
        json += QByteArray(1024 * 1024, ' ') + "\"}";
        writeAll(path("big.json"), json);
        writeAll(path("output"), "old content");
        const ToolRun run = runTool({"encode-receipt", path("big.json"), path("output")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains("at most 1048576 accepted"), run.err.constData());
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    // ---- signals -------------------------------------------------------------------

    // Ctrl-C during a long read stops it, writes no file and frees the port;
    // every other request to stop, a second one too, does the same.
    void stopRequestsEndATransferCleanly_data()
    {
        // The numbers are sent one right after the other, so a second signal can arrive while the
        // first one is still being dealt with.
        QTest::addColumn<QList<int>>("signalNumbers");
        QTest::addColumn<bool>("untilTheEnd"); // Ctrl-C again every millisecond until the tool has ended
        QTest::newRow("Ctrl-C") << QList<int>{SIGINT} << false;
        QTest::newRow("Ctrl-C twice") << QList<int>{SIGINT, SIGINT} << false;
        QTest::newRow("Ctrl-C three times") << QList<int>{SIGINT, SIGINT, SIGINT} << false;
        QTest::newRow("SIGTERM") << QList<int>{SIGTERM} << false;
        QTest::newRow("Ctrl-C then SIGTERM") << QList<int>{SIGINT, SIGTERM} << false;
        QTest::newRow("SIGHUP") << QList<int>{SIGHUP} << false;
        // The last ones arrive while the tool winds up after the stop.
        QTest::newRow("Ctrl-C until the end") << QList<int>{SIGINT} << true;
    }
    void stopRequestsEndATransferCleanly()
    {
        QFETCH(QList<int>, signalNumbers);
        QFETCH(bool, untilTheEnd);
        sim::SimOptions options;
        // Two milliseconds for each of the 34816 steps make a snapshot last more than a minute.
        // The signals therefore arrive long before its end.
        options.faults.replyDelayMs = 2;
        auto instrument = startSim(options, sim::MakeDemoImage());
        QFile::remove(path("interrupted.bin"));
        QProcess process;
        process.setProcessEnvironment(ToolEnvironment("C.UTF-8"));
        // Started directly, since the test has to act while the tool is running.
        process.start(QStringLiteral(TAMERS2CTL_PATH),
                      {"--port", instrument->portName(), "snapshot", path("interrupted.bin")});
        QVERIFY(process.waitForStarted());
        // A signal sent too early would hit the start of the program, which is another test. More
        // than 20 steps show that the transfer is under way.
        QTRY_VERIFY_WITH_TIMEOUT(instrument->device()->stepCount() > 20, 20000);
        // Kept in a variable because processId() gives 0 once the process has ended, and kill()
        // with 0 would signal the whole process group, this test included.
        const pid_t pid = pid_t(process.processId());
        for (const int signalNumber : signalNumbers)
            ::kill(pid, signalNumber);
        if (untilTheEnd) {
            QElapsedTimer clock;
            clock.start();
            while (process.state() != QProcess::NotRunning && clock.elapsed() < 10000) {
                ::kill(pid, SIGINT);
                // Waiting one millisecond sets the pace of the signals and also lets QProcess
                // notice the end of the tool, which is what ends the loop. The ten seconds keep a
                // tool that hangs from holding up the run.
                process.waitForFinished(1);
            }
        }
        // waitForFinished() returns false for a process that has already ended, so it may only be
        // asked while the tool is still running.
        if (process.state() != QProcess::NotRunning)
            QVERIFY(process.waitForFinished(10000));
        // Checked apart from the exit code: a signal's default action would show as CrashExit, and
        // the tool is meant to end by its own return.
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        QCOMPARE(err.count('\n'), 1);
        QVERIFY2(QString::fromUtf8(err).contains("stopped by the user"), err.constData());
        QVERIFY2(englishOnly(QString::fromUtf8(err)), err.constData());
        QVERIFY(!QFile::exists(path("interrupted.bin")));
        QVERIFY(instrument->device()->stepCount() < 34816);

        // A command on the same port right afterwards succeeds only if the stopped one has
        // released the port and the instrument still answers.
        const ToolRun again = runTool({"--port", instrument->portName(), "clock"});
        QVERIFY2(again.exitCode == 0, again.err.constData());
    }

    // A request to stop in the first moments of main(), before any command
    // runs, never ends the tool by the signal's default action. (Before
    // main() the system's loader runs, which no program can guard.) The
    // signal goes out as soon as the tool catches SIGINT, then later on.
    void stopRequestAtTheStartEndsNormally()
    {
        // The line SigCgt in the status file is a hexadecimal mask of the caught signals, with
        // signal n at bit n - 1. SIGINT is 2, so the mask is shifted by one: 4002 gives 2001,
        // whose lowest bit is 1, and the handler is in place.
        const auto catchesSigint = [](qint64 pid) {
            QFile status(QStringLiteral("/proc/%1/status").arg(pid));
            if (!status.open(QIODevice::ReadOnly))
                return true; // already gone
            for (const QByteArray &line : status.readAll().split('\n')) {
                if (line.startsWith("SigCgt:"))
                    return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (SIGINT - 1) & 1) != 0;
            }
            return false;
        };
        // Zero stands there twice because that moment is the tightest and its outcome varies from
        // run to run. The later delays spread the signal over the rest of a short command.
        for (const int delayMs : {0, 0, 1, 3, 10, 30}) {
            QProcess process;
            process.setProcessEnvironment(ToolEnvironment("C.UTF-8"));
            process.start(QStringLiteral(TAMERS2CTL_PATH), {"--sim", "info"});
            QVERIFY(process.waitForStarted());
            QElapsedTimer waited;
            waited.start();
            // The loop asks every 50 microseconds so that the signal goes out close behind the
            // handler's set-up. It gives up after 20 seconds and sends the signal all the same,
            // which then decides the test.
            while (!catchesSigint(process.processId()) && waited.elapsed() < 20000)
                QThread::usleep(50);
            QThread::msleep(ulong(delayMs));
            ::kill(pid_t(process.processId()), SIGINT);
            QVERIFY(process.waitForFinished(20000));
            QVERIFY2(process.exitStatus() == QProcess::NormalExit, qPrintable(QString::number(delayMs)));
            // Either code is right: 1 when the request stopped the command, 0 when the command had
            // finished its work before it was noticed.
            QVERIFY2(process.exitCode() == 0 || process.exitCode() == 1,
                     qPrintable(QStringLiteral("%1 ms: exit %2").arg(delayMs).arg(process.exitCode())));
        }
    }

    // Ctrl-C while the version is asked for stops clock and clock --set
    // before they send anything more: the clock stays as it was.
    void stopDuringClockCommandTouchesNothing_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("clock") << QStringList{"clock"};
        QTest::newRow("clock --set") << QStringList{"clock", "--set"};
    }
    void stopDuringClockCommandTouchesNothing()
    {
        QFETCH(QStringList, command);
        sim::SimOptions options;
        options.clockStart = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
        options.faults.replyDelayMs = 150; // within the tool's 200 ms wait for a reply
        auto instrument = startSim(options, sim::MakeDemoImage());
        QProcess process;
        process.setProcessEnvironment(ToolEnvironment("C.UTF-8"));
        process.start(QStringLiteral(TAMERS2CTL_PATH), QStringList{"--port", instrument->portName()} + command);
        QVERIFY(process.waitForStarted());
        QElapsedTimer waited;
        waited.start();
        // A request has arrived but its reply is held back for 150 ms, so the signal reaches the
        // tool while it waits for the version. Counting requests, not steps, is needed here
        // because the version query is no step.
        while (instrument->device()->requestCount() < 1 && waited.elapsed() < 20000)
            QThread::usleep(200);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        const QByteArray err = process.readAllStandardError();
        QVERIFY2(QString::fromUtf8(err).contains("stopped by the user"), err.constData());
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QCOMPARE(instrument->device()->requestCount(), 1); // the version query alone
        // Only the date is compared, as the simulated clock goes on running. The computer's own
        // date would show that the clock had been set.
        QCOMPARE(instrument->device()->clock().date(), QDate(2001, 2, 3));
    }

    // ---- what a failed write leaves behind ---------------------------------------------

    void failedWriteSaysWhatItLeftBehind_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("mute");          // silent from the start rather than after `steps`
        QTest::addColumn<bool>("inBackupRead");  // silent within the read for the backup, not the write
        QTest::addColumn<QString>("leftBehind"); // empty: nothing reached the instrument
        QTest::newRow("receipt") << "receipt" << false << false << "partly written receipt template; write it again";
        QTest::newRow("indicators") << "indicators" << false << false
                                    << "partly written external indicator settings; write them again";
        QTest::newRow("receipt, no answer at all") << "receipt" << true << false << QString();
        QTest::newRow("receipt, silent in the backup read") << "receipt" << false << true << QString();
    }
    void failedWriteSaysWhatItLeftBehind()
    {
        QFETCH(QString, page);
        QFETCH(bool, mute);
        QFETCH(bool, inBackupRead);
        QFETCH(QString, leftBehind);
        const bool receipt = page == "receipt";
        const QString file = path(receipt ? "left.prn" : "left.ind");
        writeAll(file, receipt ? slice(sim::MakeDemoImage(), kReceiptFirst, kReceiptLength)
                               : slice(sim::MakeDemoImage(), kIndicatorSlotsFirst, kIndicatorSlotsLength));
        // The write begins once the range was read for the backup.
        const int steps = (inBackupRead ? 0 : (receipt ? kReceiptLength : kIndicatorSlotsLength)) + 5;
        sim::SimOptions options;
        // Both faults are set together. A mute instrument never takes a step, so the limit below
        // has no effect in that row, and the test expects a count of 0 there.
        options.faults.mute = mute;
        options.faults.muteAfterSteps = steps;
        auto instrument = startSim(options, MemoryImage{});
        const ToolRun run = runTool({"--port", instrument->portName(), "write", page, file});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        if (leftBehind.isEmpty()) {
            QVERIFY2(!run.errText().contains("partly"), run.err.constData());
            // Silence in the backup read must be reported with "nothing written". An instrument
            // that never answered is excepted, as the command then ends before there is any talk
            // of writing.
            QVERIFY2(mute || run.errText().contains("nothing written"), run.err.constData());
            QCOMPARE(instrument->device()->stepCount(), mute ? 0 : steps);
            // The write data are not zeros, so a memory that is still all zero shows that none of
            // them arrived.
            QCOMPARE(instrument->device()->memory(), MemoryImage{});
            return;
        }
        // Two forms because of the article: it is "a partly written receipt template" but "partly
        // written external indicator settings".
        QVERIFY2(run.errText().contains("the instrument now holds a " + leftBehind)
                     || run.errText().contains("the instrument now holds " + leftBehind),
                 run.err.constData());
        QVERIFY2(englishOnly(run.errText()), run.err.constData());
        // No step beyond the limit is counted, so the tool's further tries got no answer and
        // changed nothing.
        QCOMPARE(instrument->device()->stepCount(), steps);
    }

    // ---- a glitch on the line costs at most one step ------------------------------------

    // One byte too many after a reply is line noise the next step must not
    // read as its reply: the data come back exact.
    void strayByteOnTheLine_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<int>("step");
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("length");
        const QStringList snapshot{"snapshot"};
        const QStringList receipt{"read", "receipt"};
        QTest::newRow("snapshot, after step 5") << snapshot << 5 << 0 << kImageSize;
        // Step 34815 of 34816. This is the last place where a stray byte can still be met by a
        // following step; after the final one no reply is read any more.
        QTest::newRow("snapshot, after the last but one step") << snapshot << kImageSize - 1 << 0 << kImageSize;
        QTest::newRow("receipt, after step 1") << receipt << 1 << kReceiptFirst << kReceiptLength;
        QTest::newRow("receipt, after step 5") << receipt << 5 << kReceiptFirst << kReceiptLength;
        QTest::newRow("receipt, after step 1000") << receipt << 1000 << kReceiptFirst << kReceiptLength;
    }
    void strayByteOnTheLine()
    {
        QFETCH(QStringList, command);
        QFETCH(int, step);
        QFETCH(int, first);
        QFETCH(int, length);
        sim::SimOptions options;
        options.faults.strayByteAfterStep = step;
        const MemoryImage demo = sim::MakeDemoImage();
        auto instrument = startSim(options, demo);
        QFile::remove(path("stray.out"));
        const ToolRun run =
            runTool(QStringList{"--port", instrument->portName()} + command + QStringList{path("stray.out")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        // Makes sure the transfer got as far as the fault, as otherwise an undisturbed run would
        // pass for a recovered one.
        QVERIFY(instrument->device()->stepCount() >= step);
        // A stray byte taken for data would shift or alter the bytes from that step on, so the
        // whole range is compared, not only its length.
        QCOMPARE(ReadWholeFile(path("stray.out")), slice(demo, first, length));
    }

    // ---- the line ---------------------------------------------------------------------

    // The instrument's port disappears under a running transfer (an adapter
    // pulled out): the tool says so in plain words.
    void portGoneDuringTransfer()
    {
        sim::SimOptions options;
        options.faults.replyDelayMs = 2;
        auto instrument = startSim(options, sim::MakeDemoImage());
        writeAll(path("output"), "old content");
        QProcess process;
        process.setProcessEnvironment(ToolEnvironment("C.UTF-8"));
        process.start(QStringLiteral(TAMERS2CTL_PATH), {"--port", instrument->portName(), "snapshot", path("output")});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(instrument->device()->stepCount() > 20, 20000);
        // Called in the middle of the snapshot, which takes over a minute with the delay above, so
        // the tool is certain to be using the port at this moment.
        instrument->stop();
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitCode(), 1);
        const QString err = QString::fromUtf8(process.readAllStandardError());
        QVERIFY2(err.contains("the port went away"), qPrintable(err));
        // ENOTTY is what a terminal call can give once the other side is gone. Its system text
        // would puzzle a user, so it must not appear in the message.
        QVERIFY2(!err.contains(systemReason(ENOTTY)), qPrintable(err));
        QCOMPARE(ReadWholeFile(path("output")), QByteArray("old content"));
    }

    // A client killed in the middle of a transfer leaves the simulated
    // instrument's line as a new client can open it.
    void killedClientLeavesThePortUsable()
    {
        QProcess simTool;
        // The simulator program is used and not startSim, as its process must outlive the killed
        // client and keep the same pseudo-terminal open for the next one.
        simTool.start(QStringLiteral(TAMERS2_SIM_TOOL), {"--demo", "--delay", "2"});
        QVERIFY(simTool.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(simTool.canReadLine(), 10000);
        const QString port = QString::fromLocal8Bit(simTool.readLine()).trimmed();
        QVERIFY2(port.startsWith("/dev/"), qPrintable(port));

        QProcess client;
        client.setProcessEnvironment(ToolEnvironment("C.UTF-8"));
        client.start(QStringLiteral(TAMERS2CTL_PATH), {"--port", port, "snapshot", path("killed.bin")});
        QVERIFY(client.waitForStarted());
        // With 2 ms for each reply, at most some 250 steps are done by then, so the client is
        // killed in the middle of its work. The check of its state after the wait makes sure of
        // that.
        QTest::qWait(500); // well inside the transfer of 34816 steps
        QCOMPARE(client.state(), QProcess::Running);
        ::kill(pid_t(client.processId()), SIGKILL);
        QVERIFY(client.waitForFinished(10000));
        // SIGKILL cannot be caught, so the client had no chance to put the terminal's settings
        // back or to give up the port in an orderly way. The command below has to cope with what
        // it left.
        QCOMPARE(client.exitStatus(), QProcess::CrashExit);

        const ToolRun again = runTool({"--port", port, "info"});
        QVERIFY2(again.exitCode == 0, again.err.constData());
        simTool.terminate();
        QVERIFY(simTool.waitForFinished(5000));
    }
};

// This main() sets up a QCoreApplication, which needs no display; QProcess and the simulated
// instrument work without a window. The include after it brings in the code moc makes for the
// class above, which is needed because a class with Q_OBJECT is defined in this source file and
// not in a header.
QTEST_GUILESS_MAIN(CliToolTest)
#include "tst_cli_tool.moc"
