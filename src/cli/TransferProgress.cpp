// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/TransferProgress.h"

#include "cli/Console.h"

#include <algorithm>

namespace tamers2::cli {

namespace {

// m:ss, or h:mm:ss from an hour on.
QString duration(qint64 ms)
{
    // Fractions of a second are dropped. 65900 ms gives 65 s and "1:05"; 3725000 ms gives 3725 s,
    // so 1 hour, 62 % 60 = 2 minutes and 5 seconds: "1:02:05".
    const qint64 seconds = ms / 1000;
    const qint64 hours = seconds / 3600;
    const qint64 minutes = seconds / 60 % 60;
    const QLatin1Char zero('0');
    if (hours == 0)
        return QStringLiteral("%1:%2").arg(minutes).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3").arg(hours).arg(minutes, 2, 10, zero).arg(seconds % 60, 2, 10, zero);
}

// Clears the terminal line from the cursor on.
const QString kEraseLine = QStringLiteral("\r\x1b[K");

} // namespace

TransferProgress::TransferProgress(int totalBytes, bool visible)
    : m_totalBytes(totalBytes)
    , m_visible(visible)
{
    m_clock.start();
}

TransferProgress::~TransferProgress() { finish(); }

void TransferProgress::step()
{
    ++m_events;
    if (!m_visible)
        return;
    // Erasing first keeps the tail of a longer previous line from showing behind a shorter one.
    PrintErrorRaw(kEraseLine + Line(BytesAfterEvents(m_events, m_totalBytes), m_totalBytes, m_clock.elapsed()));
    m_shown = true;
}

void TransferProgress::finish()
{
    // The destructor calls this too; clearing m_shown makes a second call print nothing.
    if (m_shown)
        PrintErrorRaw(kEraseLine);
    m_shown = false;
}

int TransferProgress::BytesAfterEvents(int events, int totalBytes)
{
    // For 250 bytes an event stands for 2, so 40 events give 80 bytes.
    const int bytesPerEvent = totalBytes < 100 ? 1 : totalBytes / 100;
    return std::min(events * bytesPerEvent, totalBytes);
}

QString TransferProgress::Line(int doneBytes, int totalBytes, qint64 elapsedMs)
{
    // An empty transfer counts as complete, which avoids dividing by zero; the 64-bit product
    // cannot overflow.
    const int percent = totalBytes > 0 ? int(qint64(doneBytes) * 100 / totalBytes) : 100;
    // Assumes a steady rate: 25 of 100 bytes in 10000 ms leaves 10000 * 75 / 25 = 30000 ms,
    // "0:30". With nothing done there is no rate yet.
    const QString left =
        doneBytes > 0 ? duration(elapsedMs * (totalBytes - doneBytes) / doneBytes) : QStringLiteral("-:--");
    return QStringLiteral("%1%  %2/%3 bytes  %4 elapsed  %5 left")
        .arg(percent, 3)
        .arg(doneBytes)
        .arg(totalBytes)
        .arg(duration(elapsedMs), left);
}

} // namespace tamers2::cli
