// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <stdexcept>

namespace tamers2 {

// Raised for a word that is not an instrument real; what() is "Invalid FP format".
class ConversionError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// Converts the instrument's 4-byte real, given as the little-endian word of its
// four image bytes, to a double. Layout: bits 24..31 a signed exponent e,
// bit 23 the sign, bit 22 an explicit leading one, bits 0..21 the fraction;
// value = (-1)^s * (bits 0..22) * 2^(e-22). A double holds every result exactly.
// Returns +0.0 for a word with only the sign bit (or nothing) set, and for
// e = +127. Throws ConversionError for any other word whose bit 22 is clear.
double DeviceFloatToReal(quint32 word);

} // namespace tamers2
