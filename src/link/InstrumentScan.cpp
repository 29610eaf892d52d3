// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/InstrumentScan.h"

#include <QTimer>

#include "model/MemoryMap.h"
#include "model/Pages.h"

#include <algorithm>

namespace tamers2 {

// Walks a range of instrument numbers on one port, one number for each turn of the event loop.
// askNext() sends the version query and then either queues its own next turn or starts a transfer
// that reads the version text. The end of that transfer leads to versionTextRead(), which records
// the answer and queues the next turn. m_asked is the cursor through the range, and m_pending
// carries an answer across the text read. A scan ends through finish(), called from askNext().
InstrumentScan::InstrumentScan(const QString &port, SerialPortFactory ports, QObject *parent)
    : QObject(parent)
    , m_port(port)
    , m_eep(std::move(ports))
{
    m_eep.setPort(port);
    connect(&m_eep, &TEEP::OnCompleteReadWrite, this, [this](TEEP *, bool error) { versionTextRead(error); });
}

InstrumentScan::~InstrumentScan() = default;

void InstrumentScan::start(const ScanRange &range)
{
    if (m_running)
        return;
    m_range = range;
    m_asked = 0;
    m_running = true;
    m_stopRequested = false;
    m_stopped = false;
    m_answers.clear();
    m_failure = LinkFailure::None;
    m_failureText.clear();
    m_clock.start();
    // Queued rather than called, so that start() returns before the first progress() or finished()
    // is emitted.
    QTimer::singleShot(0, this, &InstrumentScan::askNext);
}

void InstrumentScan::stop()
{
    if (m_running)
        m_stopRequested = true;
}

qint64 InstrumentScan::msLeft() const
{
    if (m_asked == 0)
        return -1;
    // The mean time per number so far, times the numbers left: 10 of 256 asked in 2000 ms gives
    // 2000 * 246 / 10 = 49200 ms. The check above keeps the division from zero.
    return m_clock.elapsed() * (total() - m_asked) / m_asked;
}

void InstrumentScan::askNext()
{
    if (m_stopRequested || m_asked >= total()) {
        // A stop request that comes while the last number is being asked does not count as
        // stopped, since the whole range was covered.
        m_stopped = m_stopRequested && m_asked < total();
        finish();
        return;
    }
    const quint16 number = quint16(m_range.first + m_asked);
    m_eep.setDeviceNumber(number);
    const quint8 code = m_eep.GetVersion();
    const LinkFailure failure = m_eep.LastFailure();
    ++m_asked;
    emit progress(m_asked, total());

    // Nothing answers on a port that does not open or a line that broke.
    if (IsPortOpenFailure(failure) || failure == LinkFailure::LineBroken) {
        m_failure = failure;
        m_failureText = m_eep.LastError();
        finish();
        return;
    }
    ScanAnswer answer;
    answer.askedNumber = number;
    if (code != 0) {
        answer.number = number;
        answer.versionCode = code;
    } else if (failure == LinkFailure::WrongDevice) {
        // Whatever number it echoes is the one it goes by.
        answer.number = m_eep.EchoedDeviceNumber();
        answer.versionCode = m_eep.EchoedVersionCode();
    } else {
        QTimer::singleShot(0, this, &InstrumentScan::askNext);
        return;
    }
    // An instrument with an unknown version code is still reported, but without a text, and no
    // transfer is started for it.
    if (!IsKnownVersionCode(answer.versionCode)) {
        record(answer);
        QTimer::singleShot(0, this, &InstrumentScan::askNext);
        return;
    }
    // The text is read from the number that was asked: that is the one the instrument took.
    m_pending = answer;
    m_eep.Transfer(TransferDirection::Read, {kVersionTextRange});
    if (!m_eep.Busy())
        versionTextRead(true);
}

void InstrumentScan::versionTextRead(bool error)
{
    ScanAnswer answer = m_pending;
    if (!error)
        answer.versionText = VersionText(m_eep.Memory);
    record(answer);
    // After the completion handler: TEEP is idle again only once it has returned.
    QTimer::singleShot(0, this, &InstrumentScan::askNext);
}

void InstrumentScan::record(const ScanAnswer &answer)
{
    const bool known =
        std::any_of(m_answers.begin(), m_answers.end(), [&](const ScanAnswer &a) { return a.number == answer.number; });
    // Two asked numbers can lead to the same echoed number; the first answer is kept and later
    // ones raise no signal.
    if (known)
        return;
    m_answers.push_back(answer);
    emit answered(answer);
}

void InstrumentScan::finish()
{
    // Cleared before the signal, so that a handler of finished() may call start() again at once.
    m_running = false;
    emit finished();
}

} // namespace tamers2
