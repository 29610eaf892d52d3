// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <array>

namespace tamers2 {

// Size of the instrument's memory as the configurator sees it: addresses
// 0..0x87FF, one byte per address.
constexpr int kImageSize = 0x8800;

// The local copy of the instrument's memory; index = instrument address.
using MemoryImage = std::array<quint8, kImageSize>;

} // namespace tamers2
