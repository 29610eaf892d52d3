// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVector>

#include <optional>

namespace tamers2 {

// Quality control of an instrument by a control milk: its measured values in
// time order against a reference mean and standard deviation (SD), by the
// Westgard rules. "Beyond" is strictly beyond: a value exactly on a line
// breaks no rule.
enum class WestgardRule {
    Warning12s, // one value beyond 2 SD
    Reject13s,  // one value beyond 3 SD
    Reject22s,  // two in a row beyond 2 SD on the same side
    RejectR4s,  // two in a row, one beyond +2 SD and the other beyond −2 SD
    Reject41s,  // four in a row beyond 1 SD on the same side
    Reject10x,  // ten in a row on the same side of the mean
};

// "1-2s", "1-3s", "2-2s", "R-4s", "4-1s", "10-x".
QString WestgardRuleName(WestgardRule rule);
// Every rule but 1-2s rejects the run.
bool IsRejection(WestgardRule rule);

// Values before this many are too few to compute a reference from.
constexpr int kReferenceValues = 20;

struct ControlReference
{
    double mean = 0;
    double sd = 0;
    bool computed = false; // from the first kReferenceValues values, not given
};

// The mean and sample SD (n − 1) of the first kReferenceValues values;
// nothing when there are fewer, or they are all equal (no SD to chart by).
std::optional<ControlReference> ComputedReference(const QVector<double> &values);

// A rule broken by some values: the indices in the series, ascending. A
// rule of several values broken by overlapping runs of them (three values
// in a row beyond 2 SD on one side, say) is one violation of all of them.
struct WestgardViolation
{
    WestgardRule rule = WestgardRule::Warning12s;
    QVector<int> indices;
};

// The violations of the series against mean and sd (sd > 0), every rule in
// the order of the enumeration at each value: ordered by the value at which
// each was first broken, then by rule.
QVector<WestgardViolation> EvaluateWestgard(const QVector<double> &values, double mean, double sd);

struct ControlCheck
{
    std::optional<ControlReference> reference; // nothing: not evaluated (see ComputedReference)
    QVector<WestgardViolation> violations;
    bool rejected() const; // a rejection rule broken anywhere in the series
    // The last value is part of no rejection: the instrument's last control passed.
    bool lastPassed = false;
};

// The series checked against the given reference (used when its sd > 0),
// else the one computed from its first values.
ControlCheck CheckControls(const QVector<double> &values, const std::optional<ControlReference> &given);

} // namespace tamers2
