// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryTestFiles.h"

class TestHistoryFiles : public QObject
{
    Q_OBJECT

private slots:
    void exportsKeepEveryRecord();
    void spreadsheetsTakeHostileCellsAsText();
    void importsTheTableText();
    void snapshotWithoutArchiveIsRefused_data();
    void snapshotWithoutArchiveIsRefused();
    void tablesOfSeveralInstruments_data();
    void tablesOfSeveralInstruments();
};

void TestHistoryFiles::exportsKeepEveryRecord()
{
    QTemporaryDir dir;
    auto store = open(dir.filePath(QStringLiteral("h.sqlite")));
    QVERIFY(store);
    MemoryImage image = sim::MakeDemoImage();
    QVERIFY(MergeArchiveImage(*store, image, kArchiveRead, seenOn(QStringLiteral("COM3"))).ok());
    const QVector<HistoryRow> rows = *store->rows({});

    const QByteArray spreadsheet = HistoryExportBytes(rows, HistoryFormat::SpreadsheetCsv, QLocale(QLocale::Russian));
    QVERIFY(spreadsheet.startsWith("\xEF\xBB\xBF"));
    const QStringList lines = QString::fromUtf8(spreadsheet.mid(3)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kSlots + 1);
    QVERIFY2(
        lines.at(0).startsWith(QStringLiteral("Прибор;№ гр.;Температура;Жир;СОМО;Плотность;Белок;Доб.вода;Дата;Время")),
        qPrintable(lines.at(0)));
    QVERIFY2(lines.at(1).contains(QStringLiteral(";8,68;")), qPrintable(lines.at(1)));

    const QString machine = QString::fromUtf8(HistoryExportBytes(rows, HistoryFormat::MachineCsv));
    QVERIFY2(machine.contains(QStringLiteral("\r\nПрибор № 0 (COM3),0,2024-03-05T15:48,")),
             qPrintable(machine.left(400)));
    QVERIFY(machine.contains(QStringLiteral(",4.12,8.68,1027.85,3.51,0.00,2024-03-05,15:48")));

    const QByteArray text = HistoryExportBytes(rows, HistoryFormat::Text, QLocale(QLocale::Russian));
    QCOMPARE(text.count("\r\n"), kSlots + 1);
    // One instrument: the measurement table's own columns, as files written before hold them.
    QVERIFY(text.startsWith(ToAnsi(QStringLiteral("№ ст\t№ гр.\tТемпература\tЖир\tСОМО"))));
    QVERIFY2(text.contains("\r\n1\t5\t14,55\t4,12\t8,68\t1027,85\t3,51\t0,00\t05/03/24\t15:48\r\n"),
             text.left(300).constData());
}

// ---------------------------------------------------------------------------
// Files that cannot be used: a clear kind, and the file as it was.

