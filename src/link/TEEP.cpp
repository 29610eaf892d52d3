#include "TEEP.h"

#include "Frames.h"
#include "ImageFiles.h"
#include "QtSerialPort.h"
#include "TEEPRWThread.h"

#include <algorithm>
#include <optional>

namespace tamers2 {

namespace {

// A transfer's bytes are counted in 16 bits.
constexpr int kMaxTransferBytes = 65535;

// The pairs of words as ranges; none when there is no pair or when a range
// leaves the image, runs backwards or the whole exceeds a transfer.
std::optional<std::vector<TransferRange>> rangesFromWords(const QVector<quint16> &words)
{
    std::vector<TransferRange> ranges;
    int total = 0;
    for (int i = 0; i + 1 < words.size(); i += 2) {
        const TransferRange range{words[i], words[i + 1]};
        if (range.first > range.last || range.last >= kImageSize)
            return std::nullopt;
        total += range.last - range.first + 1;
        if (total > kMaxTransferBytes)
            return std::nullopt;
        ranges.push_back(range);
    }
    if (ranges.empty())
        return std::nullopt;
    return ranges;
}

} // namespace

TEEP::TEEP(QObject *owner)
    : TEEP(&QtSerialPort::create, owner)
{
}

TEEP::TEEP(SerialPortFactory portFactory, QObject *owner)
    : QObject(owner),
      port_(QStringLiteral("COM1")),
      portFactory_(std::move(portFactory)),
      serialPort_(portFactory_())
{
}

TEEP::~TEEP()
{
    if (!worker_)
        return;
    // Release a worker waiting on a hand-off, since no handler runs from
    // here on; it then sees the stop request after its current byte.
    {
        const std::lock_guard<std::mutex> lock(handOffMutex_);
        handOffDismissed_ = true;
    }
    handOffServed_.notify_all();
    worker_->RequestStop();
    worker_->wait();
    worker_.reset();
}

quint16 TEEP::DeviceNumber() const
{
    return deviceNumber_;
}

void TEEP::setDeviceNumber(quint16 number)
{
    deviceNumber_ = number;
}

QString TEEP::Port() const
{
    return port_;
}

void TEEP::setPort(const QString &name)
{
    port_ = name;
}

int TEEP::Tag() const
{
    return tag_;
}

void TEEP::setTag(int tag)
{
    tag_ = tag;
}

bool TEEP::Busy() const
{
    return busy_;
}

const std::array<quint8, 5> &TEEP::CommandHeader() const
{
    return commandHeader_;
}

QString TEEP::LastError() const
{
    return lastError_;
}

bool TEEP::LastWriteReachedDevice() const
{
    return lastWriteReachedDevice_;
}

void TEEP::ReadMemory(const QVector<quint16> &ranges)
{
    startTransfer(ranges, true);
}

void TEEP::WriteMemory(const QVector<quint16> &ranges)
{
    startTransfer(ranges, false);
}

void TEEP::startTransfer(const QVector<quint16> &words, bool isRead)
{
    if (busy_ || starting_)
        return;
    std::optional<std::vector<TransferRange>> ranges = rangesFromWords(words);
    if (!ranges)
        return;
    starting_ = true;
    DoStartReadWrite(isRead);
    starting_ = false;
    busy_ = true;
    lastWriteReachedDevice_ = false;
    worker_ = std::make_unique<TEEPRWThread>(port_, deviceNumber_, std::move(*ranges), isRead, portFactory_);
    worker_->ProgressMethod = [this] { handOffProgress(); };
    connect(worker_.get(), &QThread::finished, this, &TEEP::ThreadDone, Qt::QueuedConnection);
    if (!isRead) {
        // The instrument gets the image as it is now; later edits do not reach it.
        auto out = worker_->TransferBuffer().begin();
        for (const TransferRange &range : worker_->Ranges())
            out = std::copy(Memory.cbegin() + range.first, Memory.cbegin() + range.last + 1, out);
    }
    worker_->start();
}

void TEEP::StopTransfer()
{
    if (busy_ && worker_)
        worker_->RequestStop();
}

void TEEP::ThreadDone()
{
    worker_->wait();
    const bool failed = worker_->Failed();
    if (worker_->IsRead() && !failed) {
        auto in = worker_->TransferBuffer().cbegin();
        for (const TransferRange &range : worker_->Ranges()) {
            const int length = range.last - range.first + 1;
            std::copy(in, in + length, Memory.begin() + range.first);
            in += length;
        }
    }
    lastError_ = worker_->ErrorText();
    lastWriteReachedDevice_ = !worker_->IsRead() && worker_->RequestsSent();
    DoCompleteReadWrite(failed);
    busy_ = false;
    worker_.reset();
}

void TEEP::handOffProgress()
{
    std::unique_lock<std::mutex> lock(handOffMutex_);
    if (handOffDismissed_)
        return;
    progressPending_ = true;
    QMetaObject::invokeMethod(this, [this] { serveProgress(); }, Qt::QueuedConnection);
    handOffServed_.wait(lock, [this] { return !progressPending_ || handOffDismissed_; });
}

void TEEP::serveProgress()
{
    DoProgressReadWrite();
    {
        const std::lock_guard<std::mutex> lock(handOffMutex_);
        progressPending_ = false;
    }
    handOffServed_.notify_all();
}

bool TEEP::exchangeQuery(quint8 command, const quint8 *data, qint64 dataLength, quint8 *reply,
                         qint64 replyLength)
{
    if (busy_) {
        lastError_ = QStringLiteral("a transfer is running");
        return false;
    }
    commandHeader_ = BuildHeader(deviceNumber_, command);
    if (!serialPort_->open(port_)) {
        lastError_ = serialPort_->errorText();
        DoErrorOpenPort();
        return false;
    }
    qint64 received = -1;
    // The counts the writes report are not examined: a short write shows as a short reply.
    const bool portWorked = serialPort_->clear()
                            && serialPort_->write(commandHeader_.data(), qint64(commandHeader_.size())) >= 0
                            && (dataLength == 0 || serialPort_->write(data, dataLength) >= 0)
                            && (received = serialPort_->read(reply, replyLength)) >= 0;
    if (!portWorked)
        lastError_ = serialPort_->errorText();
    serialPort_->close();
    if (!portWorked)
        return false;
    if (received < replyLength) {
        lastError_ = QStringLiteral("no answer from the instrument on port %1 (%2 of %3 bytes)")
                         .arg(port_)
                         .arg(received)
                         .arg(replyLength);
        DoNoAnswerDevice();
        return false;
    }
    lastError_.clear();
    return true;
}

quint8 TEEP::GetVersion()
{
    VersionReply reply{};
    if (!exchangeQuery(CmdGetVersion, nullptr, 0, reply.data(), qint64(reply.size())))
        return 0;
    const quint8 version = VersionFromReply(commandHeader_, reply);
    if (version == 0)
        lastError_ = QStringLiteral("the version reply came from another instrument number or holds no version");
    return version;
}

bool TEEP::SetDeviceTime()
{
    const ClockBytes clock = BuildClockBytes(QDateTime::currentDateTime());
    SetTimeReply reply{};
    if (!exchangeQuery(CmdSetTime, clock.data(), qint64(clock.size()), reply.data(), qint64(reply.size())))
        return false;
    if (!SetTimeConfirmed(commandHeader_, reply)) {
        lastError_ = QStringLiteral("the clock was confirmed by another instrument number");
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
    if (clock.isNull())
        lastError_ = QStringLiteral("the clock reply holds no valid date and time of this instrument");
    return clock;
}

bool TEEP::LoadFromFile(const QString &fileName)
{
    lastError_.clear();
    return LoadSnapshotFile(Memory, fileName, &lastError_);
}

bool TEEP::SaveToFile(const QString &fileName)
{
    lastError_.clear();
    return SaveSnapshotFile(Memory, fileName, &lastError_);
}

void TEEP::DoProgressReadWrite()
{
    emit OnProgressReadWrite(this);
}

void TEEP::DoStartReadWrite(bool TheRead)
{
    emit OnStartReadWrite(this, TheRead);
}

void TEEP::DoCompleteReadWrite(bool Error)
{
    emit OnCompleteReadWrite(this, Error);
}

void TEEP::DoErrorOpenPort()
{
    emit OnErrorOpenPort(this);
}

void TEEP::DoNoAnswerDevice()
{
    emit OnNoAnswerDevice(this);
}

} // namespace tamers2
