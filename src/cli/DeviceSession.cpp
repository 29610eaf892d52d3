// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DeviceSession.h"

#include <QEventLoop>

#include "link/LinkFailureText.h"

#include "cli/Console.h"
#include "cli/InterruptWatcher.h"
#include "cli/Outcome.h"
#include "cli/TransferProgress.h"

namespace tamers2::cli {

namespace {

QString interruptedMessage() { return QStringLiteral("stopped by the user"); }

} // namespace

DeviceSession::DeviceSession(const QString &port, quint16 device, InterruptWatcher *interrupts, SerialPortFactory ports)
    : m_eep(std::move(ports))
    , m_interrupts(interrupts)
{
    m_eep.setPort(port);
    m_eep.setDeviceNumber(device);
}

bool DeviceSession::beginQuery()
{
    m_failure.clear();
    if (!InterruptWatcher::interrupted())
        return true;
    m_failure = interruptedMessage();
    return false;
}

void DeviceSession::failQuery(const QString &what)
{
    const QString port = m_eep.Port();
    const QString reason = m_eep.LastError();
    const LinkFailure failure = m_eep.LastFailure();
    const FailurePlace place{port, m_eep.DeviceNumber(), m_eep.EchoedDeviceNumber(), {}};
    if (IsPortOpenFailure(failure)) {
        // The system's reason follows the kind: a lock held by another
        // program must read as busy, whatever the system called it.
        QString english = FailureSentence(failure, place);
        if (!reason.isEmpty() && failure != LinkFailure::PortBusy)
            english += QStringLiteral(" (%1)").arg(reason);
        m_failure = english;
    } else if (failure == LinkFailure::NoAnswer) {
        // A forgotten number is the usual cause: say how to find it.
        m_failure = QStringLiteral("%1 (%2); tamers2ctl --port %3 scan lists the numbers that answer")
                        .arg(FailureSentence(failure, place), what, port);
    } else if (failure == LinkFailure::WrongDevice) {
        m_failure = QStringLiteral("%1 failed: %2").arg(what, FailureSentence(failure, place));
    } else {
        m_failure = QStringLiteral("%1 failed: no valid answer from instrument %2 on port %3%4")
                        .arg(what)
                        .arg(m_eep.DeviceNumber())
                        .arg(port, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    }
    if (InterruptWatcher::interrupted())
        m_failure = interruptedMessage();
}

// A stop asked for during a query ends the command with it: what the query
// brought back leads to nothing more being sent.
quint8 DeviceSession::queryVersion()
{
    if (!beginQuery())
        return 0;
    const quint8 code = m_eep.GetVersion();
    if (code == 0 || InterruptWatcher::interrupted()) {
        failQuery(QStringLiteral("version query"));
        return 0;
    }
    return code;
}

QDateTime DeviceSession::queryClock()
{
    if (!beginQuery())
        return {};
    const QDateTime clock = m_eep.GetDeviceTime();
    if (clock.isNull() || InterruptWatcher::interrupted()) {
        failQuery(QStringLiteral("clock query"));
        return {};
    }
    return clock;
}

bool DeviceSession::setClock()
{
    if (!beginQuery())
        return false;
    // Once sent, the setting stands: a stop that comes while the instrument
    // confirms it changes nothing, and the confirmation is reported as such.
    const bool confirmed = m_eep.SetDeviceTime();
    if (!confirmed)
        failQuery(QStringLiteral("clock setting"));
    return confirmed;
}

bool DeviceSession::read(const AddressRange &range)
{
    if (!transfer(range, nullptr))
        return false;
    m_lastRead = range;
    m_freshReads.read({deviceNumber(), port()}, range, memory());
    return true;
}

bool DeviceSession::write(const AddressRange &range, const QString &leftBehind)
{
    const bool written = transfer(range, &leftBehind);
    // Whatever became of it, what was read there before no longer counts.
    m_freshReads.written({deviceNumber(), port()}, range);
    return written;
}

bool DeviceSession::transfer(const AddressRange &range, const QString *leftBehind)
{
    const TransferDirection direction = leftBehind ? TransferDirection::Write : TransferDirection::Read;
    m_failure.clear();
    if (InterruptWatcher::interrupted()) {
        m_failure = interruptedMessage();
        return false;
    }
    // A verified write reads its range back: twice the steps.
    const bool verifying = direction == TransferDirection::Write && m_eep.VerifyWrites();
    const bool progressShown = m_progressShown && ErrorIsTerminal();
    TransferProgress progress(range.length() * (verifying ? 2 : 1), progressShown);
    // Unshown (the collector, a script), the worker need not hand off every step.
    m_eep.setReportsProgress(progressShown);
    QEventLoop loop;
    bool started = false;
    bool completed = false;
    bool failed = false;
    QObject context; // every connection below ends with this transfer
    connect(&m_eep, &TEEP::OnStartReadWrite, &context, [&] { started = true; });
    connect(&m_eep, &TEEP::OnProgressReadWrite, &context, [&] { progress.step(); });
    connect(&m_eep, &TEEP::OnCompleteReadWrite, &context, [&](TEEP *, bool error) {
        completed = true;
        failed = error;
        loop.quit();
    });
    connect(m_interrupts, &InterruptWatcher::interruptRequested, &context, [this] { m_eep.StopTransfer(); });

    m_eep.Transfer(direction, {range});
    if (!started) {
        m_failure = QStringLiteral("the transfer of bytes %1..%2 could not start").arg(range.first).arg(range.last);
        return false;
    }
    if (!completed)
        loop.exec();
    progress.finish();
    if (!failed) {
        // Steps asked once more are worth knowing: a line that needs them
        // often is a poor one. (A failed transfer says what failed instead.)
        if (const int retries = m_eep.LastRetries(); retries > 0)
            PrintErrorLine(QStringLiteral("%1 %2 asked again after no whole reply")
                               .arg(retries)
                               .arg(retries == 1 ? QStringLiteral("step was") : QStringLiteral("steps were")));
        return true;
    }

    const QString reason = m_eep.LastError();
    // How far it got: a script can tell a line lost at once from one lost near the end.
    const QString howFar = !m_eep.LastTransferExtentKnown() ? QString()
                                                            : QStringLiteral(" after %1 of %2 bytes, at address %3")
                                                                  .arg(m_eep.LastTransferMoved())
                                                                  .arg(m_eep.LastTransferTotal())
                                                                  .arg(m_eep.LastTransferStopAddress());
    const bool mismatch = m_eep.LastFailure() == LinkFailure::VerifyMismatch;
    QString what = direction == TransferDirection::Read ? QStringLiteral("reading") : QStringLiteral("writing");
    if (mismatch)
        what = QStringLiteral("verifying the written");
    QString english =
        InterruptWatcher::interrupted()
            ? QStringLiteral("stopped by the user") + howFar
            : QStringLiteral("%1 bytes %2..%3 of instrument %4 on port %5 failed%6%7")
                  .arg(what)
                  .arg(range.first)
                  .arg(range.last)
                  .arg(m_eep.DeviceNumber())
                  .arg(m_eep.Port(), howFar, reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    if (leftBehind && m_eep.LastWriteLeftPartly())
        english += QStringLiteral("; ") + *leftBehind;
    m_failure = english;
    return false;
}

} // namespace tamers2::cli
