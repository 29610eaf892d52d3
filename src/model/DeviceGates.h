// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include "model/MemoryMap.h"
#include "model/Page.h"
#include "model/TransferKind.h"

#include <optional>

namespace tamers2 {

// What each device command does for the version code the instrument reports.
// The window and the command-line tool both act by these plans, so the gates
// live in one place; what each page moves is its row in PageSpecs.

enum class GateAction {
    Nothing,        // the command ends here without a message
    VersionMessage, // "Версия прибора не поддерживает это действие"
    Proceed,        // the command goes on as planned
};

struct ReadPlan
{
    GateAction action = GateAction::Nothing;
    bool clearClock = false;   // the shown instrument clock is cleared first
    bool refreshClock = false; // the instrument clock is read before the transfer
    TransferKind kind;
    AddressRange range;
};

// The read button on a page.
ReadPlan PlanRead(quint8 versionCode, Page page);

// The take-snapshot button.
ReadPlan PlanSnapshot(quint8 versionCode);

struct WritePlan
{
    GateAction action = GateAction::Nothing;
    TransferKind kind;
    AddressRange range;
};

// The write button on a page; Proceed means: run the page's encoder with the
// version code and write the range when it accepts.
WritePlan PlanWrite(quint8 versionCode, Page page);

struct SetTimePlan
{
    GateAction action = GateAction::Nothing;
    bool confirmWithMessage = false; // "Время и дата установлены" after success
    bool refreshClock = false;       // the clock is read back after success
};

SetTimePlan PlanSetTime(quint8 versionCode);

// Which running transfer a button stops: the read button a page read, the
// write button a write, the take-snapshot button a snapshot.
bool ReadButtonStops(const TransferKind &kind);
bool WriteButtonStops(const TransferKind &kind);
bool SnapshotButtonStops(const TransferKind &kind);

} // namespace tamers2
