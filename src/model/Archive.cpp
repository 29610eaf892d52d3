#include "Archive.h"

#include "CodePages.h"
#include "DeviceReal.h"
#include "ImageFiles.h"
#include "ParamLists.h"
#include "Texts.h"

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace tamers2 {

namespace {

// ---------------------------------------------------------------------------
// Exact decimal expansion of a double.
//
// Every finite double is m * 2^e with whole m, so its decimal expansion is
// finite: m * 2^e digits for e >= 0, and m * 5^-e digits with -e of them
// after the point for e < 0. Rounding that expansion, rather than a printf
// result, is what makes 0.125 show as 0,13.

class DecimalDigits
{
public:
    explicit DecimalDigits(std::uint64_t value)
    {
        do {
            m_limbs.push_back(static_cast<std::uint32_t>(value % kBase));
            value /= kBase;
        } while (value != 0);
    }

    void multiplyByPowerOf(std::uint32_t factor, std::uint32_t chunk, int chunkExponent, int exponent)
    {
        for (; exponent >= chunkExponent; exponent -= chunkExponent)
            multiply(chunk);
        for (; exponent > 0; --exponent)
            multiply(factor);
    }

    std::string toString() const
    {
        std::string text = std::to_string(m_limbs.back());
        for (auto it = m_limbs.rbegin() + 1; it != m_limbs.rend(); ++it) {
            const std::string limb = std::to_string(*it);
            text.append(kLimbDigits - limb.size(), '0');
            text += limb;
        }
        return text;
    }

private:
    static constexpr std::uint32_t kBase = 1000000000;
    static constexpr std::size_t kLimbDigits = 9;

    void multiply(std::uint32_t factor)
    {
        std::uint64_t carry = 0;
        for (std::uint32_t &limb : m_limbs) {
            const std::uint64_t product = std::uint64_t(limb) * factor + carry;
            limb = static_cast<std::uint32_t>(product % kBase);
            carry = product / kBase;
        }
        while (carry != 0) {
            m_limbs.push_back(static_cast<std::uint32_t>(carry % kBase));
            carry /= kBase;
        }
    }

    std::vector<std::uint32_t> m_limbs; // least significant first
};

// The digits of |value| with `fractionDigits` of them after the point.
struct Expansion
{
    std::string digits;
    int fractionDigits = 0;
};

Expansion exactExpansion(double value)
{
    int exponent = 0;
    const double fraction = std::frexp(std::fabs(value), &exponent);
    std::uint64_t mantissa = static_cast<std::uint64_t>(std::ldexp(fraction, 53));
    exponent -= 53;
    while (mantissa != 0 && (mantissa & 1) == 0 && exponent < 0) {
        mantissa >>= 1;
        ++exponent;
    }
    DecimalDigits digits(mantissa);
    if (exponent >= 0) {
        digits.multiplyByPowerOf(2, 1u << 30, 30, exponent);
        return {digits.toString(), 0};
    }
    digits.multiplyByPowerOf(5, 1220703125u /* 5^13 */, 13, -exponent);
    return {digits.toString(), -exponent};
}

constexpr int kSignificantDigits = 9;
constexpr int kDecimals = 2;

// Rounds digits half away from zero so that only the first `keep` remain
// non-zero; a carry out of the first digit prepends a '1'.
void roundAt(std::string &digits, std::size_t keep)
{
    if (keep >= digits.size())
        return;
    const bool up = digits[keep] >= '5';
    std::fill(digits.begin() + keep, digits.end(), '0');
    if (!up)
        return;
    std::size_t i = keep;
    while (i > 0) {
        --i;
        if (digits[i] != '9') {
            ++digits[i];
            return;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
}

QString scientific(const std::string &integerDigits, const QString &separator)
{
    std::string significant = integerDigits.substr(0, kSignificantDigits);
    while (significant.size() > 1 && significant.back() == '0')
        significant.pop_back();
    QString text = QString(QLatin1Char(significant[0]));
    if (significant.size() > 1)
        text += separator + QString::fromLatin1(significant.data() + 1, int(significant.size() - 1));
    const int exponent = int(integerDigits.size()) - 1;
    return text + QLatin1Char('E') + QStringLiteral("%1").arg(exponent, 2, 10, QLatin1Char('0'));
}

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
    case kByteCode: return 1;
    case kWordCode: return 2;
    case kRealCode: return 4;
    case kDateCode: return 3;
    case kTimeCode: return 2;
    default: return 0;
    }
}

// A packed-BCD byte as its two nibbles in decimal: 0x05 -> "05", 0x1A -> "110".
QString bcdText(quint8 byte)
{
    return QString::number(byte >> 4) + QString::number(byte & 0x0F);
}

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
    const quint32 word = quint32(bytes[0]) | quint32(bytes[1]) << 8 | quint32(bytes[2]) << 16
                         | quint32(bytes[3]) << 24;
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
        return bcdText(bytes[0]) + QLatin1Char('/') + bcdText(bytes[1]) + QLatin1Char('/')
               + bcdText(bytes[2]);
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
    for (int j = 0; j < columns.size(); ++j)
        grid.setCell(j + 2, 0, columns.at(j));
    for (int k = 1; k <= fieldCount; ++k) {
        switch (image[address + k]) {
        case kByteCode:
            if (k == 1)
                grid.setCell(k, 0, Text(TextId::GroupNumberTitle));
            break;
        case kDateCode:
            grid.setCell(k, 0, Text(TextId::DateTitle));
            break;
        case kTimeCode:
            grid.setCell(k, 0, Text(TextId::TimeTitle));
            break;
        default:
            break;
        }
    }
}

} // namespace

