// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <functional>

// A command-line program run to its end by a test, as a user's shell would.
struct ToolRun
{
    int exitCode = -1; // -1: the program crashed or hung
    QByteArray out;
    QByteArray err;
    QString errText() const { return QString::fromUtf8(err); }
    bool oneErrorLine() const { return err.count('\n') == 1 && err.endsWith('\n'); }
};

// The test's own environment with LC_ALL set to `locale`.
inline QProcessEnvironment ToolEnvironment(const QString &locale = QStringLiteral("C.UTF-8"))
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_ALL"), locale);
    return env;
}

// Runs `program` under ToolEnvironment(); `setup` may change the process
// before it starts. A program still running after `timeoutMs` is killed.
inline ToolRun RunProgram(const QString &program, const QStringList &arguments,
                          const std::function<void(QProcess &)> &setup = {}, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment());
    if (setup)
        setup(process);
    process.start(program, arguments);
    ToolRun run;
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit) {
        process.kill();
        process.waitForFinished();
    } else {
        run.exitCode = process.exitCode();
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// The program a test runs: the one beside the test when there is one (a test
// run from a copy of the shipped folder, where Qt finds its plugins, as on
// Windows), else `built`, the one the build made.
inline QString ProgramBeside(const QString &built)
{
    const QString beside = QDir(QCoreApplication::applicationDirPath()).filePath(QFileInfo(built).fileName());
    return QFileInfo(beside).isFile() ? beside : built;
}

// A file's bytes, or "<missing>" when it cannot be read.
inline QByteArray ReadWholeFile(const QString &fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}
