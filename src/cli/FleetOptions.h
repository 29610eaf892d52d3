// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "app/FleetJob.h"

#include <vector>

namespace tamers2::cli {

// The instruments a job works on (--devices, given once or more) and how
// its table is given.
struct FleetOptions
{
    std::vector<FleetTarget> targets; // typed, in the order given
    bool fromScan = false;            // "scan": the numbers that answer a scan of the line's port
    bool fromHistory = false;         // "history": the instruments the history knows on this computer
    bool json = false;                // --format json: the table as a JSON array
    QString tableFile;                // --table: the table also as a CSV file

    bool requested() const { return !targets.empty() || fromScan || fromHistory; }
    // True when every instrument named brings its own port (PORT:NUMBERS, or
    // the port the history last met it on), so the job needs neither --port
    // nor --sim.
    bool namesPorts() const;
};

// Adds what one --devices value names to `options`: "scan", "history",
// numbers on the line's port as --sim-device takes them ("1,3,5-9"), or
// PORT:NUMBERS, split at the last colon so that tcp://HOST:PORT:1,3 names
// numbers 1 and 3 behind a network port. An instrument named twice is an
// error. Empty on success, else the usage error.
QString AddFleetDevices(const QString &text, FleetOptions &options);

// The table as lines of TAB-separated cells, a header line first: number,
// port, version code, action, ok or failed, result, clock offset in seconds
// (empty where unknown). Control characters in the cells are escaped.
QStringList FleetTableLines(const std::vector<FleetRow> &rows);
// The same as a JSON array of objects, one a row (clock_offset_s null where unknown).
QByteArray FleetTableJson(const std::vector<FleetRow> &rows);

} // namespace tamers2::cli
