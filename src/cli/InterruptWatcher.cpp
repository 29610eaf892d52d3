// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/InterruptWatcher.h"

#include "cli/PlatformInterrupts.h"

namespace tamers2::cli {

namespace {

// How often the event loop looks at the flag: far below what a person
// notices, and nothing beside a transfer's line time.
constexpr int kPollMs = 20;

} // namespace

InterruptWatcher::InterruptWatcher(QObject *parent)
    : QObject(parent)
{
    platform::CatchStopRequests();
    connect(&m_poll, &QTimer::timeout, this, &InterruptWatcher::poll);
    m_poll.start(kPollMs);
}

InterruptWatcher::~InterruptWatcher() { platform::ReleaseStopRequests(); }

bool InterruptWatcher::interrupted() { return platform::StopRequested(); }

void InterruptWatcher::poll()
{
    if (m_reported || !interrupted())
        return;
    m_reported = true;
    emit interruptRequested();
}

} // namespace tamers2::cli
