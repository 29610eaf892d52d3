// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ReceiptPreview.h"

#include <QByteArray>

#include "texts/CodePages.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/MemoryMap.h"
#include "model/ReceiptBytes.h"

#include <algorithm>
#include <memory>

namespace tamers2 {

namespace {

using namespace receipt_bytes;

constexpr quint8 kDEL = 0x7F;

// The three printer commands the template itself holds: ESC t n (code
// table), ESC d n (print and feed n lines) and GS V m (cut).
constexpr quint8 kSelectCodeTable = 't';
constexpr quint8 kFeedLines = 'd';
constexpr quint8 kCut = 'V';
constexpr int kCommandSize = 3;

constexpr char16_t kControlPictures = 0x2400;
constexpr char16_t kDeletePicture = 0x2421;

// A value nobody measured, one per PrintParams entry after the empty one.
struct ExampleValue
{
    TextId param;
    bool count; // a whole number, not a measured value
    double value;
};

const ExampleValue kExamples[] = {
    {TextId::PrintMeasurement, true, 1},        {TextId::PrintFat, false, 3.45},
    {TextId::PrintProtein, false, 3.12},        {TextId::PrintDensity, false, 1028.5},
    {TextId::PrintSomo, false, 8.45},           {TextId::PrintAddedWater, false, 0},
    {TextId::PrintTemperature, false, 18.5},    {TextId::PrintLactose, false, 4.7},
    {TextId::PrintSalts, false, 0.7},           {TextId::PrintSmo, false, 11.9},
    {TextId::PrintFreezingPoint, false, -0.52}, {TextId::PrintHomogenization, false, 85},
    {TextId::PrintOutputSignal, false, 2.5},
};

// What each receipt parameter prints, as the measurement table titles it:
// matched by meaning, not by the spelling of the parameter's marks. The
// measurement number has no column: it is the record's row number.
struct ParamColumn
{
    TextId param;
    TextId title;
};

const ParamColumn kParamColumns[] = {
    {TextId::PrintFat, TextId::Fat},
    {TextId::PrintProtein, TextId::Protein},
    {TextId::PrintDensity, TextId::Density},
    {TextId::PrintSomo, TextId::Somo},
    {TextId::PrintAddedWater, TextId::AddedWater},
    {TextId::PrintTemperature, TextId::Temperature},
    {TextId::PrintLactose, TextId::Lactose},
    {TextId::PrintSalts, TextId::Salts},
    {TextId::PrintSmo, TextId::Smo},
    {TextId::PrintFreezingPoint, TextId::FreezingPoint},
    {TextId::PrintHomogenization, TextId::Homogenization},
    {TextId::PrintOutputSignal, TextId::OutputSignal},
};

// What a paper line shows for bytes the printer receives: code page 866,
// with control bytes as their pictures so that no terminal acts on them.
QString shownText(const QByteArray &bytes)
{
    QString text = FromOem(bytes);
    for (QChar &c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20)
            c = QChar(char16_t(kControlPictures + u));
        else if (u == kDEL)
            c = QChar(kDeletePicture);
    }
    return text;
}

// Reads the encoded template from the prologue to its closing 00 00 the way
// the instrument hands it to the printer, collecting paper lines.
class PrinterReader
{
public:
    PrinterReader(const MemoryImage &image, const ReceiptValues &values, int width, ReceiptPreview &preview)
        : m_image(image)
        , m_values(values)
        , m_width(std::max(width, 1))
        , m_preview(preview)
    {
    }

    void run()
    {
        int p = kReceiptPrologueFirst;
        while (p <= kReceiptLast) {
            const quint8 b = m_image[p];
            if (b == kMarkerLead) {
                if (p + 1 > kReceiptLast || m_image[p + 1] == 0)
                    break; // the template's end
                appendValue(m_image[p + 1]);
                p += 2;
            } else if (b == kLF) {
                lineFeed(p >= kReceiptLinesFirst);
                ++p;
            } else if (b == kCR) {
                ++p;
            } else if (isCommand(p)) {
                if (m_image[p + 1] == kFeedLines) {
                    for (int n = 0; n < m_image[p + 2]; ++n)
                        lineFeed(false);
                }
                p += kCommandSize;
            } else {
                m_line.append(char(b));
                ++p;
            }
        }
    }

private:
    bool isCommand(int p) const
    {
        if (p + kCommandSize - 1 > kReceiptLast)
            return false;
        const quint8 b = m_image[p];
        const quint8 next = m_image[p + 1];
        return (b == kESC && (next == kSelectCodeTable || next == kFeedLines)) || (b == kGS && next == kCut);
    }

