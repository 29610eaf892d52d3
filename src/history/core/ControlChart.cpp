// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/ControlChart.h"

#include <algorithm>
#include <array>

namespace tamers2 {

// Checks a control series against the Westgard rules and turns the violations found into point
// marks, time lists and a verdict for each instrument. CheckedChart has to run first: it fills the
// check that MarkOf and LastControls read. Violations name points by their index in the series, so
// reordering or removing points after the check makes the marks and times refer to the wrong
// values.
ControlChart CheckedChart(ControlChart chart, const std::optional<ControlReference> &given)
{
    chart.check = CheckControls(ChartValues(chart), given);
    return chart;
}

QVector<double> ChartValues(const ControlChart &chart)
{
    QVector<double> values;
    values.reserve(chart.points.size());
    for (const ControlPoint &point : chart.points)
        values << point.value;
    return values;
}

PointMark MarkOf(const ControlChart &chart, int index)
{
    PointMark mark = PointMark::None;
    for (const WestgardViolation &violation : chart.check.violations) {
        if (!violation.indices.contains(index))
            continue;
        if (IsRejection(violation.rule))
            return PointMark::Rejection;
        // The search goes on after a warning, as a later violation may hold the same index as a
        // rejection.
        mark = PointMark::Warning;
    }
    return mark;
}

QStringList ViolationTimes(const ControlChart &chart, const WestgardViolation &violation,
                           QString (*timeText)(const QDateTime &))
{
    QStringList times;
    for (const int index : violation.indices) {
        const std::optional<QDateTime> &at = chart.points.at(index).measuredAt;
        // Indices count from 0, so index 2 without a time reads "#3".
        times << (at ? timeText(*at) : QStringLiteral("#%1").arg(index + 1));
    }
    return times;
}

QVector<LastControl> LastControls(const QVector<ControlChart> &charts)
{
    constexpr std::array kRules{WestgardRule::Reject13s, WestgardRule::Reject22s, WestgardRule::RejectR4s,
                                WestgardRule::Reject41s, WestgardRule::Reject10x};
    QVector<LastControl> last;
    // Runs parallel to `last`: broken[k] holds the rules of last[k], so both must grow together.
    QVector<QVector<WestgardRule>> broken;
    for (const ControlChart &chart : charts) {
        if (chart.points.isEmpty())
            continue;
        auto found = std::find_if(last.begin(), last.end(),
                                  [&](const LastControl &one) { return one.instrumentId == chart.instrumentId; });
        if (found == last.end()) {
            // `passed` starts true because each series can only turn it false.
            last << LastControl{chart.instrumentId, chart.instrumentName, chart.instrumentNumber, {}, false, true, {}};
            broken << QVector<WestgardRule>();
            // Appending may move the elements, so the old iterator can't be used.
            found = last.end() - 1;
        }
        QVector<WestgardRule> &rules = broken[found - last.begin()];
        const std::optional<QDateTime> &at = chart.points.constLast().measuredAt;
        if (at && (!found->measuredAt || *at > *found->measuredAt))
            found->measuredAt = at;
        if (!chart.check.reference)
            continue;
        found->checked = true;
        found->passed = found->passed && chart.check.lastPassed;
        const int end = int(chart.points.size()) - 1;
        for (const WestgardViolation &violation : chart.check.violations) {
            if (IsRejection(violation.rule) && violation.indices.contains(end) && !rules.contains(violation.rule))
                rules << violation.rule;
        }
    }
    for (int k = 0; k < last.size(); ++k) {
        // An instrument with no series checked still has the initial true here and must not count
        // as passed.
        last[k].passed = last[k].passed && last[k].checked;
        // Going through kRules fixes the order of the names, whichever quantity broke a rule
        // first.
        for (const WestgardRule rule : kRules) {
            if (broken.at(k).contains(rule))
                last[k].brokenRules << WestgardRuleName(rule);
        }
    }
    return last;
}

} // namespace tamers2
