// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/InstrumentIdentity.h"

#include <QSet>
#include <QSqlQuery>
#include <QSysInfo>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "history/core/MeasurementText.h"

#include <algorithm>
#include <map>

namespace tamers2 {

namespace {

// A name the history gave (HistoryInstrumentName of this number and some
// port), not the operator's.
bool givenName(const QString &name, int number)
{
    // arg(number) fills the lowest placeholder, so the text keeps its "%2", the place of the port.
    // The name is then compared with what stands before and after that place.
    const QString pattern = SourceText(TextId::HistoryInstrumentName).arg(number);
    const qsizetype at = pattern.indexOf(QLatin1String("%2"));
    // The port itself is not checked, so the default name for any port matches. The size test
    // keeps the two parts from overlapping: with "ab%2ba" the name "aba" starts and ends right,
    // but has 3 characters where at least 4 are needed. A text without "%2" matches no name.
    return at >= 0 && name.startsWith(pattern.left(at)) && name.endsWith(pattern.mid(at + 2))
           && name.size() >= pattern.size() - 2;
}

} // namespace

QString HostOf(const InstrumentSeen &seen) { return seen.host.isEmpty() ? QSysInfo::machineHostName() : seen.host; }

// Runs in two phases: all pairs are read and grouped first, and only then is a group changed, so
// the joins never alter rows the pair query is still reading. Instruments without a common record
// do not enter the map and stay as they are.
bool InstrumentIdentity::joinSplitInstruments()
{
    // Pairs of one number holding a record in common, the older first.
    QSqlQuery pairs(m_connection.database());
    pairs.setForwardOnly(true);
    // The condition on instrument_id gives each pair once, with the smaller id first, and keeps an
    // instrument from pairing with itself.
    if (!m_sql.run(pairs,
                   QStringLiteral("SELECT DISTINCT a.instrument_id, b.instrument_id FROM record a "
                                  "JOIN record b ON b.field_codes = a.field_codes AND b.bytes = a.bytes "
                                  "AND b.instrument_id > a.instrument_id "
                                  "JOIN instrument ia ON ia.id = a.instrument_id "
                                  "JOIN instrument ib ON ib.id = b.instrument_id WHERE ia.number = ib.number"),
                   {}))
        return false;
    // Joined transitively: each instrument to the oldest of its group.
    std::map<qint64, qint64> oldest;
    // Follows the links down to an id that has none or points to itself. Links lead only to
    // smaller ids, so the walk ends.
    auto rootOf = [&oldest](qint64 id) {
        while (oldest.count(id) != 0 && oldest.at(id) != id)
            id = oldest.at(id);
        return id;
    };
    while (pairs.next()) {
        const qint64 a = rootOf(pairs.value(0).toLongLong());
        const qint64 b = rootOf(pairs.value(1).toLongLong());
        if (a == b)
            continue;
        // Links root to root, so chains of pairs end in one group. With the pairs (1,3) and (2,3),
        // the first sets 3 to 1; the second finds the roots 2 and 1 and sets 2 to 1, which gives
        // the group 1, 2, 3. The assignment must overwrite, because the larger root may already
        // point to itself.
        oldest[std::max(a, b)] = std::min(a, b);
        // The root needs an entry of its own, or the grouping below would miss it and take the
        // next member for the oldest.
        oldest.emplace(std::min(a, b), std::min(a, b));
    }
    // next() returns false at the end and on an error alike, so this has to be asked before the
    // pairs are taken as complete.
    if (!m_sql.rowsEnded(pairs))
        return false;
    std::map<qint64, QVariantList> groups;
    for (const auto &[id, root] : oldest)
        groups[rootOf(id)] << id; // ascending: the oldest first
    for (const auto &[root, members] : groups) {
        // A failure stops at once and leaves the groups already joined to the caller's transaction
        // to undo.
        if (members.size() > 1 && !joinInstruments(members))
            return false;
    }
    return true;
}

// Expects at least two ids in ascending order: the first is the instrument that stays, the rest
// are emptied and deleted. Doubled records go first, then the remaining ones move, then the
// instrument rows are merged.
bool InstrumentIdentity::joinInstruments(const QVariantList &members)
{
    const QString in = Marks(members.size());
    QSqlQuery query(m_connection.database());
    // A record held twice is kept once, as first read.
    const QString twice = QStringLiteral("SELECT r.id FROM record r WHERE r.instrument_id IN (%1) AND EXISTS "
                                         "(SELECT 1 FROM record o WHERE o.instrument_id IN (%1) "
                                         "AND o.field_codes = r.field_codes AND o.bytes = r.bytes AND o.id < r.id)")
                              .arg(in);
    // The ids are bound twice because the subquery holds the list twice. Fields go before records,
    // since the subquery finds them through the record rows that the second statement removes. Of
    // equal records with ids 4, 9 and 12, only 4 has no smaller one and stays.
    if (!m_sql.run(query, QStringLiteral("DELETE FROM field WHERE record_id IN (%1)").arg(twice), members + members)
        || !m_sql.run(query, QStringLiteral("DELETE FROM record WHERE id IN (%1)").arg(twice), members + members))
        return false;

    // A text record showing the cells of an instrument's record of the group
    // is that record, shown twice once joined: the instrument's bytes stay.
    QHash<QString, qint64> texts; // by cells
    // The moments of the text records, a cheap test that spares the second pass from building the
    // cells of records that cannot match.
    QSet<qint64> textMoments;
    bool undatedText = false;
    const QString all = QStringLiteral("SELECT id, field_codes, bytes, measured_at FROM record "
                                       "WHERE instrument_id IN (%1) ORDER BY id")
                            .arg(in);
    query.setForwardOnly(true);
    if (!m_sql.run(query, all, members))
        return false;
    while (query.next()) {
        const ArchiveRecord record{query.value(1).toByteArray(), query.value(2).toByteArray()};
        if (SourceOf(record) != RecordSource::Text)
            continue;
        texts.insert(RecordCells(record).join(QLatin1Char('\t')), query.value(0).toLongLong());
        if (query.value(3).isNull())
            undatedText = true;
        else
            textMoments.insert(query.value(3).toLongLong());
    }
    if (!m_sql.rowsEnded(query))
        return false;
    QVariantList shownTwice;
    if (!texts.isEmpty()) {
        // The query is forward only, so the rows are read a second time by running it again.
        // Without text records the whole pass is skipped.
        if (!m_sql.run(query, all, members))
            return false;
        while (query.next()) {
            // A record without a moment can only match a text record that has none either.
            const bool moment =
                query.value(3).isNull() ? undatedText : textMoments.contains(query.value(3).toLongLong());
            const ArchiveRecord record{query.value(1).toByteArray(), query.value(2).toByteArray()};
            if (!moment || SourceOf(record) == RecordSource::Text)
                continue;
            const auto text = texts.find(RecordCells(record).join(QLatin1Char('\t')));
            if (text == texts.end())
                continue;
            shownTwice << *text;
            // Each text record is used up by one instrument record, so its id is listed for
            // deletion once.
            texts.erase(text);
        }
        if (!m_sql.rowsEnded(query))
            return false;
    }
    // Ends the read before the same query object is used for the deletions.
    query.finish();
    for (const QVariant &id : std::as_const(shownTwice)) {
        if (!m_sql.run(query, QStringLiteral("DELETE FROM field WHERE record_id = ?"), {id})
            || !m_sql.run(query, QStringLiteral("DELETE FROM record WHERE id = ?"), {id}))
            return false;
    }

    // The oldest instrument takes the records, the operator's name (the
    // oldest one given), and where and how it was seen last.
    const QVariantList others = members.mid(1);
    // Comes after both deletions, so the instrument that stays does not receive a record it
    // already holds.
    if (!m_sql.run(
            query,
            QStringLiteral("UPDATE record SET instrument_id = ? WHERE instrument_id IN (%1)").arg(Marks(others.size())),
            QVariantList{members.first()} + others))
        return false;
    if (!m_sql.run(
            query,
            QStringLiteral("SELECT id, name, number, version_text, host, last_port, archive_codes, archive_slots, "
                           "first_seen, last_seen FROM instrument WHERE id IN (%1) ORDER BY id")
                .arg(in),
            members))
        return false;
    QVariantList name, newest;
    QString versionText;
    qint64 firstSeen = 0;
    qint64 lastSeen = 0;
    while (query.next()) {
        // Tests the list, not the name: the first row always sets it. Later rows replace a default
        // name only with one that is not, so of a default, "Lab A" and "Lab B" in id order, "Lab
        // A" stays.
        if (name.isEmpty()
            || (!givenName(query.value(1).toString(), query.value(2).toInt())
                && givenName(name.first().toString(), query.value(2).toInt())))
            name = {query.value(1)};
        const qint64 seen = query.value(9).toLongLong();
        // On equal times the larger id wins, as rows come in id order.
        if (newest.isEmpty() || seen >= lastSeen) {
            // The order must be that of host, last_port, archive_codes and archive_slots in the
            // UPDATE below, which binds this list as a whole.
            newest = {query.value(4), query.value(5), query.value(6), query.value(7)};
            lastSeen = seen;
            // An empty version text does not erase a known one: if id 1 was seen at 100 with "v1"
            // and id 2 at 200 with none, the host and port come from id 2 and "v1" stays.
            if (!query.value(3).toString().isEmpty())
                versionText = query.value(3).toString();
        }
        const qint64 first = query.value(8).toLongLong();
        // Zero stands for no row read yet.
        firstSeen = firstSeen == 0 ? first : std::min(firstSeen, first);
    }
    if (!m_sql.rowsEnded(query))
        return false;
    query.finish();
    // The lists add up to the nine marks in order: name, version text, four values of the newest,
    // the two times and the id. The other instruments are deleted last, when no record points to
    // them any more.
    return m_sql.run(query,
                     QStringLiteral("UPDATE instrument SET name = ?, version_text = ?, host = ?, last_port = ?, "
                                    "archive_codes = ?, archive_slots = ?, first_seen = ?, last_seen = ? WHERE id = ?"),
                     name + QVariantList{versionText} + newest + QVariantList{firstSeen, lastSeen, members.first()})
           && m_sql.run(query, QStringLiteral("DELETE FROM instrument WHERE id IN (%1)").arg(Marks(others.size())),
                        others);
}

std::optional<qint64> InstrumentIdentity::instrumentFor(const InstrumentSeen &seen,
                                                        const QVector<ArchiveRecord> &records, const QString &host,
                                                        const QString &name, const std::optional<ArchiveShape> &shape,
                                                        const std::optional<qint64> &textHolder)
{
    // The instrument that holds one of these records already, newest first.
    QSqlQuery held(m_connection.database());
    // Prepared once and run per record until one is found, so a merge of wholly unknown records
    // runs it for each of them.
    held.prepare(QStringLiteral("SELECT r.instrument_id FROM record r JOIN instrument i ON i.id = r.instrument_id "
                                "WHERE i.number = ? AND r.field_codes = ? AND r.bytes = ? LIMIT 1"));
    for (auto record = records.crbegin(); record != records.crend(); ++record) {
        held.addBindValue(int(seen.number));
        held.addBindValue(record->fieldCodes);
        held.addBindValue(record->bytes);
        if (!held.exec()) {
            // exec() is called here without m_sql, so the failure has to be kept by hand.
            m_connection.fail(held.lastError());
            return std::nullopt;
        }
        if (m_sql.nextRow(held))
            return held.value(0).toLongLong();
        // No row and a failed read both end up here; only the connection's failure tells them
        // apart.
        if (m_connection.failed())
            return std::nullopt;
    }
    // Comes after the search by bytes, so an instrument holding the very same record wins over one
    // holding only a text that looks like it.
    if (textHolder)
        return textHolder;
    QSqlQuery here(m_connection.database());
    if (!m_sql.run(here,
                   QStringLiteral("SELECT id FROM instrument WHERE number = ? AND host = ? AND last_port = ? "
                                  "ORDER BY last_seen DESC, id DESC LIMIT 1"),
                   {int(seen.number), host, seen.port}))
        return std::nullopt;
    if (m_sql.nextRow(here))
        return here.value(0).toLongLong();
    if (m_connection.failed())
        return std::nullopt;

    QSqlQuery added(m_connection.database());
    const qint64 now = NowSeconds();
    // A null QString would be bound as NULL, so a missing version text is stored as an empty one.
    // An unknown archive shape is stored as NULL, with the column's type given. Both times start
    // as the same moment.
    if (!m_sql.run(
            added,
            QStringLiteral("INSERT INTO instrument (name, number, version_text, host, last_port, first_seen, "
                           "last_seen, archive_codes, archive_slots) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                           "RETURNING id"),
            {BoundedName(name.isEmpty() ? SourceText(TextId::HistoryInstrumentName).arg(seen.number).arg(seen.port)
                                        : name),
             int(seen.number), seen.versionText.isNull() ? QStringLiteral("") : seen.versionText, host, seen.port, now,
             now, shape ? QVariant(shape->fieldCodes) : QVariant(QMetaType(QMetaType::QByteArray)),
             shape ? QVariant(shape->recordCount) : QVariant(QMetaType(QMetaType::Int))}))
        return std::nullopt;
    // RETURNING hands the new key back as a row, so a missing row counts as a failure.
    if (!added.next()) {
        m_connection.fail(added.lastError());
        return std::nullopt;
    }
    return added.value(0).toLongLong();
}

// `moments` must run parallel to `records`, as both are read by the same index. The moments first
// narrow the query, then the cells decide.
std::optional<InstrumentIdentity::TextTwins>
InstrumentIdentity::textTwins(quint16 number, const QVector<ArchiveRecord> &records, const QVector<QVariant> &moments)
{
    TextTwins twins;
    std::optional<qint64> first;
    std::optional<qint64> last;
    bool undated = false;
    for (int k = 0; k < records.size(); ++k) {
        if (SourceOf(records.at(k)) == RecordSource::Text)
            continue;
        if (moments.at(k).isNull()) {
            undated = true;
            continue;
        }
        const qint64 moment = moments.at(k).toLongLong();
        first = first ? std::min(*first, moment) : moment;
        last = last ? std::max(*last, moment) : moment;
    }
    // With no record read from an instrument there is nothing to pair: the result is empty, which
    // is not the failure that nullopt reports.
    if (!first && !undated)
        return twins;
    // Same cells mean the same moment: only records of the merge's moments
    // can be twins, a few rows found by the index on the moment.
    QStringList when;
    if (first)
        when << QStringLiteral("r.measured_at BETWEEN ? AND ?");
    if (undated)
        when << QStringLiteral("r.measured_at IS NULL");
    // The parentheses keep the OR below the number's condition; without them undated records of
    // other instrument numbers would pass. Moments 100, 300 and a null one give BETWEEN 100 AND
    // 300 OR IS NULL.
    const QString sql = QStringLiteral("SELECT r.id, r.instrument_id, r.field_codes, r.bytes FROM record r "
                                       "JOIN instrument i ON i.id = r.instrument_id WHERE i.number = ? AND (%1) "
                                       "ORDER BY r.id")
                            .arg(when.join(QStringLiteral(" OR ")));
    // Bound in the order of the marks: the number, then the range when there is one.
    QVariantList values{int(number)};
    if (first)
        values << *first << *last;
    QSqlQuery query(m_connection.database());
    query.setForwardOnly(true);
    if (!m_sql.run(query, sql, values))
        return std::nullopt;
    QHash<QString, TextTwin> texts; // by cells; the first imported of alike ones
    while (query.next()) {
        const ArchiveRecord record{query.value(2).toByteArray(), query.value(3).toByteArray()};
        if (SourceOf(record) != RecordSource::Text)
            continue;
        const QString cells = RecordCells(record).join(QLatin1Char('\t'));
        if (!texts.contains(cells))
            texts.insert(cells, TextTwin{query.value(0).toLongLong(), query.value(1).toLongLong()});
    }
    if (!m_sql.rowsEnded(query))
        return std::nullopt;
    for (int k = 0; k < records.size() && !texts.isEmpty(); ++k) {
        if (SourceOf(records.at(k)) == RecordSource::Text)
            continue;
        const auto found = texts.find(RecordCells(records.at(k)).join(QLatin1Char('\t')));
        if (found == texts.end())
            continue;
        // The key counts text records too: in a merge of one text and two read records, the read
        // ones have the keys 1 and 2.
        twins.byRecord.insert(k, *found);
        twins.holder = found->instrumentId; // the newest record's, as a merge places them
        // Must follow the two uses of the iterator, which erasing makes invalid.
        texts.erase(found);
    }
    return twins;
}

} // namespace tamers2
