// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QVector>

#include "model/ByteMismatch.h"
#include "model/FileFailure.h"
#include "model/MemoryMap.h"
#include "model/TransferKind.h"

#include "link/LinkFailure.h"
#include "link/SerialPort.h"

#include <array>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace tamers2 {

class TEEPRWThread;

// The component through which the program reaches the instrument. It holds
// the memory image, moves address ranges between instrument and image on a
// worker thread, and runs the three stand-alone queries (version, clock set,
// clock read) on the caller's thread. Every public member is for the owner's
// thread only.
class TEEP : public QObject
{
    Q_OBJECT
    Q_PROPERTY(quint16 DeviceNumber READ DeviceNumber WRITE setDeviceNumber)
    Q_PROPERTY(QString Port READ Port WRITE setPort)

public:
    explicit TEEP(QObject *owner = nullptr);
    // Reaches the line through ports made by the factory instead of QSerialPort.
    explicit TEEP(SerialPortFactory portFactory, QObject *owner = nullptr);
    // Stops a running transfer and waits for its worker, serving its
    // hand-offs meanwhile.
    ~TEEP() override;

    quint16 DeviceNumber() const;
    void setDeviceNumber(quint16 number);
    // "COM1" after construction. A system name (ttyUSB0, COM3) or a path (/dev/pts/5).
    QString Port() const;
    void setPort(const QString &name);
    // What the owner says the transfer moves; TEEP never reads it. A full
    // snapshot read after construction.
    TransferKind Tag() const;
    void setTag(const TransferKind &kind);
    // True from the start of a transfer until its completion handler has returned.
    bool Busy() const;
    // Where ports come from from now on: the stand-alone queries' port at
    // once, each later transfer's at its start. Ignored while busy; the
    // transfer running keeps its port.
    void setPortFactory(SerialPortFactory portFactory);
    // The factory last given, as given (another TEEP made with it reaches the same line).
    SerialPortFactory PortFactory() const;
    // Header of the last stand-alone query.
    const std::array<quint8, 5> &CommandHeader() const;

    // The memory image, all zero at construction.
    MemoryImage Memory{};

    // Start a background transfer of the ranges given as pairs of words
    // (first, last; both inclusive) and return at once. A trailing odd word is
    // ignored. Nothing happens, and no signal is emitted, while busy, with
    // fewer than two words, or when a range leaves the image, runs backwards
    // or the ranges add up to more than 65535 bytes.
    void ReadMemory(const QVector<quint16> &ranges);
    void WriteMemory(const QVector<quint16> &ranges);
    // The same for ranges given as such, in either direction.
    void Transfer(TransferDirection direction, const std::vector<AddressRange> &ranges);
    // Asks a running transfer to stop; its end is reported by OnCompleteReadWrite.
    // Ends a pause.
    void StopTransfer();
    // Holds a running transfer after the byte in progress (while the owner
    // asks whether to stop it), and lets it go on. Nothing is sent while it
    // holds; progress and completion come as usual for what was moved before.
    void PauseTransfer();
    void ResumeTransfer();

    // The version code; 0 when there is none (busy, port not opened, no or
    // wrong answer).
    quint8 GetVersion();
    // Sets the instrument clock to the computer's local date and time; true
    // when the instrument confirmed.
    bool SetDeviceTime();
    // The instrument clock; a null QDateTime when there is none.
    QDateTime GetDeviceTime();

    // Whole-image files. A failed load leaves the image as it was; a failed
    // save leaves an existing file whole. The save writes the bytes the last
    // snapshot read or load put in from address 0, no more, as they came in:
    // a copy kept at the snapshot's end or the load, which later page reads,
    // loads and encodings into the image leave alone. It fails with nothing
    // written when there was none. LastFileFailure() says why.
    bool LoadFromFile(const QString &fileName);
    bool SaveToFile(const QString &fileName);
    // How many bytes from address 0 came from the instrument by the last
    // completed snapshot read, or from the last loaded snapshot file; 0
    // before either.
    int SnapshotLength() const;
    // What went wrong in the last failed file operation.
    FileFailure LastFileFailure() const;

