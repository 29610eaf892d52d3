// SPDX-License-Identifier: GPL-3.0-or-later
// The program version text of an image (the bytes from its place on, up to
// the image's end, as a snapshot file may leave them), and what the
// commands plan for the version code an instrument reports: the input's
// first byte.

#include "model/DeviceGates.h"
#include "model/MemoryMap.h"
#include "model/Pages.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto image = FuzzImage(kVersionTextFirst, data, size);
    FUZZ_CHECK(VersionText(*image).size() <= kVersionTextLength);
    if (size == 0)
        return 0;
    const quint8 code = data[0];
    // No plan reads or writes outside the image.
    for (const Page page : {Page::Main, Page::Print, Page::ExtInd, Page::LastMeas, Page::History}) {
        const ReadPlan read = PlanRead(code, page);
        if (read.action == GateAction::Proceed)
            FUZZ_CHECK(read.range.first <= read.range.last && read.range.last < kImageSize);
        const WritePlan write = PlanWrite(code, page);
        if (write.action == GateAction::Proceed)
            FUZZ_CHECK(write.range.first <= write.range.last && write.range.last < kImageSize);
    }
    const ReadPlan snapshot = PlanSnapshot(code);
    if (snapshot.action == GateAction::Proceed)
        FUZZ_CHECK(snapshot.range.first <= snapshot.range.last && snapshot.range.last < kImageSize);
    return 0;
}
