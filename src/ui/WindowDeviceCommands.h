// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Backups.h"
#include "model/DeviceGates.h"
#include "model/MemoryMap.h"
#include "model/PageEdits.h"
#include "model/TransferKind.h"

#include "ui/WindowMessages.h"

#include <functional>
#include <optional>

namespace tamers2 {

class InstrumentSession;
class NumberEdit;
class PortComboBox;
class WindowPage;
class WriteConfirmation;

// What the window's instrument commands get from it.
struct DeviceCommandsContext
{
    WindowMessages messages;
    // The window's document: its TEEP, and the transfers run on it.
    InstrumentSession *session = nullptr;
    // The panel's port and instrument number.
    PortComboBox *port = nullptr;
    NumberEdit *number = nullptr;
    WriteConfirmation *writeConfirmation = nullptr;
    // True to go on: the edits `replacement` would throw away were saved or let go.
    std::function<bool(PageReplacement replacement)> keepEdits;
    // The instrument clock on the general page: forgotten, or read again.
    std::function<void()> clearClock;
    std::function<void()> refreshClock;
};

// The window's instrument commands: each hands the panel's port and number
// to TEEP, asks the version and acts by the plan of DeviceGates for it,
// telling why when it goes no further. A transfer is started on the
// session, never awaited; none starts while one runs.
class WindowDeviceCommands
{
public:
    explicit WindowDeviceCommands(DeviceCommandsContext context);

    // "Читать из прибора" on `page`.
    void read(WindowPage &page);
    // "Записать в прибор" on `page`: its own confirmation, the write
    // question, the encoding, and a file shown unchanged written as it
    // stands or not at all. What the instrument holds in the range is kept
    // as a backup first: from the session's read of it when nothing was
    // written there since, otherwise read first (the question says so).
    void write(WindowPage &page);
    // A transfer of `range` ended, TEEP still busy. True when it was the
    // read for a write's backup, which it then keeps, the write following by
    // itself; false when the window reports it as usual.
    bool transferEnded(const TransferKind &kind, const AddressRange &range, bool error);
    // "Снять полный снимок".
    void takeSnapshot();
    // "Установить время".
    void setTime();
    // The page as "Записать в прибор" would send it, for a job over many
    // instruments: a file shown unchanged as the file holds it, otherwise
    // stored from the page; none when the page holds nothing to write or
    // its own question was answered No.
    std::optional<MemoryImage> pageToWrite(WindowPage &page) const;
    // How many backups of each instrument its writes keep from now on.
    void setBackupsKept(int kept) { m_backups = BackupFolder(QString(), kept); }

private:
    // False, with a box, when the number field or the port is empty.
    bool handOver();
    // GetVersion, and "Прибор не отвечает" when it failed without an event
    // of the link having said why (a reply from another instrument number).
    quint8 queryVersion();
    void reportNoAnswer();
    // Keeps `held` as the backup of the page's range; false, with a box, when it cannot.
    bool keepBackup(Page page, quint8 versionCode, const QByteArray &held);

    // A write waiting for the read of its backup: the bytes it is to send.
    struct PendingWrite
    {
        Page page;
        quint8 versionCode;
        WritePlan plan;
        QByteArray bytes;
    };

    DeviceCommandsContext m_context;
    BackupFolder m_backups;
    std::optional<PendingWrite> m_pending;
};

} // namespace tamers2
