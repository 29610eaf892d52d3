// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryMap.h"

#include <QtGlobal>

#include <optional>

namespace tamers2 {

// What each device command does for the version code the instrument reports.
// The window and the command-line tool both act by these plans, so the gates
// live in one place.

enum class Page { Main, Print, ExtInd, LastMeas };

// The number a command stores in TEEP's Tag before a transfer.
enum TransferTag : int {
    TagFullSnapshot = 0,
    TagVersionText = 1,
    TagReceiptRead = 2,
    TagIndicatorRead = 3,
    TagArchiveRead = 4,
    TagReceiptWrite = 12,
    TagIndicatorWrite = 13,
};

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
    int tag = 0;
    AddressRange range;
};

// The read button on a page.
ReadPlan PlanRead(quint8 versionCode, Page page);

// The take-snapshot button.
ReadPlan PlanSnapshot(quint8 versionCode);

struct WritePlan
{
    GateAction action = GateAction::Nothing;
    int tag = 0;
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

// Which running transfer a button stops: read 1..9, write above 10, snapshot 0.
bool ReadButtonStops(int tag);
bool WriteButtonStops(int tag);
bool SnapshotButtonStops(int tag);

} // namespace tamers2
