// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "link/SerialPort.h"

#include "cli/Outcome.h"

#include <functional>
#include <optional>
#include <vector>

namespace tamers2::cli {

class DeviceSession;
class InterruptWatcher;

// One instrument of a job over many: its number and its port; an empty port
// is the line's own (--port, or the simulated one of --sim).
struct FleetTarget
{
    QString port;
    quint16 number = 0;
    bool operator==(const FleetTarget &other) const { return port == other.port && number == other.number; }
};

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

// What a job does to each instrument: the tool's command for one.
struct FleetAction
{
    QString name;                                // as the table says it: "info", "clock --set", ...
    std::function<Outcome(DeviceSession &)> run; // the single-instrument command
    bool writes = false;                         // its row says whether the write was read back and agreed
};

// One row of the job's table.
struct FleetRow
{
    quint16 number = 0;
    QString port;
    quint8 versionCode = 0; // 0: none came
    QString action;
    bool ok = false;
    QString result; // "verified" or "not verified" for a write, else what the command said; or why it failed
    std::optional<qint64> clockOffsetS; // the instrument's clock minus the computer's, before the action;
                                        // nothing where the version reads no clock or the reading failed
};

// Runs the action on each target in turn, each through a session of its own
// on ports made by `ports`. A failure ends that instrument's row, never the
// job; Ctrl-C stops the instrument in progress and leaves the rest undone,
// each row saying so. What a command prints goes into its row's result, not
// to standard output. `starting` (if given) hears of each instrument first.
std::vector<FleetRow> RunFleetJob(const std::vector<FleetTarget> &targets, const FleetAction &action,
                                  SerialPortFactory ports, InterruptWatcher *interrupts,
                                  const std::function<void(int index, const FleetTarget &)> &starting = {});

// The table as lines of TAB-separated cells, a header line first: number,
// port, version code, action, ok or failed, result, clock offset in seconds
// (empty where unknown). Control characters in the cells are escaped.
QStringList FleetTableLines(const std::vector<FleetRow> &rows);
// The same as a JSON array of objects, one a row (clock_offset_s null where unknown).
QByteArray FleetTableJson(const std::vector<FleetRow> &rows);
// The same as a CSV file: RFC 4180, UTF-8, CR LF, a header line first.
QByteArray FleetTableCsv(const std::vector<FleetRow> &rows);

} // namespace tamers2::cli
