// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryTestFiles.h"

class TestHistoryTool : public QObject
{
    Q_OBJECT

private slots:
    void toolKeepsTheHistory();
    void toolPrintsNoTerminalControls();
    void toolOnDamagedAndForeignFiles_data();
    void toolOnDamagedAndForeignFiles();
};

// The tool as a script uses it: sync, snapshot, list and export, and a
// damaged history that does not stop a snapshot.
void TestHistoryTool::toolKeepsTheHistory()
{
#ifndef TAMERS2CTL_PATH
    QSKIP("the tool is not built");
#else
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    struct Result
    {
        int code;
        QString out;
        QString err;
    };
    auto tool = [&](QStringList arguments) {
        QProcess process;
        process.start(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)),
                      QStringList{QStringLiteral("--history"), file} + arguments);
        process.waitForFinished(60000);
        return Result{process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                      QString::fromUtf8(process.readAllStandardError())};
    };
    const QString sim = QStringLiteral("--sim");
    const QString history = QStringLiteral("history");
    // A list before there is a history makes none.
    Result r = tool({history, QStringLiteral("list")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QString());
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    r = tool({sim, history, QStringLiteral("sync")});
    QCOMPARE(r.code, 0);
    QCOMPARE(r.out, QStringLiteral("new records: 50\nbytes read: %1 (whole archive)\n").arg(kArchiveRead.length()));
    // Three new measurements: the descriptor (12 bytes) and four slots of 30.
    r = tool({sim, QStringLiteral("--sim-measure"), QStringLiteral("3"), history, QStringLiteral("sync")});
    QCOMPARE(r.out, QStringLiteral("new records: 3\nbytes read: 132\n"));
    // A snapshot with two more merges them; --no-history keeps nothing.
    const QString bin = dir.filePath(QStringLiteral("s.bin"));
    QCOMPARE(tool({sim, QStringLiteral("--sim-measure"), QStringLiteral("5"), QStringLiteral("--no-history"),
                   QStringLiteral("snapshot"), bin})
                 .code,
             0);
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 53);
    QCOMPARE(tool({sim, QStringLiteral("--sim-measure"), QStringLiteral("5"), QStringLiteral("snapshot"), bin}).code,
             0);
    r = tool({history, QStringLiteral("list"), QStringLiteral("--device"), QStringLiteral("0"),
              QStringLiteral("--from"), QStringLiteral("2024-03-08")});
    const QStringList lines = r.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY(!lines.isEmpty());
    QCOMPARE(lines.last().split(QLatin1Char('\t')).size(), 3 + 9);
    QVERIFY(lines.last().startsWith(QStringLiteral("Прибор № 0 (SIM)\t0\t2024-03-08T")));
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 55);
    QCOMPARE(tool({history, QStringLiteral("import"), bin}).out,
             bin + QStringLiteral("\t0 new records\tinstrument 0\n"));

    const QString json = dir.filePath(QStringLiteral("h.json"));
    QCOMPARE(tool({history, QStringLiteral("export"), json, QStringLiteral("--format"), QStringLiteral("json")}).code,
             0);
    QFile exported(json);
    QVERIFY(exported.open(QIODevice::ReadOnly));
    QCOMPARE(QJsonDocument::fromJson(exported.readAll()).array().size(), 55);

    // The history's text export imports as the measurement table's text:
    // nothing new for the instrument it came from; for another one, all of
    // it, unless some file named is no such text: then nothing at all.
    const QString txt = dir.filePath(QStringLiteral("h.txt"));
    QCOMPARE(tool({history, QStringLiteral("export"), txt, QStringLiteral("--format"), QStringLiteral("txt")}).code, 0);
    QCOMPARE(tool({history, QStringLiteral("import"), txt}).out,
             txt + QStringLiteral("\t0 new records\tinstrument 0\n"));
    const QString csv = dir.filePath(QStringLiteral("h.csv.txt"));
    QCOMPARE(tool({history, QStringLiteral("export"), csv, QStringLiteral("--format"), QStringLiteral("csv")}).code, 0);
    const QString other = QStringLiteral("--device");
    r = tool({other, QStringLiteral("7"), history, QStringLiteral("import"), txt, csv});
    QCOMPARE(r.code, 1);
    QVERIFY2(r.err.contains(csv + QStringLiteral(" is no measurement table saved by this program: line 1")),
             qPrintable(r.err));
    QCOMPARE(r.out, QString());
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 55);
    QCOMPARE(tool({other, QStringLiteral("7"), history, QStringLiteral("import"), txt}).out,
             txt + QStringLiteral("\t55 new records\tinstrument 7\n"));
    // A file named .bin that holds no archive is refused, not "imported" with nothing new.
    const QString zeros = dir.filePath(QStringLiteral("zeros.bin"));
    QFile zero(zeros);
    QVERIFY(zero.open(QIODevice::WriteOnly));
    zero.write(QByteArray(kImageSize, '\0'));
    zero.close();
    r = tool({history, QStringLiteral("import"), zeros});
    QCOMPARE(r.code, 1);
    QCOMPARE(r.out, QString());
    QVERIFY2(r.err.contains(zeros + QStringLiteral(" holds no measurement archive")), qPrintable(r.err));
    QCOMPARE(tool({history, QStringLiteral("list")}).out.count(QLatin1Char('\n')), 110);
    QCOMPARE(tool({history, QStringLiteral("list"), QStringLiteral("--from"), QStringLiteral("March")}).code, 2);

    // A damaged history: the snapshot is saved all the same, the file stays.
    QFile damaged(file);
    QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
    damaged.write(QByteArray(4096, 'x'));
    damaged.close();
    QFile::remove(file + QStringLiteral("-wal"));
    QFile::remove(file + QStringLiteral("-shm"));
    QFile::remove(bin);
    r = tool({sim, QStringLiteral("snapshot"), bin});
    QCOMPARE(r.code, 0);
    QVERIFY(QFile::exists(bin));
    QVERIFY2(r.err.contains(QStringLiteral("is damaged")), qPrintable(r.err));
    QCOMPARE(QFileInfo(file).size(), 4096);
    r = tool({sim, history, QStringLiteral("sync")});
    QCOMPARE(r.code, 1);
    r = tool({history, QStringLiteral("new")});
    QCOMPARE(r.code, 0);
    QCOMPARE(QDir(dir.path()).entryList({QStringLiteral("h.sqlite.damaged-*")}).size(), 1);
    QCOMPARE(tool({sim, history, QStringLiteral("sync")}).code, 0);
