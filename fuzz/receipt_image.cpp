// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt template of an image, as a snapshot, a .prn file or a read
// brings it: decoded onto the page, printed as the preview draws it, and
// encoded again as a save of the unchanged page does.

#include "model/Pages.h"
#include "model/ReceiptPreview.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const auto image = FuzzImage(kReceiptFirst, data, size);
    ReceiptPage page;
    ShowReceipt(*image, page);
    for (const int width : kPaperWidths)
        BuildReceiptPreview(ReceiptRowsFromGrid(page.grid), page.counts, ExampleReceiptValues(), width);
    auto encoded = std::make_unique<MemoryImage>(*image);
    const EncodeResult result =
        page.codec.StorePrintTemplate(*encoded, page.grid, page.counts, kVersionRefusingNothing);
    if (!result)
        FUZZ_CHECK(!result.message.isEmpty() && result.row >= 1 && result.row <= ReceiptCodec::kRowCount);
    // The encoder keeps to its area.
    for (int address = 0; address < kImageSize; ++address) {
        if (address < kReceiptFirst || address > kReceiptClearLast)
            FUZZ_CHECK((*encoded)[address] == (*image)[address]);
    }
    return 0;
}
