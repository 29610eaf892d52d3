// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

#include "model/Backups.h"
#include "model/Page.h"
#include "model/ReceiptPreview.h"

#include "cli/CollectConfig.h"
#include "cli/FleetOptions.h"
#include "cli/HistoryCommands.h"

#include <optional>
#include <vector>

namespace tamers2::cli {

// Where the instrument is: a port, or a simulated instrument started by the tool.
struct LineOptions
{
    QString port;              // --port: system name or path
    quint16 device = 0;        // --device: the instrument number sent in every frame
    bool sim = false;          // --sim
    QString simImage;          // --sim-image: snapshot file the simulated memory starts from
    quint8 simVersionCode = 4; // --sim-version-code
    int simMeasurements = 0;   // --sim-measure: new measurements the simulated instrument takes at start
    bool trace = false;        // --trace: the line's frames to standard error

    // --sim-device: the numbers of the simulated instruments on the line; empty: the one of --device.
    std::vector<quint16> simDevices;
};

// The commands; each has its row in ToolCommands.
enum class Command {
    Ports,
    Info,
    Clock,
    Snapshot,
    Read,
    Write,
    Decode,
    ExportArchive,
    EncodeReceipt,
    Preview,
    Scan,
    History,
    Diff,
    Collect,
    Restore,
    Backups,
};

struct Invocation
{
    LineOptions line;
    Command command = Command::Ports;
    Page page = Page::Print;                   // read and write: the page the word names
    QStringList files;                         // the command's file arguments, in order
    bool setClock = false;                     // clock --set
    quint8 versionCode = 255;                  // encode-receipt --version-code
    int paperWidth = kPaperWidths.front();     // preview --width
    QString valuesFile;                        // preview --values: snapshot whose newest record gives the values
    quint16 scanFrom = 0;                      // scan --from
    quint16 scanTo = 255;                      // scan --to
    bool allPorts = false;                     // scan --all-ports: every port of the system in turn
    HistoryOptions history;                    // history, and --history/--no-history of snapshot and read archive
    bool verify = true;                        // write, restore: read the range back and compare (--no-verify: not)
    bool diffJson = false;                     // diff --format json
    FleetOptions fleet;                        // --devices: info, clock and write on many instruments
    CollectOptions collect;                    // collect
    std::vector<Page> restorePages;            // restore --pages; empty: every page the file holds
    bool restoreClock = false;                 // restore --set-clock
    quint16 keepBackups = kDefaultBackupsKept; // write, restore --keep-backups
    std::optional<quint16> backupsOf;          // backups --device
};

struct ParsedCommandLine
{
    enum Status { Run, ShowHelp, ShowVersion, UsageError };
    Status status = UsageError;
    Invocation invocation;
    QString error; // for UsageError
};

// Parses the arguments (the program name first, as QCoreApplication gives them).
ParsedCommandLine ParseCommandLine(const QStringList &arguments);

// The text --help prints.
QString UsageText();

} // namespace tamers2::cli
