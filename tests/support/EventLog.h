// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QStringList>

#include "link/TEEP.h"

#include <functional>

// Every signal of one TEEP as a line of text, in the order they came, with
// what the component looked like at that moment.
class EventLog : public QObject
{
public:
    explicit EventLog(tamers2::TEEP &teep);

    QStringList events;
    int progressCount = 0;
    // Busy as seen by each handler.
    bool busyInStart = true;
    bool busyInProgress = false;
    bool busyInComplete = false;
    bool wrongSender = false;
    // Run inside the completion handler, before it returns.
    std::function<void()> onComplete;
    // Run inside every progress handler.
    std::function<void()> onProgress;

    int count(const QString &event) const { return int(events.count(event)); }
    // Waits for OnCompleteReadWrite; false when it did not come in time.
    bool waitForCompletion(int timeoutMs = 20000);

private:
    tamers2::TEEP &m_teep;
};
