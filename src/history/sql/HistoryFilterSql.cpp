// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/HistoryFilterSql.h"

namespace tamers2 {

// Turns each part of the filter that is set into one condition and appends its value in
// placeholder order; an empty filter gives an empty string.
QString HistoryFilterConditions(const HistoryFilter &filter, QVariantList &values)
{
    QString sql;
    if (filter.number) {
        sql += QStringLiteral(" AND i.number = ?");
        values << int(*filter.number);
    }
    if (filter.instrumentId) {
        sql += QStringLiteral(" AND r.instrument_id = ?");
        values << *filter.instrumentId;
    }
    // The start is included and the end is not, so adjoining periods share no record. With either
    // one set, records without a measuring time drop out.
    if (filter.from) {
        sql += QStringLiteral(" AND r.measured_at >= ?");
        values << filter.from->toSecsSinceEpoch();
    }
    if (filter.to) {
        sql += QStringLiteral(" AND r.measured_at < ?");
        values << filter.to->toSecsSinceEpoch();
    }
    return sql;
}

} // namespace tamers2