    void appendValue(quint8 code)
    {
        const int index = code - kMarkerCodeOffset;
        if (index <= 0 || index >= m_values.texts.size())
            return;
        m_line += ToOem(m_values.texts.at(index));
        if (index < m_values.example.size() && m_values.example.at(index))
            m_preview.showsExample = true;
    }

    // Prints the line buffer and moves the paper by one line; a line that a
    // template row ends is that row's printed line.
    void lineFeed(bool endsRow)
    {
        const QString text = shownText(m_line);
        m_line.clear();
        if (endsRow && m_row < m_preview.printedLengths.size())
            m_preview.printedLengths[m_row++] = int(text.size());
        if (text.isEmpty()) {
            m_preview.lines << QString();
            return;
        }
        for (int from = 0; from < text.size(); from += m_width)
            m_preview.lines << text.mid(from, m_width);
    }

    const MemoryImage &m_image;
    const ReceiptValues &m_values;
    const int m_width;
    ReceiptPreview &m_preview;
    QByteArray m_line;
    int m_row = 0;
};

} // namespace

ReceiptValues ExampleReceiptValues(const QLocale &locale)
{
    const QStringList &params = PrintParams();
    ReceiptValues values;
    values.texts = QStringList(QVector<QString>(params.size()));
    values.example = QVector<bool>(params.size(), false);
    for (const ExampleValue &example : kExamples) {
        const int index = int(params.indexOf(SourceText(example.param)));
        values.texts[index] =
            example.count ? locale.toString(qint64(example.value)) : FormatMeasuredValue(example.value, locale);
        values.example[index] = true;
    }
    return values;
}

ReceiptValues ReceiptValuesFromArchive(const StringGrid &archive, const QLocale &locale)
{
    ReceiptValues values = ExampleReceiptValues(locale);
    const int newest = archive.rowCount() - 1;
    if (newest < 1)
        return values;
    const QStringList &params = PrintParams();
    const auto take = [&values](int index, const QString &cell) {
        if (index < 0 || cell.isEmpty())
            return;
        values.texts[index] = cell;
        values.example[index] = false;
    };
    // A record whose every cell is empty (erased) measured nothing.
    bool anyCell = false;
    for (int col = 1; col < archive.colCount() && !anyCell; ++col)
        anyCell = !archive.cell(col, newest).isEmpty();
    if (!anyCell)
        return values;
    take(int(params.indexOf(SourceText(TextId::PrintMeasurement))), archive.cell(0, newest));
    for (const ParamColumn &pair : kParamColumns) {
        const QString title = SourceText(pair.title);
        for (int col = 1; col < archive.colCount(); ++col) {
            if (archive.cell(col, 0) == title) {
                take(int(params.indexOf(SourceText(pair.param))), archive.cell(col, newest));
                break;
            }
        }
    }
    return values;
}

ReceiptPreview BuildReceiptPreview(const QVector<ReceiptRow> &rows, const ReceiptCounts &counts,
                                   const ReceiptValues &values, int width)
{
    TableGrid grid(ReceiptCodec::kParamColumn + 1, ReceiptCodec::kRowCount + 1);
    const int rowCount = std::min(int(rows.size()), ReceiptCodec::kRowCount);
    for (int i = 0; i < rowCount; ++i) {
        grid.setCell(ReceiptCodec::kTextColumn, i + 1, rows.at(i).text);
        grid.setCell(ReceiptCodec::kParamColumn, i + 1, rows.at(i).param);
    }

    // A fresh codec: its prologue and epilogue differ from the window's only
    // in the count bytes, which the counts set anyway.
    ReceiptCodec codec;
    auto image = std::make_unique<MemoryImage>();
    image->fill(0);
    const EncodeResult encoded = codec.StorePrintTemplate(*image, grid, counts, kVersionRefusingNothing);

    ReceiptPreview preview;
    preview.printedLengths = QVector<int>(rows.size(), -1);
    if (!encoded.ok)
        preview.firstRowNotFitting = encoded.row;
    PrinterReader(*image, values, width, preview).run();
    preview.copiesLine = CopiesLine(counts.copies);
    return preview;
}

QVector<ReceiptRow> ReceiptRowsFromGrid(const StringGrid &grid)
{
    QVector<ReceiptRow> rows;
    rows.reserve(ReceiptCodec::kRowCount);
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row)
        rows.append({grid.cell(ReceiptCodec::kTextColumn, row), grid.cell(ReceiptCodec::kParamColumn, row)});
    return rows;
}

} // namespace tamers2
