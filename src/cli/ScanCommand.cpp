// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/ScanCommand.h"

#include <QEventLoop>

#include "texts/Quoting.h"

#include "cli/Console.h"
#include "cli/InterruptWatcher.h"

namespace tamers2::cli {

namespace {

// The progress line on standard error, rewritten in place.
QString progressLine(const InstrumentScan &scan)
{
    // A negative estimate means none is known yet, so the time is left out. Otherwise milliseconds
    // are rounded up to whole seconds: 1 gives 1, 2000 gives 2, 2001 gives 3. The trailing blanks
    // cover what a longer previous line left behind, as nothing clears the row between two
    // updates.
    const qint64 left = scan.msLeft();
    return QStringLiteral("\rscanning %1: %2 of %3 numbers%4")
        .arg(scan.port())
        .arg(scan.asked())
        .arg(scan.total())
        .arg(left < 0 ? QString() : QStringLiteral(", about %1 s left   ").arg((left + 999) / 1000));
}

} // namespace

Outcome ScanPorts(const QStringList &ports, SerialPortFactory factory, const ScanRange &range,
                  InterruptWatcher *interrupts, const ScanAnswered &answered)
{
    // The carriage returns and the erase sequence only make sense on a terminal; in a redirected
    // file they would pile up as noise.
    const bool showProgress = ErrorIsTerminal();
    int found = 0;
    QString lastFailure;
    for (const QString &port : ports) {
        InstrumentScan scan(port, factory);
        QEventLoop loop;
        QObject::connect(&scan, &InstrumentScan::finished, &loop, &QEventLoop::quit);
        QObject::connect(&scan, &InstrumentScan::answered, &loop, [&](const ScanAnswer &answer) {
            ++found;
            if (answered) {
                answered(port, answer);
                return;
            }
            // Wipes the progress line first, or the result would be printed over its remains when
            // both streams share the terminal.
            if (showProgress)
                PrintErrorRaw(QStringLiteral("\r\033[K"));
            // The version text is the instrument's: escaped, so that it can
            // neither steer the terminal nor split the line.
            PrintLine(QStringLiteral("%1\t%2\t%3\t%4")
                          .arg(EscapeControls(port))
                          .arg(answer.number)
                          .arg(answer.versionCode)
                          .arg(EscapeControls(answer.versionText)));
        });
        if (showProgress)
            QObject::connect(&scan, &InstrumentScan::progress, &loop, [&] { PrintErrorRaw(progressLine(scan)); });
        QObject::connect(interrupts, &InterruptWatcher::interruptRequested, &scan, &InstrumentScan::stop);
        scan.start(range);
        // A scan may already be over when start returns. Its finished signal then reached a loop
        // that was not running, where quit does nothing, and exec would wait forever.
        if (scan.running())
            loop.exec();
        if (showProgress)
            PrintErrorRaw(QStringLiteral("\r\033[K"));
        // Checked before the failure and before the next port, so a stop ends the whole command as
        // failed even when instruments were found.
        if (scan.stopped() || InterruptWatcher::interrupted())
            return Outcome::failed(QStringLiteral("scan stopped by the user"));
        if (scan.failure() != LinkFailure::None) {
            lastFailure = scan.failureText().isEmpty()
                              ? QStringLiteral("port %1: %2").arg(port, QLatin1String(LinkFailureName(scan.failure())))
                              : scan.failureText();
            // With several ports each failure is printed at once and the scan moves on. A single
            // port's failure is kept for the returned outcome, so it isn't reported twice.
            if (ports.size() > 1)
                PrintErrorLine(QStringLiteral("tamers2ctl: %1").arg(lastFailure));
        }
    }
    // One answer on any port is enough for success, even if other ports failed.
    if (found > 0) {
        // On standard error: standard output stays one line per instrument.
        PrintErrorLine(QStringLiteral("%1 %2 answered").arg(found).arg(found == 1 ? "instrument" : "instruments"));
        return Outcome::success();
    }
    if (ports.size() == 1 && !lastFailure.isEmpty())
        return Outcome::failed(lastFailure);
    return Outcome::failed(
        QStringLiteral("no instrument answered numbers %1..%2 on %3")
            .arg(range.first)
            .arg(range.last)
            .arg(ports.isEmpty() ? QStringLiteral("any port (none found)") : ports.join(QStringLiteral(", "))));
}

} // namespace tamers2::cli
