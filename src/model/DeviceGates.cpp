// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DeviceGates.h"

namespace tamers2 {

namespace {

bool isKnownVersion(quint8 v) { return v >= 1 && v <= 6; }

} // namespace

ReadPlan PlanRead(quint8 versionCode, Page page)
{
    ReadPlan plan;
    if (!isKnownVersion(versionCode))
        return plan;
    if (versionCode <= 2) {
        plan.clearClock = true;
        if (page != Page::Main) {
            plan.action = GateAction::VersionMessage;
            return plan;
        }
        plan.action = GateAction::Proceed;
        plan.tag = TagVersionText;
        plan.range = kVersionTextRange;
        return plan;
    }
    plan.action = GateAction::Proceed;
    switch (page) {
    case Page::LastMeas:
        plan.tag = TagArchiveRead;
        plan.range = *ArchiveRange(versionCode);
        break;
    case Page::Main:
        plan.refreshClock = true;
        plan.tag = TagVersionText;
        plan.range = kVersionTextRange;
        break;
    case Page::Print:
        plan.tag = TagReceiptRead;
        plan.range = kReceiptRange;
        break;
    case Page::ExtInd:
        plan.tag = TagIndicatorRead;
        plan.range = kIndicatorRange;
        break;
    }
    return plan;
}

ReadPlan PlanSnapshot(quint8 versionCode)
{
    ReadPlan plan;
    const std::optional<AddressRange> range = SnapshotRange(versionCode);
    if (!range)
        return plan;
    plan.action = GateAction::Proceed;
    plan.refreshClock = versionCode >= 3;
    plan.tag = TagFullSnapshot;
    plan.range = *range;
    return plan;
}

WritePlan PlanWrite(quint8 versionCode, Page page)
{
    WritePlan plan;
    // 0: the link has already told that the version query failed.
    if (versionCode == 0)
        return plan;
    if (versionCode < 3) {
        plan.action = GateAction::VersionMessage;
        return plan;
    }
    switch (page) {
    case Page::Print:
        plan.action = GateAction::Proceed;
        plan.tag = TagReceiptWrite;
        plan.range = kReceiptRange;
        break;
    case Page::ExtInd:
        plan.action = GateAction::Proceed;
        plan.tag = TagIndicatorWrite;
        plan.range = kIndicatorRange;
        break;
    case Page::Main:
    case Page::LastMeas:
        break;
    }
    return plan;
}

SetTimePlan PlanSetTime(quint8 versionCode)
{
    SetTimePlan plan;
    if (versionCode == 0)
        return plan;
    if (versionCode == 1 || versionCode >= 7) {
        plan.action = GateAction::VersionMessage;
        return plan;
    }
    plan.action = GateAction::Proceed;
    plan.confirmWithMessage = versionCode == 2;
    plan.refreshClock = versionCode >= 3;
    return plan;
}

bool ReadButtonStops(int tag) { return tag >= 1 && tag <= 9; }
bool WriteButtonStops(int tag) { return tag > 10; }
bool SnapshotButtonStops(int tag) { return tag == TagFullSnapshot; }

} // namespace tamers2
