// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/DeviceReal.h"

#include <cmath>

namespace tamers2 {

double DeviceFloatToReal(quint32 word)
{
    constexpr quint32 kSignBit = 1u << 23;
    constexpr quint32 kLeadingBit = 1u << 22;
    constexpr quint32 kMantissaMask = (1u << 23) - 1; // leading bit and fraction

    if ((word & ~kSignBit) == 0)
        return 0.0;
    if ((word & kLeadingBit) == 0)
        throw ConversionError("Invalid FP format");

    const int exponent = static_cast<qint8>(static_cast<quint8>(word >> 24));
    // The instrument's own conversion re-biases the exponent into one byte,
    // where +127 wraps to the zero marker.
    if (exponent == 127)
        return 0.0;

    const double magnitude = std::ldexp(static_cast<double>(word & kMantissaMask), exponent - 22);
    return (word & kSignBit) ? -magnitude : magnitude;
}

} // namespace tamers2
