// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QStringList>

namespace tamers2 {

// The three ordered parameter-name lists. Positions in them are part of the
// instrument's data formats (indicator slot values, receipt marker codes,
// archive column titles), so their order must never change.

// 12 entries: the items of each external-indicator list.
const QStringList &IndicatorParams();

// 15 entries: the receipt parameter picker. Entry 0 is empty (no parameter),
// the last entry is the receipt end mark.
const QStringList &PrintParams();

// 12 entries: the titles placed over archive columns 2 to 13.
const QStringList &MeasurementColumns();

} // namespace tamers2
