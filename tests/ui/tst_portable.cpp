// SPDX-License-Identifier: GPL-3.0-or-later
// A portable folder as the zip holds it: the programs copied into a folder
// with portable.ini beside them keep the window's settings in that file and
// the history under "data" there, and write nothing into the user's profile.

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileDialog>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

#include "model/DataFolder.h"

#include "ui/SettingsPlace.h"
#include "ui/StoredSettings.h"

#include <cstdio>
#include <cstring>

namespace {

// What the copy of this test does when started with it: reads and writes
// the window's settings in their default place and closes one of Qt's file
// dialogs, which keeps its own, as the window's start prepares it.
constexpr char kSettingsRun[] = "--settings-run";

int SettingsRun(int argc, char **argv)
{
    QApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("tamers2"));
    QCoreApplication::setApplicationName(QStringLiteral("tamers2"));
    tamers2::StoredSettings::KeepQtSettingsInPortableFolder();
    tamers2::StoredSettings settings;
    const auto remembered = settings.deviceNumber();
    std::printf("%d\n", remembered ? int(*remembered) : -1);
    settings.setDeviceNumber(12);
    settings.setPort(QStringLiteral("COM7"));
    const tamers2::StoredSettings::QtDialogRegistryGuard registry;
    QFileDialog dialog;
    dialog.setDirectory(QDir::tempPath());
    return 0;
}

// Qt's own settings in the registry (HKEY_CURRENT_USER\Software\QtProject)
// as "key=value" lines; none on other systems.
QStringList QtRegistryValues()
{
    QStringList values;
#ifdef Q_OS_WIN
    QSettings parent(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    if (!parent.childGroups().contains(QStringLiteral("QtProject")))
        return values;
    parent.beginGroup(QStringLiteral("QtProject"));
    for (const QString &key : parent.allKeys())
        values << key + QLatin1Char('=') + parent.value(key).toString();
#endif
    return values;
}

// Every file under a folder, as paths below it.
QStringList FilesUnder(const QString &folder)
{
    QStringList files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (it.hasNext())
        files << QDir(folder).relativeFilePath(it.next());
    return files;
}

} // namespace

class TstPortable : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_root;
    // A folder as a user would unzip it: a Cyrillic name with a space.
    QString m_portable;

    QString at(const QString &name) const { return m_root.filePath(name); }

    // The profile a program run gets: every folder fresh and its own.
    QProcessEnvironment profile() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("HOME"), at(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), at(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), at(QStringLiteral("share")));
        // The font cache is the system's, not the program's.
        env.insert(QStringLiteral("XDG_CACHE_HOME"), at(QStringLiteral("cache")));
        return env;
    }

    QStringList profileFiles() const
    {
        QStringList files;
        for (const char *folder : {"home", "config", "share"})
            for (const QString &file : FilesUnder(at(QLatin1String(folder))))
                files << QLatin1String(folder) + QLatin1Char('/') + file;
        return files;
    }

    // Runs a program of `folder` by its name there; its standard output.
    QByteArray run(const QString &folder, const QString &program, const QStringList &arguments, int *exitCode)
    {
        QProcess process;
        process.setProcessEnvironment(profile());
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.setWorkingDirectory(at(QStringLiteral("home")));
        process.start(QDir(folder).filePath(program), arguments);
        if (!process.waitForFinished(240000))
            process.kill();
        *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        return process.readAllStandardOutput();
    }

    // A copy of a built program in `folder`, as the zip holds it (a link
    // could make the program's folder the build's).
    static bool copyInto(const QString &program, const QString &folder)
    {
        const QString target = QDir(folder).filePath(QFileInfo(program).fileName());
        return QFile::copy(program, target)
               && QFile::setPermissions(target, QFile::permissions(program) | QFileDevice::ExeOwner);
    }

    static QString name(const char *program) { return QFileInfo(QString::fromUtf8(program)).fileName(); }

    // Windows finds a program's DLLs beside it: what the shipped folder holds
    // beside the programs (Qt's DLLs, plugins and qt.conf), copied from the
    // folder the test runs in, a copy of the shipped one.
    static bool copyRuntime(const QString &from, const QString &to)
    {
        const QDir source(from);
        for (const QFileInfo &entry : source.entryInfoList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot)) {
            const QString target = QDir(to).filePath(entry.fileName());
            if (entry.isDir()) {
                if (!QDir().mkpath(target) || !copyRuntime(entry.filePath(), target))
                    return false;
            } else if (entry.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) != 0
                       && entry.suffix() != QLatin1String("log") && !QFile::exists(target)
                       && !QFile::copy(entry.filePath(), target)) {
                return false;
            }
        }
        return true;
    }

