// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CollectCommand.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QThread>
#include <QTimer>

#include "texts/Quoting.h"

#include "model/CollectSchedule.h"

#include "history/server/HistoryOpen.h"
#include "link/PortRoute.h"

#include "cli/Console.h"
#include "cli/DeviceSession.h"
#include "cli/GapsAndHealth.h"
#include "cli/InterruptWatcher.h"

#include "app/HistoryForwarder.h"
#include "app/HistoryService.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

namespace tamers2::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Reads the archives of instruments on several ports into the history, again and again, until
// stopped. RunCollect merges the command line with the configuration file, tries the history once,
// starts one thread per port and waits in an event loop. Each thread runs readPort, which sleeps
// until its earliest due instrument and hands it to syncOne, where the instrument's schedule sets
// the next due time. The threads share one Collector, whose mutex and condition variable carry the
// stop and whose atomics carry the totals. An interrupt or the time limit sets the stop; the
// totals are printed after the last thread has ended.
constexpr int kDefaultMinIntervalS = 60;
constexpr int kDefaultMaxIntervalS = 3600;
constexpr qint64 kLargestConfigBytes = 1 << 20;

// What the readers of every port share: the settings, the stop, the push.
class Collector
{
public:
    // `forwarder`: the one push of every reader's merges, on the thread
    // that runs the collector; null without a server.
    Collector(const HistoryOptions &history, CollectSchedule::Limits limits, InterruptWatcher *interrupts,
              HistoryForwarder *forwarder)
        : m_history(history)
        , m_limits(limits)
        , m_interrupts(interrupts)
        , m_ports(LinePorts())
        , m_forwarder(forwarder)
    {
    }

    // The flag changes under the mutex so that a reader about to sleep cannot miss the wake-up
    // between testing the flag and waiting. Every port has its own sleeper, hence notify_all.
    void stop()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_all();
    }
    bool stopping()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_stopping;
    }
    // Sleeps until `at`; false when the collector stops first.
    bool sleepUntil(Clock::time_point at)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // wait_until returns the predicate's value, true when stopping, so the result is negated.
        // A time already past returns at once, which lets an overdue instrument be read without
        // delay.
        return !m_wake.wait_until(lock, at, [this] { return m_stopping; });
    }

    // Reads the instruments of one port, one after another, until the stop.
    void readPort(const QString &port, const QVector<quint16> &devices);

    qint64 syncs() const { return m_syncs; }
    qint64 records() const { return m_records; }
    qint64 bytes() const { return m_bytes; }

private:
    // Lives in readPort's own vector and is touched by that port's thread alone, so it needs no
    // lock.
    struct Instrument
    {
        quint16 device;
        CollectSchedule schedule;
        Clock::time_point due;
    };
    void syncOne(const QString &port, Instrument &instrument, HistoryService &history);

    // These members are const from construction on, so the readers use them without taking the
    // mutex.
    const HistoryOptions m_history;
    const CollectSchedule::Limits m_limits;
    InterruptWatcher *const m_interrupts;
    const SerialPortFactory m_ports;
    HistoryForwarder *const m_forwarder;

    std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_stopping = false;

    // Readers of different ports add to these at the same time.
    std::atomic<qint64> m_syncs{0};
    std::atomic<qint64> m_records{0};
    std::atomic<qint64> m_bytes{0};
};

QString where(quint16 device, const QString &port)
{
    return QStringLiteral("instrument %1 on %2").arg(device).arg(EscapeControls(port));
}

void Collector::readPort(const QString &port, const QVector<quint16> &devices)
{
    std::vector<Instrument> instruments;
    const Clock::time_point start = Clock::now();
    // All start due at the same moment, so the first round begins at once.
    for (const quint16 device : devices)
        instruments.push_back({device, CollectSchedule(m_limits), start});
    // The history stays open between syncs: opening checks the whole file.
    // A history that failed is opened anew for the next sync.
    HistoryService history(m_history.location);
    history.shareForwarder(m_forwarder);
    while (!stopping()) {
        // Needs at least one device; RunCollect creates a port's entry together with its first
        // device.
        Instrument *next = &instruments.front();
        for (Instrument &instrument : instruments) {
            // Strictly less, so a tie goes to the one listed first: dues of 30, 10 and 10 pick the
            // second. When a long sync makes several overdue, the longest overdue goes first.
            if (instrument.due < next->due)
                next = &instrument;
        }
        if (!sleepUntil(next->due))
            break;
        syncOne(port, *next, history);
    }
}

