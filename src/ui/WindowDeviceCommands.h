// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryMap.h"
#include "model/PageEdits.h"
#include "model/TransferKind.h"

#include "ui/WindowMessages.h"

#include <functional>

namespace tamers2 {

class NumberEdit;
class PortComboBox;
class TEEP;
class WindowPage;
class WriteConfirmation;

// What the window's instrument commands get from it.
struct DeviceCommandsContext
{
    WindowMessages messages;
    TEEP *eep = nullptr;
    // The panel's port and instrument number.
    PortComboBox *port = nullptr;
    NumberEdit *number = nullptr;
    WriteConfirmation *writeConfirmation = nullptr;
    // True to go on: the edits `replacement` would throw away were saved or let go.
    std::function<bool(PageReplacement replacement)> keepEdits;
    // The transfer of `range` as `kind` begins; the window runs it to its end.
    std::function<void(const TransferKind &kind, const AddressRange &range)> startTransfer;
    // The instrument clock on the general page: forgotten, or read again.
    std::function<void()> clearClock;
    std::function<void()> refreshClock;
};

// The window's instrument commands: each hands the panel's port and number
// to TEEP, asks the version and acts by the plan of DeviceGates for it,
// telling why when it goes no further. A transfer is started, never
// awaited; none starts while one runs.
class WindowDeviceCommands
{
public:
    explicit WindowDeviceCommands(DeviceCommandsContext context);

    // "Читать из прибора" on `page`.
    void read(WindowPage &page);
    // "Записать в прибор" on `page`: its own confirmation, the write
    // question, the encoding, and a file shown unchanged written as it
    // stands or not at all.
    void write(WindowPage &page);
    // "Снять полный снимок".
    void takeSnapshot();
    // "Установить время".
    void setTime();

private:
    // False, with a box, when the number field or the port is empty.
    bool handOver();
    // GetVersion, and "Прибор не отвечает" when it failed without an event
    // of the link having said why (a reply from another instrument number).
    quint8 queryVersion();
    void reportNoAnswer();

    DeviceCommandsContext m_context;
};

} // namespace tamers2
