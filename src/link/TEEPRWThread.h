// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QThread>

#include "model/ByteMismatch.h"
#include "model/MemoryMap.h"

#include "link/Frames.h"
#include "link/LinkFailure.h"
#include "link/SerialPort.h"

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <vector>

namespace tamers2 {

// One transfer between the instrument and a buffer, run on a thread of its
// own with a port object made on that thread. The owner reads the results
// (Failed, TransferBuffer) only after the run has ended.
class TEEPRWThread : public QThread
{
public:
    TEEPRWThread(const QString &portName, quint16 deviceNumber, std::vector<AddressRange> ranges, bool isRead,
                 SerialPortFactory portFactory);
    ~TEEPRWThread() override;

    bool IsRead() const { return isRead_; }
    const std::vector<AddressRange> &Ranges() const { return ranges_; }
    int TotalBytes() const { return int(transferBuffer_.size()); }
    // The bytes of all ranges back to back, in list order.
    std::vector<quint8> &TransferBuffer() { return transferBuffer_; }
    // True until every byte has been moved.
    bool Failed() const { return failed_; }
    // Why the run failed; empty when it did not.
    QString ErrorText() const { return errorText_; }
    // What kind of failure it was; None when it did not fail.
    LinkFailure Failure() const { return failed_ ? failure_ : LinkFailure::None; }
    // True once a request reached the port, even in part: a failed write
    // transfer may then have changed the instrument's memory.
    bool RequestsSent() const { return requestsSent_; }
    // How many steps got no whole reply at first and were asked once more.
    int Retries() const { return retries_; }
    // A write with verification reads its ranges back once every byte is
    // sent and fails (VerifyMismatch) where the instrument holds another
    // byte. Set before start().
    void setVerify(bool verify) { verify_ = verify; }
    bool Verified() const { return verify_ && !failed_; }
    // The first byte the read-back found different; set with VerifyMismatch.
    std::optional<ByteMismatch> Mismatch() const { return mismatch_; }
    // How many of TotalBytes() were moved before the run ended (all of them
    // when only the read-back of a write failed).
    int BytesMoved() const { return bytesMoved_; }
    // The address of the step that failed or was stopped; -1 when none
    // (success, or the port did not open).
    int StopAddress() const { return stopAddress_; }

    // Run on this thread after every 1 % of the bytes (every byte below 100
    // bytes); returns once the owner has handled it.
    std::function<void()> ProgressMethod;

    // Safe from any thread; takes effect after the byte in progress, and
    // ends a pause.
    void RequestStop();
    // Safe from any thread. While paused, the run holds after the byte in
    // progress, the port open and nothing sent, until Resume() or
    // RequestStop(); it sleeps meanwhile.
    void Pause();
    void Resume();

protected:
    void run() override;

private:
    bool transfer(SerialPort &port);
    // One pass over the ranges, reading into `buffer` or writing from it.
    bool pass(SerialPort &port, bool isRead, std::vector<quint8> &buffer, int &counter, int &mark, int progressStep);
    bool stopped(int address);
    // Returns once no pause holds the run.
    void holdWhilePaused();
    bool ReadByte(SerialPort &port, quint16 address, quint8 &value);
    bool WriteByte(SerialPort &port, quint16 address, quint8 value);
    // Writes one request and reads its two-byte reply.
    bool exchange(SerialPort &port, const quint8 *request, qint64 length, StepReply &reply, quint16 address);
    // The same, asked once more when no whole reply came.
    bool exchangeWithRetry(SerialPort &port, const quint8 *request, qint64 length, StepReply &reply, quint16 address);

    const bool isRead_;
    const quint16 deviceNumber_;
    const QString portName_;
    const std::vector<AddressRange> ranges_;
    const SerialPortFactory portFactory_;
    std::vector<quint8> transferBuffer_;
    bool failed_ = true;
    bool requestsSent_ = false;
    int retries_ = 0;
    bool verify_ = false;
    std::optional<ByteMismatch> mismatch_;
    int bytesMoved_ = 0;
    int stopAddress_ = -1;
    QString errorText_;
    LinkFailure failure_ = LinkFailure::LineBroken;
    std::atomic<bool> stopRequested_{false};
    std::mutex pauseMutex_;
    std::condition_variable pauseEnded_;
    bool paused_ = false;
};

} // namespace tamers2
