// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// `tamers2ctl collect` run by a test while simulated instruments measure.
// A test using it defines TAMERS2CTL_PATH.

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "ToolRun.h"

#include <functional>
#include <memory>
#include <vector>

inline constexpr int kDemoRing = 50; // the demo archive's records, all new to a fresh history

// Instruments of these numbers on one pseudo-terminal line, each with the
// demo memory of its own.
inline std::unique_ptr<tamers2::sim::SimInstrument> StartLine(const std::vector<quint16> &numbers)
{
    auto instrument = std::make_unique<tamers2::sim::SimInstrument>(
        tamers2::sim::NumberedInstruments(numbers, tamers2::sim::SimOptions{}));
    instrument->device()->setMemory(tamers2::sim::MakeDemoImage());
    QString error;
    if (!instrument->start(&error))
        qFatal("%s", qPrintable(error));
    return instrument;
}

inline std::unique_ptr<tamers2::sim::SimInstrument> StartInstrument(quint16 number) { return StartLine({number}); }

inline QString CollectTool() { return QStringLiteral(TAMERS2CTL_PATH); }

// The collector, run while the test's event loop ticks: `tick` every
// `tickMs` until it has ended (killed after `timeoutMs`).
inline ToolRun RunCollect(const QStringList &arguments, const std::function<void()> &tick = {}, int tickMs = 1000,
                          const std::function<void(QProcess &)> &started = {}, int timeoutMs = 120000)
{
    QProcess process;
    process.setProcessEnvironment(ToolEnvironment());
    process.start(CollectTool(), QStringList{QStringLiteral("collect")} + arguments);
    if (!process.waitForStarted())
        return {};
    if (started)
        started(process);
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer ticks;
    if (tick) {
        QObject::connect(&ticks, &QTimer::timeout, &loop, tick);
        ticks.start(tickMs);
    }
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    if (process.state() == QProcess::Running)
        loop.exec();
    ticks.stop();
    ToolRun run;
    if (process.state() != QProcess::NotRunning) {
        process.kill();
        process.waitForFinished();
    } else if (process.exitStatus() == QProcess::NormalExit) {
        run.exitCode = process.exitCode();
    }
    run.out = process.readAllStandardOutput();
    run.err = process.readAllStandardError();
    return run;
}

// How many records of instrument `number` the history (a file or a server) holds.
inline int RecordsOf(const QString &history, quint16 number)
{
    const ToolRun listed =
        RunProgram(CollectTool(), {QStringLiteral("--history"), history, QStringLiteral("--device"),
                                   QString::number(number), QStringLiteral("history"), QStringLiteral("list")});
    return listed.exitCode == 0 ? int(listed.out.count('\n')) : -1;
}

inline int LinesWith(const QByteArray &out, const QByteArray &text)
{
    int count = 0;
    for (const QByteArray &line : out.split('\n'))
        count += line.contains(text) ? 1 : 0;
    return count;
}
