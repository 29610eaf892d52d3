// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include "model/MemoryMap.h"

#include <optional>
#include <vector>

namespace tamers2 {

// The first place where two copies of the same address ranges differ: what
// should be there and what is.
struct ByteMismatch
{
    int address = 0;
    quint8 expected = 0;
    quint8 found = 0;
};

// Compares `expected` and `found`, each holding the bytes of `ranges` back to
// back in list order (as a transfer buffer does), up to the shorter of the
// two. Nothing when they agree.
std::optional<ByteMismatch> FirstMismatch(const std::vector<AddressRange> &ranges, const std::vector<quint8> &expected,
                                          const std::vector<quint8> &found);

// The same for one range of two images.
std::optional<ByteMismatch> FirstMismatch(const AddressRange &range, const MemoryImage &expected,
                                          const MemoryImage &found);

} // namespace tamers2
