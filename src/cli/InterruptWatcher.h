#pragma once

#include <QObject>

class QSocketNotifier;

namespace tamers2::cli {

// Turns Ctrl-C (SIGINT) and SIGTERM into a Qt signal on the main thread. The
// signal handler only sets a flag and writes one byte into a pipe; the event
// loop reads the pipe and emits interruptRequested(). A second Ctrl-C ends
// the program at once, the system's default.
class InterruptWatcher : public QObject
{
    Q_OBJECT

public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;
    InterruptWatcher(const InterruptWatcher &) = delete;
    InterruptWatcher &operator=(const InterruptWatcher &) = delete;

    // True once a signal came, also before the event loop has seen it (a
    // blocking query is running).
    static bool interrupted();

signals:
    void interruptRequested();

private:
    void drainPipe();

    QSocketNotifier *m_notifier = nullptr;
};

} // namespace tamers2::cli
