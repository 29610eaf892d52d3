// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/SimInstrument.h"

#include "sim/PseudoTerminal.h"
#include "sim/RequestParser.h"
#include "sim/SimDevice.h"

#include <cerrno>
#include <cstring>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/prctl.h>
#include <thread>
#include <unistd.h>

namespace tamers2::sim {

namespace {

// How long a reply may wait for room in the terminal before it is dropped.
constexpr int kWriteRoomWaitMs = 200;

timespec ToTimespec(SteadyClock::duration d)
{
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(d).count();
    return timespec{time_t(ns / 1000000000), long(ns % 1000000000)};
}

} // namespace

struct SimInstrument::Impl
{
    explicit Impl(const std::vector<SimOptions> &instruments)
        : device(std::make_shared<SimDevice>(instruments))
    {
    }

    void serve();
    // False when stop() asked to end the service.
    bool respond(const Request &request);
    bool waitUntil(SteadyClock::time_point deadline);
    void writeReply(const std::vector<quint8> &reply);

    std::mutex lifecycle; // start() and stop()
    const std::shared_ptr<SimDevice> device;
    mutable std::mutex mutex; // portName
    QString portName;

    PseudoTerminal pty;
    int wakeFd = -1;
    std::thread thread;
};

bool SimInstrument::Impl::waitUntil(SteadyClock::time_point deadline)
{
    for (;;) {
        const auto now = SteadyClock::now();
        if (now >= deadline)
            return true;
        // Sleeping towards an absolute deadline keeps a late wake-up of one
        // step from adding to the next.
        const timespec remaining = ToTimespec(deadline - now);
        pollfd wake{wakeFd, POLLIN, 0};
        if (::ppoll(&wake, 1, &remaining, nullptr) > 0)
            return false;
    }
}

void SimInstrument::Impl::writeReply(const std::vector<quint8> &reply)
{
    std::size_t sent = 0;
    while (sent < reply.size()) {
        const ssize_t n = ::write(pty.masterFd(), reply.data() + sent, reply.size() - sent);
        if (n > 0) {
            sent += std::size_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN)
            return;
        // Nobody reads the port and its queue is full: the reply is lost, as on a line.
        pollfd room{pty.masterFd(), POLLOUT, 0};
        if (::poll(&room, 1, kWriteRoomWaitMs) <= 0)
            return;
    }
}

bool SimInstrument::Impl::respond(const Request &request)
{
    const std::optional<SimDevice::Reply> reply = device->answer(request);
    if (!reply)
        return true;
    if (!waitUntil(reply->due))
        return false;
    writeReply(reply->bytes);
    return true;
}

void SimInstrument::Impl::serve()
{
    // The default 50 us of timer slack would add to every reply under line timing.
    ::prctl(PR_SET_TIMERSLACK, 1UL);
    RequestParser parser;
    quint8 buffer[4096];
    for (;;) {
        parser.dropStalled(SteadyClock::now());
        while (const auto request = parser.next()) {
            if (!respond(*request))
                return;
        }
        int timeoutMs = -1;
        if (const auto stallsAt = parser.dropStalled(SteadyClock::now())) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*stallsAt - SteadyClock::now());
            timeoutMs = int(std::max<long long>(0, left.count()));
        }

        pollfd fds[3] = {{wakeFd, POLLIN, 0}, {pty.masterFd(), POLLIN, 0}, {pty.closeWatchFd(), POLLIN, 0}};
        const int ready = ::poll(fds, 3, timeoutMs);
        if (ready < 0 && errno != EINTR)
            return;
        if (ready <= 0)
            continue;
        if (fds[0].revents)
            return;
        // A program closed the port, or was killed: the next one must find
        // the line as the first one did.
        if ((fds[2].revents & POLLIN) && pty.clientLeft())
            pty.restoreLine();
        if (fds[1].revents & POLLIN) {
            const ssize_t n = ::read(pty.masterFd(), buffer, sizeof buffer);
            if (n > 0)
                parser.feed(buffer, std::size_t(n), SteadyClock::now());
        } else if (fds[1].revents & (POLLHUP | POLLERR)) {
            // Should not happen while our own slave descriptor is open; wait
            // rather than spin should the terminal report a hang-up anyway.
            pollfd wake{wakeFd, POLLIN, 0};
            if (::poll(&wake, 1, 50) > 0)
                return;
        }
    }
}

SimInstrument::SimInstrument(const SimOptions &options)
    : SimInstrument(std::vector<SimOptions>{options})
{
}

SimInstrument::SimInstrument(const std::vector<SimOptions> &instruments)
    : d(std::make_unique<Impl>(instruments))
{
}

SimInstrument::~SimInstrument() { stop(); }

bool SimInstrument::start(QString *error)
{
    std::lock_guard<std::mutex> guard(d->lifecycle);
    if (d->thread.joinable())
        return true;
    d->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (d->wakeFd < 0) {
        if (error)
            *error = QStringLiteral("simulated instrument: eventfd failed: %1")
                         .arg(QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (!d->pty.open(error)) {
        ::close(d->wakeFd);
        d->wakeFd = -1;
        return false;
    }
    {
        std::lock_guard<std::mutex> lock(d->mutex);
        d->portName = d->pty.slavePath();
    }
    d->thread = std::thread([this] { d->serve(); });
    return true;
}

void SimInstrument::stop()
{
    std::lock_guard<std::mutex> guard(d->lifecycle);
    if (!d->thread.joinable())
        return;
    const quint64 one = 1;
    while (::write(d->wakeFd, &one, sizeof one) < 0 && errno == EINTR) {
    }
    d->thread.join();
    ::close(d->wakeFd);
    d->wakeFd = -1;
    d->pty.close();
    std::lock_guard<std::mutex> lock(d->mutex);
    d->portName.clear();
}

QString SimInstrument::portName() const
{
    std::lock_guard<std::mutex> lock(d->mutex);
    return d->portName;
}

std::shared_ptr<SimDevice> SimInstrument::device() const { return d->device; }

} // namespace tamers2::sim