// A text of the measurement table holds cells, not bytes: its records are
// their instrument and their cells. The history's own .txt export goes into
// a fresh history with the same cells, once however often it is imported,
// and adds nothing to the history it came from; a text that is not the
// program's stores nothing.
// Names a spreadsheet would run as formulas, read back by a real CSV reader:
// every one is text with a leading apostrophe, while numbers, negative ones
// too, and ISO dates stay as they are.
void TestHistoryFiles::spreadsheetsTakeHostileCellsAsText()
{
    const QString python = QStandardPaths::findExecutable(QStringLiteral("python3"));
    if (python.isEmpty())
        QSKIP("no python3 for its csv module");
    const QStringList names{QStringLiteral("=HYPERLINK(\"http://evil.example\";\"open\")"),
                            QStringLiteral("@SUM(1+1)*cmd|' /C calc'!A0"),
                            QStringLiteral("+1+2"),
                            QStringLiteral("-2+3"),
                            QStringLiteral("\tTAB"),
                            QStringLiteral("\rCR"),
                            QStringLiteral("Цех 2")};
    QVector<HistoryRow> rows;
    for (const QString &name : names) {
        HistoryRow row;
        row.instrumentName = name;
        row.record = ManyRecords(1, QDateTime(QDate(2024, 3, 5), QTime(15, 48), Qt::UTC), 1).constFirst();
        // The first measured value (after B, D and T: 6 bytes in) is negative.
        const quint32 word = sim::EncodeDeviceReal(-3.25);
        for (int k = 0; k < 4; ++k)
            row.record.bytes[6 + k] = char(word >> (8 * k));
        row.firstRead = QDateTime(QDate(2024, 3, 6), QTime(8, 0), Qt::UTC);
        rows << row;
    }
    const QStringList shownNames{"'" + names.at(0), "'" + names.at(1), "'" + names.at(2), "'" + names.at(3),
                                 "'" + names.at(4), "'" + names.at(5), names.at(6)};
    struct Case
    {
        HistoryFormat format;
        QLocale locale;
        QString separator;
        int valueColumn; // the negative value's
        QString negative;
        int dateColumn; // the time follows it
    };
    const Case cases[] = {
        {HistoryFormat::MachineCsv, QLocale::c(), QStringLiteral(","), 7, QStringLiteral("-3.25"), 5},
        {HistoryFormat::SpreadsheetCsv, QLocale(QLocale::Russian), QStringLiteral(";"), 4, QStringLiteral("-3,25"), 2},
        {HistoryFormat::SpreadsheetCsv, QLocale(QLocale::English, QLocale::UnitedStates), QStringLiteral(","), 4,
         QStringLiteral("-3.25"), 2},
    };
    QTemporaryDir dir;
    for (const Case &one : cases) {
        const QByteArray bytes = HistoryExportBytes(rows, one.format, one.locale);
        const QString file = dir.filePath(QStringLiteral("h.csv"));
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        QProcess reader;
        reader.start(python, {QStringLiteral("-c"),
                              QStringLiteral("import csv, json, sys\n"
                                             "with open(sys.argv[1], newline='', encoding='utf-8-sig') as f:\n"
                                             "    print(json.dumps(list(csv.reader(f, delimiter=sys.argv[2]))))\n"),
                              file, one.separator});
        QVERIFY(reader.waitForFinished(30000));
        QVERIFY2(reader.exitCode() == 0, reader.readAllStandardError().constData());
        const QJsonArray read = QJsonDocument::fromJson(reader.readAllStandardOutput()).array();
        QCOMPARE(read.size(), names.size() + 1);
        for (int k = 0; k < names.size(); ++k) {
            const QJsonArray cells = read.at(k + 1).toArray();
            QCOMPARE(cells.at(0).toString(), shownNames.at(k));
            QCOMPARE(cells.at(one.valueColumn).toString(), one.negative);
            QCOMPARE(cells.at(one.dateColumn).toString(), QStringLiteral("2024-03-05"));
            QCOMPARE(cells.at(one.dateColumn + 1).toString(), QStringLiteral("15:48"));
        }
        // The bytes themselves: the apostrophe first, and quoted only where
        // the separator or a quote asks for it.
        const QString text = QString::fromUtf8(bytes);
        QVERIFY2(text.contains(QStringLiteral("\r\n\"'=HYPERLINK(\"\"http://evil.example\"\";\"\"open\"\")\"")
                               + one.separator),
                 qPrintable(text.left(300)));
        QVERIFY2(text.contains(QStringLiteral("\r\n'@SUM(1+1)*cmd|' /C calc'!A0") + one.separator), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("\r\n\"'\rCR\"") + one.separator));
        QVERIFY(text.contains(one.separator + one.negative + one.separator));
    }
}

void TestHistoryFiles::importsTheTableText()
{
    QTemporaryDir dir;
    const auto read = open(dir.filePath(QStringLiteral("read.sqlite")));
    QCOMPARE(MergeArchiveImage(*read, sim::MakeDemoImage(), kArchiveRead, seenOn(QStringLiteral("ttyUSB0"))).added,
             kSlots);
    const auto original = read->rows({});
    QVERIFY(original);
    const QString txt = dir.filePath(QStringLiteral("h.txt"));
    QFile out(txt);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(HistoryExportBytes(*original, HistoryFormat::Text, QLocale(QLocale::Russian)));
    out.close();

    const ImportedFile imported = ReadImportedFile(txt, 0);
    QVERIFY2(!imported.failure.failed(), qPrintable(FileFailureSentence(imported.failure)));
    QCOMPARE(imported.records.size(), kSlots);
    QCOMPARE(MergeImportedFile(*read, imported).added, 0);
    QCOMPARE(read->instruments()->size(), 1);

    const QString freshFile = dir.filePath(QStringLiteral("fresh.sqlite"));
    const auto fresh = open(freshFile);
    QCOMPARE(MergeImportedFile(*fresh, imported).added, kSlots);
    QCOMPARE(MergeImportedFile(*fresh, ReadImportedFile(txt, 0)).added, 0);
    const auto copied = fresh->rows({});
    QVERIFY(copied);
    QCOMPARE(copied->size(), original->size());
    for (int k = 0; k < kSlots; ++k) {
        QCOMPARE(HistoryCells(copied->at(k)), HistoryCells(original->at(k)));
        QCOMPARE(copied->at(k).measuredAt, original->at(k).measuredAt);
    }
    QCOMPARE(copied->first().instrumentName, QStringLiteral("Прибор № 0 (h.txt)"));
    QVERIFY(HistoryExportBytes(*copied, HistoryFormat::Json).contains("\"from_text\": true"));
    QVERIFY(!HistoryExportBytes(*original, HistoryFormat::Json).contains("\"from_text\": true"));

    // One cell the program would not write, in the last line.
    QFile::copy(txt, dir.filePath(QStringLiteral("bad.txt")));
    QFile bad(dir.filePath(QStringLiteral("bad.txt")));
    QVERIFY(bad.open(QIODevice::Append));
    bad.write("51\t1,5\r\n");
    bad.close();
    const FileCheck before = check(freshFile);
    const ImportedFile refused = ReadImportedFile(bad.fileName(), 5);
    QCOMPARE(refused.failure.line, kSlots + 2);
    QVERIFY(refused.records.isEmpty());
    QVERIFY(!MergeImportedFile(*fresh, refused).ok());
    const FileCheck after = check(freshFile);
    QCOMPARE(after.records, before.records);
    QCOMPARE(after.fields, before.fields);
}

