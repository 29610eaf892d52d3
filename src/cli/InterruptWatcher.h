// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QTimer>

namespace tamers2::cli {

// While it lives, the system's requests to stop (Ctrl-C, SIGTERM, SIGHUP; a
// second one as well as the first) end nothing by themselves: each sets a
// flag, and the event loop turns the flag into interruptRequested() on the
// main thread. The program then stops its work the clean way: the transfer
// ends after the byte in progress, the port is closed with its settings
// restored, and no file is written.
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;
    InterruptWatcher(const InterruptWatcher &) = delete;
    InterruptWatcher &operator=(const InterruptWatcher &) = delete;

    // True once a request came, also before the event loop has seen it (a
    // blocking query is running).
    static bool interrupted();

signals:
    void interruptRequested();

private:
    void poll();

    QTimer m_poll;
    bool m_reported = false;
};

} // namespace tamers2::cli
