// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ArchiveSync.h"
#include "model/DeviceGates.h"

#include "history/core/HistoryMerge.h"

#include <algorithm>

// Runs the incremental read against the instrument's memory as the line
// would deliver it: only the ranges asked for reach the image; then merges
// what it met as the front ends do.
struct SyncRun
{
    int bytes = 0;
    int added = 0;
    bool whole = false;
    std::optional<tamers2::HistoryGap> gap;
};

inline SyncRun sync(tamers2::HistoryStore &store, const tamers2::MemoryImage &instrument,
                    const tamers2::InstrumentSeen &seen)
{
    using namespace tamers2;
    ArchiveSyncPlan plan(PlanRead(4, Page::LastMeas).range, store.knownShape(seen),
                         [&](const ArchiveRecord &record) { return store.holds(seen.number, record); });
    MemoryImage image{};
    for (auto step = plan.next(); !step.done; step = plan.next()) {
        std::copy(instrument.begin() + step.range.first, instrument.begin() + step.range.last + 1,
                  image.begin() + step.range.first);
        plan.received(image);
    }
    const SyncResult merged = MergeSyncedArchive(store, seen, plan);
    return {plan.bytesPlanned(), merged.added, plan.readWhole(), merged.gap};
}
