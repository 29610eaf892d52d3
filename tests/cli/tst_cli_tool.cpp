#include "CodePages.h"
#include "ImageFiles.h"
#include "MemoryMap.h"
#include "ParamLists.h"
#include "SimInstrument.h"
#include "Texts.h"

#include <QSerialPort>
#include <QtTest>

#include <csignal>

using namespace tamers2;

namespace {

struct ToolRun
{
    int exitCode = -1; // -1: the tool crashed or hung
    QByteArray out;
    QByteArray err;
    QString errText() const { return QString::fromUtf8(err); }
    bool oneErrorLine() const { return err.count('\n') == 1 && err.endsWith('\n'); }
};

QProcessEnvironment toolEnvironment(const QString &locale)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    return env;
}

ToolRun runTool(const QStringList &arguments, const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcess process;
    process.setProcessEnvironment(toolEnvironment(locale));
    process.start(QStringLiteral(TAMERS2CTL_PATH), arguments);
    ToolRun run;
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
    } else {
        run.exitCode = process.exitCode();
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

QByteArray readAll(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void writeAll(const QString &fileName, const QByteArray &bytes)
{
    QVERIFY(SaveBytesToFile(bytes, fileName));
}

QByteArray slice(const MemoryImage &image, int first, int count)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + first, count);
}

QByteArray wholeImage(const MemoryImage &image)
{
    return slice(image, 0, kImageSize);
}

void put(MemoryImage &image, int address, std::initializer_list<int> bytes)
{
    for (int b : bytes)
        image[std::size_t(address++)] = quint8(b);
}

// A small image whose every region is known: version text "T4.5", a receipt
// of two lines, indicator slots 0, 11, none, 3 and an archive of two records.
MemoryImage decodeFixture()
{
    MemoryImage image{};
    put(image, kVersionTextFirst, {'T', '4', '.', '5', 0});
    put(image, 192, {2, 0x1B, 0x74, 0x11, 0x1B, 0x64, 3, 0, 1});
    // "AB" with the marker of "<Жир>" (entry 2, code 7), then an empty line, then the epilogue.
    put(image, 201, {'A', 'B', 0, 7, 0x0D, 0x0A, 0x0D, 0x0A, 0x1B, 0x64, 5, 0x1D, 0x56, 1, 0, 0});
    put(image, kIndicatorSlotsFirst, {80, 0, 124, 0, 0, 0, 92, 0});
    // Fields B and F, two records, last index 0: slot 1 shows first.
    put(image, kArchiveAddress, {2, 'B', 'F', 2, 0});
    put(image, kArchiveAddress + 5, {7, 0x66, 0x66, 0x6E, 0x01});  // 3.45
    put(image, kArchiveAddress + 10, {8, 0xFF, 0xFF, 0xFF, 0xFF}); // -1.00
    return image;
}

// A receipt template file: two copies, one blank line at the start, two at
// the end; "Т=" with the temperature, "P=" with the protein and 40 x's.
QByteArray previewPrn()
{
    MemoryImage image{};
    put(image, 192, {2, 0x1B, 0x74, 0x11, 0x1B, 0x64, 1, 0, 1});
    const QByteArray lines = ToOem(QStringLiteral("Т=")) + QByteArray::fromHex("000c0d0a") + "P="
                             + QByteArray::fromHex("00080d0a") + QByteArray(40, 'x') + "\r\n"
                             + QByteArray::fromHex("1b64021d56010000");
    std::copy(lines.begin(), lines.end(), image.begin() + kReceiptLinesFirst);
    return slice(image, kReceiptFirst, kReceiptLength);
}

QJsonArray receiptRows(const QList<QPair<QString, QString>> &given)
{
    QJsonArray rows;
    for (int i = 0; i < 49; ++i) {
        const auto row = i < given.size() ? given.at(i) : QPair<QString, QString>();
        rows.append(QJsonObject{{"text", row.first}, {"param", row.second}});
    }
    return rows;
}

QString param(int index)
{
    return PrintParams().at(index);
}

// A template of one line with a parameter, closed by the end mark (without it
// the 48 rows not given would each become an empty line).
QByteArray templateJson(const QString &paramName)
{
    const QJsonObject receipt{{"blank_start", 2}, {"blank_end", 3}, {"copies", 4},
                              {"rows", QJsonArray{QJsonObject{{"text", "AB"}, {"param", paramName}},
                                                  QJsonObject{{"param", PrintParams().constLast()}}}}};
    return QJsonDocument(receipt).toJson();
}

