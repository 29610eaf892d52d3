// SPDX-License-Identifier: GPL-3.0-or-later
// The collector keeping many instruments for a fixed span: simulated
// instruments at 9600 bit/s line timing, each measuring every few seconds
// (never, with 0), several numbers on each line as on RS-485, each line
// behind a ser2net of its own on 127.0.0.1, all in one collector. Reports
// its processor time as a share of the span, its resident memory, and the
// line's bytes against the records' bytes.
//   collect_bench [SPAN_S [PORTS [PER_PORT [MEASURE_EVERY_S]]]]   (defaults 120, 10, 5, 3)

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include "model/ArchiveRecords.h"
#include "model/MemoryMap.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "Ser2netServer.h"

#include <cstdio>
#include <memory>
#include <unistd.h>
#include <vector>

using namespace tamers2;

namespace {

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "collect_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// User and system time of a running process, in seconds, and its resident
// memory in KiB, from /proc.
struct ProcessUse
{
    double cpuS = 0;
    qint64 rssKiB = 0;
};
ProcessUse useOf(qint64 pid)
{
    ProcessUse use;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.open(QIODevice::ReadOnly)) {
        const QByteArray line = stat.readAll();
        const QList<QByteArray> after = line.mid(line.lastIndexOf(')') + 2).split(' ');
        // Fields 14 and 15 of the line (utime, stime) are 12 and 13 after the name.
        if (after.size() > 13)
            use.cpuS = double(after.at(11).toLongLong() + after.at(12).toLongLong()) / double(sysconf(_SC_CLK_TCK));
    }
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("VmRSS:"))
                use.rssKiB = line.mid(6).trimmed().split(' ').constFirst().toLongLong();
        }
    }
    return use;
}

