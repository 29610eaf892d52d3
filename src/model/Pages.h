// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ChoiceList.h"
#include "model/EncodeResult.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/PageSpecs.h"
#include "model/Receipt.h"
#include "model/StringGrid.h"

#include <array>

namespace tamers2 {

// The window's pages as a freshly started window holds them. The window shows
// its controls by these rules, and the command-line tool decodes and encodes
// with them exactly what the window would show and store.

// The receipt grid: row numbers, the line's text and its parameter, a title
// row above the template's rows.
constexpr int kReceiptGridColumns = 3;
constexpr int kReceiptGridRows = ReceiptCodec::kRowCount + 1;

// Puts the titles into row 0 and the row numbers into column 0.
void SetReceiptGridTitles(StringGrid &grid);

// The receipt page: its grid and its three counts.
struct ReceiptPage
{
    ReceiptPage();
    TableGrid grid;
    ReceiptCounts counts;
    ReceiptCodec codec;
};

// The four indicator lists, each filled with IndicatorParams.
using IndicatorLists = std::array<PlainChoiceList, kIndicatorSlotCount>;
IndicatorLists NewIndicatorLists();

// The measurements grid as designed: 6 columns, 5 rows, "№ ст" in the corner.
constexpr int kArchiveGridColumns = 6;
constexpr int kArchiveGridRows = 5;
void SetArchiveGridTitle(StringGrid &grid);
TableGrid NewArchiveGrid();

// The program version text: Windows-1251, up to the first zero byte.
QString VersionText(const MemoryImage &image);

// Decodes the receipt template in the image onto the page.
void ShowReceipt(const MemoryImage &image, ReceiptPage &page);

// Decodes the four indicator slots into the lists.
void ShowIndicators(const MemoryImage &image, IndicatorLists &lists);

// Opening a file or reading the page shows it; saving or writing encodes what
// is shown with a version code (kVersionRefusingNothing for a file). These run
// both steps, as the window does between its open and its write, leaving the
// encoded bytes in the image; a refusal leaves the message in the result.
EncodeResult ReencodeReceipt(MemoryImage &image, quint8 versionCode);
EncodeResult ReencodeIndicators(MemoryImage &image, quint8 versionCode);

// The first receipt row (1..49) whose parameter is the end mark, or 0 when no
// row holds it: then all 49 rows are written and saved, empty ones too. Rows
// below the end mark are neither written nor saved.
int ReceiptEndRow(const StringGrid &grid);

} // namespace tamers2
