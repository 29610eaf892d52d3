// SPDX-License-Identifier: GPL-3.0-or-later
// Host cost of one read exchange through TEEP, next to the same exchanges
// written directly on termios, both against the simulated instrument with no
// reply delay; what a network port through ser2net on loopback adds to that;
// then one transfer against 9600 bit/s line timing.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>

#include "link/Frames.h"
#include "link/LinkTrace.h"
#include "link/TEEP.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include "Ser2netServer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

using namespace tamers2;

namespace {

constexpr int kBitsPerCharacter = 11;
constexpr int kReadStepCharacters = 9 + 2;
constexpr double kLineBaud = 9600.0;
constexpr double kReadStepLineUs = kReadStepCharacters * kBitsPerCharacter * 1e6 / kLineBaud;

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "exchange_bench: %s\n", qPrintable(what));
    std::exit(1);
}

std::unique_ptr<sim::SimInstrument> startSim(int lineBaud)
{
    sim::SimOptions options;
    options.lineBaud = lineBaud;
    auto instrument = std::make_unique<sim::SimInstrument>(options);
    QString error;
    if (!instrument->start(&error))
        die(error);
    MemoryImage image{};
    for (int i = 0; i < kImageSize; ++i)
        image[std::size_t(i)] = quint8(i * 13 + 5);
    instrument->device()->setMemory(image);
    return instrument;
}

// Microseconds a TEEP read of first..last takes, from the call to the end of
// the completion handler.
double teepReadUs(const QString &port, quint16 first, quint16 last)
{
    TEEP teep;
    teep.setPort(port);
    QEventLoop loop;
    bool failed = true;
    QObject::connect(&teep, &TEEP::OnCompleteReadWrite, &loop, [&](TEEP *, bool error) {
        failed = error;
        loop.quit();
    });
    QElapsedTimer timer;
    timer.start();
    teep.ReadMemory({first, last});
    loop.exec();
    const double us = double(timer.nsecsElapsed()) / 1000.0;
    if (failed)
        die(QStringLiteral("TEEP read failed: %1").arg(teep.LastError()));
    return us;
}

// The same exchanges on a bare descriptor: write the request, wait for the
// two reply bytes; with clearFirst, the input and output queues are dropped
// before every request, as TEEP does.
double rawReadUs(const QString &port, quint16 first, quint16 last, bool clearFirst = false)
{
    const int fd = ::open(qPrintable(port), O_RDWR | O_NOCTTY);
    if (fd < 0)
        die(QStringLiteral("cannot open %1: %2").arg(port, QString::fromLocal8Bit(std::strerror(errno))));
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::cfsetspeed(&tio, B9600);
    tio.c_cflag |= CS8 | PARENB | PARODD | CLOCAL | CREAD;
    tio.c_cflag &= ~tcflag_t(CSTOPB | CRTSCTS);
    ::tcsetattr(fd, TCSANOW, &tio);
    ::tcflush(fd, TCIOFLUSH);

    QElapsedTimer timer;
    timer.start();
    for (int address = first; address <= last; ++address) {
        const ReadRequest request = BuildReadRequest(0, quint16(address));
        if (clearFirst && ::tcflush(fd, TCIOFLUSH) != 0)
            die(QStringLiteral("raw clear failed at address %1").arg(address));
        if (::write(fd, request.data(), request.size()) != ssize_t(request.size()))
            die(QStringLiteral("raw write failed at address %1").arg(address));
        StepReply reply{};
        std::size_t received = 0;
        while (received < reply.size()) {
            pollfd ready{fd, POLLIN, 0};
            if (::poll(&ready, 1, kReadTimeoutMs) <= 0)
                die(QStringLiteral("raw read timed out at address %1").arg(address));
            const ssize_t n = ::read(fd, reply.data() + received, reply.size() - received);
            if (n <= 0)
                die(QStringLiteral("raw read failed at address %1").arg(address));
            received += std::size_t(n);
        }
    }
    const double us = double(timer.nsecsElapsed()) / 1000.0;
    ::close(fd);
    return us;
}

// Nanoseconds one trace statement of the link costs while its category is
// off, as it is unless the operator asks for a trace.
double disabledTraceNs()
{
    constexpr int kStatements = 20000000;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < kStatements; ++i)
        qCDebug(lcLink) << "sent" << i;
    return double(timer.nsecsElapsed()) / kStatements;
}