void Collector::syncOne(const QString &port, Instrument &instrument, HistoryService &history)
{
    // Started before the history is opened, so the seconds printed include that too.
    QElapsedTimer took;
    took.start();
    ArchiveSynced synced;
    // A history that does not open leaves its failure in the same outcome a sync uses, so it takes
    // the failure path below without the instrument being asked.
    if (OpenHistory(history, synced.outcome)) {
        // The port is opened for each query and transfer and closed after
        // it, and this session ends with the sync.
        DeviceSession session(port, instrument.device, m_interrupts, m_ports);
        session.setProgressShown(false);
        synced = SyncArchive(session, history, instrument.device, session.port());
    }
    // A stop cut the read short: nothing was merged, and nothing is said.
    if (!synced.outcome.ok() && InterruptWatcher::interrupted())
        return;
    // Taken after the read, so the delay counts from its end: a 40 s read and a delay of 60 s put
    // 100 s between two starts.
    const Clock::time_point now = Clock::now();
    // Steady clock milliseconds, good for differences between syncs but not a time of day.
    const qint64 nowMs = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    if (!synced.outcome.ok()) {
        history.closeFailedStore();
        const CollectSchedule::Next next = instrument.schedule.afterFailure();
        instrument.due = now + std::chrono::seconds(next.delayS);
        // The schedule decides whether this failure is printed; the new due time holds either way.
        if (next.say)
            PrintLine(QStringLiteral("%1: %2; tried again in %3 s and later, said again once it is read")
                          .arg(where(instrument.device, port), EscapeControls(synced.outcome.error))
                          .arg(next.delayS));
        return;
    }
    // The history keeps the gap when the ring wrapped since the last read.
    const bool lostSome = synced.result.gap.has_value();
    const CollectSchedule::Next next = instrument.schedule.afterSync(nowMs, synced.added, synced.ringSize, lostSome);
    instrument.due = now + std::chrono::seconds(next.delayS);
    ++m_syncs;
    m_records += synced.added;
    m_bytes += synced.bytes;
    // After a success, `say` marks a recovery: "instrument 3 on COM4 answers again after 5 failed
    // reads; new records 12". Otherwise a colon follows the port.
    const QString again =
        next.say ? QStringLiteral(" answers again after %1 failed reads;").arg(next.failedRow) : QStringLiteral(":");
    QString line = QStringLiteral("%1%2 new records %3, bytes %4%5, %6 s, next read in %7 s")
                       .arg(where(instrument.device, port), again)
                       .arg(synced.added)
                       .arg(synced.bytes)
                       .arg(synced.readWhole ? QStringLiteral(" (whole archive)") : QString())
                       .arg(took.elapsed() / 1000.0, 0, 'f', 1)
                       .arg(next.delayS);
    if (lostSome)
        line += QStringLiteral("; ") + GapSentence(*synced.result.gap);
    PrintLine(line);
}

// On failure returns nothing and puts the reason into `outcome`; on success `outcome` is left as
// it was.
std::optional<CollectSettings> readConfig(const QString &file, Outcome &outcome)
{
    const auto failed = [&](const QString &why) {
        outcome = Outcome::failed(QStringLiteral("the configuration file %1: %2").arg(QuoteInput(file), why));
        return std::nullopt;
    };
    const QFileInfo info(file);
    if (!info.isFile())
        return failed(info.exists() ? QStringLiteral("is no regular file") : QStringLiteral("does not exist"));
    // Tested before readAll takes the whole file into memory; a file of exactly 1048576 bytes
    // still passes.
    if (info.size() > kLargestConfigBytes)
        return failed(QStringLiteral("is larger than 1 MiB"));
    QFile opened(file);
    if (!opened.open(QIODevice::ReadOnly))
        return failed(opened.errorString());
    QString error;
    const auto settings = ParseCollectConfig(opened.readAll(), &error);
    if (!settings)
        return failed(error);
    return settings;
}

} // namespace

