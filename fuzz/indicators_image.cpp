// SPDX-License-Identifier: GPL-3.0-or-later
// The four external-indicator slots of an image: decoded into the lists and
// encoded again as a save of the unchanged page does.

#include "model/Indicators.h"
#include "model/Pages.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto image = FuzzImage(kIndicatorSlotsFirst, data, size);
    IndicatorLists lists = NewIndicatorLists();
    ShowIndicators(*image, lists);
    for (const PlainChoiceList &list : lists)
        FUZZ_CHECK(list.currentIndex() >= -1 && list.currentIndex() < list.count());
    auto encoded = std::make_unique<MemoryImage>(*image);
    const EncodeResult result =
        StoreIndicatorSlots(*encoded, {&lists[0], &lists[1], &lists[2], &lists[3]}, kVersionRefusingNothing);
    for (int address = 0; address < kImageSize; ++address) {
        if (address < kIndicatorSlotsFirst || address >= kIndicatorSlotsFirst + kIndicatorSlotsLength)
            FUZZ_CHECK((*encoded)[address] == (*image)[address]);
    }
    // What was shown is written back as it was shown.
    if (result) {
        IndicatorLists again = NewIndicatorLists();
        ShowIndicators(*encoded, again);
        for (int slot = 0; slot < kIndicatorSlotCount; ++slot)
            FUZZ_CHECK(again[slot].currentIndex() == lists[slot].currentIndex());
    }
    return 0;
}
