// SPDX-License-Identifier: GPL-3.0-or-later
#include "sim/DeviceRealEncoder.h"

#include <cmath>

namespace tamers2::sim {

namespace {

// Packs a double into the instrument's 32-bit real: frexp normalises the magnitude, the fraction
// is rounded to 23 bits, and the exponent is clamped before the fields are merged.
constexpr int kMinExponent = -128;
constexpr int kMaxExponent = 126;
constexpr quint32 kLeadingBit = 1u << 22;
constexpr quint32 kSignBit = 1u << 23;

} // namespace

quint32 EncodeDeviceReal(double value)
{
    if (value == 0.0 || std::isnan(value))
        return 0;
    const bool negative = value < 0;
    int binaryExponent = 0;
    // magnitude = fraction * 2^binaryExponent with fraction in [0.5, 1).
    const double fraction = std::frexp(std::fabs(value), &binaryExponent);
    auto mantissa = quint32(std::llround(std::ldexp(fraction, 23)));
    // The word counts its mantissa from 1 up to 2, frexp from 0.5, hence one less: 1.0 arrives as
    // 0.5 * 2^1 and gets exponent 0.
    int exponent = binaryExponent - 1;
    if (mantissa == 2 * kLeadingBit) { // rounding carried into a new bit
        mantissa = kLeadingBit;
        ++exponent;
    }
    if (exponent < kMinExponent) {
        exponent = kMinExponent;
        mantissa = kLeadingBit;
    } else if (exponent > kMaxExponent || std::isinf(value)) {
        exponent = kMaxExponent;
        mantissa = 2 * kLeadingBit - 1;
    }
    // For -1.0 this merges exponent 0, the sign bit and mantissa 0x400000 into 0x00C00000.
    return quint32(quint8(qint8(exponent))) << 24 | (negative ? kSignBit : 0u) | mantissa;
}

} // namespace tamers2::sim
