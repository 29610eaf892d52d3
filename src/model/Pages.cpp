// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Pages.h"

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Indicators.h"

#include <algorithm>

namespace tamers2 {

// Prepares the receipt, indicator and measurement controls in their starting state and moves
// receipt and indicator contents between controls and memory image. The Show functions only read
// the image; the Reencode functions show it on a fresh page and then store that page over the same
// image. That order matters for the receipt, because StorePrintTemplate zeroes part of the image
// before it writes.
void SetReceiptGridTitles(StringGrid &grid)
{
    grid.setCell(0, 0, SourceText(TextId::RowNumberTitle));
    grid.setCell(ReceiptCodec::kTextColumn, 0, SourceText(TextId::TextColumnTitle));
    grid.setCell(ReceiptCodec::kParamColumn, 0, SourceText(TextId::Parameter));
    for (int row = 1; row < kReceiptGridRows; ++row)
        grid.setCell(0, row, QString::number(row));
}

ReceiptPage::ReceiptPage()
    : grid(kReceiptGridColumns, kReceiptGridRows)
{
    SetReceiptGridTitles(grid);
}

IndicatorLists NewIndicatorLists()
{
    IndicatorLists lists;
    for (PlainChoiceList &list : lists)
        FillIndicatorList(list);
    return lists;
}

void SetArchiveGridTitle(StringGrid &grid) { grid.setCell(0, 0, SourceText(TextId::RowNumberTitle)); }

TableGrid NewArchiveGrid()
{
    TableGrid grid(kArchiveGridColumns, kArchiveGridRows);
    SetArchiveGridTitle(grid);
    return grid;
}

QString VersionText(const MemoryImage &image)
{
    const auto first = image.begin() + kVersionTextFirst;
    // Without a zero byte the search ends at the field's full length, so the text never runs past
    // it.
    const auto end = std::find(first, first + kVersionTextLength, quint8(0));
    return FromAnsi(QByteArray(reinterpret_cast<const char *>(&*first), int(end - first)));
}

void ShowReceipt(const MemoryImage &image, ReceiptPage &page)
{
    page.codec.ShowPrintTemplate(image, page.grid, page.counts);
}

void ShowIndicators(const MemoryImage &image, IndicatorLists &lists)
{
    for (int slot = 0; slot < int(lists.size()); ++slot)
        ShowIndicatorSlot(image, slot, lists[std::size_t(slot)]);
}

EncodeResult ReencodeReceipt(MemoryImage &image, quint8 versionCode)
{
    // Decoding limits the counts to 1..15, so a copies byte of 0 in the image comes back as 1.
    ReceiptPage page;
    ShowReceipt(image, page);
    return page.codec.StorePrintTemplate(image, page.grid, page.counts, versionCode);
}

EncodeResult ReencodeIndicators(MemoryImage &image, quint8 versionCode)
{
    IndicatorLists lists = NewIndicatorLists();
    ShowIndicators(image, lists);
    return StoreIndicatorSlots(image, {&lists[0], &lists[1], &lists[2], &lists[3]}, versionCode);
}

int ReceiptEndRow(const StringGrid &grid)
{
    const int endMark = int(PrintParams().size()) - 1;
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row) {
        // StorePrintTemplate stops at the same first match, so both agree on where the template
        // ends.
        if (PrintParamIndex(grid.cell(ReceiptCodec::kParamColumn, row)) == endMark)
            return row;
    }
    return 0;
}

} // namespace tamers2