// Receipt template bytes 192..1229 of the one line "AB" with marker code 7.
QByteArray expectedPrn()
{
    QByteArray prn(kReceiptLength, '\0');
    const QByteArray head = QByteArray::fromHex("04" "1b74111b64020001" "4142" "0007" "0d0a" "1b64031d56010000");
    prn.replace(0, head.size(), head);
    return prn;
}

} // namespace

class CliToolTest : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    // Arguments written "@name" stand for the file name in the test's folder.
    QStringList withPaths(QStringList arguments) const
    {
        for (QString &argument : arguments) {
            if (argument.startsWith('@'))
                argument = path(argument.mid(1));
        }
        return arguments;
    }

    // A simulated instrument in this process, for faults and for checking what reached it.
    std::unique_ptr<sim::SimInstrument> startSim(const sim::SimOptions &options, const MemoryImage &image)
    {
        auto instrument = std::make_unique<sim::SimInstrument>(options);
        instrument->setMemory(image);
        QString error;
        if (!instrument->start(&error))
            qWarning("simulated instrument: %s", qPrintable(error));
        return instrument;
    }

private slots:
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
        writeAll(path("crowded.prn"), crowded.leftJustified(kReceiptLength, '\0'));
    }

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
        QTest::newRow("device out of range") << QStringList{"--device", "65536", "--sim", "info"};
        QTest::newRow("device not a number") << QStringList{"--device", "-1", "--sim", "info"};
        QTest::newRow("sim and port") << QStringList{"--sim", "--port", "ttyS0", "info"};
        QTest::newRow("sim option without sim") << QStringList{"--sim-version-code", "3", "--port", "x", "info"};
        QTest::newRow("set outside clock") << QStringList{"--sim", "snapshot", "a.bin", "--set"};
        QTest::newRow("version code outside encode") << QStringList{"decode", "a.bin", "--version-code", "3"};
        QTest::newRow("version code too big") << QStringList{"encode-receipt", "t.json", "a.prn", "--version-code", "256"};
        QTest::newRow("device command without port") << QStringList{"info"};
        QTest::newRow("paper width no printer has") << QStringList{"preview", "a.prn", "--width", "40"};
        QTest::newRow("paper width not a number") << QStringList{"preview", "a.prn", "--width", "32mm"};
        QTest::newRow("values outside preview") << QStringList{"decode", "a.bin", "--values", "b.bin"};
    }
    void usageErrors()
    {
        QFETCH(QStringList, arguments);
        const ToolRun run = runTool(arguments);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.out.isEmpty());
        QVERIFY2(run.oneErrorLine(), run.err.constData());
    }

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

    void decodeShowsWhatTheWindowShows_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QString>("fat");
        QTest::addColumn<QString>("minusOne");
        QTest::newRow("C") << "C.UTF-8" << "3.45" << "-1.00";
        QTest::newRow("Russian: comma") << "ru_RU.UTF-8" << "3,45" << "-1,00";
    }
    void decodeShowsWhatTheWindowShows()
    {
        QFETCH(QString, locale);
        QFETCH(QString, fat);
        QFETCH(QString, minusOne);
        const ToolRun run = runTool({"decode", path("fixture.bin")}, locale);
        QCOMPARE(run.exitCode, 0);
        QVERIFY(run.err.isEmpty());

        const QJsonObject expected{
            {"version_text", "T4.5"},
            {"receipt", QJsonObject{{"blank_start", 3}, {"blank_end", 5}, {"copies", 2},
                                    {"rows", receiptRows({{"AB", param(2)}, {"", ""}, {"", param(14)}})}}},
            {"indicators", QJsonArray{0, 11, QJsonValue::Null, 3}},
            {"archive", QJsonObject{{"titles", QJsonArray{Text(TextId::RowNumberTitle),
                                                          Text(TextId::GroupNumberTitle),
                                                          Text(TextId::Temperature)}},
                                    {"rows", QJsonArray{QJsonArray{"1", "8", minusOne},
                                                        QJsonArray{"2", "7", fat}}}}},
        };
        QCOMPARE(QJsonDocument::fromJson(run.out).object(), expected);
    }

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
        image[kArchiveAddress] = quint8(fieldCount);
        writeAll(path("noarchive.bin"), wholeImage(image));
        const ToolRun run = runTool({"decode", path("noarchive.bin")});
        QCOMPARE(run.exitCode, 0);
        const QJsonObject decoded = QJsonDocument::fromJson(run.out).object();
        QVERIFY(decoded.value("archive").isNull());
        QCOMPARE(decoded.value("version_text").toString(), QString("T4.5"));
    }

    void encodeReceipt()
    {
        writeAll(path("template.json"), templateJson(param(2)));
        const ToolRun run = runTool({"encode-receipt", path("template.json"), path("out.prn")});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(readAll(path("out.prn")), expectedPrn());

        // The whole output of decode is accepted as a template too.
        const ToolRun decoded = runTool({"decode", path("fixture.bin")});
        writeAll(path("decoded.json"), decoded.out);
        QCOMPARE(runTool({"encode-receipt", path("decoded.json"), path("fixture.prn")}).exitCode, 0);
        QCOMPARE(readAll(path("fixture.prn")), slice(decodeFixture(), kReceiptFirst, kReceiptLength));
    }

    // Printer control bytes that do not shape the template (SO for wide print,
    // TAB, FF, DEL) are text like any other: what decode shows encodes back.
    void decodedControlBytesEncodeBack()
    {
        MemoryImage image = decodeFixture();
        put(image, 201, {0x0E, 'W', 0x0F, 0x09, 'T', 0x0C, 0x7F, 0x01, 0x0D, 0x0A,
                         0x1B, 0x64, 5, 0x1D, 0x56, 1, 0, 0});
        writeAll(path("control.bin"), wholeImage(image));
        const ToolRun decoded = runTool({"decode", path("control.bin")});
        QCOMPARE(decoded.exitCode, 0);
        writeAll(path("control.json"), decoded.out);

        const ToolRun run = runTool({"encode-receipt", path("control.json"), path("control.prn")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(readAll(path("control.prn")), slice(image, kReceiptFirst, kReceiptLength));
    }

    void exportArchive()
    {
        const ToolRun run = runTool({"export-archive", path("fixture.bin"), path("fixture.txt")});
        QCOMPARE(run.exitCode, 0);
        const QByteArray expected = QByteArray("\xB9 \xF1\xF2\t\xB9 \xE3\xF0.\t\xD2\xE5\xEC\xEF\xE5\xF0\xE0\xF2\xF3\xF0\xE0\r\n")
            + "1\t8\t-1.00\r\n" + "2\t7\t3.45\r\n";
        QCOMPARE(readAll(path("fixture.txt")), expected);
    }

    // Every failing file command: exit 1, one line naming the fault, and the
    // output file exactly as it was.
    void fileCommandFailures_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("message");
        const QString readError = Text(TextId::FileReadError);
        QTest::newRow("decode: missing file") << QStringList{"decode", "@missing.bin"} << QByteArray() << readError;
        QTest::newRow("decode: shorter than the low bank")
            << QStringList{"decode", "@input"} << QByteArray(2047, '\0') << readError;
        QTest::newRow("export: no archive")
            << QStringList{"export-archive", "@input", "@output"} << QByteArray(2048, '\0') << "no measurement archive";
        QTest::newRow("export: target is a folder")
            << QStringList{"export-archive", "@fixture.bin", "@."} << QByteArray() << Text(TextId::FileWriteError);
        QTest::newRow("encode: no JSON")
            << QStringList{"encode-receipt", "@input", "@output"} << QByteArray("{\"rows\": [") << "no valid JSON";
        QTest::newRow("encode: unknown parameter")
            << QStringList{"encode-receipt", "@input", "@output"} << templateJson("<Жыр>") << "not a receipt parameter";
        QTest::newRow("encode: count out of range")
            << QStringList{"encode-receipt", "@input", "@output"} << QByteArray("{\"copies\": 16}") << "copies";
        QTest::newRow("encode: line break in a text")
            << QStringList{"encode-receipt", "@input", "@output"}
            << QByteArray("{\"rows\": [{\"text\": \"a\\nb\"}]}") << "control character";
        QJsonArray fiftyRows;
        for (int i = 0; i < 50; ++i)
            fiftyRows.append(QJsonObject{{"text", "x"}});
        QTest::newRow("encode: more rows than the grid")
            << QStringList{"encode-receipt", "@input", "@output"}
            << QJsonDocument(QJsonObject{{"rows", fiftyRows}}).toJson() << "at most 49";
        QTest::newRow("preview: missing file") << QStringList{"preview", "@missing.prn"} << QByteArray() << readError;
        QTest::newRow("preview: not a receipt file")
            << QStringList{"preview", "@input"} << QByteArray(kReceiptLength, '\0') << ".prn file is needed";
        QTest::newRow("preview: lines that no longer fit")
            << QStringList{"preview", "@crowded.prn"} << QByteArray() << Text(TextId::TemplateDoesNotFit) + "47";
        QTest::newRow("preview: values from a snapshot without archive")
            << QStringList{"preview", "@receipt.prn", "--values", "@input"} << QByteArray(2048, '\0')
            << "no measurement";
        QTest::newRow("preview: values from a file too short for a snapshot")
            << QStringList{"preview", "@receipt.prn", "--values", "@input"} << QByteArray(10, '\0') << readError;
        QTest::newRow("encode: parameter unknown to version 3")
            << QStringList{"encode-receipt", "@input", "@output", "--version-code", "3"} << templateJson(param(8))
            << ParamMissingMessage(param(8));
    }
    void fileCommandFailures()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, input);
        QFETCH(QString, message);
        writeAll(path("input"), input);
        writeAll(path("output"), "old content");
        const ToolRun run = runTool(withPaths(arguments));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(message), run.err.constData());
        QVERIFY(run.out.isEmpty());
        QCOMPARE(readAll(path("output")), QByteArray("old content"));
    }

    // The paper lines as UTF-8, then the copies line; the fixture's newest
    // record (slot 0, 3.45 under the title "Температура") gives the
    // temperature, the protein has no column and keeps its example value.
    void preview_data()
    {
        QTest::addColumn<QStringList>("options");
        QTest::addColumn<QStringList>("lines");
        const QString x40(40, 'x');
        QTest::newRow("example values, 32 a line")
            << QStringList{} << QStringList{"", "Т=18.50", "P=3.12", x40.left(32), x40.mid(32), "", ""};
        QTest::newRow("48 a line") << QStringList{"--width", "48"}
                                   << QStringList{"", "Т=18.50", "P=3.12", x40, "", ""};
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
        QCOMPARE(QString::fromUtf8(run.out), (lines + QStringList{"× 2 копии", ""}).join('\n'));
    }

    // Each read command against the built-in instrument saves what the window would.
    void readCommands_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::addColumn<QByteArray>("expected");
        const MemoryImage demo = sim::MakeDemoImage();
        QTest::newRow("snapshot") << QStringList{"snapshot"} << wholeImage(demo);
        QTest::newRow("receipt") << QStringList{"read", "receipt"} << slice(demo, kReceiptFirst, kReceiptLength);
        QTest::newRow("indicators") << QStringList{"read", "indicators"}
                                    << slice(demo, kIndicatorSlotsFirst, kIndicatorSlotsLength);
        // The archive as the export of a snapshot of the same memory.
        QVERIFY(runTool({"export-archive", path("demo.bin"), path("demo.txt")}).exitCode == 0);
        QTest::newRow("archive") << QStringList{"read", "archive"} << readAll(path("demo.txt"));
    }
    void readCommands()
    {
        QFETCH(QStringList, command);
        QFETCH(QByteArray, expected);
        QFile::remove(path("read.out"));
        const ToolRun run = runTool(QStringList{"--sim"} + command + QStringList{path("read.out")});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(readAll(path("read.out")), expected);
    }

    void info()
    {
        const ToolRun run = runTool({"--sim", "--device", "513", "info"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QStringList lines = QString::fromUtf8(run.out).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines.at(0), QString("version code: 4"));
        QCOMPARE(lines.at(1), "version text: " + QString::fromLatin1(slice(sim::MakeDemoImage(), kVersionTextFirst, kVersionTextLength)).remove(QChar(0)));
        const QDateTime clock = QDateTime::fromString(lines.at(2).mid(7), "yyyy-MM-dd HH:mm:ss");
        QVERIFY2(qAbs(clock.secsTo(QDateTime::currentDateTime())) < 60, qPrintable(lines.at(2)));
    }

    // Commands the instrument's version code refuses: exit 1 with the version
    // message, and the output file untouched.
    void versionGates_data()
    {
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
        writeAll(path("demo.prn"), slice(sim::MakeDemoImage(), kReceiptFirst, kReceiptLength));
        const ToolRun run = runTool(QStringList{"--sim", "--sim-version-code", QString::number(versionCode)}
                                    + withPaths(command));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(Text(TextId::VersionNotSupported)), run.err.constData());
        QCOMPARE(readAll(path("output")), QByteArray("old content"));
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
        auto instrument = startSim(options, MemoryImage{});
        const ToolRun run = runTool({"--port", instrument->portName(), "--device", "7", "write", page, file});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(slice(instrument->memory(), first, length), bytes);
    }

    // Version code 3 lacks the newer parameters: the encoder refuses and nothing is written.
    void writeRefusedByEncoder_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("message");
        QByteArray prn = expectedPrn();
        prn[int(201 - kReceiptFirst) + 3] = char(8 + 5); // "<Лактоза>"
        QTest::newRow("receipt") << "receipt" << prn << ParamMissingMessage(param(8));
        QTest::newRow("indicators") << "indicators" << QByteArray::fromHex("5000680050005000")
                                    << ParamMissingMessage(Text(TextId::Lactose));
    }
    void writeRefusedByEncoder()
    {
        QFETCH(QString, page);
        QFETCH(QByteArray, file);
        QFETCH(QString, message);
        const QString fileName = path(page == "receipt" ? "refused.prn" : "refused.ind");
        writeAll(fileName, file);
        sim::SimOptions options;
        options.versionCode = 3;
        auto instrument = startSim(options, MemoryImage{});
        const ToolRun run = runTool({"--port", instrument->portName(), "write", page, fileName});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(message), run.err.constData());
        QCOMPARE(instrument->stepCount(), 0);
        QCOMPARE(wholeImage(instrument->memory()), wholeImage(MemoryImage{}));
    }

    // A page file that cannot be opened stops the command before the instrument is asked.
    void writeFileFailures_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("missing") << "missing.prn" << QByteArray();
        QTest::newRow("one byte short") << "short.prn" << QByteArray(kReceiptLength - 1, '\0');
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
        QVERIFY2(run.errText().contains(Text(TextId::FileReadError)), run.err.constData());
    }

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
        options.faults.mute = true;
        auto instrument = startSim(options, sim::MakeDemoImage());
        const ToolRun run = runTool(QStringList{"--port", instrument->portName()} + withPaths(command));
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(Text(TextId::DeviceNoAnswer)), run.err.constData());
        QCOMPARE(readAll(path("output")), QByteArray("old content"));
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
        std::unique_ptr<sim::SimInstrument> instrument;
        QSerialPort holder;
        if (port == QLatin1String("%")) {
            instrument = startSim(sim::SimOptions(), MemoryImage{});
            port = instrument->portName();
            holder.setPortName(port);
            QVERIFY2(holder.open(QIODevice::ReadWrite), qPrintable(holder.errorString()));
        } else if (port.startsWith(QLatin1Char('@'))) {
            port = path(port.mid(1));
            writeAll(port, QByteArray());
            QFile file(port);
            QVERIFY(file.setPermissions({}));
            if (file.open(QIODevice::ReadWrite))
                QSKIP("this user passes every permission check");
        }
        const ToolRun run = runTool({"--port", port, "info"});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(Text(TextId::PortOpenError)), run.err.constData());
        QVERIFY2(run.errText().contains(port), run.err.constData());
        QCOMPARE(run.errText().contains(QStringLiteral("dialout")), hint);
        // A port in use is no permission problem, whatever the system calls it.
        QCOMPARE(run.errText().contains(QStringLiteral("ermission")), hint);
    }

    // --trace shows the frames of the line on standard error and changes
    // nothing else.
    void traceShowsTheFrames()
    {
        const ToolRun run = runTool({"--sim", "--trace", "clock"});
        QVERIFY2(run.exitCode == 0, run.err.constData());
        QCOMPARE(run.out.count('\n'), 1);
        const QString trace = run.errText();
        QVERIFY2(trace.contains(QStringLiteral("tamers2.link: open ")), qPrintable(trace));
        // The version query of instrument 0 and the reply of a version 4 instrument.
        QVERIFY2(trace.count(QStringLiteral("sent 90 a0 a0 a0 08")) == 1, qPrintable(trace));
        QVERIFY2(trace.contains(QStringLiteral("received 5 of 5 04 90 a0 a0 a0")), qPrintable(trace));
        QVERIFY2(trace.contains(QStringLiteral("sent 90 a0 a0 a0 0d")), qPrintable(trace));
        QVERIFY2(trace.contains(QStringLiteral("close ")), qPrintable(trace));

        const ToolRun quiet = runTool({"--sim", "clock"});
        QCOMPARE(quiet.exitCode, 0);
        QCOMPARE(quiet.err, QByteArray());
    }

    // The instrument stops answering in the middle of a read: nothing is saved.
    void transferFailsMidway()
    {
        sim::SimOptions options;
        options.faults.muteAfterSteps = 100;
        auto instrument = startSim(options, sim::MakeDemoImage());
        writeAll(path("output"), "old content");
        const ToolRun run = runTool({"--port", instrument->portName(), "read", "receipt", path("output")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(Text(TextId::ActionNotCompleted)), run.err.constData());
        QCOMPARE(readAll(path("output")), QByteArray("old content"));
    }

    // Lines the instrument ended with LF alone take one byte more each once
    // stored again: a template that then no longer fits is refused, not cut.
    void readReceiptThatNoLongerFits()
    {
        MemoryImage image = sim::MakeDemoImage();
        QByteArray lines = QByteArray(20, 'x').append('\n').repeated(48);
        lines += QByteArray::fromHex("1b64031d56010000");
        std::copy(lines.cbegin(), lines.cend(), image.begin() + 201);
        auto instrument = startSim(sim::SimOptions(), image);
        writeAll(path("output"), "old content");

        const ToolRun run = runTool({"--port", instrument->portName(), "read", "receipt", path("output")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY2(run.oneErrorLine(), run.err.constData());
        QVERIFY2(run.errText().contains(Text(TextId::TemplateDoesNotFit) + "47"), run.err.constData());
        QCOMPARE(readAll(path("output")), QByteArray("old content"));
    }

    void clockSetFromComputer()
    {
        sim::SimOptions options;
        options.clockStart = QDateTime(QDate(2001, 2, 3), QTime(4, 5, 6));
        auto instrument = startSim(options, sim::MakeDemoImage());
        const ToolRun shown = runTool({"--port", instrument->portName(), "clock"});
        QVERIFY2(shown.exitCode == 0, shown.err.constData());
        QVERIFY2(shown.out.startsWith("2001-02-03 04:05:"), shown.out.constData());

        const ToolRun set = runTool({"--port", instrument->portName(), "clock", "--set"});
        QVERIFY2(set.exitCode == 0, set.err.constData());
        QVERIFY(QString::fromUtf8(set.out).startsWith(Text(TextId::TimeAndDateSet)));
        QVERIFY(qAbs(instrument->clock().secsTo(QDateTime::currentDateTime())) < 60);
    }

    // Ctrl-C during a long read stops it, writes no file and frees the port.
    void interruptStopsTransfer()
    {
        sim::SimOptions options;
        options.faults.replyDelayMs = 2;
        auto instrument = startSim(options, sim::MakeDemoImage());
        QProcess process;
        process.setProcessEnvironment(toolEnvironment("C.UTF-8"));
        process.start(QStringLiteral(TAMERS2CTL_PATH),
                      {"--port", instrument->portName(), "snapshot", path("interrupted.bin")});
        QVERIFY(process.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(instrument->stepCount() > 20, 20000);
        ::kill(pid_t(process.processId()), SIGINT);
        QVERIFY(process.waitForFinished(10000));
        QCOMPARE(process.exitStatus(), QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 1);
        QVERIFY(QString::fromUtf8(process.readAllStandardError()).contains(Text(TextId::ActionNotCompleted)));
        QVERIFY(!QFile::exists(path("interrupted.bin")));
        QVERIFY(instrument->stepCount() < 34816);

        const ToolRun again = runTool({"--port", instrument->portName(), "clock"});
        QVERIFY2(again.exitCode == 0, again.err.constData());
    }
};

QTEST_GUILESS_MAIN(CliToolTest)
#include "tst_cli_tool.moc"
