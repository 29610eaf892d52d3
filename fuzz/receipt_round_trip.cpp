// SPDX-License-Identifier: GPL-3.0-or-later
// Whatever the receipt encoder writes reads back as the same template:
// encode, decode and encode again give the same bytes and counts. The grid
// comes from the input: rows of "text|parameter" lines (first byte even),
// or the decode of the input as a template (odd).

#include <QString>
#include <QStringList>

#include "texts/ParamLists.h"

#include "model/Pages.h"

#include "FuzzSupport.h"

using namespace tamers2;

namespace {

bool SameTemplate(const MemoryImage &a, const MemoryImage &b)
{
    return std::equal(a.begin() + kReceiptFirst, a.begin() + kReceiptClearLast + 1, b.begin() + kReceiptFirst);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 4)
        return 0;
    ReceiptPage page;
    if (data[0] & 1) {
        ShowReceipt(*FuzzImage(kReceiptFirst, data + 1, size - 1), page);
    } else {
        page.counts = {1 + data[1] % 15, 1 + data[2] % 15, 1 + data[3] % 15};
        const QStringList lines =
            QString::fromUtf8(reinterpret_cast<const char *>(data + 4), int(size - 4)).split(QLatin1Char('\n'));
        const QStringList &params = PrintParams();
        for (int row = 1; row <= ReceiptCodec::kRowCount && row <= lines.size(); ++row) {
            const QString &line = lines.at(row - 1);
            const qsizetype bar = line.lastIndexOf(QLatin1Char('|'));
            page.grid.setCell(ReceiptCodec::kTextColumn, row, bar < 0 ? line : line.left(bar));
            if (bar >= 0) {
                // A number picks an entry of the list; anything else is taken as a name.
                bool number = false;
                const int index = line.mid(bar + 1).toInt(&number);
                page.grid.setCell(ReceiptCodec::kParamColumn, row,
                                  number ? params.value(index % int(params.size())) : line.mid(bar + 1));
            }
        }
    }
    auto first = std::make_unique<MemoryImage>();
    first->fill(0);
    if (!page.codec.StorePrintTemplate(*first, page.grid, page.counts, kVersionRefusingNothing))
        return 0;
    ReceiptPage back;
    ShowReceipt(*first, back);
    FUZZ_CHECK(back.counts == page.counts);
    auto second = std::make_unique<MemoryImage>();
    second->fill(0);
    FUZZ_CHECK(back.codec.StorePrintTemplate(*second, back.grid, back.counts, kVersionRefusingNothing));
    FUZZ_CHECK(SameTemplate(*first, *second));
    return 0;
}
