// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QElapsedTimer>
#include <QString>

namespace tamers2::cli {

// The progress line of a running transfer on standard error: percentage,
// bytes, elapsed time and time left. Shown only when standard error is a
// terminal, rewritten in place at every progress event.
class TransferProgress
{
public:
    TransferProgress(int totalBytes, bool visible);
    ~TransferProgress();

    // One progress event of the transfer.
    void step();
    // Removes the line.
    void finish();

    // Bytes moved after a number of progress events: one event per byte below
    // 100 bytes, otherwise one per hundredth (the remainder dropped).
    static int BytesAfterEvents(int events, int totalBytes);
    // The text of the line.
    static QString Line(int doneBytes, int totalBytes, qint64 elapsedMs);

private:
    int m_totalBytes;
    bool m_visible;
    bool m_shown = false;
    int m_events = 0;
    QElapsedTimer m_clock;
};

} // namespace tamers2::cli
