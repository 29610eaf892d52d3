// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ByteMismatch.h"

namespace tamers2 {

// Finds the first differing byte of two copies and returns its address with both values, either
// over packed transfer buffers or over images indexed by address.
std::optional<ByteMismatch> FirstMismatch(const std::vector<AddressRange> &ranges, const std::vector<quint8> &expected,
                                          const std::vector<quint8> &found)
{
    const std::size_t size = std::min(expected.size(), found.size());
    std::size_t index = 0;
    for (const AddressRange &range : ranges) {
        // The index runs on across ranges while the address jumps: for 10..11 and 20..21, index 2
        // is address 20.
        for (int address = range.first; address <= range.last && index < size; ++address, ++index) {
            if (expected[index] != found[index])
                return ByteMismatch{address, expected[index], found[index]};
        }
    }
    return std::nullopt;
}

std::optional<ByteMismatch> FirstMismatch(const AddressRange &range, const MemoryImage &expected,
                                          const MemoryImage &found)
{
    // An int counter can step past a last address of 65535, where a 16-bit one would wrap.
    for (int address = range.first; address <= range.last; ++address) {
        if (expected[std::size_t(address)] != found[std::size_t(address)])
            return ByteMismatch{address, expected[std::size_t(address)], found[std::size_t(address)]};
    }
    return std::nullopt;
}

} // namespace tamers2