// A .bin that holds no archive is refused as such and stores nothing; it is
// never an import with "0 new records". The demo snapshot, whole, imports.
void TestHistoryFiles::snapshotWithoutArchiveIsRefused_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("added"); // -1: refused
    const MemoryImage demo = sim::MakeDemoImage();
    const QByteArray whole(reinterpret_cast<const char *>(demo.data()), kImageSize);
    QTest::newRow("demo snapshot") << whole << kSlots;
    QTest::newRow("all zero") << QByteArray(kImageSize, '\0') << -1;
    QTest::newRow("all 0xFF") << QByteArray(kImageSize, '\xFF') << -1;
    QTest::newRow("low bank only") << whole.left(kLowBankSize) << -1;
    QTest::newRow("cut inside the archive") << whole.left(kArchiveAddress + 100) << -1;
    // Every field code a letter the table knows or not: a ring of 'x' codes is no archive.
    QByteArray lowerCodes = whole;
    lowerCodes.replace(kArchiveAddress + 1, 3, "xyz");
    QTest::newRow("codes no letters") << lowerCodes << -1;
    for (const quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        QRandomGenerator random(seed);
        QByteArray noise(kImageSize, '\0');
        random.fillRange(reinterpret_cast<quint32 *>(noise.data()), kImageSize / 4);
        QTest::newRow(qPrintable(QStringLiteral("random %1").arg(seed))) << noise << -1;
    }
    QVector<HistoryRow> rows(kSlots);
    const QVector<ArchiveRecord> records = ReadArchiveRecords(demo, kArchiveAddress);
    for (int k = 0; k < kSlots; ++k)
        rows[k].record = records.at(k);
    const QByteArray text = HistoryExportBytes(rows, HistoryFormat::Text, QLocale(QLocale::Russian));
    QVERIFY(text.size() >= kSnapshotMinLength);
    QTest::newRow("renamed text") << text << -1;
    QTest::newRow("renamed text, long") << text.repeated(10) << -1;
}

void TestHistoryFiles::snapshotWithoutArchiveIsRefused()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, added);
    QTemporaryDir dir;
    const QString bin = dir.filePath(QStringLiteral("s.bin"));
    QFile out(bin);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(bytes);
    out.close();
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    const auto store = open(file);
    const ImportedFile imported = ReadImportedFile(bin, 3);
    const MergeResult merged = MergeImportedFile(*store, imported);
    if (added >= 0) {
        QVERIFY2(!imported.failure.failed(), qPrintable(FileFailureSentence(imported.failure)));
        QCOMPARE(merged.added, added);
        return;
    }
    QCOMPARE(imported.failure.kind, FileFailureKind::NoArchive);
    QCOMPARE(FileFailureSentence(imported.failure),
             bin + QStringLiteral(" holds no measurement archive; nothing was added to the history"));
    QCOMPARE(FileFailureDetail(imported.failure),
             Text(TextId::SnapshotWithoutArchive).arg(QDir::toNativeSeparators(bin)));
    QVERIFY(imported.records.isEmpty());
    QVERIFY(!merged.ok());
    QCOMPARE(store->instruments()->size(), 0);
    QCOMPARE(check(file).records, 0);
}

// The history's text and CSV of several instruments carry each record's
// instrument (the tool's CSV always does): imported into a fresh history,
// every record is filed under its own number with the cells and times it
// had, once however often it is imported. A CSV of several
// instruments without their numbers (or with a torn quote) is refused at
// its line.
void TestHistoryFiles::tablesOfSeveralInstruments_data()
{
    QTest::addColumn<int>("format"); // HistoryFormat
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<QLocale>("locale");
    QTest::newRow("text") << int(HistoryFormat::Text) << QStringLiteral("txt") << QLocale(QLocale::Russian);
    QTest::newRow("CSV, Russian") << int(HistoryFormat::SpreadsheetCsv) << QStringLiteral("csv")
                                  << QLocale(QLocale::Russian);
    QTest::newRow("CSV, English") << int(HistoryFormat::SpreadsheetCsv) << QStringLiteral("CSV")
                                  << QLocale(QLocale::English, QLocale::UnitedStates);
    QTest::newRow("the tool's CSV") << int(HistoryFormat::MachineCsv) << QStringLiteral("csv") << QLocale::c();
}

