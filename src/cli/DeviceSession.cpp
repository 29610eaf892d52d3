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
        m_failure = StoppedEnglish();
        return false;
    }
    // A verified write reads its range back: twice the steps.
    const bool verifying = direction == TransferDirection::Write && m_eep.VerifyWrites();
    TransferProgress progress(range.length() * (verifying ? 2 : 1), m_progressShown && ErrorIsTerminal());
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
            PrintErrorLine(RetriesEnglish(retries));
        return true;
    }

    m_failure = TransferFailureEnglish(LinkFailureFacts::of(m_eep), direction, range, InterruptWatcher::interrupted(),
                                       leftBehind ? *leftBehind : QString());
    return false;
}

} // namespace tamers2::cli
