// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include "model/Backups.h"
#include "model/MemoryMap.h"
#include "model/TransferKind.h"

#include "link/TEEP.h"

#include "app/InstrumentSession.h"

#include <optional>

namespace tamers2::cli {

class InterruptWatcher;

// One instrument on one port, run by the tool through an InstrumentSession of
// its own, as the window runs its instrument: the session notes where each
// range of the image came from and what the instrument holds for a backup.
// This class only runs each query and transfer to its end. Every operation
// returns its failure value as TEEP does and then leaves in failure() one
// English line naming what failed, with the operator text of the window
// where there is one.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    // Ctrl-C reported by `interrupts` stops a running transfer. The port is
    // opened through ports made by `ports`.
    DeviceSession(const QString &port, quint16 device, InterruptWatcher *interrupts, SerialPortFactory ports);

    // The memory image: read ranges land here, writes send from here.
    MemoryImage &memory() { return m_session.image(); }
    // The document of this instrument: where each range came from, what it
    // holds for a comparison and for a backup.
    InstrumentSession &instrument() { return m_session; }
    const InstrumentSession &instrument() const { return m_session; }

    // The version code, 0 when there is none.
    quint8 queryVersion();
    // The instrument clock; null when it could not be read.
    QDateTime queryClock();
    // Sets the instrument clock from the computer's clock.
    bool setClock();
    // Runs one read of `range` to its end, with the progress line; `kind`
    // (a snapshot, a page's read, a backup's read: a read on the line) tells
    // the session what the bytes are. Ctrl-C stops it; a failed or stopped
    // read leaves memory() unchanged.
    bool read(const TransferKind &kind, const AddressRange &range);
    // As read, for `kind` a page's write; when a failed or stopped write had
    // begun to reach the instrument, failure() also says what it left behind
    // there, in the English words given.
    bool write(const TransferKind &kind, const AddressRange &range, const QString &leftBehind);

    // Each later write reads its range back and fails where the instrument
    // holds another byte (off after construction).
    void setVerifyWrites(bool verify) { m_session.link().setVerifyWrites(verify); }
    // Whether a transfer shows its progress line on a terminal (on after
    // construction); off where several sessions run at once.
    void setProgressShown(bool shown) { m_progressShown = shown; }

    // True when the last write was read back and agreed.
    bool lastWriteVerified() const { return m_session.link().LastWriteVerified(); }

    quint16 deviceNumber() const { return m_session.link().DeviceNumber(); }
    QString port() const { return m_session.link().Port(); }
    InstrumentPlace place() const { return {deviceNumber(), port()}; }

    QString failure() const { return m_failure; }
    // The kind of the link's last failure (None after a success).
    LinkFailure linkFailure() const { return m_session.link().LastFailure(); }
    // A command's own failure, told as the session's.
    void setFailure(const QString &failure) { m_failure = failure; }
    // The range of the last read that succeeded; nothing before one.
    std::optional<AddressRange> lastRead() const { return m_lastRead; }

private:
    bool transfer(const TransferKind &kind, const AddressRange &range, const QString *leftBehind);
    // Before every query: forget the last failure.
    // False, with the failure set, when a stop was asked for: the query must
    // not reach the instrument.
    bool beginQuery();
    // After a failed query: the link's failure, or what the query was.
    void failQuery(const QString &what);

    InstrumentSession m_session;
    TEEP &m_eep; // the session's own
    InterruptWatcher *m_interrupts;
    QString m_failure;
    std::optional<AddressRange> m_lastRead;
    bool m_progressShown = true;
};

} // namespace tamers2::cli
