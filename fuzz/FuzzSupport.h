// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryImage.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

// A memory image of erased bytes (0xFF) with the fuzz input copied in from
// `address`, as much as fits. On the heap and exactly the image's size, so
// that a decoder reading past the image's end is caught.
inline std::unique_ptr<tamers2::MemoryImage> FuzzImage(int address, const std::uint8_t *data, std::size_t size)
{
    auto image = std::make_unique<tamers2::MemoryImage>();
    image->fill(0xFF);
    const std::size_t room = std::size_t(tamers2::kImageSize - address);
    std::copy(data, data + std::min(size, room), image->begin() + address);
    return image;
}

// Stops the run, as a sanitizer's finding does, when a property fails.
#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            std::fprintf(stderr, "%s:%d: check failed: %s\n", __FILE__, __LINE__, #condition);                         \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)
