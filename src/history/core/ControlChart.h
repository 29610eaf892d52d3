// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

#include "history/core/Westgard.h"

#include <optional>

namespace tamers2 {

// One instrument's values of one quantity of a control milk, in the order
// measured, with their Westgard check: what a Levey–Jennings chart shows and
// what the window, the printed page and the tool list under it.
struct ControlPoint
{
    std::optional<QDateTime> measuredAt; // the instrument's wall clock; nothing when the record has no valid time
    double value = 0;
};

struct ControlChart
{
    int group = 0;     // the control milk's group number
    QString groupName; // the lab's name for it, may be empty
    qint64 instrumentId = 0;
    QString instrumentName;
    quint16 instrumentNumber = 0;
    QString quantity; // the measurement table's column title
    QVector<ControlPoint> points;
    ControlCheck check; // no reference: too few values and none given
};

// The chart of `points` checked by CheckControls against `given` (when its
// sd > 0), else the reference computed from the first values.
ControlChart CheckedChart(ControlChart chart, const std::optional<ControlReference> &given);

// The values of a chart, in order.
QVector<double> ChartValues(const ControlChart &chart);

// Whether the value at `index` is part of a violation; rejection wins over
// the warning when it is part of both.
enum class PointMark { None, Warning, Rejection };
PointMark MarkOf(const ControlChart &chart, int index);

// The times of a violation's records, as `timeText` shows a time; "#N" (the
// value's place in the series, from 1) for a record without one.
QStringList ViolationTimes(const ControlChart &chart, const WestgardViolation &violation,
                           QString (*timeText)(const QDateTime &));

// When an instrument's control milk was last measured and whether that
// control passed: every quantity's series that could be checked ends in a
// value part of no rejection. The rejection rules its last values broke
// are named, in the order of the rules.
struct LastControl
{
    qint64 instrumentId = 0;
    QString instrumentName;
    quint16 instrumentNumber = 0;
    std::optional<QDateTime> measuredAt; // the latest of its series' last values; nothing when none has a time
    bool checked = false;                // some series had a reference
    bool passed = false;
    QStringList brokenRules; // "1-3s", ...
};

// One per instrument, in the order of the charts' instruments.
QVector<LastControl> LastControls(const QVector<ControlChart> &charts);

} // namespace tamers2
