// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace tamers2 {

// The bytes with a meaning of their own inside a receipt template in the
// image, for the codec and for the preview that reads a template as the
// printer gets it.
namespace receipt_bytes {

constexpr quint8 kCR = 0x0D;
constexpr quint8 kLF = 0x0A;
constexpr quint8 kESC = 0x1B;
constexpr quint8 kGS = 0x1D;
constexpr quint8 kMarkerLead = 0x00;

// A parameter marker's code is the parameter's position in PrintParams plus this.
constexpr int kMarkerCodeOffset = 5;

} // namespace receipt_bytes

} // namespace tamers2
