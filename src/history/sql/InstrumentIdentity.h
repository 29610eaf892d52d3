// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QHash>
#include <QString>
#include <QVariant>
#include <QVector>

#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"

#include "history/core/HistoryValues.h"
#include "history/sql/SqlStatements.h"

#include <optional>

namespace tamers2 {

// The computer that read the instrument: the one named, else this one.
QString HostOf(const InstrumentSeen &seen);

// Which instrument of the history records belong to (see HistoryStore), and
// which text records (imported from a measurement table's text) are records
// read from an instrument shown twice. Every call runs inside the caller's
// transaction; a failed one keeps its failure in the connection.
class InstrumentIdentity
{
public:
    explicit InstrumentIdentity(SqlConnection &connection)
        : m_connection(connection)
        , m_sql(connection)
    {
    }

    // The instrument that holds one of `records` (by number and bytes),
    // else `textHolder` (the instrument holding text twins of them), else
    // the one of this number seen last on `host` and the port, else a new
    // one, which takes `name` (empty: the default from number and port) and
    // the archive shape, when known.
    std::optional<qint64> instrumentFor(const InstrumentSeen &seen, const QVector<ArchiveRecord> &records,
                                        const QString &host, const QString &name,
                                        const std::optional<ArchiveShape> &shape,
                                        const std::optional<qint64> &textHolder = std::nullopt);

    // Text records of instruments with this number that show the same cells
    // as records of `records` read from the instrument (`moments` their
    // measured_at values), each text record taken once; nothing, with the
    // failure kept, when the query fails.
    struct TextTwin
    {
        qint64 recordId = 0;
        qint64 instrumentId = 0;
    };
    struct TextTwins
    {
        QHash<int, TextTwin> byRecord; // by index in `records`
        std::optional<qint64> holder;  // the instrument of the newest twin found
    };
    std::optional<TextTwins> textTwins(quint16 number, const QVector<ArchiveRecord> &records,
                                       const QVector<QVariant> &moments);

    // Instruments of one number holding records in common are one, which
    // an earlier version kept as several: each group is joined into its
    // oldest instrument, every record kept once. Inside the migration's
    // transaction; false, with the failure kept, when a statement fails.
    bool joinSplitInstruments();

private:
    bool joinInstruments(const QVariantList &members);

    SqlConnection &m_connection;
    SqlStatements m_sql;
};

} // namespace tamers2