#endif
}

// What a terminal receives from the tool when file names and instrument
// names hold its controls: every ESC, BEL and U+202E escaped, every name
// bounded, whether it came from a file's name, the operator or another
// program that wrote the file.
void TestHistoryTool::toolPrintsNoTerminalControls()
{
#ifndef TAMERS2CTL_PATH
    QSKIP("the tool is not built");
#else
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("h.sqlite"));
    auto tool = [&](const QStringList &arguments) {
        return RunProgram(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)),
                          QStringList{QStringLiteral("--history"), file} + arguments);
    };
    auto inert = [](const QByteArray &bytes) {
        return !bytes.contains('\x1b') && !bytes.contains('\x07') && !bytes.contains("\xe2\x80\xae");
    };
    const QString hostileFile = QStringLiteral("m\x1b[2J\x1b]0;owned\x07.bin");
    const QString shownFile = QStringLiteral("m\\x1b[2J\\x1b]0;owned\\x07.bin");
    QVERIFY(SaveSnapshotFile(sim::MakeDemoImage(), dir.filePath(hostileFile), kImageSize));
    ToolRun run = tool({QStringLiteral("history"), QStringLiteral("import"), dir.filePath(hostileFile)});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(inert(run.out), run.out.constData());
    QCOMPARE(QString::fromUtf8(run.out), dir.filePath(shownFile) + QStringLiteral("\t50 new records\tinstrument 0\n"));
    run = tool({QStringLiteral("history"), QStringLiteral("list")});
    QVERIFY2(inert(run.out), run.out.constData());
    QVERIFY2(run.out.startsWith(QStringLiteral("Прибор № 0 (%1)\t0\t").arg(shownFile).toUtf8()), run.out.constData());

    // A name the operator types, and one another program wrote as it was.
    const QString typed = QChar(0x202E) + QStringLiteral("\x1b]0;owned\x07") + QString(300, QLatin1Char('x'));
    {
        auto store = open(file);
        QVERIFY(store);
        QVERIFY(store->renameInstrument(store->instruments()->at(0).id, typed));
        QCOMPARE(store->instruments()->at(0).name, BoundedName(typed));
    }
    QCOMPARE(BoundedName(typed).size(), kNameLimit);
    QVERIFY(BoundedName(typed).startsWith(QStringLiteral("\\u{202e}\\x1b]0;owned\\x07xxx")));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("raw"));
        db.setDatabaseName(file);
        QVERIFY(db.open());
        QSqlQuery query(db);
        QVERIFY(query.exec(QStringLiteral("SELECT name FROM instrument")) && query.next());
        QCOMPARE(query.value(0).toString(), BoundedName(typed)); // kept bounded, never as typed
        query.prepare(QStringLiteral("UPDATE instrument SET name = ?"));
        query.addBindValue(typed + QString(200000, QLatin1Char('y')));
        QVERIFY(query.exec());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("raw"));
    run = tool({QStringLiteral("history"), QStringLiteral("list")});
    QVERIFY2(run.exitCode == 0, run.err.constData());
    QVERIFY2(inert(run.out), run.out.left(300).constData());
    const QStringList lines = QString::fromUtf8(run.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), kSlots);
    for (const QString &line : lines)
        QCOMPARE(line.section(QLatin1Char('\t'), 0, 0), BoundedName(typed));
