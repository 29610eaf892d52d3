// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TEEPRWThread.h"

#include "link/LinkTrace.h"

namespace tamers2 {

namespace {

// Moves a list of address ranges between the instrument and one flat buffer, one byte per request,
// on a worker thread. The run opens the port, makes one pass over the ranges and, for a verified
// write, a second pass that reads them back for comparison. Each byte is one request and one
// reply, and nothing is sent ahead of a reply still due. A step that fails returns false up the
// chain and leaves its reason in members, which the owner may read once the run has ended.
int totalBytes(const std::vector<AddressRange> &ranges)
{
    int total = 0;
    for (const AddressRange &range : ranges)
        total += range.length();
    return total;
}

} // namespace

// The buffer is sized from ranges_ because the parameter has already been moved from. This relies
// on ranges_ being declared before transferBuffer_, as members are initialised in declaration
// order.
TEEPRWThread::TEEPRWThread(const QString &portName, quint16 deviceNumber, std::vector<AddressRange> ranges, bool isRead,
                           SerialPortFactory portFactory)
    : isRead_(isRead)
    , deviceNumber_(deviceNumber)
    , portName_(portName)
    , ranges_(std::move(ranges))
    , portFactory_(std::move(portFactory))
    , transferBuffer_(std::size_t(totalBytes(ranges_)), 0)
{
}

TEEPRWThread::~TEEPRWThread()
{
    // Destroying a QThread that still runs is fatal, so the stop is requested first and the end
    // awaited. A ProgressMethod that waits for the destroying thread would keep wait() from
    // returning.
    RequestStop();
    wait();
}

void TEEPRWThread::run()
{
    // The port object is made here so that it lives on this thread.
    const std::unique_ptr<SerialPort> port = portFactory_();
    if (!port->open(portName_)) {
        // failed_ starts out true, so only the reason is recorded here; the stop address stays -1.
        errorText_ = port->errorText();
        failure_ = OpenFailure(port->openFault());
        return;
    }
    failed_ = !transfer(*port);
    port->close();
}

void TEEPRWThread::RequestStop()
{
    stopRequested_.store(true);
    {
        const std::lock_guard<std::mutex> lock(pauseMutex_);
        paused_ = false;
    }
    pauseEnded_.notify_all();
}

void TEEPRWThread::Pause()
{
    const std::lock_guard<std::mutex> lock(pauseMutex_);
    paused_ = true;
}

void TEEPRWThread::Resume()
{
    {
        const std::lock_guard<std::mutex> lock(pauseMutex_);
        paused_ = false;
    }
    pauseEnded_.notify_all();
}

void TEEPRWThread::holdWhilePaused()
{
    std::unique_lock<std::mutex> lock(pauseMutex_);
    pauseEnded_.wait(lock, [this] { return !paused_; });
}

bool TEEPRWThread::stopped(int address)
{
    if (!stopRequested_.load())
        return false;
    errorText_ = QStringLiteral("transfer stopped");
    failure_ = LinkFailure::Stopped;
    stopAddress_ = address;
    return true;
}

bool TEEPRWThread::transfer(SerialPort &port)
{
    // A stop requested before the first byte ends the run with nothing sent.
    if (stopped(ranges_.empty() ? -1 : ranges_.front().first))
        return false;
    // At most about a hundred hand-offs to the owner per transfer; a
    // verified write counts its read-back too.
    const int steps = TotalBytes() * (verify_ && !isRead_ ? 2 : 1);
    // A verified write of 1000 bytes has 2000 steps and reports every 20. Below 100 steps the
    // division gives 0, so mark stays 0 and every byte reports.
    const int progressStep = steps / 100;
    int mark = progressStep;
    int counter = 0;
    if (!pass(port, isRead_, transferBuffer_, counter, mark, progressStep))
        return false;
    bytesMoved_ = TotalBytes();
    if (isRead_ || !verify_)
        return true;

    std::vector<quint8> readBack(transferBuffer_.size(), 0);
    // counter and mark carry on from the first pass, so progress runs through both as one.
    if (!pass(port, true, readBack, counter, mark, progressStep))
        return false;
    mismatch_ = FirstMismatch(ranges_, transferBuffer_, readBack);
    if (!mismatch_)
        return true;
    errorText_ = QStringLiteral("the instrument holds 0x%1 at address %2 where 0x%3 was written")
                     .arg(mismatch_->found, 2, 16, QLatin1Char('0'))
                     .arg(mismatch_->address)
                     .arg(mismatch_->expected, 2, 16, QLatin1Char('0'));
    failure_ = LinkFailure::VerifyMismatch;
    stopAddress_ = mismatch_->address;
    return false;
}

bool TEEPRWThread::pass(SerialPort &port, bool isRead, std::vector<quint8> &buffer, int &counter, int &mark,
                        int progressStep)
{
    std::size_t index = 0;
    for (const AddressRange &range : ranges_) {
        for (int address = range.first; address <= range.last; ++address, ++index) {
            quint8 &byte = buffer[index];
            const bool moved =
                isRead ? ReadByte(port, quint16(address), byte) : WriteByte(port, quint16(address), byte);
            if (!moved) {
                stopAddress_ = address;
                return false;
            }
            if (isRead == isRead_)
                bytesMoved_ = int(index) + 1;
            holdWhilePaused();
            if (stopped(address))
                return false;
            ++counter;
            if (counter >= mark) {
                if (ProgressMethod)
                    ProgressMethod();
                mark += progressStep;
            }
        }
    }
    return true;
}

bool TEEPRWThread::ReadByte(SerialPort &port, quint16 address, quint8 &value)
{
    const ReadRequest request = BuildReadRequest(deviceNumber_, address);
    StepReply reply{};
    if (!exchangeWithRetry(port, request.data(), qint64(request.size()), reply, address))
        return false;
    value = DecodeReadReply(reply);
    return true;
}

bool TEEPRWThread::WriteByte(SerialPort &port, quint16 address, quint8 value)
{
    const WriteRequest request = BuildWriteRequest(deviceNumber_, address, value);
    StepReply reply{};
    if (!exchangeWithRetry(port, request.data(), qint64(request.size()), reply, address))
        return false;
    if (!WriteReplyMatches(request, reply)) {
        errorText_ = QStringLiteral("wrong write echo from the instrument at address %1").arg(address);
        failure_ = LinkFailure::WrongWriteEcho;
        return false;
    }
    return true;
}

bool TEEPRWThread::exchange(SerialPort &port, const quint8 *request, qint64 length, StepReply &reply, quint16 address)
{
    // Each step reads exactly its reply's length, so a byte too many on the
    // line (noise, a glitch of the cable) would shift every later reply by
    // one and the transfer would end with wrong data. Whatever waits in the
    // input before a request belongs to no reply of it: a glitch can cost at
    // most the step it hit.
    if (!port.clear()) {
        errorText_ = port.errorText();
        failure_ = LineFailure(port.lineFault());
        return false;
    }
    const qint64 written = port.write(request, length);
    if (written != 0)
        requestsSent_ = true;
    if (written != length) {
        errorText_ =
            written < 0 ? port.errorText() : QStringLiteral("short write to the port at address %1").arg(address);
        failure_ = written < 0 ? LineFailure(port.lineFault()) : LinkFailure::LineBroken;
        return false;
    }
    const qint64 received = port.read(reply.data(), qint64(reply.size()));
    if (received != qint64(reply.size())) {
        errorText_ =
            received < 0 ? port.errorText() : QStringLiteral("no reply from the instrument at address %1").arg(address);
        failure_ = received < 0 ? LineFailure(port.lineFault()) : LinkFailure::NoAnswer;
        return false;
    }
    return true;
}

bool TEEPRWThread::exchangeWithRetry(SerialPort &port, const quint8 *request, qint64 length, StepReply &reply,
                                     quint16 address)
{
    if (exchange(port, request, length, reply, address))
        return true;
    // One late or cut reply (a loaded computer, a glitch) must not cost a
    // transfer of minutes: reading or writing one byte again changes
    // nothing, so the step is asked once more. exchange() clears the input
    // first, so a late reply cannot be taken for the new one's. An
    // instrument that stays silent fails one time-out later.
    if (failure_ != LinkFailure::NoAnswer || stopRequested_.load())
        return false;
    qCDebug(lcLink, "no whole reply at address %u: asking once more", unsigned(address));
    ++retries_;
    return exchange(port, request, length, reply, address);
}

} // namespace tamers2
