// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace tamers2::sim {

// The instrument's 4-byte real for a value: bits 24..31 a signed exponent e,
// bit 23 the sign, bits 0..22 the mantissa M with its leading one at bit 22,
// value = (-1)^s * M * 2^(e-22). The value is rounded to the nearest of the
// 23 significant bits; 0 gives the word 0. Magnitudes outside 2^-128 ..
// 2^127 are clamped to the nearest end of the range.
quint32 EncodeDeviceReal(double value);

} // namespace tamers2::sim