// Blocks until every port's thread has ended. Bad settings or an unusable history return before
// any thread starts; after that the result is success even if single reads failed, as those are
// only printed.
Outcome RunCollect(const CollectOptions &options, const HistoryOptions &historyGiven, bool trace)
{
    CollectSettings settings;
    if (!options.configFile.isEmpty()) {
        Outcome outcome;
        const auto read = readConfig(options.configFile, outcome);
        if (!read)
            return outcome;
        settings = *read;
    }
    // The command line's instruments come first; one from the file that is already listed is
    // skipped, so it does not get a second schedule.
    QVector<CollectTarget> targets = options.instruments;
    for (const CollectTarget &target : settings.instruments) {
        if (!targets.contains(target))
            targets << target;
    }
    if (targets.isEmpty())
        return Outcome::usage(QStringLiteral(
            "collect needs instruments: --instrument PORT[:NUMBER], or instrument = PORT[:NUMBER] in --config FILE"));
    // The command line wins over the file.
    const CollectSchedule::Limits limits{
        options.minIntervalS.value_or(settings.minIntervalS.value_or(kDefaultMinIntervalS)),
        options.maxIntervalS.value_or(settings.maxIntervalS.value_or(kDefaultMaxIntervalS))};
    // Checked after merging, since the two limits may come from different places: a shortest
    // interval of 7200 given alone meets the default longest of 3600 and is refused. Equal limits
    // pass.
    if (limits.minIntervalS > limits.maxIntervalS)
        return Outcome::usage(QStringLiteral("the shortest interval, %1 s, is longer than the longest, %2 s")
                                  .arg(limits.minIntervalS)
                                  .arg(limits.maxIntervalS));
    HistoryOptions history = historyGiven;
    if (history.file.isEmpty())
        history.file = settings.history;
    if (history.server.isEmpty())
        history.server = settings.server;
    // The check runs on a copy marked as a sync, because collecting needs the same locations; the
    // location and push target are then taken back from the copy, while the action stays as given.
    HistoryOptions asSync = history;
    asSync.action = HistoryAction::Sync;
    if (const QString error = CheckHistoryLocations(asSync, true); !error.isEmpty())
        return Outcome::usage(error);
    history.location = asSync.location;
    history.pushTo = asSync.pushTo;
    {
        // A history that cannot be used fails now, not at every sync.
        Outcome outcome;
        // This service is not kept for the readers: each of them opens its own.
        if (!OpenHistory(*HistoryServiceOf(history), outcome))
            return outcome;
    }
    // One push at a time for every reader: a push sends everything that
    // waits, and one asked while another runs runs once more after it. At
    // the start records may wait from an earlier run; a push that failed is
    // tried again after the next read.
    std::unique_ptr<HistoryForwarder> forwarder;
    bool pushFailureSaid = false;
    if (history.pushTo) {
        forwarder = std::make_unique<HistoryForwarder>();
        forwarder->setLocalFile(history.location.file());
        forwarder->setOptions(ServerOptionsOf(*history.pushTo));
        forwarder->setServer(history.pushTo, false);
        forwarder->setRetryInterval(0);
        QObject::connect(forwarder.get(), &HistoryForwarder::pushEnded, [&pushFailureSaid](const PushResult &pushed) {
            if (pushed.ok()) {
                PrintLine(PushedLine(pushed));
                pushFailureSaid = false;
                return;
            }
            // Only the first failure in a row is printed: failure, failure, success, failure gives
            // three lines.
            if (!pushFailureSaid)
                PrintLine(QStringLiteral("not pushed, kept in the local history: %1; tried again after the next read")
                              .arg(PushFailedSentence(pushed)));
            pushFailureSaid = true;
        });
    }

    if (trace)
        QLoggingCategory::setFilterRules(QStringLiteral("tamers2.link.debug=true"));
    InterruptWatcher interrupts;
    // The collector keeps pointers to the watcher and the forwarder, so both are declared before
    // it and outlive it.
    Collector collector(history, limits, &interrupts, forwarder.get());
    // Grouped so that one thread has a port to itself: COM3:1, COM4:2, COM3:5 become COM3 with 1
    // and 5, and COM4 with 2.
    QVector<QPair<QString, QVector<quint16>>> ports;
    for (const CollectTarget &target : targets) {
        auto port = std::find_if(ports.begin(), ports.end(), [&](const auto &row) { return row.first == target.port; });
        if (port == ports.end())
            ports.append({target.port, {target.device}});
        else
            port->second << target.device;
    }
    PrintLine(QStringLiteral("collecting from %1 instruments on %2 ports, every %3 to %4 s")
                  .arg(targets.size())
                  .arg(ports.size())
                  .arg(limits.minIntervalS)
                  .arg(limits.maxIntervalS));

    QEventLoop loop;
    // This sets the stop but does not quit the loop, which runs on until the last reader has
    // finished.
    QObject::connect(&interrupts, &InterruptWatcher::interruptRequested, &loop, [&collector] { collector.stop(); });
    QTimer span;
    span.setSingleShot(true);
    QObject::connect(&span, &QTimer::timeout, &loop, [&collector] { collector.stop(); });
    // Without a limit the timer never starts, and collecting goes on until an interrupt.
    if (options.forS)
        span.start(std::chrono::seconds(*options.forS));
    std::vector<std::unique_ptr<QThread>> readers;
    // A plain int is enough: with `loop` as the context, each thread's finished signal is queued
    // to this thread. A reader that ends before exec begins is still counted, once the loop runs.
    int running = int(ports.size());
    for (const auto &[port, devices] : ports) {
        readers.emplace_back(QThread::create([&collector, port, devices] { collector.readPort(port, devices); }));
        QObject::connect(readers.back().get(), &QThread::finished, &loop, [&running, &loop] {
            if (--running == 0)
                loop.quit();
        });
        readers.back()->start();
    }
    loop.exec();
    // The finished signal comes shortly before a thread has really ended, and destroying a QThread
    // that still runs aborts the program.
    for (const auto &reader : readers)
        reader->wait();
    // Comes after the readers have ended, as their last merges may have asked for a push.
    if (forwarder)
        forwarder->waitForPush();
    PrintLine(QStringLiteral("stopped: %1 syncs, %2 new records, %3 bytes read")
                  .arg(collector.syncs())
                  .arg(collector.records())
                  .arg(collector.bytes()));
    return Outcome::success();
}

} // namespace tamers2::cli