private slots:
    // What the guard around Qt's file dialog puts back: the dialog's own
    // group as it was, keys the dialog made removed whole, and nothing else
    // of QtProject touched, so another Qt program's settings written
    // meanwhile stand. An INI file plays HKEY_CURRENT_USER\\Software here.
    void dialogKeysPutBack_data()
    {
        QTest::addColumn<QStringList>("before"); // key=value lines below Software
        QTest::addColumn<QStringList>("after");
        const QString dialog = QStringLiteral("QtProject/OrganizationDefaults/FileDialog/");
        QTest::newRow("no QtProject: none left")
            << QStringList{QStringLiteral("Other/kept=1")} << QStringList{QStringLiteral("Other/kept=1")};
        QTest::newRow("QtProject of another Qt program only: its keys alone")
            << QStringList{QStringLiteral("QtProject/Designer/geometry=old")}
            << QStringList{QStringLiteral("QtProject/Designer/geometry=new")};
        QTest::newRow("the dialog's group there: as it was, the rest as it is now")
            << QStringList{dialog + QStringLiteral("lastVisited=C:/A"),
                           QStringLiteral("QtProject/Designer/geometry=old")}
            << QStringList{QStringLiteral("QtProject/Designer/geometry=new"),
                           dialog + QStringLiteral("lastVisited=C:/A")};
    }

    void dialogKeysPutBack()
    {
        QFETCH(QStringList, before);
        QFETCH(QStringList, after);
        const QString file = at(QStringLiteral("software.ini"));
        QFile::remove(file);
        QSettings software(file, QSettings::IniFormat);
        for (const QString &line : before)
            software.setValue(line.section(QLatin1Char('='), 0, 0), line.section(QLatin1Char('='), 1));
        const tamers2::StoredSettings::QtDialogRegistryGuard::Kept kept(software);
        // The dialog writes its own; another Qt program writes its own meanwhile.
        const QString dialog = QStringLiteral("QtProject/OrganizationDefaults/FileDialog/");
        software.setValue(dialog + QStringLiteral("lastVisited"), QStringLiteral("C:/B"));
        software.setValue(dialog + QStringLiteral("history"), QStringLiteral("C:/B"));
        if (software.contains(QStringLiteral("QtProject/Designer/geometry")))
            software.setValue(QStringLiteral("QtProject/Designer/geometry"), QStringLiteral("new"));
        kept.putBack(software);
        QStringList now;
        for (const QString &key : software.allKeys())
            now << key + QLatin1Char('=') + software.value(key).toString();
        QCOMPARE(now, after);
        QCOMPARE(software.childGroups().contains(QStringLiteral("QtProject")),
                 before.join(QString()).contains(QStringLiteral("QtProject")));
    }

    void initTestCase()
    {
        QVERIFY(m_root.isValid());
        m_portable = at(QStringLiteral("Тамерс2 переносная"));
        for (const QString &folder : {m_portable, at(QStringLiteral("installed")), at(QStringLiteral("home")),
                                      at(QStringLiteral("config")), at(QStringLiteral("share"))})
            QVERIFY(QDir().mkpath(folder));
        for (const QString &folder : {m_portable, at(QStringLiteral("installed"))}) {
            QVERIFY(copyInto(QStringLiteral(TAMERS2_PROGRAM), folder));
            QVERIFY(copyInto(QStringLiteral(TAMERS2CTL_PROGRAM), folder));
            QVERIFY(copyInto(QCoreApplication::applicationFilePath(), folder));
#ifdef Q_OS_WIN
            QVERIFY(copyRuntime(QCoreApplication::applicationDirPath(), folder));
#endif
        }
        QFile marker(QDir(m_portable).filePath(QLatin1String(tamers2::kPortableMarker)));
        QVERIFY(marker.open(QIODevice::WriteOnly)); // empty, as a user makes it
    }

    // Each run starts from an empty profile, whatever the one before left.
    void init()
    {
        for (const char *folder : {"home", "config", "share"}) {
            QDir(at(QLatin1String(folder))).removeRecursively();
            QVERIFY(QDir().mkpath(at(QLatin1String(folder))));
        }
    }

    // Only a file of that name marks the folder; a folder of that name, or
    // none, leaves the program where it is installed.
    void markerIsAFileBesideTheProgram()
    {
        QTemporaryDir dir;
        QCOMPARE(tamers2::PortableFolder(dir.path()), QString());
        QVERIFY(QDir(dir.path()).mkdir(QLatin1String(tamers2::kPortableMarker)));
        QCOMPARE(tamers2::PortableFolder(dir.path()), QString());
        QCOMPARE(tamers2::PortableFolder(m_portable), QDir::cleanPath(m_portable));
        QCOMPARE(tamers2::PortableFolder(QString()), QString());
    }

    // What the window remembers is read from and written to portable.ini,
    // and what Qt's file dialog keeps goes under "data" beside it.
    void settingsLiveInTheMarker()
    {
        const QString marker = QDir(m_portable).filePath(QLatin1String(tamers2::kPortableMarker));
        {
            QSettings earlier(marker, QSettings::IniFormat);
            earlier.setValue(QStringLiteral("device"), 25);
        }
        const QStringList qtRegistryBefore = QtRegistryValues();
        int status = -1;
        const QByteArray out = run(m_portable, QCoreApplication::applicationFilePath().section(QLatin1Char('/'), -1),
                                   {QLatin1String(kSettingsRun)}, &status);
        QCOMPARE(status, 0);
        QCOMPARE(out.trimmed(), QByteArray("25"));
        const QSettings stored(marker, QSettings::IniFormat);
        QCOMPARE(stored.value(QStringLiteral("device")).toInt(), 12);
        QCOMPARE(stored.value(QStringLiteral("port")).toString(), QStringLiteral("COM7"));
        QVERIFY2(profileFiles().isEmpty(), qPrintable(profileFiles().join(QLatin1Char(' '))));
        // On Windows Qt's file dialog writes them to the registry whatever is
        // asked, and the window takes them back.
#ifdef Q_OS_WIN
        QCOMPARE(QtRegistryValues(), qtRegistryBefore);
#else
        QVERIFY(QFile::exists(QDir(m_portable).filePath(QStringLiteral("data/QtProject.conf"))));
#endif
        QVERIFY(QFile::remove(marker) && QFile(marker).open(QIODevice::WriteOnly));
    }

    // The tool's default history: under "data" in the portable folder, in
    // the user's data folder for the same programs without the marker.
    void historyGoesToTheDataFolder_data()
    {
        QTest::addColumn<bool>("portable");
        QTest::newRow("portable") << true;
        QTest::newRow("installed") << false;
    }

    void historyGoesToTheDataFolder()
    {
        QFETCH(bool, portable);
#ifdef Q_OS_WIN
        if (!portable)
            QSKIP("on Windows the user's data folder is the system's own: no profile of the test's to give");
#endif
        const QString folder = portable ? m_portable : at(QStringLiteral("installed"));
        int status = -1;
        run(folder, name(TAMERS2CTL_PROGRAM),
            {QStringLiteral("--sim"), QStringLiteral("--sim-measure"), QStringLiteral("3"), QStringLiteral("history"),
             QStringLiteral("sync")},
            &status);
        QCOMPARE(status, 0);
        const QString inFolder = QDir(folder).filePath(QStringLiteral("data/history.sqlite"));
        const QString inProfile = at(QStringLiteral("share/tamers2/tamers2/history.sqlite"));
        QCOMPARE(QFile::exists(inFolder), portable);
        QCOMPARE(QFile::exists(inProfile), !portable);
        if (portable) {
            QVERIFY2(profileFiles().isEmpty(), qPrintable(profileFiles().join(QLatin1Char(' '))));
            // The same history is found again: listing it from the folder shows the records.
            const QByteArray listed =
                run(folder, name(TAMERS2CTL_PROGRAM), {QStringLiteral("history"), QStringLiteral("list")}, &status);
            QCOMPARE(status, 0);
            QVERIFY(listed.count('\n') >= 3);
        }
    }

    // The window's picture run from the portable folder leaves the profile
    // as it found it, and the marker a file.
    void windowLeavesTheProfileAlone()
    {
        int status = -1;
        run(m_portable, name(TAMERS2_PROGRAM), {QStringLiteral("--screenshot"), at(QStringLiteral("pictures"))},
            &status);
        QCOMPARE(status, 0);
        QVERIFY(QFile::exists(at(QStringLiteral("pictures/main.png"))));
        QVERIFY2(profileFiles().isEmpty(), qPrintable(profileFiles().join(QLatin1Char(' '))));
        QVERIFY(QFileInfo(QDir(m_portable).filePath(QLatin1String(tamers2::kPortableMarker))).isFile());
    }
};

int main(int argc, char **argv)
{
    if (argc == 2 && std::strcmp(argv[1], kSettingsRun) == 0)
        return SettingsRun(argc, argv);
    QCoreApplication app(argc, argv);
    TstPortable test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_portable.moc"
