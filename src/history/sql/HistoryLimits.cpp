// SPDX-License-Identifier: GPL-3.0-or-later
// The lab's quality limits in the history, kept as settings: the newest of a
// column in force.
#include <QDateTime>
#include <QVariant>

#include "history/core/SettingRows.h"
#include "history/sql/SqlHistoryStore.h"

#include <algorithm>
#include <map>

namespace tamers2 {

namespace {

// Reads and writes the limits as timed rows of quality_limit, where a change adds rows and updates
// none. limitSettings reads the whole past, qualityLimits reduces it to what is in force, and
// setQualityLimits compares against that to write only the differences. acceptLimits takes in rows
// that already carry their times. A missing bound is NULL in the table.
QVariant boundValue(const std::optional<double> &bound) { return bound ? QVariant(*bound) : QVariant(); }

std::optional<double> boundOf(const QVariant &value)
{
    return value.isNull() ? std::nullopt : std::optional<double>(value.toDouble());
}

bool sameBounds(const QualityLimit &a, const QualityLimit &b) { return a.lower == b.lower && a.upper == b.upper; }

} // namespace

// Gives the rows oldest first. qualityLimits depends on this order: it passes the limits on
// without their times, so their place in the list is all that shows which is newer.
std::optional<QVector<QualityLimitSetting>> SqlHistoryStore::limitSettings()
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection->database());
    if (!m_sql.run(query,
                   QStringLiteral("SELECT position, lower_bound, upper_bound, set_at FROM quality_limit "
                                  "ORDER BY set_at, position"),
                   {}))
        return std::nullopt;
    QVector<QualityLimitSetting> all;
    while (m_sql.nextRow(query))
        all << QualityLimitSetting{{query.value(0).toInt(), boundOf(query.value(1)), boundOf(query.value(2))},
                                   query.value(3).toLongLong()};
    if (m_connection->failed())
        return std::nullopt;
    return all;
}

std::optional<QVector<QualityLimit>> SqlHistoryStore::qualityLimits()
{
    const auto all = limitSettings();
    if (!all)
        return std::nullopt;
    QVector<QualityLimit> limits;
    for (const QualityLimitSetting &one : *all)
        limits << one.limit;
    // A row with neither bound is how setQualityLimits records a removal; the second function
    // tells such rows from real limits.
    return NewestInForce(
        limits, [](const QualityLimit &one) { return one.column; },
        [](const QualityLimit &one) { return one.lower || one.upper; });
}

// Takes `limits` as the complete wanted set: a column in force but absent from it is withdrawn by
// a row without bounds.
bool SqlHistoryStore::setQualityLimits(const QVector<QualityLimit> &limits)
{
    const auto inForce = qualityLimits();
    if (!inForce)
        return false;
    QVector<QualityLimit> changed;
    for (const QualityLimit &one : limits) {
        const auto was = LimitOfColumn(*inForce, one.column);
        // With 3 to 5 in force, 3 to 5 again writes nothing and 3 to 6 writes a row. A column with
        // nothing in force is written only if it has a bound.
        if (was ? !sameBounds(*was, one) : (one.lower || one.upper))
            changed << one;
    }
    for (const QualityLimit &one : *inForce) {
        if (!LimitOfColumn(limits, one.column))
            changed << QualityLimit{one.column, std::nullopt, std::nullopt};
    }
    if (changed.isEmpty())
        return true;
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    if (!m_sql.begin())
        return false;
    // One time serves every row of this save, and it is taken inside the transaction that inserts
    // them.
    const std::optional<qint64> at = m_sql.settingTime(QStringLiteral("SELECT MAX(set_at) FROM quality_limit"), {});
    bool ok = at.has_value();
    for (const QualityLimit &one : changed) {
        QSqlQuery insert(m_connection->database());
        // After a first failure `ok` skips the remaining inserts, and it also keeps *at from being
        // read when no time was found.
        ok = ok
             && m_sql.run(insert,
                          QStringLiteral("INSERT INTO quality_limit (position, lower_bound, upper_bound, set_at) "
                                         "VALUES (?, ?, ?, ?)"),
                          {one.column, boundValue(one.lower), boundValue(one.upper), *at});
    }
    // A failed insert skips the commit, and the rollback drops the whole save, so no part of the
    // new set comes into force alone.
    if (!ok || !m_sql.commit()) {
        m_sql.rollback();
        return false;
    }
    return true;
}

bool SqlHistoryStore::acceptLimits(const QVector<QualityLimitSetting> &settings)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QVector<QVariantList> rows;
    for (const QualityLimitSetting &one : settings)
        rows << QVariantList{one.limit.column, boundValue(one.limit.lower), boundValue(one.limit.upper), one.setAtMs};
    // A row that conflicts with one already in the table is skipped without an error, and the
    // stored row stays as it was.
    return m_sql.runEach(QStringLiteral("INSERT INTO quality_limit (position, lower_bound, upper_bound, set_at) "
                                        "VALUES (?, ?, ?, ?) ON CONFLICT DO NOTHING"),
                         rows);
}

} // namespace tamers2
