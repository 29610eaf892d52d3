// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/RecordSeries.h"

#include <QLocale>

#include "model/ArchiveFields.h"
#include "model/ArchiveRecords.h"
#include "model/MeasuredValue.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

// Walks the rows once, skips those that give no finite number at the position, rounds each value
// by formatting it and reading it back, and then orders the points by time.
QVector<ChartPoint> RecordSeries(const QVector<HistoryRow> &rows, int position)
{
    QVector<ChartPoint> points;
    for (int k = 0; k < rows.size(); ++k) {
        const HistoryRow &row = rows.at(k);
        if (!row.measuredAt || position < 1 || position > row.record.fieldCodes.size())
            continue;
        // Every number the column shows, a byte field's as well; not a date or a time.
        const quint8 code = quint8(row.record.fieldCodes.at(position - 1));
        if (code == kArchiveDateCode || code == kArchiveTimeCode)
            continue;
        // The position was checked against the count of field codes above; this index relies on
        // DecodeRecord giving one field per code.
        const RecordField field = DecodeRecord(row.record).at(position - 1);
        if (!field.number || !std::isfinite(*field.number))
            continue;
        points.append({QDateTime(row.measuredAt->date(), row.measuredAt->time()),
                       FormatMeasuredValue(*field.number, QLocale::c()).toDouble(), k});
    }
    // Stable, so records of the same time keep their row order.
    std::stable_sort(points.begin(), points.end(),
                     [](const ChartPoint &a, const ChartPoint &b) { return a.time < b.time; });
    return points;
}

} // namespace tamers2
