#include "Receipt.h"

#include "Archive.h"
#include "MemoryMap.h"
#include "ReceiptBytes.h"

#include "CodePages.h"
#include "ParamLists.h"
#include "Texts.h"

#include <QByteArray>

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

// The spin edits hold 1..15.
constexpr int kCountMin = 1;
constexpr int kCountMax = 15;

int endMarkIndex() { return int(PrintParams().size()) - 1; }

// Position of a parameter cell's text in PrintParams, whole text compared
// without regard to letter case; an empty cell is entry 0; -1 for no entry.
int paramIndex(const QString &cellText)
{
    const QStringList &params = PrintParams();
    for (int i = 0; i < params.size(); ++i) {
        if (QString::compare(cellText, params.at(i), Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

int shownCount(quint8 value) { return std::clamp(int(value), kCountMin, kCountMax); }

} // namespace

void ReceiptCodec::ShowPrintTemplate(const MemoryImage &image, StringGrid &grid, ReceiptCounts &counts)
{
    ClearGrid(grid);
    m_printHeader[kHeaderCountByte] = image[kPrologueCountAddress];

    const QStringList &params = PrintParams();
    QByteArray line;
    int p = kReceiptLinesFirst;
    int row = 1;
    // False when the scan reached the end of the template area before any of
    // its own ends: then no epilogue count can be read inside the area.
    bool stoppedInside = true;
    while (row < kRowCount) {
        if (p > kReceiptLast) {
            stoppedInside = false;
            break;
        }
        const quint8 b = image[p];
        if (b == kCR) {
            ++p;
        } else if (b == kESC || b == kGS) {
            break;
        } else if (b == kMarkerLead) {
            ++p;
            if (p > kReceiptLast) {
                stoppedInside = false;
                break;
            }
            const int code = image[p];
            if (code == 0)
                break;
            const int index = code - kMarkerCodeOffset;
            if (index > 0 && index < params.size())
                grid.setCell(kParamColumn, row, params.at(index));
            ++p;
        } else if (b == kLF) {
            grid.setCell(kTextColumn, row, FromOem(line));
            line.clear();
            ++row;
            ++p;
        } else {
            line.append(char(b));
            ++p;
        }
    }
    grid.setCell(kParamColumn, row, params.at(endMarkIndex()));

    // The epilogue's count follows the stop by two bytes. When that byte lies
    // outside the template area it was never read from or written to the
    // instrument, so the count the codec already had is kept instead.
    const int trailerCountAddress = p + int(kTrailerCountByte);
    if (stoppedInside && trailerCountAddress <= kReceiptLast)
        m_printTrailer[kTrailerCountByte] = image[trailerCountAddress];

    counts.blankLinesStart = shownCount(m_printHeader[kHeaderCountByte]);
    counts.blankLinesEnd = shownCount(m_printTrailer[kTrailerCountByte]);
    counts.copies = shownCount(image[kReceiptCopiesAddress]);
}

EncodeResult ReceiptCodec::StorePrintTemplate(MemoryImage &image, const StringGrid &grid,
                                              const ReceiptCounts &counts, quint8 versionCode)
{
    std::fill(image.begin() + kReceiptClearFirst, image.begin() + kReceiptClearLast + 1, quint8(0));
    m_printHeader[kHeaderCountByte] = quint8(counts.blankLinesStart);
    m_printTrailer[kTrailerCountByte] = quint8(counts.blankLinesEnd);
    image[kReceiptCopiesAddress] = quint8(counts.copies);
    std::copy(m_printHeader.begin(), m_printHeader.end(), image.begin() + kReceiptPrologueFirst);

    const int trailerSize = int(m_printTrailer.size());
    EncodeResult result;
    int p = kReceiptLinesFirst;
    for (int row = 1; row <= kRowCount; ++row) {
        const QString paramText = grid.cell(kParamColumn, row);
        const int k = paramIndex(paramText);
        if (k == endMarkIndex())
            break;

        const QByteArray text = ToOem(grid.cell(kTextColumn, row));
        const int lineSize = int(text.size()) + (k > 0 ? 2 : 0) + 2;
        // A row that would push the epilogue past the area is refused rather
        // than dropped, so no typed line vanishes without a word.
        if (p + lineSize + trailerSize - 1 > kReceiptLast) {
            result.ok = false;
            result.message = Text(TextId::TemplateDoesNotFit) + QString::number(row);
            result.row = row;
            result.column = kTextColumn;
            break;
        }

        std::copy(text.begin(), text.end(), image.begin() + p);
        p += int(text.size());
        if (k > 0) {
            image[p + 1] = quint8(k + kMarkerCodeOffset); // byte p keeps the cleared zero
            p += 2;
        }
        image[p] = kCR;
        image[p + 1] = kLF;
        p += 2;

        if (versionCode < kNewParamsVersion && k > kLastOldParam) {
            result.ok = false;
            result.message = ParamMissingMessage(paramText);
            result.row = row;
            result.column = kParamColumn;
            break;
        }
    }
    std::copy(m_printTrailer.begin(), m_printTrailer.end(), image.begin() + p);
    return result;
}

} // namespace tamers2