    // What went wrong in the last failed operation, in the system's words
    // (for example the reason a port could not be opened); empty after success.
    QString LastError() const;
    // What kind of failure the last failed query or transfer had; None after
    // a success. Set together with LastError(); file operations leave it alone.
    LinkFailure LastFailure() const;
    // The instrument number the last refused reply echoed (WrongDevice, BadReply).
    quint16 EchoedDeviceNumber() const;
    // True when the last transfer was a write that sent at least one request
    // (in part or whole): when it failed or was stopped, the instrument may
    // now hold part of the new bytes. False after a read, and for a write
    // that ended before anything went out (the port did not open, stopped
    // at once).
    bool LastWriteReachedDevice() const;
    // How many steps of the last transfer got no whole reply at first and
    // were asked once more.
    int LastRetries() const;
    // Each later write reads its ranges back once every byte is sent and
    // fails with VerifyMismatch where the instrument holds another byte.
    // Off after construction.
    void setVerifyWrites(bool verify);
    bool VerifyWrites() const;
    // Whether the transfers started from now on report their progress
    // (OnProgressReadWrite, DoProgressReadWrite); on at construction. Off,
    // where nobody shows it, the worker of a short transfer no longer waits
    // for this thread after every byte.
    void setReportsProgress(bool reports);
    // True when the last transfer was a write whose read-back agreed.
    bool LastWriteVerified() const;
    // Where the last VerifyMismatch found another byte.
    ByteMismatch LastMismatch() const;
    // The bytes the last transfer was to move, and how many it moved
    // before it ended; the address of the step it stopped at (-1: none).
    int LastTransferTotal() const;
    int LastTransferMoved() const;
    int LastTransferStopAddress() const;
    // What the report of a failed or stopped transfer tells, the same in the
    // window and the tool. A VerifyMismatch found every byte sent and names
    // its own address, so it has neither of these.
    // True when the instrument may now hold part of the new bytes: the last
    // transfer was a write that failed or was stopped after sending a request.
    bool LastWriteLeftPartly() const;
    // True when how far the last failed transfer got is known: it stopped at
    // a step (LastTransferMoved of LastTransferTotal, LastTransferStopAddress).
    bool LastTransferExtentKnown() const;
    // The version byte of the last version reply refused for its echo; 0 when there was none.
    quint8 EchoedVersionCode() const;

signals:
    void OnProgressReadWrite(tamers2::TEEP *Sender);
    void OnCompleteReadWrite(tamers2::TEEP *Sender, bool Error);
    void OnStartReadWrite(tamers2::TEEP *Sender, bool TheRead);
    void OnErrorOpenPort(tamers2::TEEP *Sender);
    void OnNoAnswerDevice(tamers2::TEEP *Sender);

protected:
    virtual void DoProgressReadWrite();
    virtual void DoStartReadWrite(bool TheRead);
    virtual void DoCompleteReadWrite(bool Error);
    virtual void DoErrorOpenPort();
    virtual void DoNoAnswerDevice();

private:
    void startTransfer(std::vector<AddressRange> ranges, bool isRead);
    // Keeps the image's first `length` bytes as the snapshot a save writes.
    void keepSnapshot(int length);
    // Sets LastError() and LastFailure(), and traces a failure.
    void fail(LinkFailure failure, const QString &text);
    // A reply of the right length that the query refused: another
    // instrument's echo, or no valid value of this one.
    void failReply(const quint8 *echo, const QString &text);
    // Runs on the owner's thread once the worker's run has ended.
    void ThreadDone();
    // Called on the worker's thread: runs DoProgressReadWrite on the owner's
    // thread and waits until it has returned there.
    void handOffProgress();
    void serveProgress();
    // Opens the port, sends the header (and data) and reads the reply. True
    // when the whole reply arrived; otherwise LastError() says why and the
    // open or no-answer event has fired where due.
    bool exchangeQuery(quint8 command, const quint8 *data, qint64 dataLength, quint8 *reply, qint64 replyLength);

    quint16 deviceNumber_ = 0;
    QString port_;
    TransferKind tag_;
    bool busy_ = false;
    // Set while OnStartReadWrite runs: a transfer started from that handler is refused.
    bool starting_ = false;
    SerialPortFactory givenPortFactory_;
    SerialPortFactory portFactory_;
    std::unique_ptr<SerialPort> serialPort_;
    std::array<quint8, 5> commandHeader_{};
    std::unique_ptr<TEEPRWThread> worker_;
    QString lastError_;
    FileFailure lastFileFailure_;
    QByteArray snapshot_; // the last snapshot read or loaded, as it came in
    int lastRetries_ = 0;
    LinkFailure lastFailure_ = LinkFailure::None;
    quint16 echoedDeviceNumber_ = 0;
    bool lastWriteReachedDevice_ = false;
    bool verifyWrites_ = false;
    bool reportsProgress_ = true;
    bool lastWriteVerified_ = false;
    ByteMismatch lastMismatch_;
    int lastTransferTotal_ = 0;
    int lastTransferMoved_ = 0;
    int lastTransferStopAddress_ = -1;
    quint8 echoedVersionCode_ = 0;

    // The progress hand-off between the worker and the owner's thread.
    std::mutex handOffMutex_;
    std::condition_variable handOffServed_;
    bool progressPending_ = false;
    // Set at destruction: the worker stops waiting for the owner.
    bool handOffDismissed_ = false;
};

} // namespace tamers2
