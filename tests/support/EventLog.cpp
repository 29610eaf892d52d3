// SPDX-License-Identifier: GPL-3.0-or-later
#include "EventLog.h"

#include <QTest>

using tamers2::TEEP;

// Connects a handler to each of five TEEP signals and notes what arrives as text in events;
// progress is only counted, so the list does not depend on the number of steps. Handlers first
// compare the sender with the watched object, and wrongSender stays set once it differs. The
// start, progress and complete handlers also sample Busy.
EventLog::EventLog(TEEP &teep)
    : m_teep(teep)
{
    auto check = [this](TEEP *sender) {
        if (sender != &m_teep)
            wrongSender = true;
    };
    connect(&teep, &TEEP::OnStartReadWrite, this, [this, check](TEEP *sender, bool read) {
        check(sender);
        busyInStart = m_teep.Busy();
        events << (read ? QStringLiteral("start read") : QStringLiteral("start write"));
    });
    connect(&teep, &TEEP::OnProgressReadWrite, this, [this, check](TEEP *sender) {
        check(sender);
        busyInProgress = m_teep.Busy();
        ++progressCount;
        if (onProgress)
            onProgress();
    });
    connect(&teep, &TEEP::OnCompleteReadWrite, this, [this, check](TEEP *sender, bool error) {
        check(sender);
        busyInComplete = m_teep.Busy();
        events << (error ? QStringLiteral("complete error") : QStringLiteral("complete ok"));
        if (onComplete)
            onComplete();
    });
    connect(&teep, &TEEP::OnErrorOpenPort, this, [this, check](TEEP *sender) {
        check(sender);
        events << QStringLiteral("error open port");
    });
    connect(&teep, &TEEP::OnNoAnswerDevice, this, [this, check](TEEP *sender) {
        check(sender);
        events << QStringLiteral("no answer");
    });
}

bool EventLog::waitForCompletion(int timeoutMs)
{
    // Polls Busy, not the log, while events keep running; it returns true at once when no transfer
    // is under way.
    return QTest::qWaitFor([this] { return !m_teep.Busy(); }, timeoutMs);
}
