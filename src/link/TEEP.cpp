// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/TEEP.h"

#include "model/ImageFiles.h"

#include "link/Frames.h"
#include "link/LinkTrace.h"
#include "link/PortRoute.h"
#include "link/TEEPRWThread.h"

#include <algorithm>

namespace tamers2 {

namespace {

// A transfer's bytes are counted in 16 bits.
constexpr int kMaxTransferBytes = 65535;

// Every port the component makes shows on the line trace, whoever made it.
SerialPortFactory Traced(SerialPortFactory make)
{
    return [make = std::move(make)] { return TracedPort(make()); };
}

// The pairs of words as ranges; a trailing odd word is ignored.
std::vector<AddressRange> rangesFromWords(const QVector<quint16> &words)
{
    std::vector<AddressRange> ranges;
    // Testing i + 1 keeps the last pair whole: five words give the ranges (0, 1) and (2, 3) by
    // index and leave word 4 out, and fewer than two words give an empty list, which
    // transferable() refuses.
    for (int i = 0; i + 1 < words.size(); i += 2)
        ranges.push_back({words[i], words[i + 1]});
    return ranges;
}

// True when there is a range, none leaves the image or runs backwards, and
// the whole fits a transfer.
bool transferable(const std::vector<AddressRange> &ranges)
{
    int total = 0;
    for (const AddressRange &range : ranges) {
        if (range.first > range.last || range.last >= kImageSize)
            return false;
        // Both ends are inclusive, so a range 0 to 99 adds 100. Bytes named by two ranges count
        // twice, since each range takes its own place in the transfer buffer. Testing the sum
        // after every range also keeps it from growing far past the limit.
        total += range.length();
        if (total > kMaxTransferBytes)
            return false;
    }
    return !ranges.empty();
}

} // namespace

TEEP::TEEP(QObject *owner)
    : TEEP(LinePorts(), owner)
{
}

// The members are initialised in the order the header declares them, and this relies on it:
// givenPortFactory_ copies the factory before portFactory_ moves it away, and serialPort_ is made
// by portFactory_, which must exist by then.
TEEP::TEEP(SerialPortFactory portFactory, QObject *owner)
    : QObject(owner)
    , port_(QStringLiteral("COM1"))
    , givenPortFactory_(portFactory)
    , portFactory_(Traced(std::move(portFactory)))
    , serialPort_(portFactory_())
{
}

TEEP::~TEEP()
{
    if (!worker_)
        return;
    // Ask the worker to stop first, then release it from a hand-off, since
    // no handler runs from here on: released first, it could move many more
    // bytes before the request (seen on Windows, where the owner's thread
    // may wait a scheduler tick in between).
    worker_->RequestStop();
    {
        // The flag is set under the mutex so that a worker between testing it and falling asleep
        // in handOffProgress() cannot miss the wake-up.
        const std::lock_guard<std::mutex> lock(handOffMutex_);
        handOffDismissed_ = true;
    }
    handOffServed_.notify_all();
    // A QThread must have ended before its object is destroyed. Without the dismissal above this
    // would deadlock: the worker would wait for a hand-off that this blocked thread can no longer
    // serve.
    worker_->wait();
    worker_.reset();
}

quint16 TEEP::DeviceNumber() const { return deviceNumber_; }

void TEEP::setDeviceNumber(quint16 number) { deviceNumber_ = number; }

QString TEEP::Port() const { return port_; }

void TEEP::setPort(const QString &name) { port_ = name; }

TransferKind TEEP::Tag() const { return tag_; }

void TEEP::setTag(const TransferKind &kind) { tag_ = kind; }

bool TEEP::Busy() const { return busy_; }

void TEEP::setPortFactory(SerialPortFactory portFactory)
{
    if (busy_)
        return;
    // Copied first, because the next line moves the argument away.
    givenPortFactory_ = portFactory;
    portFactory_ = Traced(std::move(portFactory));
    serialPort_ = portFactory_();
}

SerialPortFactory TEEP::PortFactory() const { return givenPortFactory_; }

const std::array<quint8, 5> &TEEP::CommandHeader() const { return commandHeader_; }

QString TEEP::LastError() const { return lastError_; }

LinkFailure TEEP::LastFailure() const { return lastFailure_; }

quint16 TEEP::EchoedDeviceNumber() const { return echoedDeviceNumber_; }

quint8 TEEP::EchoedVersionCode() const { return echoedVersionCode_; }

void TEEP::fail(LinkFailure failure, const QString &text)
{
    lastFailure_ = failure;
    lastError_ = text;
    // Successes come through here too, with None and an empty text, to wipe the previous failure;
    // they are not traced.
    if (failure != LinkFailure::None)
        qCDebug(lcLink).noquote() << "failure:" << LinkFailureName(failure) << '-' << text;
}

void TEEP::failReply(const quint8 *echo, const QString &text)
{
    // The echo stands at a different offset in each kind of reply, so the caller passes a pointer
    // to it. With deviceNumber_ 7, an echo of 9 gives WrongDevice, while an echo of 7 means the
    // right instrument sent something unusable, BadReply.
    const quint16 echoed = EchoedNumber(echo);
    echoedDeviceNumber_ = echoed;
    fail(echoed != deviceNumber_ ? LinkFailure::WrongDevice : LinkFailure::BadReply, text);
}

bool TEEP::LastWriteReachedDevice() const { return lastWriteReachedDevice_; }

void TEEP::setVerifyWrites(bool verify) { verifyWrites_ = verify; }

bool TEEP::VerifyWrites() const { return verifyWrites_; }

bool TEEP::LastWriteVerified() const { return lastWriteVerified_; }

ByteMismatch TEEP::LastMismatch() const { return lastMismatch_; }

int TEEP::LastTransferTotal() const { return lastTransferTotal_; }

int TEEP::LastTransferMoved() const { return lastTransferMoved_; }

int TEEP::LastTransferStopAddress() const { return lastTransferStopAddress_; }

bool TEEP::LastWriteLeftPartly() const
{
    // Ask before the next query: exchangeQuery() overwrites lastFailure_, while
    // lastWriteReachedDevice_ stays as the transfer left it.
    return lastWriteReachedDevice_ && lastFailure_ != LinkFailure::None && lastFailure_ != LinkFailure::VerifyMismatch;
}

bool TEEP::LastTransferExtentKnown() const
{
    return lastTransferStopAddress_ >= 0 && lastFailure_ != LinkFailure::VerifyMismatch;
}

void TEEP::ReadMemory(const QVector<quint16> &ranges) { startTransfer(rangesFromWords(ranges), true); }

void TEEP::WriteMemory(const QVector<quint16> &ranges) { startTransfer(rangesFromWords(ranges), false); }

void TEEP::Transfer(TransferDirection direction, const std::vector<AddressRange> &ranges)
{
    startTransfer(ranges, direction == TransferDirection::Read);
}

void TEEP::startTransfer(std::vector<AddressRange> ranges, bool isRead)
{
    if (busy_ || starting_ || !transferable(ranges))
        return;
    starting_ = true;
    // The handler runs before the worker is made and before busy_ is set, so a port, instrument
    // number or factory it sets still applies to this transfer, as do its edits to the image of a
    // write.
    DoStartReadWrite(isRead);
    starting_ = false;
    busy_ = true;
    lastWriteReachedDevice_ = false;
    worker_ = std::make_unique<TEEPRWThread>(port_, deviceNumber_, std::move(ranges), isRead, portFactory_);
    // ProgressMethod runs on the worker's thread and blocks it until the owner has served the
    // call; left unset, the worker has no hand-off to wait for.
    if (reportsProgress_)
        worker_->ProgressMethod = [this] { handOffProgress(); };
    worker_->setVerify(verifyWrites_ && !isRead);
    // Queued, so ThreadDone() runs from the owner's event loop. Until that loop turns, busy_ stays
    // true and the bytes read are not yet in Memory.
    connect(worker_.get(), &QThread::finished, this, &TEEP::ThreadDone, Qt::QueuedConnection);
    if (!isRead) {
        // The instrument gets the image as it is now; later edits do not reach it.
        auto out = worker_->TransferBuffer().begin();
        // The ranges are packed back to back in the buffer: 0 to 9 and 100 to 104 fill its places
        // 0 to 9 and 10 to 14. This must be done before start(), while no other thread uses the
        // buffer.
        for (const AddressRange &range : worker_->Ranges())
            out = std::copy(Memory.cbegin() + range.first, Memory.cbegin() + range.last + 1, out);
    }
    worker_->start();
}

void TEEP::setReportsProgress(bool reports) { reportsProgress_ = reports; }

void TEEP::StopTransfer()
{
    if (busy_ && worker_)
        worker_->RequestStop();
}

void TEEP::PauseTransfer()
{
    if (busy_ && worker_)
        worker_->Pause();
}

void TEEP::ResumeTransfer()
{
    if (busy_ && worker_)
        worker_->Resume();
}

void TEEP::ThreadDone()
{
    // finished is emitted shortly before the thread really ends; waiting here makes it sure that
    // the worker's results are final and that it may be destroyed below.
    worker_->wait();
    const bool failed = worker_->Failed();
    // A failed or stopped read that reports failure leaves the image untouched, even where some
    // bytes had arrived.
    if (worker_->IsRead() && !failed) {
        auto in = worker_->TransferBuffer().cbegin();
        for (const AddressRange &range : worker_->Ranges()) {
            const int length = range.length();
            std::copy(in, in + length, Memory.begin() + range.first);
            in += length;
        }
        // A read from address 0 is a snapshot: its bytes are what a
        // snapshot file holds, whatever later encodes into the image.
        const auto &ranges = worker_->Ranges();
        // Only a single range starting at 0 counts: 0 to 1023 replaces the snapshot with one of
        // length 1024, while a read of 256 to 511 changes Memory alone.
        if (ranges.size() == 1 && ranges.front().first == 0)
            keepSnapshot(ranges.front().length());
    }
    if (failed)
        fail(worker_->Failure(), worker_->ErrorText());
    else
        fail(LinkFailure::None, QString());
    lastWriteReachedDevice_ = !worker_->IsRead() && worker_->RequestsSent();
    lastRetries_ = worker_->Retries();
    lastWriteVerified_ = !worker_->IsRead() && worker_->Verified();
    // Without a mismatch this stores an empty one, so that none is left over from an earlier
    // transfer.
    lastMismatch_ = worker_->Mismatch().value_or(ByteMismatch{});
    lastTransferTotal_ = worker_->TotalBytes();
    lastTransferMoved_ = worker_->BytesMoved();
    lastTransferStopAddress_ = worker_->StopAddress();
    // Every result is stored by now, so the handler can ask for it. busy_ is still true, so a
    // transfer started from the handler is ignored, and a query fails with TransferRunning, which
    // replaces the failure just recorded.
    DoCompleteReadWrite(failed);
    busy_ = false;
    worker_.reset();
}

void TEEP::handOffProgress()
{
    std::unique_lock<std::mutex> lock(handOffMutex_);
    if (handOffDismissed_)
        return;
    // Set before the call is posted and under the lock, so serveProgress() cannot clear it too
    // early.
    progressPending_ = true;
    QMetaObject::invokeMethod(
        this, [this] { serveProgress(); }, Qt::QueuedConnection);
    // The wait gives up the mutex, which serveProgress() and the destructor need, and tests the
    // condition again after each wake-up, as a condition variable may wake without cause.
    handOffServed_.wait(lock, [this] { return !progressPending_ || handOffDismissed_; });
}

void TEEP::serveProgress()
{
    // Runs without the mutex, so a slow handler holds up the worker only through progressPending_,
    // not through a lock.
    DoProgressReadWrite();
    {
        const std::lock_guard<std::mutex> lock(handOffMutex_);
        progressPending_ = false;
    }
    handOffServed_.notify_all();
}

bool TEEP::exchangeQuery(quint8 command, const quint8 *data, qint64 dataLength, quint8 *reply, qint64 replyLength)
{
    if (busy_) {
        fail(LinkFailure::TransferRunning, QStringLiteral("a transfer is running"));
        return false;
    }
    // Kept as a member because the callers check the reply against the header that was sent.
    commandHeader_ = BuildHeader(deviceNumber_, command);
    if (!serialPort_->open(port_)) {
        fail(OpenFailure(serialPort_->openFault()), serialPort_->errorText());
        DoErrorOpenPort();
        return false;
    }
    // The chain below stops at the first step that fails, so the reply is read only after
    // everything was written; received stays -1 if the read is not reached.
    qint64 received = -1;
    // The counts the writes report are not examined: a short write shows as a short reply.
    const bool portWorked = serialPort_->clear()
                            && serialPort_->write(commandHeader_.data(), qint64(commandHeader_.size())) >= 0
                            && (dataLength == 0 || serialPort_->write(data, dataLength) >= 0)
                            && (received = serialPort_->read(reply, replyLength)) >= 0;
    if (!portWorked)
        fail(LineFailure(serialPort_->lineFault()), serialPort_->errorText());
    // The port is open only for the one exchange, so a transfer's worker can open the same line
    // afterwards. The error text is fetched above, before closing.
    serialPort_->close();
    if (!portWorked)
        return false;
    // A short reply is no port error: 3 bytes of 8 are reported as NoAnswer, and only this case
    // fires the no-answer event.
    if (received < replyLength) {
        fail(LinkFailure::NoAnswer, QStringLiteral("no answer from the instrument on port %1 (%2 of %3 bytes)")
                                        .arg(port_)
                                        .arg(received)
                                        .arg(replyLength));
        DoNoAnswerDevice();
        return false;
    }
    // This success covers the length only. A caller that then refuses the content replaces it
    // through failReply().
    fail(LinkFailure::None, QString());
    return true;
}

quint8 TEEP::GetVersion()
{
    VersionReply reply{};
    echoedVersionCode_ = 0;
    if (!exchangeQuery(CmdGetVersion, nullptr, 0, reply.data(), qint64(reply.size())))
        return 0;
    const quint8 version = VersionFromReply(commandHeader_, reply);
    if (version == 0) {
        // Byte 0 of this reply is the version code and the echo follows it, hence the + 1 below.
        echoedVersionCode_ = reply[0];
        failReply(reply.data() + 1,
                  QStringLiteral("the version reply came from another instrument number or holds no version"));
    }
    return version;
}

bool TEEP::SetDeviceTime()
{
    const ClockBytes clock = BuildClockBytes(QDateTime::currentDateTime());
    SetTimeReply reply{};
    if (!exchangeQuery(CmdSetTime, clock.data(), qint64(clock.size()), reply.data(), qint64(reply.size())))
        return false;
    if (!SetTimeConfirmed(commandHeader_, reply)) {
        failReply(reply.data(), QStringLiteral("the clock was confirmed by another instrument number"));
        return false;
    }
    return true;
}

QDateTime TEEP::GetDeviceTime()
{
    GetTimeReply reply{};
    if (!exchangeQuery(CmdGetTime, nullptr, 0, reply.data(), qint64(reply.size())))
        return {};
    const QDateTime clock = ClockFromReply(commandHeader_, reply);
    // The echo of this reply starts at byte 16, unlike in the clock confirmation, where it comes
    // first.
    if (clock.isNull())
        failReply(reply.data() + 16, QStringLiteral("the clock reply holds no valid date and time of this instrument"));
    return clock;
}

bool TEEP::LoadFromFile(const QString &fileName)
{
    lastFileFailure_ = {};
    int loaded = 0;
    if (!LoadSnapshotFile(Memory, fileName, &lastFileFailure_, &loaded))
        return false;
    // Reached only after a successful load, so a failed one also leaves the earlier snapshot ready
    // for saving.
    keepSnapshot(loaded);
    return true;
}

void TEEP::keepSnapshot(int length)
{
    // This QByteArray constructor copies the bytes, so later changes to Memory do not reach the
    // snapshot.
    snapshot_ = QByteArray(reinterpret_cast<const char *>(Memory.data()), SnapshotFileLength(length));
}

bool TEEP::SaveToFile(const QString &fileName)
{
    lastFileFailure_ = {};
    if (snapshot_.isEmpty()) {
        lastFileFailure_.kind = FileFailureKind::WriteError;
        lastFileFailure_.writing = true;
        lastFileFailure_.fileName = fileName;
        lastFileFailure_.systemReason = QStringLiteral("no snapshot was read or opened");
        return false;
    }
    // The kept copy is written, not Memory, so edits made to the image since then are not in the
    // file.
    return SaveBytesToFile(snapshot_, fileName, &lastFileFailure_);
}

int TEEP::LastRetries() const { return lastRetries_; }

int TEEP::SnapshotLength() const { return int(snapshot_.size()); }

FileFailure TEEP::LastFileFailure() const { return lastFileFailure_; }

// The signals are emitted only from these virtual methods; an override that does not call the base
// version keeps its signal from being sent.
void TEEP::DoProgressReadWrite() { emit OnProgressReadWrite(this); }

void TEEP::DoStartReadWrite(bool TheRead) { emit OnStartReadWrite(this, TheRead); }

void TEEP::DoCompleteReadWrite(bool Error) { emit OnCompleteReadWrite(this, Error); }

void TEEP::DoErrorOpenPort() { emit OnErrorOpenPort(this); }

void TEEP::DoNoAnswerDevice() { emit OnNoAnswerDevice(this); }

} // namespace tamers2