// Runs the collector to its end while the instruments measure; its output,
// with its processor time just before it ended and its largest resident memory.
struct Run
{
    QByteArray out;
    double cpuS = 0;
    qint64 peakRssKiB = 0;
    int exitCode = -1;
};
Run collect(const QStringList &arguments, const std::function<void()> &measure, int measureEveryMs)
{
    QProcess process;
    process.start(QStringLiteral(TAMERS2CTL_PATH), arguments);
    if (!process.waitForStarted())
        die(QStringLiteral("tamers2ctl did not start: ") + process.errorString());
    Run run;
    QEventLoop loop;
    QObject::connect(&process, &QProcess::finished, &loop, &QEventLoop::quit);
    QTimer measurements;
    QObject::connect(&measurements, &QTimer::timeout, &loop, measure);
    if (measureEveryMs > 0)
        measurements.start(measureEveryMs);
    // Sampled every 200 ms: the last sample is within that of the end.
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        const ProcessUse use = useOf(process.processId());
        if (use.cpuS > 0)
            run.cpuS = use.cpuS;
        run.peakRssKiB = std::max(run.peakRssKiB, use.rssKiB);
    });
    sample.start(200);
    loop.exec();
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = process.readAllStandardOutput();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    const int spanS = args.size() > 1 ? args.at(1).toInt() : 120;
    const int ports = args.size() > 2 ? args.at(2).toInt() : 10;
    const int perPort = args.size() > 3 ? args.at(3).toInt() : 5;
    const int everyS = args.size() > 4 ? args.at(4).toInt() : 3;
    if (spanS < 10 || ports < 1 || perPort < 1 || everyS < 0)
        die(QStringLiteral("usage: collect_bench [SPAN_S>=10 [PORTS [PER_PORT [MEASURE_EVERY_S]]]]"));
    const int count = ports * perPort;
    QTemporaryDir dir;
    if (!dir.isValid())
        die(QStringLiteral("no temporary folder"));

    std::vector<std::unique_ptr<sim::SimInstrument>> instruments;
    std::vector<std::unique_ptr<Ser2netServer>> servers;
    QStringList arguments{QStringLiteral("--history"), dir.filePath(QStringLiteral("history.sqlite")),
                          QStringLiteral("collect")};
    // Port p holds the numbers p*PER_PORT+1 to (p+1)*PER_PORT.
    for (int port = 0; port < ports; ++port) {
        std::vector<quint16> numbers;
        for (int index = 0; index < perPort; ++index)
            numbers.push_back(quint16(port * perPort + index + 1));
        instruments.push_back(std::make_unique<sim::SimInstrument>(sim::NumberedInstruments(numbers, {})));
        instruments.back()->device()->setMemory(sim::MakeDemoImage());
        QString error;
        if (!instruments.back()->start(&error))
            die(error);
        const QString folder = dir.filePath(QStringLiteral("ser2net-%1").arg(port));
        QDir().mkpath(folder);
        servers.push_back(std::make_unique<Ser2netServer>());
        if (!servers.back()->start(instruments.back()->portName(), folder, &error))
            die(error);
        for (const quint16 number : numbers)
            arguments << QStringLiteral("--instrument") << servers.back()->raw() + QStringLiteral(":%1").arg(number);
    }
    const std::optional<ArchiveDescriptor> descriptor = ReadArchiveDescriptor(sim::MakeDemoImage(), kArchiveAddress);
    if (!descriptor)
        die(QStringLiteral("the demo image holds no archive"));

    // First every whole ring, at once, so the span measures the syncs that
    // follow: a collector that has run for a while. Without line timing a
    // whole ring takes a second or two; the numbers of a line wait their turn.
    const Run primed = collect(arguments
                                   + QStringList{QStringLiteral("--for"), QString::number(2 + 3 * perPort),
                                                 QStringLiteral("--min-interval"), QStringLiteral("600")},
                               {}, 0);
    if (primed.exitCode != 0)
        die(QStringLiteral("the first run failed: ") + QString::fromUtf8(primed.out));
    const qsizetype primedSyncs = QString::fromUtf8(primed.out).count(QStringLiteral("(whole archive)"));
    if (primedSyncs != count)
        die(QStringLiteral("the first run read %1 of %2 rings whole:\n").arg(primedSyncs).arg(count)
            + QString::fromUtf8(primed.out));
    for (const auto &instrument : instruments) {
        for (const quint16 number : instrument->device()->numbers()) {
            sim::SimOptions options = *instrument->device()->options(number);
            options.lineBaud = 9600;
            instrument->device()->setOptions(number, options);
        }
    }

    int measured = 0;
    QElapsedTimer wall;
    wall.start();
    const Run run = collect(
        arguments
            + QStringList{QStringLiteral("--for"), QString::number(spanS), QStringLiteral("--min-interval"),
                          QStringLiteral("10"), QStringLiteral("--max-interval"), QStringLiteral("600")},
        [&] {
            for (const auto &instrument : instruments)
                instrument->device()->takeMeasurements(1);
            measured += count;
        },
        everyS * 1000);
    const double wallS = wall.elapsed() / 1000.0;
    if (run.exitCode != 0)
        die(QStringLiteral("the collector failed: ") + QString::fromUtf8(run.out));

    // Every sync line: its new records and bytes.
    static const QRegularExpression syncLine(
        QStringLiteral(": new records (\\d+), bytes (\\d+)( \\(whole archive\\))?"));
    qint64 syncs = 0, records = 0, bytes = 0, whole = 0, worstExtra = 0;
    const int allowance = descriptor->length() + descriptor->recordSize;
    for (const QString &line : QString::fromUtf8(run.out).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = syncLine.match(line);
        if (!match.hasMatch())
            continue;
        if (match.hasCaptured(3)) {
            ++whole;
            continue;
        }
        const qint64 added = match.captured(1).toLongLong();
        const qint64 read = match.captured(2).toLongLong();
        ++syncs;
        records += added;
        bytes += read;
        worstExtra = std::max(worstExtra, read - added * descriptor->recordSize);
    }
    const double share = 100.0 * run.cpuS / wallS;
    const double perSync = syncs > 0 ? double(bytes - records * descriptor->recordSize) / double(syncs) : 0;
    std::printf("instruments: %d, %d on each of %d lines, each line behind its own ser2net, measuring every %d s "
                "(0: never) at 9600 bit/s\n",
                count, perPort, ports, everyS);
    std::printf("span: %.1f s; measurements taken: %d; syncs: %lld (%lld of a whole archive), new records: %lld\n",
                wallS, measured, static_cast<long long>(syncs), static_cast<long long>(whole),
                static_cast<long long>(records));
    std::printf("processor time: %.2f s, %.3f %% of the span (target under 1 %%)\n", run.cpuS, share);
    std::printf("resident memory: %lld KiB at most\n", static_cast<long long>(run.peakRssKiB));
    std::printf("line bytes: %lld for %lld records of %d bytes; beyond the records %.1f bytes a sync on average, "
                "%lld at most (target at most %d: the descriptor and one record)\n",
                static_cast<long long>(bytes), static_cast<long long>(records), descriptor->recordSize, perSync,
                static_cast<long long>(worstExtra), allowance);
    std::printf("cpu_share_pct=%.3f rss_kib=%lld extra_bytes_per_sync=%.1f extra_bytes_max=%lld allowance=%d\n", share,
                static_cast<long long>(run.peakRssKiB), perSync, static_cast<long long>(worstExtra), allowance);
    return 0;
}
