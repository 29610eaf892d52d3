// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVector>

#include "history/core/HistoryRows.h"
#include "history/core/QualityLimit.h"

#include <optional>

namespace tamers2 {

// A period's report: the history's records grouped, with the number of
// records of each group and each measured quantity's mean, minimum,
// maximum and standard deviation, and the same over the whole period.

enum class ReportGrouping {
    Group,       // by the group number, the first field "№ гр." where the record has one
    Day,         // by the day measured (the instrument's wall clock)
    DayAndGroup, // by day, then group number within the day
    Instrument,  // by instrument
};

// What a group of the report is. Only the members of its grouping are set;
// a record without a group number or a valid date is in the group whose
// member is empty.
struct ReportKey
{
    std::optional<int> group;
    std::optional<QDate> day;
    std::optional<qint64> instrumentId;
    quint16 instrumentNumber = 0;
    QString name; // the instrument's name when grouped by instrument, the group's the lab gave it; else empty
    friend bool operator==(const ReportKey &a, const ReportKey &b)
    {
        return a.group == b.group && a.day == b.day && a.instrumentId == b.instrumentId;
    }
};

// The group number of a record: its first field when that is a B field
// (the column "№ гр." of the measurement table), else none.
std::optional<int> RecordGroupNumber(const ArchiveRecord &record);

// The key of a row under a grouping, by the same rules as the database's
// report: group number, day of measurement, instrument.
ReportKey ReportKeyOf(const HistoryRow &row, ReportGrouping grouping);

// Groups in the report's order: by day, group number and instrument name
// (then id), a group whose member is empty after the others.
bool ReportKeyBefore(const ReportKey &a, const ReportKey &b);

// The sums the database gives for one quantity over some records: the
// number of values, their sum and sum of squares, least and greatest.
// Records whose field shows "?" bring no value.
struct QuantitySums
{
    qint64 count = 0;
    double sum = 0;
    double sumOfSquares = 0;
    double min = 0;
    double max = 0;

    // Both sets of values together.
    void add(const QuantitySums &other);
    // Nothing without values.
    std::optional<double> mean() const;
    // The sample standard deviation (n − 1), from the sums; nothing below two
    // values. A rounding error that would make the variance negative gives 0.
    std::optional<double> sd() const;
};

// A measured quantity: a column of F fields of the measurement table.
struct ReportQuantity
{
    int column = 0; // 1-based field position, as the table's column
    QString title;  // ReportQuantityTitle(column)
};

// The title of the measured values in a column: the measurement table's
// title for an F field there; an untitled column by its number ("14").
QString ReportQuantityTitle(int column);

// The column whose measured values are titled `title` (ReportQuantityTitle,
// so a column's number as well), or nothing.
std::optional<int> ReportQuantityColumn(const QString &title);

// A measured value outside the lab's quality limit for its column, as the
// report lists it under its group.
enum class LimitSide {
    Below, // under the lower bound
    Above, // over the upper bound
};

struct OutsideValue
{
    QString instrumentName;
    quint16 instrumentNumber = 0;
    std::optional<QDateTime> measuredAt; // as HistoryRow::measuredAt
    std::optional<int> group;            // the record's group number
    int column = 0;                      // the quantity's, as ReportQuantity::column
    double value = 0;
    LimitSide side = LimitSide::Below;
    double bound = 0; // the bound it crossed
};

struct ReportGroup
{
    ReportKey key;
    qint64 count = 0;               // records
    QVector<QuantitySums> quantity; // by index in PeriodReport::quantities
    // Records outside a quality limit: in all, and by quantity (records
    // outside that quantity's limit; empty without limits), then every
    // value outside, in the order measured.
    qint64 outside = 0;
    QVector<qint64> outsideByQuantity;
    QVector<OutsideValue> outsideValues;
};

struct PeriodReport
{
    ReportGrouping grouping = ReportGrouping::Group;
    QVector<ReportQuantity> quantities; // by column
    QVector<ReportGroup> groups;        // in ReportKeyBefore order
    ReportGroup totals;                 // every record of the period; its key is empty, no outsideValues
    QVector<QualityLimit> limits;       // the limits in force, by column; empty: none set
};

// The limit of a column among `limits`, or nothing.
std::optional<QualityLimit> LimitOfColumn(const QVector<QualityLimit> &limits, int column);

// The totals of the groups, from their sums and outside counts: the same as
// over their records.
ReportGroup ReportTotals(const QVector<ReportGroup> &groups, int quantities);

// The text of a group's key: the group number, the day as YYYY-MM-DD, both
// ("2024-03-05 3"), or the instrument's number; empty where the records
// have none.
QString ReportKeyText(const ReportKey &key, ReportGrouping grouping);

enum class ReportFormat {
    Csv,  // RFC 4180, '.' decimals, UTF-8, CR LF; the totals last, keyed "total"
    Text, // the same columns TAB-separated, UTF-8, LF
    Json, // {"by", "groups": [{"key", "name", "count", "outside", "quantities": {title: {count, mean, min, max,
          // sd, outside}}}], "totals", "limits": {title: {lower, upper}}, "outside": [values outside]}
};

// The report as a file. Csv and Text show the values as the measurement
// table does (two decimals, FormatMeasuredValue); Json gives them unrounded,
// null where a group has no value. With limits set, Csv and Text add the
// column "outside" (records outside a limit) and, after an empty line, a
// second table of the values outside: the group's key cells, instrument,
// number, time (ISO 8601), quantity, value, limit ("lower" or "upper") and
// bound.
QByteArray PeriodReportBytes(const PeriodReport &report, ReportFormat format);

} // namespace tamers2
