// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MeasuredValue.h"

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

} // namespace tamers2