void TestHistoryFiles::tablesOfSeveralInstruments()
{
    QFETCH(int, format);
    QFETCH(QString, suffix);
    QFETCH(QLocale, locale);
    QTemporaryDir dir;
    // Two instruments with records of their own, one of them renamed with
    // the separators and a quote in its name.
    const auto read = open(dir.filePath(QStringLiteral("read.sqlite")));
    MemoryImage first = sim::MakeDemoImage();
    MemoryImage second = sim::MakeDemoImage();
    sim::TakeMeasurements(second, 60);
    QCOMPARE(MergeArchiveImage(*read, first, kArchiveRead, seenOn(QStringLiteral("ttyUSB0"), 3)).added, kSlots);
    const MergeResult other = MergeArchiveImage(*read, second, kArchiveRead, seenOn(QStringLiteral("ttyUSB1"), 12));
    QCOMPARE(other.added, kSlots);
    QVERIFY(read->renameInstrument(other.instrumentId, QStringLiteral("Линия; 2, \"новая\"")));
    const auto original = read->rows({});
    QVERIFY(original);
    const QString name = dir.filePath(QStringLiteral("both.") + suffix);
    QFile out(name);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(HistoryExportBytes(*original, HistoryFormat(format), locale));
    out.close();

    const ImportedFile imported = ReadImportedFile(name, 0);
    QVERIFY2(!imported.failure.failed(), qPrintable(FileFailureSentence(imported.failure)));
    QCOMPARE(FiledNumbers(imported), (QVector<quint16>{3, 12}));
    const auto fresh = open(dir.filePath(QStringLiteral("fresh.sqlite")));
    QCOMPARE(MergeImportedFile(*fresh, imported).added, 2 * kSlots);
    QCOMPARE(MergeImportedFile(*fresh, ReadImportedFile(name, 0)).added, 0);
    QCOMPARE(MergeImportedFile(*read, imported).added, 0);
    const auto instruments = fresh->instruments();
    QCOMPARE(instruments->size(), 2);
    for (const quint16 number : {quint16(3), quint16(12)}) {
        HistoryFilter mine;
        mine.number = number;
        const auto copied = fresh->rows(mine);
        const auto kept = read->rows(mine);
        QCOMPARE(copied->size(), kSlots);
        for (int k = 0; k < kSlots; ++k) {
            QCOMPARE(HistoryCells(copied->at(k)), HistoryCells(kept->at(k)));
            QCOMPARE(copied->at(k).measuredAt, kept->at(k).measuredAt);
        }
    }

    if (format != int(HistoryFormat::SpreadsheetCsv))
        return;
    // The CSV of one instrument has no number column: it imports under the
    // number given; a CSV naming two instruments without numbers, or cut
    // inside a quoted name, is refused at that record's line.
    HistoryFilter one;
    one.number = 3;
    QByteArray single = HistoryExportBytes(*read->rows(one), HistoryFormat::SpreadsheetCsv, locale);
    QFile singleFile(name);
    QVERIFY(singleFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
    singleFile.write(single);
    singleFile.close();
    const ImportedFile singleRead = ReadImportedFile(name, 7);
    QVERIFY2(!singleRead.failure.failed(), qPrintable(FileFailureSentence(singleRead.failure)));
    QCOMPARE(FiledNumbers(singleRead), QVector<quint16>{7});
    QCOMPARE(singleRead.records.size(), kSlots);
    const QByteArray sep = locale.decimalPoint() == QStringLiteral(",") ? ";" : ",";
    const int thirdLine = int(single.indexOf("\r\n", single.indexOf("\r\n") + 2)) + 2;
    QByteArray mixed = single;
    mixed.insert(thirdLine, "\"\xD0\x94\xD1\x80\xD1\x83\xD0\xB3\xD0\xBE\xD0\xB9\"" + sep + "1" + sep + "\r\n");
    QByteArray torn = single;
    torn.insert(thirdLine, "\"\xD0\x94\xD1\x80" + sep + "\r\n");
    for (const QByteArray &bad : {mixed, torn}) {
        QVERIFY(singleFile.open(QIODevice::WriteOnly | QIODevice::Truncate));
        singleFile.write(bad);
        singleFile.close();
        const ImportedFile refused = ReadImportedFile(name, 7);
        QCOMPARE(refused.failure.kind, FileFailureKind::NotWrittenByProgram);
        QCOMPARE(refused.failure.line, 3);
    }
}

QTEST_GUILESS_MAIN(TestHistoryFiles)
#include "tst_history_files.moc"
