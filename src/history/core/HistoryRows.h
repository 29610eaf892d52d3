// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QVector>

#include "model/ArchiveRecords.h"

#include <optional>

namespace tamers2 {

// One record of the measurement history as a front end shows or exports it.
struct HistoryRow
{
    qint64 instrumentId = 0;
    QString instrumentName;
    quint16 instrumentNumber = 0;
    ArchiveRecord record;
    std::optional<QDateTime> measuredAt; // RecordMoment of the record, in UTC as the instrument's wall clock
    QDateTime firstRead;                 // when the program first read it, UTC
};

} // namespace tamers2
