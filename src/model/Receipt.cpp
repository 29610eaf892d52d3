// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Receipt.h"

#include <QByteArray>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/MemoryMap.h"
#include "model/ReceiptBytes.h"

#include <algorithm>

namespace tamers2 {

namespace {

using namespace receipt_bytes;

// Where the count byte sits in the prologue (ESC d n at bytes 3..5) and in
// the epilogue (ESC d n at bytes 0..2).
constexpr std::size_t kHeaderCountByte = 5;
constexpr std::size_t kTrailerCountByte = 2;
constexpr int kPrologueCountAddress = kReceiptPrologueFirst + int(kHeaderCountByte); // 198

// Instruments below this version code lack the parameters after kLastOldParam.
constexpr quint8 kNewParamsVersion = 4;
constexpr int kLastOldParam = 7; // "<Температура>"

int endMarkIndex() { return int(PrintParams().size()) - 1; }

int shownCount(quint8 value) { return std::clamp(int(value), kReceiptCountMin, kReceiptCountMax); }

} // namespace

int PrintParamIndex(const QString &name)
{
    const QStringList &params = PrintParams();
    for (int i = 0; i < params.size(); ++i) {
        if (QString::compare(name, params.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

bool BreaksReceiptTemplate(QChar c)
{
    switch (c.unicode()) {
    case kMarkerLead:
    case kLF:
    case kCR:
    case kESC:
    case kGS:
        return true;
    default:
        return false;
    }
}

void ReceiptCodec::ShowPrintTemplate(const MemoryImage &image, StringGrid &grid, ReceiptCounts &counts)
{
    ClearGrid(grid);
    m_printHeader[kHeaderCountByte] = image[kPrologueCountAddress];

    const QStringList &params = PrintParams();
    QByteArray line;
    int address = kReceiptLinesFirst;
    int row = 1;
    // False when the scan reached the end of the template area before any of
    // its own ends: then no epilogue count can be read inside the area.
    bool stoppedInside = true;
    // Every row may hold a line: a template of 49 lines (no end mark) is
    // read back whole, as the encoder wrote it.
    while (row <= kRowCount) {
        if (address > kReceiptLast) {
            stoppedInside = false;
            break;
        }
        const quint8 byte = image[address];
        if (byte == kCR) {
            ++address;
        } else if (byte == kESC || byte == kGS) {
            break;
        } else if (byte == kMarkerLead) {
            ++address;
            if (address > kReceiptLast) {
                stoppedInside = false;
                break;
            }
            const int code = image[address];
            if (code == 0)
                break;
            const int index = code - kMarkerCodeOffset;
            if (index > 0 && index < params.size())
                grid.setCell(kParamColumn, row, params.at(index));
            ++address;
        } else if (byte == kLF) {
            grid.setCell(kTextColumn, row, FromOem(line));
            line.clear();
            ++row;
            ++address;
        } else {
            line.append(char(byte));
            ++address;
        }
    }
    const bool rowLimit = row > kRowCount;
    if (!rowLimit)
        grid.setCell(kParamColumn, row, params.at(endMarkIndex()));

    // The epilogue's count follows the stop by two bytes. When that byte lies
    // outside the template area it was never read from or written to the
    // instrument, and after the row limit it is an epilogue's only when one
    // starts there; otherwise the count the codec already had is kept.
    const int trailerCountAddress = address + int(kTrailerCountByte);
    const bool epilogueHere = !rowLimit || image[address] == kESC;
    if (stoppedInside && epilogueHere && trailerCountAddress <= kReceiptLast)
        m_printTrailer[kTrailerCountByte] = image[trailerCountAddress];

    counts.blankLinesStart = shownCount(m_printHeader[kHeaderCountByte]);
    counts.blankLinesEnd = shownCount(m_printTrailer[kTrailerCountByte]);
    counts.copies = shownCount(image[kReceiptCopiesAddress]);
}

EncodeResult ReceiptCodec::StorePrintTemplate(MemoryImage &image, const StringGrid &grid, const ReceiptCounts &counts,
                                              quint8 versionCode)
{
    std::fill(image.begin() + kReceiptClearFirst, image.begin() + kReceiptClearLast + 1, quint8(0));
    m_printHeader[kHeaderCountByte] = quint8(counts.blankLinesStart);
    m_printTrailer[kTrailerCountByte] = quint8(counts.blankLinesEnd);
    image[kReceiptCopiesAddress] = quint8(counts.copies);
    std::copy(m_printHeader.begin(), m_printHeader.end(), image.begin() + kReceiptPrologueFirst);

    const int trailerSize = int(m_printTrailer.size());
    EncodeResult result;
    int address = kReceiptLinesFirst;
    for (int row = 1; row <= kRowCount; ++row) {
        const QString paramText = grid.cell(kParamColumn, row);
        const int paramIndex = PrintParamIndex(paramText);
        if (paramIndex == endMarkIndex())
            break;

        const QString rowText = grid.cell(kTextColumn, row);
        // A byte that ends a line or the template inside a text would be
        // read back as another template: refuse it rather than garble it.
        if (std::any_of(rowText.begin(), rowText.end(), BreaksReceiptTemplate)) {
            result.ok = false;
            result.message = Text(TextId::TemplateControlChar).arg(row);
            result.english = QStringLiteral("row %1 holds a control character that would end the template").arg(row);
            result.row = row;
            result.column = kTextColumn;
            break;
        }
        const QByteArray text = ToOem(rowText);
        const int lineSize = int(text.size()) + (paramIndex > 0 ? 2 : 0) + 2;
        // A row that would push the epilogue past the area is refused rather
        // than dropped, so no typed line vanishes without a word.
        if (address + lineSize + trailerSize - 1 > kReceiptLast) {
            result.ok = false;
            result.message = Text(TextId::TemplateDoesNotFit) + QString::number(row);
            result.english = QStringLiteral("the template does not fit the instrument's memory from row %1").arg(row);
            result.row = row;
            result.column = kTextColumn;
            break;
        }

        std::copy(text.begin(), text.end(), image.begin() + address);
        address += int(text.size());
        if (paramIndex > 0) {
            // The byte at address keeps the cleared zero that leads the marker.
            image[address + 1] = quint8(paramIndex + kMarkerCodeOffset);
            address += 2;
        }
        image[address] = kCR;
        image[address + 1] = kLF;
        address += 2;

        if (versionCode < kNewParamsVersion && paramIndex > kLastOldParam) {
            result.ok = false;
            result.message = ParamMissingMessage(paramText);
            result.english = ParamMissingEnglish(paramText);
            result.row = row;
            result.column = kParamColumn;
            break;
        }
    }
    std::copy(m_printTrailer.begin(), m_printTrailer.end(), image.begin() + address);
    return result;
}

} // namespace tamers2
