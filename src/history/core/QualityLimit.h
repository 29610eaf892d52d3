// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include <optional>

namespace tamers2 {

// The lab's quality limits: a lower and an upper bound per measured
// quantity (a column of F fields), either left open. None by default.
struct QualityLimit
{
    int column = 0; // 1-based field position, as ReportQuantity::column
    std::optional<double> lower;
    std::optional<double> upper;
};

// One setting of a column's limit as the history keeps it: every setting is
// a row of its own, the newest of a column in force (both bounds open: the
// limit taken away), so a lab's server takes them with INSERT alone.
struct QualityLimitSetting
{
    QualityLimit limit;
    qint64 setAtMs = 0; // ms since 1970-01-01 UTC
};

// A lower bound above the upper: no value could be inside.
inline bool LimitCrossed(const QualityLimit &limit)
{
    return limit.lower && limit.upper && *limit.lower > *limit.upper;
}

// The rule "outside as shown" as two thresholds on the unrounded value, for
// a database to compare with: a value is below `lower` exactly when it is
// less than LeastInside(lower), above `upper` exactly when it is greater
// than GreatestInside(upper).
double LeastInside(double lower);
double GreatestInside(double upper);

} // namespace tamers2
