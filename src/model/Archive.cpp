// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Archive.h"

#include "texts/CodePages.h"
#include "model/DeviceReal.h"
#include "model/ImageFiles.h"
#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tamers2 {

namespace {

// ---------------------------------------------------------------------------
// Record fields.

constexpr quint8 kByteCode = 'B';
constexpr quint8 kWordCode = 'W';
constexpr quint8 kRealCode = 'F';
constexpr quint8 kDateCode = 'D';
constexpr quint8 kTimeCode = 'T';

int fieldSize(quint8 code)
{
    switch (code) {
    case kByteCode:
        return 1;
    case kWordCode:
        return 2;
    case kRealCode:
        return 4;
    case kDateCode:
        return 3;
    case kTimeCode:
        return 2;
    default:
        return 0;
    }
}

// A packed-BCD byte as its two nibbles in decimal: 0x05 -> "05", 0x1A -> "110".
QString bcdText(quint8 byte) { return QString::number(byte >> 4) + QString::number(byte & 0x0F); }

bool isBcdInRange(quint8 byte, int low, int high)
{
    const int tens = byte >> 4;
    const int units = byte & 0x0F;
    const int value = tens * 10 + units;
    return tens <= 9 && units <= 9 && value >= low && value <= high;
}

// A column whose title has a Latin A, C, N or T as its second character
// (never a Cyrillic look-alike) shows whole numbers.
bool titleAsksForWholeNumbers(const QString &title)
{
    if (title.size() <= 2)
        return false;
    const char16_t second = title.at(1).unicode();
    return second == u'A' || second == u'C' || second == u'N' || second == u'T';
}

// Nearest whole number, halves to the even neighbour.
double roundHalfToEven(double value)
{
    const double below = std::floor(value);
    const double rest = value - below; // exact for every double
    if (rest > 0.5 || (rest == 0.5 && std::fmod(below, 2.0) != 0.0))
        return below + 1.0;
    return below;
}

QString wholeNumberText(double value)
{
    constexpr double kInt64Limit = 9223372036854775808.0; // 2^63
    const double rounded = roundHalfToEven(value);
    if (!(rounded >= -kInt64Limit && rounded < kInt64Limit))
        return QStringLiteral("?");
    return QString::number(static_cast<qint64>(rounded));
}

QString realText(const quint8 *bytes, bool wholeNumbers)
{
    const quint32 word = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16 | quint32(bytes[3]) << 24;
    double value = 0.0;
    try {
        value = DeviceFloatToReal(word);
    } catch (const ConversionError &) {
        return QStringLiteral("?");
    }
    return wholeNumbers ? wholeNumberText(value) : FormatMeasuredValue(value);
}

// The text of one field whose bytes lie inside the image; empty when the
// field shows nothing.
QString fieldText(quint8 code, const quint8 *bytes, bool wholeNumbers)
{
    switch (code) {
    case kByteCode:
        return QString::number(bytes[0]);
    case kWordCode:
        return QString::number(bytes[0] | bytes[1] << 8);
    case kRealCode:
        return realText(bytes, wholeNumbers);
    case kDateCode:
        // Erased or corrupt records carry no valid month: show no date.
        if (!isBcdInRange(bytes[1], 1, 12))
            return QString();
        return bcdText(bytes[0]) + QLatin1Char('/') + bcdText(bytes[1]) + QLatin1Char('/') + bcdText(bytes[2]);
    case kTimeCode:
        if (!isBcdInRange(bytes[1], 0, 23))
            return QString();
        return bcdText(bytes[1]) + QLatin1Char(':') + bcdText(bytes[0]);
    default:
        return QString();
    }
}

void writeTitles(StringGrid &grid, const MemoryImage &image, int address, int fieldCount)
{
    const QStringList &columns = MeasurementColumns();
    for (int column = 0; column < columns.size(); ++column)
        grid.setCell(column + 2, 0, columns.at(column));
    for (int field = 1; field <= fieldCount; ++field) {
        switch (image[address + field]) {
        case kByteCode:
            if (field == 1)
                grid.setCell(field, 0, Text(TextId::GroupNumberTitle));
            break;
        case kDateCode:
            grid.setCell(field, 0, Text(TextId::DateTitle));
            break;
        case kTimeCode:
            grid.setCell(field, 0, Text(TextId::TimeTitle));
            break;
        default:
            break;
        }
    }
}

} // namespace

bool ShowMeasurements(StringGrid &grid, const MemoryImage &image, int address)
{
    ClearGrid(grid);
    if (address < 0 || address >= kImageSize)
        return false;
    const int fieldCount = image[address];
    if (fieldCount == 0 || fieldCount == 255)
        return false;
    // Field codes, record count and last index must all lie inside the image.
    const int recordCountAddress = address + fieldCount + 1;
    if (recordCountAddress + 1 >= kImageSize)
        return false;
    const int recordCount = image[recordCountAddress];
    const int lastIndex = image[recordCountAddress + 1];
    const int recordsFirst = recordCountAddress + 2;

    grid.setColCount(fieldCount + 1);
    grid.setRowCount(recordCount + 1);
    for (int row = 1; row < grid.rowCount(); ++row)
        grid.setCell(0, row, QString::number(row));

    writeTitles(grid, image, address, fieldCount);

    int recordSize = 0;
    std::vector<bool> wholeNumbers(std::size_t(fieldCount) + 1, false);
    for (int field = 1; field <= fieldCount; ++field) {
        recordSize = (recordSize + fieldSize(image[address + field])) % 256;
        wholeNumbers[std::size_t(field)] = titleAsksForWholeNumbers(grid.cell(field, 0));
    }

    int slot = lastIndex;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (++slot >= recordCount)
            slot = 0;
        int position = recordsFirst + recordSize * slot;
        for (int field = 1; field < grid.colCount(); ++field) {
            const quint8 code = image[address + field];
            const int size = fieldSize(code);
            // A field that would reach past the image shows nothing.
            const bool inside = position + size <= kImageSize;
            grid.setCell(field, row,
                         inside ? fieldText(code, image.data() + position, wholeNumbers[std::size_t(field)])
                                : QString());
            position += size;
        }
    }

    return true;
}

QString GridRowsText(const StringGrid &grid, const QList<int> &rows, const QString &lineEnd)
{
    QString text;
    for (const int row : rows) {
        for (int col = 0; col < grid.colCount(); ++col) {
            if (col > 0)
                text += QLatin1Char('\t');
            text += grid.cell(col, row);
        }
        text += lineEnd;
    }
    return text;
}

bool SaveGridToText(const StringGrid &grid, const QString &fileName, QString *error)
{
    QList<int> rows;
    for (int row = 0; row < grid.rowCount(); ++row)
        rows << row;
    return SaveBytesToFile(ToAnsi(GridRowsText(grid, rows, QStringLiteral("\r\n"))), fileName, error);
}

} // namespace tamers2
