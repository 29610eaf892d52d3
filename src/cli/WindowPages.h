#pragma once

#include "ChoiceList.h"
#include "EncodeResult.h"
#include "MemoryImage.h"
#include "Receipt.h"
#include "StringGrid.h"

#include <array>

namespace tamers2::cli {

// The window's pages as a freshly started window holds them, so the tool
// decodes and encodes exactly what the window would show and store.

// The receipt page: its grid (3 columns, 50 rows, titles and row numbers) and
// its three counts.
struct ReceiptPage
{
    ReceiptPage();
    TableGrid grid;
    ReceiptCounts counts;
    ReceiptCodec codec;
};

// The four indicator lists, each filled with IndicatorParams.
using IndicatorLists = std::array<PlainChoiceList, 4>;
IndicatorLists NewIndicatorLists();

// The measurements grid as designed: 6 columns, 5 rows, "№ ст" in the corner.
TableGrid NewArchiveGrid();

// The program version text: Windows-1251, up to the first zero byte.
QString VersionText(const MemoryImage &image);

// Decodes the receipt template in the image onto the page.
void ShowReceipt(const MemoryImage &image, ReceiptPage &page);

// Decodes the four indicator slots into the lists.
void ShowIndicators(const MemoryImage &image, IndicatorLists &lists);

// Opening a file or reading the page shows it; saving or writing encodes what
// is shown with a version code (255 for a file). These run both steps, as the
// window does between its open and its write, leaving the encoded bytes in
// the image; a refusal leaves the message in the result.
EncodeResult ReencodeReceipt(MemoryImage &image, quint8 versionCode);
EncodeResult ReencodeIndicators(MemoryImage &image, quint8 versionCode);

} // namespace tamers2::cli
