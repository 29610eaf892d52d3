// SPDX-License-Identifier: GPL-3.0-or-later
// A receipt template given to the tool as JSON: taken onto the page or
// refused with a reason; a template taken is one the encoder can write or
// refuse with a row.

#include <QJsonDocument>
#include <QJsonObject>

#include "model/Pages.h"

#include "cli/ReceiptTemplateJson.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QJsonDocument json =
        QJsonDocument::fromJson(QByteArray::fromRawData(reinterpret_cast<const char *>(data), qsizetype(size)));
    if (!json.isObject())
        return 0;
    ReceiptPage page;
    QString error;
    if (!cli::ReceiptFromJson(json.object(), page, &error)) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(page.counts.blankLinesStart >= kReceiptCountMin && page.counts.blankLinesStart <= kReceiptCountMax);
    FUZZ_CHECK(page.counts.blankLinesEnd >= kReceiptCountMin && page.counts.blankLinesEnd <= kReceiptCountMax);
    FUZZ_CHECK(page.counts.copies >= kReceiptCountMin && page.counts.copies <= kReceiptCountMax);
    auto image = std::make_unique<MemoryImage>();
    image->fill(0xFF);
    const EncodeResult result = page.codec.StorePrintTemplate(*image, page.grid, page.counts, kVersionRefusingNothing);
    FUZZ_CHECK(result || !result.message.isEmpty());
    return 0;
}
