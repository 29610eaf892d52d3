// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/MemoryImage.h"

namespace tamers2::sim {

// The simulated instrument takes `count` new measurements: each goes into the
// ring slot after the newest, overwriting the oldest once the ring is full,
// and becomes the newest (the last index moves on). A measurement copies the
// newest record with its date and time 7 minutes on, the next group number
// and new measured values. An image without an archive, or with an empty
// ring, is left alone.
void TakeMeasurements(MemoryImage &image, int count);

} // namespace tamers2::sim
