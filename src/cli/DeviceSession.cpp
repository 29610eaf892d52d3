#include "DeviceSession.h"

#include "Console.h"
#include "InterruptWatcher.h"
#include "Outcome.h"
#include "TransferProgress.h"

#include "Texts.h"

#include <QEventLoop>

namespace tamers2::cli {

namespace {

QString interruptedMessage()
{
    return WithOperatorText(QStringLiteral("stopped by the user"), TextId::ActionNotCompleted);
}

// What a user refused the port's device file can do about it.
QString permissionHint()
{
    return QStringLiteral("add the user to the dialout group (sudo usermod -aG dialout $USER) and log in again");
}

} // namespace

DeviceSession::DeviceSession(const QString &port, quint16 device, InterruptWatcher *interrupts,
                             SerialPortFactory ports)
    : m_eep(std::move(ports)),
      m_interrupts(interrupts)
{
    m_eep.setPort(port);
    m_eep.setDeviceNumber(device);
}

void DeviceSession::failQuery(const QString &what)
{
    const QString port = m_eep.Port();
    const QString reason = m_eep.LastError();
    const LinkFailure failure = m_eep.LastFailure();
    if (IsPortOpenFailure(failure)) {
        // The link's reason already names the port.
        QString english = reason.isEmpty() ? QStringLiteral("cannot open port %1").arg(port) : reason;
        if (failure == LinkFailure::PortDenied)
            english += QStringLiteral("; ") + permissionHint();
        m_failure = WithOperatorText(english, TextId::PortOpenError);
    } else if (failure == LinkFailure::NoAnswer) {
        // A forgotten number is the usual cause: say how to find it.
        m_failure = WithOperatorText(QStringLiteral("instrument %1 on port %2 does not answer (%3); "
                                                    "tamers2ctl --port %2 scan lists the numbers that answer")
                                         .arg(m_eep.DeviceNumber()).arg(port, what),
                                     TextId::DeviceNoAnswer);
    } else {
        m_failure = QStringLiteral("%1 failed: no valid answer from instrument %2 on port %3%4")
                        .arg(what).arg(m_eep.DeviceNumber()).arg(port,
                             reason.isEmpty() ? QString() : QStringLiteral(": ") + reason);
    }
    if (InterruptWatcher::interrupted())
        m_failure = interruptedMessage();
}

quint8 DeviceSession::queryVersion()
{
    m_failure.clear();
    const quint8 code = m_eep.GetVersion();
    if (code == 0)
        failQuery(QStringLiteral("version query"));
    return code;
}

QDateTime DeviceSession::queryClock()
{
    m_failure.clear();
    const QDateTime clock = m_eep.GetDeviceTime();
    if (clock.isNull())
        failQuery(QStringLiteral("clock query"));
    return clock;
}

bool DeviceSession::setClock()
{
    m_failure.clear();
    const bool confirmed = m_eep.SetDeviceTime();
    if (!confirmed)
        failQuery(QStringLiteral("clock setting"));
    return confirmed;
}

bool DeviceSession::read(const AddressRange &range)
{
    return transfer(TransferDirection::Read, range);
}

bool DeviceSession::write(const AddressRange &range)
{
    return transfer(TransferDirection::Write, range);
}

bool DeviceSession::transfer(TransferDirection direction, const AddressRange &range)
{
    m_failure.clear();
    if (InterruptWatcher::interrupted()) {
        m_failure = interruptedMessage();
        return false;
    }
    TransferProgress progress(range.length(), ErrorIsTerminal());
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
    if (!failed)
        return true;

    const QString reason = m_eep.LastError();
    if (InterruptWatcher::interrupted())
        m_failure = interruptedMessage();
    else
        m_failure = WithOperatorText(QStringLiteral("%1 bytes %2..%3 of instrument %4 on port %5 failed%6")
                                         .arg(direction == TransferDirection::Read ? QStringLiteral("reading")
                                                                                   : QStringLiteral("writing"))
                                         .arg(range.first).arg(range.last).arg(m_eep.DeviceNumber())
                                         .arg(m_eep.Port(),
                                              reason.isEmpty() ? QString() : QStringLiteral(": ") + reason),
                                     TextId::ActionNotCompleted);
    return false;
}

} // namespace tamers2::cli
