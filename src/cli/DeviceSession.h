// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

#include "model/Backups.h"
#include "model/MemoryMap.h"

#include "link/TEEP.h"

#include <optional>

namespace tamers2::cli {

class InterruptWatcher;

// One instrument on one port, reached through TEEP the way the window reaches
// it. Every operation returns its failure value as TEEP does and then leaves
// in failure() one English line naming what failed, with the operator text
// of the window where there is one.
class DeviceSession : public QObject
{
    Q_OBJECT

public:
    // Ctrl-C reported by `interrupts` stops a running transfer. The port is
    // opened through ports made by `ports`.
    DeviceSession(const QString &port, quint16 device, InterruptWatcher *interrupts, SerialPortFactory ports);

    // The memory image: read ranges land here, writes send from here.
    MemoryImage &memory() { return m_eep.Memory; }

    // The version code, 0 when there is none.
    quint8 queryVersion();
    // The instrument clock; null when it could not be read.
    QDateTime queryClock();
    // Sets the instrument clock from the computer's clock.
    bool setClock();
    // Runs one range transfer to its end, with the progress line. Ctrl-C
    // stops it; a failed or stopped read leaves memory() unchanged.
    bool read(const AddressRange &range);
    // As read; when a failed or stopped write had begun to reach the
    // instrument, failure() also says what it left behind there, in the
    // English words given.
    bool write(const AddressRange &range, const QString &leftBehind);

    // Each later write reads its range back and fails where the instrument
    // holds another byte (off after construction).
    void setVerifyWrites(bool verify) { m_eep.setVerifyWrites(verify); }
    // Whether a transfer shows its progress line on a terminal (on after
    // construction); off where several sessions run at once.
    void setProgressShown(bool shown) { m_progressShown = shown; }

    // True when the last write was read back and agreed.
    bool lastWriteVerified() const { return m_eep.LastWriteVerified(); }

    quint16 deviceNumber() const { return m_eep.DeviceNumber(); }
    QString port() const { return m_eep.Port(); }

    QString failure() const { return m_failure; }
    // The kind of the link's last failure (None after a success).
    LinkFailure linkFailure() const { return m_eep.LastFailure(); }
    // A command's own failure, told as the session's.
    void setFailure(const QString &failure) { m_failure = failure; }
    // The range of the last read that succeeded; nothing before one.
    std::optional<AddressRange> lastRead() const { return m_lastRead; }
    // What this session read from the instrument and has not written since.
    const FreshReads &freshReads() const { return m_freshReads; }

private:
    bool transfer(const AddressRange &range, const QString *leftBehind);
    // Before every query: forget the last failure.
    // False, with the failure set, when a stop was asked for: the query must
    // not reach the instrument.
    bool beginQuery();
    // After a failed query: the link's failure, or what the query was.
    void failQuery(const QString &what);

    TEEP m_eep;
    InterruptWatcher *m_interrupts;
    QString m_failure;
    std::optional<AddressRange> m_lastRead;
    bool m_progressShown = true;
    FreshReads m_freshReads;
};

} // namespace tamers2::cli