#endif
}

// The tool on a history with damaged pages and on another program's
// database: every command that reads or writes the history fails saying
// which (a snapshot is kept all the same, with a warning), and the file is
// left byte for byte as it was, with nothing beside it, unless history new
// moves a damaged one aside.
void TestHistoryTool::toolOnDamagedAndForeignFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QStringList>("command");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("said");
    const QString damaged = QStringLiteral("is damaged");
    const QString foreign = QStringLiteral("is not a measurement history of this program");
    const QString history = QStringLiteral("history");
    const QString sim = QStringLiteral("--sim");
    const QStringList list{history, QStringLiteral("list")};
    const QStringList exported{history, QStringLiteral("export"), QStringLiteral("OUT/h.csv")};
    const QStringList import{history, QStringLiteral("import"), QStringLiteral("OUT/s.bin")};
    const QStringList sync{sim, history, QStringLiteral("sync")};
    const QStringList snapshot{sim, QStringLiteral("snapshot"), QStringLiteral("OUT/t.bin")};
    const QStringList fresh{history, QStringLiteral("new")};
    for (const QString &file : {QStringLiteral("damaged"), QStringLiteral("foreign")}) {
        const QString words = file == QLatin1String("damaged") ? damaged : foreign;
        const auto row = [&](const char *name) {
            return &QTest::newRow(qPrintable(file + QStringLiteral(": ") + QLatin1String(name)));
        };
        *row("list") << file << list << 1 << words;
        *row("export") << file << exported << 1 << words;
        *row("import") << file << import << 1 << words;
        *row("sync") << file << sync << 1 << words;
        *row("snapshot") << file << snapshot << 0 << words;
        *row("new") << file << fresh << (file == QLatin1String("damaged") ? 0 : 1)
                    << (file == QLatin1String("damaged") ? QStringLiteral("") : words);
    }
}

void TestHistoryTool::toolOnDamagedAndForeignFiles()
{
#ifndef TAMERS2CTL_PATH
    QSKIP("the tool is not built");
#else
    QFETCH(QString, file);
    QFETCH(QStringList, command);
    QFETCH(int, exitCode);
    QFETCH(QString, said);
    QTemporaryDir dir;
    QTemporaryDir out;
    const QString history = dir.filePath(QStringLiteral("history.sqlite"));
    if (file == QLatin1String("damaged")) {
        QVERIFY(MakeHistory(history));
        QVERIFY(DamagePages(history, 22));
    } else {
        QVERIFY(MakeForeignDatabase(history));
    }
    QFile snapshot(out.filePath(QStringLiteral("s.bin")));
    QVERIFY(snapshot.open(QIODevice::WriteOnly));
    const MemoryImage image = sim::MakeDemoImage();
    snapshot.write(reinterpret_cast<const char *>(image.data()), qint64(image.size()));
    snapshot.close();
    const QByteArray before = ReadWholeFile(history);

    command.replaceInStrings(QStringLiteral("OUT/"), out.path() + QLatin1Char('/'));
    const ToolRun run = RunProgram(ProgramBeside(QStringLiteral(TAMERS2CTL_PATH)),
                                   QStringList{QStringLiteral("--history"), history} + command);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(said.isEmpty() ? run.err.isEmpty() : run.errText().contains(said), run.err.constData());
    // A read of a history in write-ahead-log mode may leave SQLite's log and
    // shared-memory files beside it (a read-only reader cannot remove them).
    QStringList left = besides(history);
    left.removeIf([](const QString &name) {
        return name.endsWith(QLatin1String("-wal")) || name.endsWith(QLatin1String("-shm"));
    });
    if (said.isEmpty()) {
        // history new: the damaged file kept beside the new history.
        const QStringList aside = left.filter(QStringLiteral("history.sqlite.damaged-"));
        QCOMPARE(aside.size(), 1);
        QCOMPARE(ReadWholeFile(dir.filePath(aside.first())), before);
        QVERIFY2(run.out.contains("a new history was started"), run.out.constData());
        HistoryFailure failure = HistoryFailure::None;
        auto fresh = open(history, &failure);
        QVERIFY(fresh);
        QCOMPARE(recordCount(*fresh), 0);
        return;
    }
    QCOMPARE(ReadWholeFile(history), before);
    QCOMPARE(file == QLatin1String("foreign") ? besides(history) : left, QStringList());
    QVERIFY(!QFile::exists(out.filePath(QStringLiteral("h.csv"))));
#endif
}

QTEST_GUILESS_MAIN(TestHistoryTool)
#include "tst_history_tool.moc"
