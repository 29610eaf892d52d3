// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DeviceGates.h"

#include "model/PageSpecs.h"

namespace tamers2 {

namespace {

// Writing and the clock of the general page need at least this version code.
constexpr quint8 kWriteVersion = 3;
constexpr quint8 kClockVersion = 3;

} // namespace

// An unknown version code returns the default plan, so the command ends silently and the shown
// clock stays as it is.
ReadPlan PlanRead(quint8 versionCode, Page page)
{
    ReadPlan plan;
    if (!IsKnownVersionCode(versionCode))
        return plan;
    // Instruments that old keep no clock to show.
    plan.clearClock = versionCode < kClockVersion;
    const PageSpec &spec = SpecOf(page);
    const std::optional<AddressRange> range = spec.readRange(versionCode);
    // clearClock is already set here, so a plan that ends in the version message can still ask for
    // the clock to be cleared.
    if (!range) {
        plan.action = GateAction::VersionMessage;
        return plan;
    }
    plan.action = GateAction::Proceed;
    plan.refreshClock = spec.readsClock && versionCode >= kClockVersion;
    plan.kind = TransferKind::ReadOf(page);
    plan.range = *range;
    return plan;
}

ReadPlan PlanSnapshot(quint8 versionCode)
{
    ReadPlan plan;
    const std::optional<AddressRange> range = SnapshotRange(versionCode);
    // Unlike a page read, a version without a snapshot range ends without a message.
    if (!range)
        return plan;
    plan.action = GateAction::Proceed;
    plan.refreshClock = versionCode >= kClockVersion;
    plan.kind = TransferKind::Snapshot();
    plan.range = *range;
    return plan;
}

WritePlan PlanWrite(quint8 versionCode, Page page)
{
    WritePlan plan;
    // 0: the link has already told that the version query failed.
    if (versionCode == 0)
        return plan;
    // The version is judged before the page: codes 1 and 2 get the message even on a page that has
    // nothing to write, while from 3 on such a page ends silently.
    if (versionCode < kWriteVersion) {
        plan.action = GateAction::VersionMessage;
        return plan;
    }
    const PageSpec &spec = SpecOf(page);
    if (!spec.write)
        return plan;
    plan.action = GateAction::Proceed;
    plan.kind = TransferKind::WriteOf(page);
    plan.range = spec.write->range;
    return plan;
}

SetTimePlan PlanSetTime(quint8 versionCode)
{
    SetTimePlan plan;
    if (versionCode == 0)
        return plan;
    // Codes 2 to 6 can set the time. Code 2 lies below the clock version, so it gets a message as
    // confirmation; codes 3 to 6 have the clock read back instead.
    if (versionCode == 1 || versionCode >= 7) {
        plan.action = GateAction::VersionMessage;
        return plan;
    }
    plan.action = GateAction::Proceed;
    plan.confirmWithMessage = versionCode == 2;
    plan.refreshClock = versionCode >= kClockVersion;
    return plan;
}

bool ReadButtonStops(const TransferKind &kind) { return kind.isPageRead(); }
bool WriteButtonStops(const TransferKind &kind) { return kind.isWrite(); }
bool SnapshotButtonStops(const TransferKind &kind) { return kind.snapshot; }

} // namespace tamers2
