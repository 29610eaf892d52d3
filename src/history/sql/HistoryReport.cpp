// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/HistoryReport.h"

#include <QHash>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "model/ArchiveFields.h"

#include "history/sql/HistoryFilterSql.h"
#include "history/sql/SqlHistoryStore.h"

#include <algorithm>
#include <functional>
#include <map>

namespace tamers2 {

namespace {

// Builds period reports and control series from the history, leaving the grouping, summing and
// limit checks to the database. report() runs one statement for record counts and one for sums per
// quantity, and merges their rows by key. It then reads the limits from the store and has
// tallyOutside add what lies outside them to the same groups. The statements of a report share one
// layout of key columns, so keyAt can read them all. A failure ends the work and is kept in
// m_failure, which report() and controlSeries() clear when they start.
constexpr qint64 kSecondsPerDay = 86400;

// The group number's field: the first, when it is a B field.
const QString kGroupJoin = QStringLiteral(" LEFT JOIN field g ON g.record_id = r.id AND g.position = 1 AND g.code = %1")
                               .arg(int(kArchiveByteCode));

// The key columns every statement selects, in this order, whatever the
// grouping: day, group number, instrument id, name and number (NULL where
// the grouping has no such part), and what it groups by.
struct KeyColumns
{
    QString select;
    QString groupBy;
    bool groupNumber = false; // needs kGroupJoin
};

// Parts a grouping lacks are filled with NULLs cast to the column's type, which keeps the other
// parts at their fixed places. An expression added to one case must be added to all, and
// kKeyColumnCount changed with it.
KeyColumns keyColumns(ReportGrouping grouping)
{
    // Integer division gives whole days since 1970: 176400 / 86400 is 2. A record without a time
    // has a NULL day and so falls into a group of its own.
    const QString day = QStringLiteral("r.measured_at / %1").arg(kSecondsPerDay);
    const QString none = QStringLiteral("CAST(NULL AS BIGINT)");
    const QString noText = QStringLiteral("CAST(NULL AS TEXT)");
    switch (grouping) {
    case ReportGrouping::Group:
        return {QStringList{none, QStringLiteral("g.number"), none, noText, none}.join(QStringLiteral(", ")),
                QStringLiteral("g.number"), true};
    case ReportGrouping::Day:
        return {QStringList{day, none, none, noText, none}.join(QStringLiteral(", ")), day, false};
    case ReportGrouping::DayAndGroup:
        return {QStringList{day, QStringLiteral("g.number"), none, noText, none}.join(QStringLiteral(", ")),
                day + QStringLiteral(", g.number"), true};
    case ReportGrouping::Instrument:
        // The name and number are in the GROUP BY only because they are selected without an
        // aggregate; the id alone already separates the instruments.
        return {QStringList{none, none, QStringLiteral("r.instrument_id"), QStringLiteral("i.name"),
                            QStringLiteral("i.number")}
                    .join(QStringLiteral(", ")),
                QStringLiteral("r.instrument_id, i.name, i.number"), false};
    }
    return {};
}
// A statement's own columns start at this index, right after the key.
constexpr int kKeyColumnCount = 5;

// Leaves a part unset where its column is NULL. The instrument id in column 2 also decides whether
// name and number are read.
ReportKey keyAt(const QSqlQuery &query)
{
    ReportKey key;
    if (!query.value(0).isNull())
        key.day = QDate(1970, 1, 1).addDays(query.value(0).toLongLong());
    if (!query.value(1).isNull())
        key.group = int(query.value(1).toDouble());
    if (!query.value(2).isNull()) {
        key.instrumentId = query.value(2).toLongLong();
        key.name = query.value(3).toString();
        key.instrumentNumber = quint16(query.value(4).toInt());
    }
    return key;
}

const QString kRecords = QStringLiteral(" FROM record r JOIN instrument i ON i.id = r.instrument_id");

// A limit's thresholds on the unrounded value (LeastInside, GreatestInside).
struct Thresholds
{
    QualityLimit limit;
    std::optional<double> least;
    std::optional<double> greatest;
};

// Drops limits with neither bound, which would give outsideFrom an empty pair of brackets as their
// condition. A limit with only an upper bound keeps `least` unset and is checked on that side
// alone.
QVector<Thresholds> thresholdsOf(const QVector<QualityLimit> &limits)
{
    QVector<Thresholds> all;
    for (const QualityLimit &limit : limits) {
        if (!limit.lower && !limit.upper)
            continue;
        all << Thresholds{limit, limit.lower ? std::optional<double>(LeastInside(*limit.lower)) : std::nullopt,
                          limit.upper ? std::optional<double>(GreatestInside(*limit.upper)) : std::nullopt};
    }
    return all;
}

// The F fields `f` of the filter's records that lie outside a limit, the
// record's group number field `g` joined: one condition per limit, its
// column and thresholds bound as values, so the database compares.
QString outsideFrom(const HistoryFilter &filter, const QVector<Thresholds> &limits, QVariantList &values)
{
    // "WHERE 1 = 1" is there so that each filter condition can begin with " AND". The filter's
    // values are appended here, ahead of those of the limits, as their placeholders come first in
    // the text.
    QString sql = kRecords
                  + QStringLiteral(" JOIN field f ON f.record_id = r.id AND f.code = %1").arg(int(kArchiveRealCode))
                  + kGroupJoin + QStringLiteral(" WHERE 1 = 1") + HistoryFilterConditions(filter, values);
    QStringList any;
    for (const Thresholds &one : limits) {
        QStringList crossed;
        // The values must follow the placeholders: column, lower threshold, upper threshold.
        // Column 3 with both bounds gives "(f.position = ? AND (f.number < ? OR f.number > ?))".
        values << one.limit.column;
        if (one.least) {
            crossed << QStringLiteral("f.number < ?");
            values << *one.least;
        }
        if (one.greatest) {
            crossed << QStringLiteral("f.number > ?");
            values << *one.greatest;
        }
        any << QStringLiteral("(f.position = ? AND (%1))").arg(crossed.join(QStringLiteral(" OR ")));
    }
    // `limits` must hold at least one entry, as an empty list would end the statement in "AND ()".
    // The outer brackets keep the ORs from escaping the filter's conditions.
    return sql + QStringLiteral(" AND (%1)").arg(any.join(QStringLiteral(" OR ")));
}

} // namespace

// Counts records and not fields, so a record without any value still counts. The group number is
// joined with a LEFT JOIN, so records without one are counted too, under a key with no group.
QString HistoryReportCountSql(ReportGrouping grouping, const HistoryFilter &filter, QVariantList &values)
{
    const KeyColumns keys = keyColumns(grouping);
    return QStringLiteral("SELECT ") + keys.select + QStringLiteral(", COUNT(*)") + kRecords
           + (keys.groupNumber ? kGroupJoin : QString()) + QStringLiteral(" WHERE 1 = 1")
           + HistoryFilterConditions(filter, values) + QStringLiteral(" GROUP BY ") + keys.groupBy;
}

// Gives one row per key and column. Besides the sum it takes the sum of squares, from which a
// spread can be worked out without reading the single values again. COUNT(f.number) leaves out
// NULL values.
QString HistoryReportValuesSql(ReportGrouping grouping, const HistoryFilter &filter, QVariantList &values)
{
    const KeyColumns keys = keyColumns(grouping);
    return QStringLiteral("SELECT ") + keys.select
           + QStringLiteral(", f.position, COUNT(f.number), SUM(f.number), SUM(f.number * f.number), MIN(f.number), "
                            "MAX(f.number)")
           + kRecords + QStringLiteral(" JOIN field f ON f.record_id = r.id AND f.code = %1").arg(int(kArchiveRealCode))
           + (keys.groupNumber ? kGroupJoin : QString()) + QStringLiteral(" WHERE 1 = 1")
           + HistoryFilterConditions(filter, values) + QStringLiteral(" GROUP BY ") + keys.groupBy
           + QStringLiteral(", f.position");
}

HistoryReport::HistoryReport(SqlHistoryStore &store)
    : m_store(store)
{
}

// Returns nullopt so that a caller returning any optional can write `return fail(query)`.
std::nullopt_t HistoryReport::fail(const QSqlQuery &query)
{
    m_failure = SqlConnection::FailureOf(query.lastError(), m_store.dialect());
    // A query that failed must not leave None behind, or the caller would take the missing result
    // for a success.
    if (m_failure == HistoryFailure::None)
        m_failure = HistoryFailure::Failed;
    return std::nullopt;
}

namespace {

// Prepares, binds and runs; false when any of it fails.
bool runQuery(QSqlQuery &query, const QString &sql, const QVariantList &values)
{
    // The rows are read once from first to last, so the driver need not keep them for going back.
    query.setForwardOnly(true);
    if (!query.prepare(sql))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

// next() returns false after the last row and on an error alike, so each reading loop is followed
// by this check.
bool endedWell(const QSqlQuery &query) { return query.lastError().type() == QSqlError::NoError; }

} // namespace

std::optional<PeriodReport> HistoryReport::report(const HistoryFilter &filter, ReportGrouping grouping)
{
    m_failure = HistoryFailure::None;
    PeriodReport result;
    result.grouping = grouping;
    QVector<ReportGroup> groups;
    // Finds the group of a key or adds an empty one. The reference holds only until the next group
    // is added, as the vector may then move its elements; use it within the same statement.
    auto groupOf = [&groups](const ReportKey &key) -> ReportGroup & {
        auto found = std::find_if(groups.begin(), groups.end(), [&key](const ReportGroup &g) { return g.key == key; });
        if (found != groups.end())
            return *found;
        groups << ReportGroup{key, 0, {}, 0, {}, {}};
        return groups.last();
    };

    QVariantList values;
    QSqlQuery counts(m_store.database());
    // `values` is passed on by reference, so runQuery sees what building the SQL text appended to
    // it, in whatever order the arguments are evaluated.
    if (!runQuery(counts, HistoryReportCountSql(grouping, filter, values), values))
        return fail(counts);
    while (counts.next())
        groupOf(keyAt(counts)).count = counts.value(kKeyColumnCount).toLongLong();
    if (!endedWell(counts))
        return fail(counts);

    // By column: the sums of each group.
    std::map<int, QVector<std::pair<ReportKey, QuantitySums>>> byColumn;
    values.clear();
    QSqlQuery sums(m_store.database());
    if (!runQuery(sums, HistoryReportValuesSql(grouping, filter, values), values))
        return fail(sums);
    while (sums.next()) {
        QuantitySums one;
        one.count = sums.value(kKeyColumnCount + 1).toLongLong();
        // When a column holds nothing but NULLs for this key, its sums are NULL as well; the
        // fields then keep their defaults and are not read as zeros.
        if (one.count > 0) {
            one.sum = sums.value(kKeyColumnCount + 2).toDouble();
            one.sumOfSquares = sums.value(kKeyColumnCount + 3).toDouble();
            one.min = sums.value(kKeyColumnCount + 4).toDouble();
            one.max = sums.value(kKeyColumnCount + 5).toDouble();
        }
        byColumn[sums.value(kKeyColumnCount).toInt()].push_back({keyAt(sums), one});
    }
    if (!endedWell(sums))
        return fail(sums);

    // The lists can be sized only now that the number of columns is known. Later steps index into
    // them, so the groups must exist by this point; the counts make them, as they cover every
    // chosen record, with or without values.
    const int quantities = int(byColumn.size());
    for (ReportGroup &group : groups) {
        group.quantity = QVector<QuantitySums>(quantities);
        group.outsideByQuantity = QVector<qint64>(quantities);
    }
    int index = 0;
    // The map runs in ascending column order, which fixes the index used everywhere in the report:
    // columns 3, 5 and 9 become 0, 1 and 2. A group without values in a column keeps the empty
    // sums set above.
    for (const auto &[column, perGroup] : byColumn) {
        result.quantities << ReportQuantity{column, ReportQuantityTitle(column)};
        for (const auto &[key, one] : perGroup)
            groupOf(key).quantity[index] = one;
        ++index;
    }
    const auto limits = m_store.qualityLimits();
    if (!limits) {
        m_failure = m_store.lastFailure();
        return std::nullopt;
    }
    result.limits = *limits;
    // tallyOutside reads the limits and quantities from `result`, so both must be filled in before
    // this call.
    if (!limits->isEmpty() && !tallyOutside(filter, grouping, result, groupOf))
        return std::nullopt;
    // A group number takes the name the lab gave it.
    if (grouping == ReportGrouping::Group || grouping == ReportGrouping::DayAndGroup) {
        const auto named = m_store.groups();
        if (!named) {
            m_failure = m_store.lastFailure();
            return std::nullopt;
        }
        // Names are filled in after the last use of groupOf, because the keys read from rows carry
        // no name for a group.
        for (ReportGroup &group : groups) {
            for (const RecordGroup &one : *named) {
                if (group.key.group == one.number)
                    group.key.name = one.name;
            }
        }
    }
    std::sort(groups.begin(), groups.end(),
              [](const ReportGroup &a, const ReportGroup &b) { return ReportKeyBefore(a.key, b.key); });
    // The totals are taken before the groups are moved into the result.
    result.totals = ReportTotals(groups, quantities);
    result.groups = std::move(groups);
    return result;
}

// Runs three statements over the same outsideFrom conditions: a count per group and quantity, a
// count of records per group, and the list of values. Each builds its SQL and `values` anew, so
// the list must be cleared in between.
bool HistoryReport::tallyOutside(const HistoryFilter &filter, ReportGrouping grouping, PeriodReport &report,
                                 const std::function<ReportGroup &(const ReportKey &)> &groupOf)
{
    const QVector<Thresholds> limits = thresholdsOf(report.limits);
    const KeyColumns keys = keyColumns(grouping);
    // Leads from a column to its index in outsideByQuantity, in the order report() gave the
    // quantities.
    std::map<int, int> quantityOf; // column to index
    for (int k = 0; k < report.quantities.size(); ++k)
        quantityOf[report.quantities.at(k).column] = k;

    // Per group and quantity: the records outside its limit (a record has
    // one field per position).
    QVariantList values;
    QSqlQuery perQuantity(m_store.database());
    QString sql = QStringLiteral("SELECT ") + keys.select + QStringLiteral(", f.position, COUNT(*)")
                  + outsideFrom(filter, limits, values) + QStringLiteral(" GROUP BY ") + keys.groupBy
                  + QStringLiteral(", f.position");
    if (!runQuery(perQuantity, sql, values)) {
        fail(perQuantity);
        return false;
    }
    while (perQuantity.next()) {
        const auto k = quantityOf.find(perQuantity.value(kKeyColumnCount).toInt());
        if (k != quantityOf.end())
            groupOf(keyAt(perQuantity)).outsideByQuantity[k->second] =
                perQuantity.value(kKeyColumnCount + 1).toLongLong();
    }
    if (!endedWell(perQuantity)) {
        fail(perQuantity);
        return false;
    }

    // Per group: the records outside any limit.
    values.clear();
    // A record outside in two quantities yields two rows, and DISTINCT counts it once. Outside in
    // columns 3 and 5, it adds 1 to each of the two outsideByQuantity counts but only 1 to
    // `outside`.
    QSqlQuery perGroup(m_store.database());
    sql = QStringLiteral("SELECT ") + keys.select + QStringLiteral(", COUNT(DISTINCT r.id)")
          + outsideFrom(filter, limits, values) + QStringLiteral(" GROUP BY ") + keys.groupBy;
    if (!runQuery(perGroup, sql, values)) {
        fail(perGroup);
        return false;
    }
    while (perGroup.next())
        groupOf(keyAt(perGroup)).outside = perGroup.value(kKeyColumnCount).toLongLong();
    if (!endedWell(perGroup)) {
        fail(perGroup);
        return false;
    }

    // Every value outside, in the order measured (those without a time last).
    values.clear();
    QSqlQuery list(m_store.database());
    // There is no GROUP BY here, so each row is a single value and its key columns tell which
    // group it belongs to. The record id and position settle the order of values measured at the
    // same second.
    sql = QStringLiteral("SELECT ") + keys.select
          + QStringLiteral(", i.name, i.number, r.measured_at, g.number, f.position, f.number")
          + outsideFrom(filter, limits, values)
          + QStringLiteral(" ORDER BY r.measured_at IS NULL, r.measured_at, r.id, f.position");
    if (!runQuery(list, sql, values)) {
        fail(list);
        return false;
    }
    while (list.next()) {
        OutsideValue one;
        one.instrumentName = list.value(kKeyColumnCount).toString();
        one.instrumentNumber = quint16(list.value(kKeyColumnCount + 1).toInt());
        if (!list.value(kKeyColumnCount + 2).isNull())
            one.measuredAt = QDateTime::fromSecsSinceEpoch(list.value(kKeyColumnCount + 2).toLongLong(), Qt::UTC);
        if (!list.value(kKeyColumnCount + 3).isNull())
            one.group = int(list.value(kKeyColumnCount + 3).toDouble());
        one.column = list.value(kKeyColumnCount + 4).toInt();
        one.value = list.value(kKeyColumnCount + 5).toDouble();
        const auto limit = std::find_if(limits.cbegin(), limits.cend(),
                                        [&one](const Thresholds &t) { return t.limit.column == one.column; });
        if (limit == limits.cend())
            continue;
        // The statement returns only values that crossed a threshold, so one that is not below
        // must be above. With a limit of 3 to 5, a 2 is Below with bound 3 and a 6 is Above with
        // bound 5.
        const bool below = limit->least && one.value < *limit->least;
        one.side = below ? LimitSide::Below : LimitSide::Above;
        // Reports the bound as the lab set it, not the threshold used for comparing.
        one.bound = below ? *limit->limit.lower : limit->limit.upper.value_or(0);
        // Rows arrive in time order, so appending keeps each group's list in that order as well.
        groupOf(keyAt(list)).outsideValues << one;
    }
    if (!endedWell(list)) {
        fail(list);
        return false;
    }
    return true;
}

// Gives one series per instrument and quantity, with the values in the order of the record ids,
// not of the measuring times. The plain JOIN on the group number leaves out records of other
// groups and those without a number.
std::optional<QVector<ControlSeries>> HistoryReport::controlSeries(const HistoryFilter &filter, int group)
{
    m_failure = HistoryFailure::None;
    // The group comes first because its placeholder stands in the join, ahead of the filter's.
    QVariantList values{group};
    const QString sql =
        QStringLiteral("SELECT r.instrument_id, i.name, i.number, f.position, r.id, r.measured_at, f.number") + kRecords
        + QStringLiteral(" JOIN field g ON g.record_id = r.id AND g.position = 1 AND g.code = %1 AND g.number = ?"
                         " JOIN field f ON f.record_id = r.id AND f.code = %2 WHERE f.number IS NOT NULL")
              .arg(int(kArchiveByteCode))
              .arg(int(kArchiveRealCode))
        + HistoryFilterConditions(filter, values) + QStringLiteral(" ORDER BY r.instrument_id, f.position, r.id");
    QSqlQuery query(m_store.database());
    if (!runQuery(query, sql, values))
        return fail(query);
    QVector<ControlSeries> series;
    while (query.next()) {
        const qint64 instrument = query.value(0).toLongLong();
        const int column = query.value(3).toInt();
        // The ORDER BY keeps the rows of one series together, so comparing with the last series is
        // enough. Instrument and column pairs (1,3), (1,3), (1,4), (2,4) make three series.
        if (series.isEmpty() || series.constLast().instrumentId != instrument
            || series.constLast().quantity.column != column)
            series << ControlSeries{instrument,
                                    query.value(1).toString(),
                                    quint16(query.value(2).toInt()),
                                    ReportQuantity{column, ReportQuantityTitle(column)},
                                    {}};
        ControlValue value;
        value.recordId = query.value(4).toLongLong();
        if (!query.value(5).isNull())
            value.measuredAt = QDateTime::fromSecsSinceEpoch(query.value(5).toLongLong(), Qt::UTC);
        value.value = query.value(6).toDouble();
        series.last().values << value;
    }
    if (!endedWell(query))
        return fail(query);
    return series;
}

QVector<ChartGap> ChartGapsOf(const QVector<HistoryGap> &gaps)
{
    // Local times, as the history table's cells read and its chart draws them.
    const auto wall = [](const std::optional<QDateTime> &at) {
        // Keeps the date and clock reading but drops the time zone: 08:00 UTC becomes 08:00 local
        // time without a shift. A missing end gives an invalid QDateTime, so the gap itself stays
        // in the list.
        return at ? QDateTime(at->date(), at->time()) : QDateTime();
    };
    QVector<ChartGap> marked;
    for (const HistoryGap &gap : gaps)
        marked.append({wall(gap.after), wall(gap.before)});
    return marked;
}

std::optional<PeriodReport> ReportOfHistoryFile(const QString &file, const HistoryFilter &filter,
                                                ReportGrouping grouping, HistoryFailure *failure)
{
    SqlHistoryStore::Options options;
    options.access = SqlHistoryStore::Access::ReadOnly;
    // If the file cannot be opened, OpenSqlite has the reason put in *failure, and the return
    // below leaves it there.
    const auto store = SqlHistoryStore::OpenSqlite(file, failure, options);
    if (!store)
        return std::nullopt;
    // The report works on a reference to the store, so the store has to outlive it; both last
    // until the function returns.
    HistoryReport report(*store);
    auto made = report.report(filter, grouping);
    *failure = report.lastFailure();
    return made;
}

// An empty list means that no limit is in force, while nothing at all means that the file could
// not be opened or read, with the reason in *failure.
std::optional<QVector<QualityLimit>> QualityLimitsOfHistoryFile(const QString &file, HistoryFailure *failure)
{
    SqlHistoryStore::Options options;
    options.access = SqlHistoryStore::Access::ReadOnly;
    const auto store = SqlHistoryStore::OpenSqlite(file, failure, options);
    if (!store)
        return std::nullopt;
    auto limits = store->qualityLimits();
    *failure = store->lastFailure();
    return limits;
}

} // namespace tamers2
