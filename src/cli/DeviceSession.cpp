// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/DeviceSession.h"

#include <QEventLoop>

#include "link/LinkFailureText.h"

#include "cli/Console.h"
#include "cli/InterruptWatcher.h"
#include "cli/Outcome.h"
#include "cli/TransferProgress.h"

#include "app/LinkEnglish.h"

namespace tamers2::cli {

DeviceSession::DeviceSession(const QString &port, quint16 device, InterruptWatcher *interrupts, SerialPortFactory ports)
    : m_eep(m_session.link())
    , m_interrupts(interrupts)
{
    m_eep.setPortFactory(std::move(ports));
    m_eep.setPort(port);
    m_eep.setDeviceNumber(device);
}

bool DeviceSession::beginQuery()
{
    m_failure.clear();
    if (!InterruptWatcher::interrupted())
        return true;
    m_failure = StoppedEnglish();
    return false;
}

void DeviceSession::failQuery(const QString &what)
{
    m_failure =
        InterruptWatcher::interrupted() ? StoppedEnglish() : QueryFailureEnglish(LinkFailureFacts::of(m_eep), what);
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

bool DeviceSession::read(const TransferKind &kind, const AddressRange &range)
{
    if (!transfer(kind, range, nullptr))
        return false;
    m_lastRead = range;
    return true;
}

bool DeviceSession::write(const TransferKind &kind, const AddressRange &range, const QString &leftBehind)
{
    return transfer(kind, range, &leftBehind);
}

bool DeviceSession::transfer(const TransferKind &kind, const AddressRange &range, const QString *leftBehind)
{
    const TransferDirection direction = kind.lineDirection();
    m_failure.clear();
    if (InterruptWatcher::interrupted()) {
        m_failure = StoppedEnglish();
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
    connect(&m_session, &InstrumentSession::transferStarted, &context, [&] { started = true; });
    connect(&m_session, &InstrumentSession::transferProgressed, &context, [&] { progress.step(); });
    connect(&m_session, &InstrumentSession::transferStepEnded, &context, [&](bool error) {
        completed = true;
        failed = error;
        loop.quit();
    });
    connect(m_interrupts, &InterruptWatcher::interruptRequested, &context, [this] { m_eep.StopTransfer(); });

    m_session.start(kind, range);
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
            PrintErrorLine(RetriesEnglish(retries));
        return true;
    }

    m_failure = TransferFailureEnglish(LinkFailureFacts::of(m_eep), direction, range, InterruptWatcher::interrupted(),
                                       leftBehind ? *leftBehind : QString());
    return false;
}

} // namespace tamers2::cli
