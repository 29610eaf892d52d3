// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/Westgard.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace tamers2 {

namespace {

constexpr std::array<WestgardRule, 6> kRules{WestgardRule::Warning12s, WestgardRule::Reject13s,
                                             WestgardRule::Reject22s,  WestgardRule::RejectR4s,
                                             WestgardRule::Reject41s,  WestgardRule::Reject10x};

// How many values in a row a rule looks at.
int windowOf(WestgardRule rule)
{
    switch (rule) {
    case WestgardRule::Warning12s:
    case WestgardRule::Reject13s:
        return 1;
    case WestgardRule::Reject22s:
    case WestgardRule::RejectR4s:
        return 2;
    case WestgardRule::Reject41s:
        return 4;
    case WestgardRule::Reject10x:
        return 10;
    }
    return 1;
}

// Whether every one of the z values (in SD from the mean) lies beyond
// `limit` on one side: +1 above, −1 below, 0 neither.
int sideBeyond(const double *z, int count, double limit)
{
    const bool above = std::all_of(z, z + count, [limit](double v) { return v > limit; });
    const bool below = std::all_of(z, z + count, [limit](double v) { return v < -limit; });
    return above ? 1 : below ? -1 : 0;
}

// Whether the rule is broken by the `window` z values ending at z; its side
// (for rules of one side; R-4s spans both and gives 2).
int brokenSide(WestgardRule rule, const double *z)
{
    switch (rule) {
    case WestgardRule::Warning12s:
        return sideBeyond(z, 1, 2);
    case WestgardRule::Reject13s:
        return sideBeyond(z, 1, 3);
    case WestgardRule::Reject22s:
        return sideBeyond(z, 2, 2);
    case WestgardRule::RejectR4s:
        return (z[0] > 2 && z[1] < -2) || (z[0] < -2 && z[1] > 2) ? 2 : 0;
    case WestgardRule::Reject41s:
        return sideBeyond(z, 4, 1);
    case WestgardRule::Reject10x:
        return sideBeyond(z, 10, 0);
    }
    return 0;
}

struct Found
{
    WestgardViolation violation;
    int firstBroken = 0; // the value at which it was first broken
    int side = 0;
};

} // namespace

QString WestgardRuleName(WestgardRule rule)
{
    switch (rule) {
    case WestgardRule::Warning12s:
        return QStringLiteral("1-2s");
    case WestgardRule::Reject13s:
        return QStringLiteral("1-3s");
    case WestgardRule::Reject22s:
        return QStringLiteral("2-2s");
    case WestgardRule::RejectR4s:
        return QStringLiteral("R-4s");
    case WestgardRule::Reject41s:
        return QStringLiteral("4-1s");
    case WestgardRule::Reject10x:
        return QStringLiteral("10-x");
    }
    return QString();
}

bool IsRejection(WestgardRule rule) { return rule != WestgardRule::Warning12s; }

std::optional<ControlReference> ComputedReference(const QVector<double> &values)
{
    if (values.size() < kReferenceValues)
        return std::nullopt;
    // Equal values (8.60 twenty times) leave a rounding error for an SD
    // (1e-15), against which the next equal value would break 10-x.
    if (std::all_of(values.cbegin(), values.cbegin() + kReferenceValues,
                    [&values](double value) { return value == values.constFirst(); }))
        return std::nullopt;
    double sum = 0;
    for (int k = 0; k < kReferenceValues; ++k)
        sum += values.at(k);
    const double mean = sum / kReferenceValues;
    double squares = 0;
    for (int k = 0; k < kReferenceValues; ++k)
        squares += (values.at(k) - mean) * (values.at(k) - mean);
    const double sd = std::sqrt(squares / (kReferenceValues - 1));
    if (!(sd > 0))
        return std::nullopt;
    return ControlReference{mean, sd, true};
}

QVector<WestgardViolation> EvaluateWestgard(const QVector<double> &values, double mean, double sd)
{
    QVector<double> z;
    z.reserve(values.size());
    for (const double value : values)
        z << (value - mean) / sd;
    QVector<Found> found;
    for (const WestgardRule rule : kRules) {
        const int window = windowOf(rule);
        std::optional<int> last; // index in `found` of this rule's latest violation
        for (int end = window - 1; end < z.size(); ++end) {
            const int first = end - window + 1;
            const int side = brokenSide(rule, z.constData() + first);
            if (side == 0)
                continue;
            if (last && found.at(*last).side == side && found.at(*last).violation.indices.constLast() >= first) {
                found[*last].violation.indices << end;
                continue;
            }
            Found one{{rule, {}}, end, side};
            for (int k = first; k <= end; ++k)
                one.violation.indices << k;
            found << one;
            last = int(found.size()) - 1;
        }
    }
    // Stable: at one value, the rules keep their order.
    std::stable_sort(found.begin(), found.end(),
                     [](const Found &a, const Found &b) { return a.firstBroken < b.firstBroken; });
    QVector<WestgardViolation> violations;
    for (const Found &one : found)
        violations << one.violation;
    return violations;
}

bool ControlCheck::rejected() const
{
    return std::any_of(violations.cbegin(), violations.cend(),
                       [](const WestgardViolation &v) { return IsRejection(v.rule); });
}

ControlCheck CheckControls(const QVector<double> &values, const std::optional<ControlReference> &given)
{
    ControlCheck check;
    check.reference = given && given->sd > 0 ? given : ComputedReference(values);
    if (!check.reference)
        return check;
    check.violations = EvaluateWestgard(values, check.reference->mean, check.reference->sd);
    const int lastValue = int(values.size()) - 1;
    check.lastPassed =
        !values.isEmpty()
        && std::none_of(check.violations.cbegin(), check.violations.cend(), [lastValue](const WestgardViolation &v) {
               return IsRejection(v.rule) && v.indices.contains(lastValue);
           });
    return check;
}

} // namespace tamers2
