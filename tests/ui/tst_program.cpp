// SPDX-License-Identifier: GPL-3.0-or-later
// The program as a user starts it: pictures of every page filled from the
// built-in simulated instrument, and its options listed in the help.

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

class TstProgram : public QObject
{
    Q_OBJECT

private:
    // The program beside this test where a shipped folder holds both (the
    // Windows run: the program finds its Qt plugins only there), else the
    // one the build made.
    static QString Program()
    {
        const QString beside = QDir(QCoreApplication::applicationDirPath())
                                   .filePath(QFileInfo(QStringLiteral(TAMERS2_PROGRAM)).fileName());
        return QFileInfo::exists(beside) ? beside : QStringLiteral(TAMERS2_PROGRAM);
    }

    static QProcess *Run(QObject *parent, const QStringList &arguments)
    {
        auto *process = new QProcess(parent);
        process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process->start(Program(), arguments);
        return process;
    }

private slots:
    // In Russian and in English, the language the system's or the one asked
    // for; English from the translation beside the program or installed.
    void screenshotsOfEveryPage_data()
    {
        QTest::addColumn<QString>("systemLanguage");
        QTest::addColumn<QStringList>("options");
        QTest::newRow("Russian system") << "ru_RU.UTF-8" << QStringList();
        QTest::newRow("English system") << "en_US.UTF-8" << QStringList();
        QTest::newRow("English asked for")
            << "ru_RU.UTF-8" << QStringList{QStringLiteral("--language"), QStringLiteral("en")};
    }
    void screenshotsOfEveryPage()
    {
        QFETCH(QString, systemLanguage);
        QFETCH(QStringList, options);
        QTemporaryDir dir;
        QProcess program;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"LC_ALL", "LC_MESSAGES", "LANGUAGE"})
            env.remove(QLatin1String(name));
        env.insert(QStringLiteral("LANG"), systemLanguage);
        program.setProcessEnvironment(env);
        program.start(Program(), QStringList{QStringLiteral("--screenshot"), dir.path()} + options);
        QVERIFY(program.waitForFinished(240000));
        const QByteArray errors = program.readAllStandardError();
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QVERIFY2(program.exitCode() == 0, errors.constData());
        QVERIFY2(!errors.contains("no translation"), errors.constData());
        for (const char *page : {"main", "print", "extind", "lastmeas", "history"}) {
            const QImage picture(dir.filePath(QStringLiteral("%1.png").arg(QLatin1String(page))));
            QVERIFY2(!picture.isNull(), page);
            QVERIFY(picture.width() >= 685);
        }
        QStringList parts{QStringLiteral("preview")};
#ifdef TAMERS2_WITH_CHART
        parts << QStringLiteral("chart");
#endif
        for (const QString &part : parts)
            QVERIFY2(!QImage(dir.filePath(part + QStringLiteral(".png"))).isNull(), qPrintable(part));
    }

    void helpNamesTheOptions()
    {
        QProcess *program = Run(this, {QStringLiteral("--help")});
        QVERIFY(program->waitForFinished(60000));
        const QString help = QString::fromUtf8(program->readAllStandardOutput());
        for (const char *option : {"--sim", "--port", "--screenshot", "--language"})
            QVERIFY2(help.contains(QLatin1String(option)), option);
        // The network forms of a port, as README gives them.
        for (const char *form : {"rfc2217://HOST:PORT", "tcp://HOST:PORT", "/dev/pts/5", "COM3"})
            QVERIFY2(help.contains(QLatin1String(form)), form);
    }

    void versionAndHelpNeedNoDisplay()
    {
        for (const char *option : {"--version", "--help"}) {
            QProcess program;
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            for (const char *name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
                env.remove(QLatin1String(name));
            program.setProcessEnvironment(env);
            program.start(Program(), {QLatin1String(option)});
            QVERIFY(program.waitForFinished(60000));
            QCOMPARE(program.exitStatus(), QProcess::NormalExit);
            QCOMPARE(program.exitCode(), 0);
            const QByteArray out = program.readAllStandardOutput();
            QVERIFY2(out.contains(qstrcmp(option, "--version") == 0 ? "tamers2 1." : "--sim-device"), out.constData());
        }
    }

    // Refused before any window opens, with the list's fault named.
    void badSimulatedLineIsRefused()
    {
        QProcess program;
        program.start(Program(), {QStringLiteral("--sim"), QStringLiteral("--sim-device"), QStringLiteral("1,3,1")});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 2);
        // Qt may say something of its own first. (On Windows the window's
        // standard error is in text mode: CR LF.)
        QByteArray errors = program.readAllStandardError();
#ifdef Q_OS_WIN
        errors.replace("\r\n", "\n");
#endif
        QVERIFY2(errors.endsWith("\ntamers2: --sim-device: instrument 1 is listed twice\n")
                     || errors == "tamers2: --sim-device: instrument 1 is listed twice\n",
                 errors.constData());
    }

    void unknownLanguageIsRefused()
    {
        QProcess program;
        program.start(Program(), {QStringLiteral("--language"), QStringLiteral("de")});
        QVERIFY(program.waitForFinished(60000));
        QCOMPARE(program.exitCode(), 2);
        QVERIFY2(program.readAllStandardError().contains("tamers2: --language wants ru or en\n"), "");
    }

    // A FIFO nobody writes in the settings file's place: the window starts,
    // makes its pictures and ends, and the FIFO stays. No part of the window
    // may open the file past the check every settings reader makes.
    void fifoAsTheSettingsFileStopsNothing()
    {
#ifdef Q_OS_WIN
        QSKIP("no FIFOs on this system");
#else
        QTemporaryDir dir;
        QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("config/tamers2")));
        const QString settings = dir.filePath(QStringLiteral("config/tamers2/tamers2.conf"));
        QVERIFY(::mkfifo(QFile::encodeName(settings).constData(), 0600) == 0);
        QProcess program;
        program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
        program.setProcessEnvironment(env);
        program.start(Program(), {QStringLiteral("--screenshot"), dir.filePath(QStringLiteral("pictures"))});
        const bool ended = program.waitForFinished(120000);
        if (!ended)
            program.kill();
        QVERIFY2(ended, "the window hangs on the FIFO");
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(QFileInfo::exists(settings) && !QFileInfo(settings).isFile());
#endif
    }

    void unreadableFolderFailsClearly()
    {
        // A folder inside a file: it cannot be made on any system.
        const QString folder = QCoreApplication::applicationFilePath() + QStringLiteral("/pictures");
        QProcess *program = Run(this, {QStringLiteral("--screenshot"), folder});
        QVERIFY(program->waitForFinished(60000));
        QCOMPARE(program->exitCode(), 1);
    }
};

QTEST_GUILESS_MAIN(TstProgram)
#include "tst_program.moc"
