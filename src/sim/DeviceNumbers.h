// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace tamers2::sim {

// The most instruments one simulated line serves: each holds a whole memory.
constexpr int kMaxLineDevices = 256;

// The instrument numbers of a list such as "25", "1,3,5" or "5-9,12": each
// number 0..65535 or a range A-B with A <= B, separated by commas, in the
// order given. Nothing, with the reason in English in *error, for an empty
// item, a number out of range, a number listed twice or more than
// kMaxLineDevices numbers.
std::optional<std::vector<quint16>> ParseDeviceNumbers(const QString &text, QString *error);

} // namespace tamers2::sim