QString FormatMeasuredValue(double value, const QLocale &locale)
{
    if (!std::isfinite(value))
        return QStringLiteral("?");

    Expansion expansion = exactExpansion(value);
    std::string &digits = expansion.digits;
    // At least one integer digit and exactly two decimals to work on.
    if (expansion.fractionDigits < kDecimals) {
        digits.append(std::size_t(kDecimals - expansion.fractionDigits), '0');
        expansion.fractionDigits = kDecimals;
    }
    if (int(digits.size()) <= expansion.fractionDigits)
        digits.insert(0, std::size_t(expansion.fractionDigits + 1 - int(digits.size())), '0');

    const std::size_t integerCount = digits.size() - std::size_t(expansion.fractionDigits);
    const std::size_t firstSignificant = std::min(digits.find_first_not_of('0'), digits.size());
    roundAt(digits, std::min(integerCount + kDecimals, firstSignificant + kSignificantDigits));
    // A carry may have added an integer digit in front.
    const std::size_t roundedIntegerCount = digits.size() - std::size_t(expansion.fractionDigits);
    std::string integerPart = digits.substr(0, roundedIntegerCount);
    const std::string decimals = digits.substr(roundedIntegerCount, kDecimals);
    const std::size_t leadingZeros = std::min(integerPart.find_first_not_of('0'), integerPart.size() - 1);
    integerPart.erase(0, leadingZeros);

    const QString separator = locale.decimalPoint();
    QString text;
    if (integerPart.size() > std::size_t(kSignificantDigits)) {
        text = scientific(integerPart, separator);
    } else {
        text = QString::fromStdString(integerPart) + separator + QString::fromStdString(decimals);
    }
    const bool anyShownDigit = (integerPart + decimals).find_first_not_of('0') != std::string::npos;
    if (std::signbit(value) && anyShownDigit)
        text.prepend(QLatin1Char('-'));
    return text;
}

void ClearGrid(StringGrid &grid)
{
    for (int col = 1; col < grid.colCount(); ++col)
        for (int row = 1; row < grid.rowCount(); ++row)
            grid.setCell(col, row, QString());
}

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
    for (int k = 1; k <= fieldCount; ++k) {
        recordSize = (recordSize + fieldSize(image[address + k])) % 256;
        wholeNumbers[std::size_t(k)] = titleAsksForWholeNumbers(grid.cell(k, 0));
    }

    int slot = lastIndex;
    for (int row = 1; row < grid.rowCount(); ++row) {
        if (++slot >= recordCount)
            slot = 0;
        int position = recordsFirst + recordSize * slot;
        for (int k = 1; k < grid.colCount(); ++k) {
            const quint8 code = image[address + k];
            const int size = fieldSize(code);
            // A field that would reach past the image shows nothing.
            const bool inside = position + size <= kImageSize;
            grid.setCell(k, row, inside ? fieldText(code, image.data() + position, wholeNumbers[std::size_t(k)])
                                        : QString());
            position += size;
        }
    }

    grid.setDefaultColWidth(grid.clientWidth() / grid.colCount() - 1);
    return true;
}

bool SaveGridToText(const StringGrid &grid, const QString &fileName, QString *error)
{
    QByteArray bytes;
    for (int row = 0; row < grid.rowCount(); ++row) {
        for (int col = 0; col < grid.colCount(); ++col) {
            if (col > 0)
                bytes += '\t';
            bytes += ToAnsi(grid.cell(col, row));
        }
        bytes += "\r\n";
    }
    return SaveBytesToFile(bytes, fileName, error);
}

} // namespace tamers2
