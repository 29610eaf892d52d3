// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QSqlQuery>
#include <QVariant>

#include "texts/Quoting.h"

#include "history/core/SettingRows.h"
#include "history/sql/SqlHistoryStore.h"

#include <algorithm>

namespace tamers2 {

namespace {

// A name as kept: bounded, never NULL.
QString keptName(const QString &name)
{
    const QString bounded = BoundedName(name);
    // Qt binds a null QString as SQL NULL, so a null name becomes an empty string, which is not
    // null.
    return bounded.isNull() ? QStringLiteral("") : bounded;
}

} // namespace

std::optional<QVector<RecordGroup>> SqlHistoryStore::groupSettings()
{
    const SqlConnection::Watched watched(*m_connection);
    // Cleared first because the check after the loop would otherwise take an earlier call's
    // failure for one of this query.
    m_connection->setFailure(HistoryFailure::None);
    QSqlQuery query(m_connection->database());
    if (!m_sql.run(query,
                   QStringLiteral("SELECT number, name, control, set_at FROM group_name ORDER BY set_at, number"), {}))
        return std::nullopt;
    QVector<RecordGroup> all;
    while (m_sql.nextRow(query))
        all << RecordGroup{query.value(0).toInt(), query.value(1).toString(), query.value(2).toInt() != 0,
                           query.value(3).toLongLong()};
    // nextRow() gives false at the end of the rows and on an error alike; without this check a
    // broken read would pass for a shorter list.
    if (m_connection->failed())
        return std::nullopt;
    return all;
}

std::optional<QVector<RecordGroup>> SqlHistoryStore::groups()
{
    const auto all = groupSettings();
    if (!all)
        return std::nullopt;
    // A row with an empty name and no control is not in force: setGroups() clears a group by
    // adding such a row, not by deleting the older ones.
    return NewestInForce(
        *all, [](const RecordGroup &one) { return one.number; },
        [](const RecordGroup &one) { return !one.name.isEmpty() || one.control; });
}

bool SqlHistoryStore::setGroup(int number, const QString &name, bool control)
{
    Q_ASSERT(number >= 0 && number <= 255);
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    if (!m_sql.begin())
        return false;
    // Read inside the write transaction, so no other writer can add a later row before the insert.
    // With 5000 as the newest kept and the clock at 4000, the new row gets 5001; with no row for
    // this number, MAX is NULL and the clock alone counts.
    const std::optional<qint64> at =
        m_sql.settingTime(QStringLiteral("SELECT MAX(set_at) FROM group_name WHERE number = ?"), {number});
    QSqlQuery insert(m_connection->database());
    // The order matters: *at is read only once it is known to be set, and a failure of any step,
    // the commit included, ends in the rollback.
    if (!at
        || !m_sql.run(insert,
                      QStringLiteral("INSERT INTO group_name (number, name, control, set_at) VALUES (?, ?, ?, ?)"),
                      {number, keptName(name), control ? 1 : 0, *at})
        || !m_sql.commit()) {
        m_sql.rollback();
        return false;
    }
    return true;
}

// Writes only the differences from the groups in force. Each setGroup() commits by itself, so
// after a failure the changes already made stay.
bool SqlHistoryStore::setGroups(const QVector<RecordGroup> &wanted)
{
    const auto inForce = groups();
    if (!inForce)
        return false;
    for (const RecordGroup &one : wanted) {
        const auto was = std::find_if(inForce->cbegin(), inForce->cend(),
                                      [&one](const RecordGroup &g) { return g.number == one.number; });
        // Compared as it would be kept: a name that gets bounded would otherwise differ on every
        // call and add a row each time. A group not in force equals an empty name without control,
        // so nothing is written for it.
        const bool same = was != inForce->cend() ? was->name == keptName(one.name) && was->control == one.control
                                                 : keptName(one.name).isEmpty() && !one.control;
        if (!same && !setGroup(one.number, one.name, one.control))
            return false;
    }
    for (const RecordGroup &one : *inForce) {
        const bool kept = std::any_of(wanted.cbegin(), wanted.cend(),
                                      [&one](const RecordGroup &g) { return g.number == one.number; });
        if (!kept && !setGroup(one.number, QString(), false))
            return false;
    }
    return true;
}

bool SqlHistoryStore::acceptGroups(const QVector<RecordGroup> &settings)
{
    const SqlConnection::Watched watched(*m_connection);
    m_connection->setFailure(HistoryFailure::None);
    QVector<QVariantList> rows;
    for (const RecordGroup &one : settings)
        rows << QVariantList{one.number, keptName(one.name), one.control ? 1 : 0, one.setAtMs};
    // Unlike setGroup(), this keeps the times given; a row that clashes with a kept one on a
    // unique key is skipped without failing the others.
    return m_sql.runEach(QStringLiteral("INSERT INTO group_name (number, name, control, set_at) VALUES (?, ?, ?, ?) "
                                        "ON CONFLICT DO NOTHING"),
                         rows);
}

} // namespace tamers2