// Microseconds one drop of the input and output queues takes on its own,
// the best of a few rounds of many: a figure steadier than the difference of
// two exchange loops on a busy machine.
double clearAloneUs(const QString &port)
{
    const int fd = ::open(qPrintable(port), O_RDWR | O_NOCTTY);
    if (fd < 0)
        die(QStringLiteral("cannot open %1: %2").arg(port, QString::fromLocal8Bit(std::strerror(errno))));
    constexpr int kCalls = 20000;
    double best = 1e12;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kCalls; ++i) {
            if (::tcflush(fd, TCIOFLUSH) != 0)
                die(QStringLiteral("clear failed"));
        }
        best = std::min(best, double(timer.nsecsElapsed()) / 1000.0 / kCalls);
    }
    ::close(fd);
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    constexpr quint16 kLast = kImageSize - 1;
    constexpr int kExchanges = kImageSize;
    constexpr int kRounds = 3;

    const auto fast = startSim(0);
    // The best of a few alternating rounds, to keep other load on the
    // machine out of both figures alike.
    double exchangeUs = 1e12;
    double rawUs = 1e12;
    double rawClearUs = 1e12;
    for (int round = 0; round < kRounds; ++round) {
        exchangeUs = std::min(exchangeUs, teepReadUs(fast->portName(), 0, kLast) / kExchanges);
        rawUs = std::min(rawUs, rawReadUs(fast->portName(), 0, kLast) / kExchanges);
        rawClearUs = std::min(rawClearUs, rawReadUs(fast->portName(), 0, kLast, true) / kExchanges);
    }
    const double overheadUs = exchangeUs - rawUs;
    const double ratio = exchangeUs / rawUs;
    const double lineSharePct = 100.0 * overheadUs / kReadStepLineUs;
    std::printf("read of %d bytes, best of %d rounds, no reply delay\n", kExchanges, kRounds);
    std::printf("  through TEEP:      %8.2f us per exchange\n", exchangeUs);
    std::printf("  direct on termios: %8.2f us per exchange\n", rawUs);
    std::printf("  ratio %.2f; TEEP adds %.2f us = %.3f %% of the %.0f us line time of a read step\n", ratio,
                overheadUs, lineSharePct, kReadStepLineUs);
    // TEEP drops whatever waits in the input before every request, so that a
    // stray byte on the line costs at most one step. What that costs alone:
    const double clearUs = clearAloneUs(fast->portName());
    std::printf("  direct, cleared before every request: %8.2f us per exchange\n", rawClearUs);
    std::printf("  one clear alone: %.2f us = %.3f %% of the line time of a read step\n", clearUs,
                100.0 * clearUs / kReadStepLineUs);

    // The same reads through ser2net on loopback in front of the same
    // pseudo-terminal, both kinds of network port, against TEEP on the
    // pseudo-terminal itself over the same addresses.
    QTemporaryDir folder;
    Ser2netServer server;
    QString error;
    if (!folder.isValid() || !server.start(fast->portName(), folder.path(), &error))
        die(QStringLiteral("ser2net: %1").arg(error));
    constexpr quint16 kNetworkLast = 4095;
    constexpr int kNetworkExchanges = kNetworkLast + 1;
    double ptyUs = 1e12;
    double rawTcpUs = 1e12;
    double rfc2217Us = 1e12;
    for (int round = 0; round < kRounds; ++round) {
        ptyUs = std::min(ptyUs, teepReadUs(fast->portName(), 0, kNetworkLast) / kNetworkExchanges);
        // ser2net closes a connection to a device it is still releasing from
        // the other accepter's: it is given time to let go between the kinds.
        QThread::msleep(500);
        rawTcpUs = std::min(rawTcpUs, teepReadUs(server.raw(), 0, kNetworkLast) / kNetworkExchanges);
        QThread::msleep(500);
        rfc2217Us = std::min(rfc2217Us, teepReadUs(server.rfc2217(), 0, kNetworkLast) / kNetworkExchanges);
        QThread::msleep(500);
    }
    std::printf("read of %d bytes through TEEP, best of %d rounds, no reply delay\n", kNetworkExchanges, kRounds);
    std::printf("  on the pseudo-terminal:        %8.2f us per exchange\n", ptyUs);
    for (const auto &[name, us] : {std::pair<const char *, double>{"ser2net, raw TCP:      ", rawTcpUs},
                                   std::pair<const char *, double>{"ser2net, RFC 2217:     ", rfc2217Us}})
        std::printf("  through %s %8.2f us per exchange, adds %.2f us = %.2f %% of the line time of a read step\n",
                    name, us, us - ptyUs, 100.0 * (us - ptyUs) / kReadStepLineUs);
    server.stop();

    // Every exchange passes two traced port calls (the request and its reply).
    if (lcLink().isDebugEnabled())
        die(QStringLiteral("the tamers2.link category is enabled; run without QT_LOGGING_RULES"));
    const double traceNs = disabledTraceNs();
    std::printf("trace off: %.2f ns per traced call, %.4f %% of an exchange through TEEP\n", traceNs,
                100.0 * 2 * traceNs / 1000.0 / exchangeUs);

    const auto paced = startSim(int(kLineBaud));
    constexpr quint16 kPacedFirst = 192;
    constexpr quint16 kPacedLast = 491;
    const int pacedBytes = kPacedLast - kPacedFirst + 1;
    const double measuredMs = teepReadUs(paced->portName(), kPacedFirst, kPacedLast) / 1000.0;
    const double theoryMs = pacedBytes * kReadStepLineUs / 1000.0;
    std::printf("read of %d bytes at %.0f bit/s line timing: %.1f ms measured, %.1f ms line time, %+.2f %%\n",
                pacedBytes, kLineBaud, measuredMs, theoryMs, 100.0 * (measuredMs - theoryMs) / theoryMs);

    std::printf("exchange_us=%.2f raw_us=%.2f ratio=%.2f line_share_pct=%.3f tcp_share_pct=%.2f "
                "rfc2217_share_pct=%.2f\n",
                exchangeUs, rawUs, ratio, lineSharePct, 100.0 * (rawTcpUs - ptyUs) / kReadStepLineUs,
                100.0 * (rfc2217Us - ptyUs) / kReadStepLineUs);
    return 0;
}
