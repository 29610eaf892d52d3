// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CommandLine.h"

#include <QCommandLineParser>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/PageSpecs.h"

#include "link/NetworkAddress.h"

#include "cli/ReportCommands.h"
#include "cli/ToolCommands.h"
#include "sim/DeviceNumbers.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace tamers2::cli {

namespace {

// Reads a whole-number option into `value` when it is set; false, with the
// message in *error, when its text is no number from 0 to maximum.
template <typename Number>
bool readNumberOption(const QCommandLineParser &parser, const QCommandLineOption &option, Number &value, QString *error)
{
    if (!parser.isSet(option))
        return true;
    const unsigned maximum = std::numeric_limits<Number>::max();
    bool ok = false;
    const uint number = parser.value(option).toUInt(&ok, 10);
    if (!ok || number > maximum) {
        *error = QStringLiteral("--%1 must be a whole number from 0 to %2, not %3")
                     .arg(option.names().constFirst())
                     .arg(maximum)
                     .arg(QuoteInput(parser.value(option)));
        return false;
    }
    value = Number(number);
    return true;
}

ParsedCommandLine usageError(const QString &message)
{
    ParsedCommandLine result;
    result.status = ParsedCommandLine::UsageError;
    result.error = message;
    return result;
}

} // namespace

ParsedCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    const QCommandLineOption port(QStringLiteral("port"), QString(), QStringLiteral("NAME"));
    const QCommandLineOption device(QStringLiteral("device"), QString(), QStringLiteral("N"));
    const QCommandLineOption sim(QStringLiteral("sim"));
    const QCommandLineOption simImage(QStringLiteral("sim-image"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption simDevice(QStringLiteral("sim-device"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption simVersion(QStringLiteral("sim-version-code"), QString(), QStringLiteral("N"));
    const QCommandLineOption set(QStringLiteral("set"));
    const QCommandLineOption versionCode(QStringLiteral("version-code"), QString(), QStringLiteral("V"));
    const QCommandLineOption width(QStringLiteral("width"), QString(), QStringLiteral("N"));
    const QCommandLineOption values(QStringLiteral("values"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption trace(QStringLiteral("trace"));
    const QCommandLineOption from(QStringLiteral("from"), QString(), QStringLiteral("A"));
    const QCommandLineOption to(QStringLiteral("to"), QString(), QStringLiteral("B"));
    const QCommandLineOption allPorts(QStringLiteral("all-ports"));
    const QCommandLineOption noVerify(QStringLiteral("no-verify"));
    const QCommandLineOption history(QStringLiteral("history"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption noHistory(QStringLiteral("no-history"));
    const QCommandLineOption simMeasure(QStringLiteral("sim-measure"), QString(), QStringLiteral("N"));
    const QCommandLineOption format(QStringLiteral("format"), QString(), QStringLiteral("F"));
    const QCommandLineOption server(QStringLiteral("server"), QString(), QStringLiteral("ADDRESS"));
    const QCommandLineOption serverTimeout(QStringLiteral("server-timeout"), QString(), QStringLiteral("S"));
    parser.addOptions({help,        version,    port,   device,   sim,    simImage,     simVersion, set,
                       versionCode, width,      values, trace,    from,   to,           allPorts,   history,
                       noHistory,   simMeasure, format, noVerify, server, serverTimeout});
    parser.addOption(simDevice);
    parser.addOptions(ReportCommandOptions());

    if (!parser.parse(arguments)) {
        // Qt's message quotes the option as typed, whatever it holds.
        const QStringList unknown = parser.unknownOptionNames();
        if (!unknown.isEmpty())
            return usageError(QStringLiteral("unknown option %1").arg(QuoteInput(unknown.constFirst())));
        return usageError(parser.errorText());
    }

    ParsedCommandLine result;
    if (parser.isSet(help)) {
        result.status = ParsedCommandLine::ShowHelp;
        return result;
    }
    if (parser.isSet(version)) {
        result.status = ParsedCommandLine::ShowVersion;
        return result;
    }

    Invocation &call = result.invocation;
    LineOptions &line = call.line;
    line.port = parser.value(port);
    line.sim = parser.isSet(sim);
    line.simImage = parser.value(simImage);
    line.trace = parser.isSet(trace);
    if (parser.isSet(port) && line.port.isEmpty())
        return usageError(QStringLiteral("--port needs a port name"));
    if (IsNetworkPortName(line.port) && !ParseNetworkPort(line.port))
        return usageError(QStringLiteral("--port %1 is no network port: give tcp://HOST:PORT or rfc2217://HOST:PORT "
                                         "with a port from 1 to 65535")
                              .arg(QuoteInput(line.port)));
    QString numberError;
    if (!readNumberOption(parser, device, line.device, &numberError)
        || !readNumberOption(parser, simVersion, line.simVersionCode, &numberError))
        return usageError(numberError);
    if (line.sim && parser.isSet(port))
        return usageError(QStringLiteral("--sim and --port exclude each other"));
    if (!line.sim && (parser.isSet(simImage) || parser.isSet(simVersion) || parser.isSet(simMeasure)))
        return usageError(QStringLiteral("--sim-image, --sim-version-code and --sim-measure need --sim"));
    if (parser.isSet(simDevice)) {
        if (!line.sim)
            return usageError(QStringLiteral("--sim-device needs --sim"));
        QString listError;
        const auto numbers = sim::ParseDeviceNumbers(parser.value(simDevice), &listError);
        if (!numbers)
            return usageError(QStringLiteral("--sim-device: %1").arg(listError));
        line.simDevices = *numbers;
    }
    quint16 simMeasurements = 0;
    if (!readNumberOption(parser, simMeasure, simMeasurements, &numberError))
        return usageError(numberError);
    line.simMeasurements = simMeasurements;
    call.history.file = parser.value(history);
    call.history.off = parser.isSet(noHistory);
    call.history.server = parser.value(server);
    quint16 serverTimeoutS = 0;
    if (!readNumberOption(parser, serverTimeout, serverTimeoutS, &numberError))
        return usageError(numberError);
    if (parser.isSet(serverTimeout) && serverTimeoutS < 2)
        return usageError(QStringLiteral("--server-timeout must be at least 2 seconds"));
    if (parser.isSet(serverTimeout))
        call.history.serverTimeoutS = serverTimeoutS;
    if (parser.isSet(history) && call.history.file.isEmpty())
        return usageError(QStringLiteral("--history needs a file"));

    QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString name = words.takeFirst();
    const ToolCommand *row = ToolCommandNamed(name);
    if (!row)
        return usageError(QStringLiteral("unknown command %1").arg(QuoteInput(name)));
    call.command = row->command;

    if (call.command == Command::Read || call.command == Command::Write) {
        const bool forWrite = call.command == Command::Write;
        const auto page = words.isEmpty() ? std::nullopt : PageForToolWord(words.takeFirst(), forWrite);
        if (!page)
            return usageError(forWrite ? QStringLiteral("write needs receipt or indicators")
                                       : QStringLiteral("read needs receipt, indicators or archive"));
        call.page = *page;
    }
    const bool historyCommand = call.command == Command::History;
    if (historyCommand) {
        const auto raw = [&parser](const QCommandLineOption &option) {
            return parser.isSet(option) ? parser.value(option) : QString();
        };
        const QString error = ParseHistoryWords(words, raw(from), raw(to), raw(format), call.history);
        if (!error.isEmpty())
            return usageError(error);
        if (parser.isSet(device))
            call.history.number = line.device;
        words.clear();
    } else if (parser.isSet(format)) {
        return usageError(QStringLiteral("--format belongs to history export and history report"));
    }
    const auto historyAction = [&](HistoryAction action) { return historyCommand && call.history.action == action; };
    if (const QString error = ParseReportOptions(parser, historyAction(HistoryAction::Report),
                                                 historyAction(HistoryAction::Qc), call.history.report);
        !error.isEmpty())
        return usageError(error);
    if (const QString error = CheckHistoryLocations(call.history, historyCommand); !error.isEmpty())
        return usageError(error);
    if (!historyCommand && words.size() != row->fileCount)
        return usageError(
            QStringLiteral("%1 takes %2 file argument(s), %3 given").arg(name).arg(row->fileCount).arg(words.size()));
    call.files = words;

    call.verify = !parser.isSet(noVerify);
    if (!call.verify && call.command != Command::Write)
        return usageError(QStringLiteral("--no-verify belongs to the write command"));
    call.setClock = parser.isSet(set);
    if (call.setClock && call.command != Command::Clock)
        return usageError(QStringLiteral("--set belongs to the clock command"));
    if (parser.isSet(versionCode) && call.command != Command::EncodeReceipt)
        return usageError(QStringLiteral("--version-code belongs to the encode-receipt command"));
    if (!readNumberOption(parser, versionCode, call.versionCode, &numberError))
        return usageError(numberError);
    if ((parser.isSet(width) || parser.isSet(values)) && call.command != Command::Preview)
        return usageError(QStringLiteral("--width and --values belong to the preview command"));
    if (parser.isSet(width)) {
        const QString text = parser.value(width);
        call.paperWidth = text.toInt();
        if (std::find(kPaperWidths.begin(), kPaperWidths.end(), call.paperWidth) == kPaperWidths.end()
            || text != QString::number(call.paperWidth))
            return usageError(QStringLiteral("--width must be 32, 42 or 48 characters, not \"%1\"").arg(text));
    }
    call.valuesFile = parser.value(values);
    if (parser.isSet(values) && call.valuesFile.isEmpty())
        return usageError(QStringLiteral("--values needs a snapshot file"));
    if ((parser.isSet(from) || parser.isSet(to) || parser.isSet(allPorts)) && call.command != Command::Scan
        && !historyCommand)
        return usageError(QStringLiteral("--from, --to and --all-ports belong to the scan command"));
    if (!historyCommand
        && (!readNumberOption(parser, from, call.scanFrom, &numberError)
            || !readNumberOption(parser, to, call.scanTo, &numberError)))
        return usageError(numberError);
    if (call.scanFrom > call.scanTo)
        return usageError(QStringLiteral("--from %1 is above --to %2").arg(call.scanFrom).arg(call.scanTo));
    call.allPorts = parser.isSet(allPorts);
    if (call.allPorts && (line.sim || parser.isSet(port)))
        return usageError(QStringLiteral("--all-ports excludes --port and --sim"));
    // With --sim, --device numbers the simulated instrument that the scan is to find.
    if (call.command == Command::Scan && parser.isSet(device) && !line.sim)
        return usageError(QStringLiteral("scan asks every number from --from to --to; --device is not used"));
    if (row->needsInstrument(call) && !line.sim && line.port.isEmpty() && !call.allPorts)
        return usageError(QStringLiteral("%1 talks to an instrument: give --port NAME or --sim").arg(name));

    result.status = ParsedCommandLine::Run;
    return result;
}

QString UsageText()
{
    return QStringLiteral("Usage: tamers2ctl [options] COMMAND [ARGUMENTS]\n"
                          "\n"
                          "Service tool for the milk analyser: the configurator's device and file jobs\n"
                          "without the window.\n"
                          "\n"
                          "Options:\n"
                          "  --port NAME             serial port (a name such as ttyUSB0 or COM3, or a path)\n"
                          "                          or network port: tcp://HOST:PORT (socket:// alike) for\n"
                          "                          a raw device server, rfc2217://HOST:PORT for RFC 2217\n"
                          "  --device N              instrument number 0..65535 (default 0)\n"
                          "  --sim                   use a built-in simulated instrument\n"
                          "  --sim-device LIST       the numbers of the simulated instruments, all on one\n"
                          "                          line, each with its own memory: 1,3,5 or 5-9 (default:\n"
                          "                          the number of --device)\n"
                          "  --sim-image FILE        the simulated memory starts from this snapshot file\n"
                          "  --sim-version-code N    version code of the simulated instrument (default 4)\n"
                          "  --sim-measure N         the simulated instrument takes N new measurements\n"
                          "                          at start\n"
                          "  --history FILE          the measurement history (default: history.sqlite in\n"
                          "                          the program's data folder); for history list and\n"
                          "                          export also a server: postgresql://USER@HOST:PORT/DB,\n"
                          "                          postgresql://USER@/DB?host=/SOCKET/FOLDER, with\n"
                          "                          ?sslmode=require or verify-full if wanted (default\n"
                          "                          prefer); the password comes from ~/.pgpass\n"
                          "  --server ADDRESS        the lab's history server (an address as above) that\n"
                          "                          history sync, import and push send new records to\n"
                          "  --server-timeout S      seconds a history server may take to connect or to\n"
                          "                          answer before it counts as not answering (default 10\n"
                          "                          to connect, 30 to answer)\n"
                          "  --no-history            snapshot and read archive keep nothing in the history\n"
                          "  --trace                 trace the line to standard error: port open and\n"
                          "                          close, every frame in hex, the kind of a failure,\n"
                          "                          and Qt's own messages (otherwise dropped)\n"
                          "  -h, --help              show this text\n"
                          "  --version               show the tool's version\n"
                          "\n"
                          "Commands:\n"
                          "  ports                           list the serial ports\n"
                          "  info                            version code, version text and clock\n"
                          "  clock [--set]                   show the instrument clock, or set it from\n"
                          "                                  the computer's clock\n"
                          "  snapshot FILE.bin               save a full snapshot of the instrument memory\n"
                          "  read receipt FILE.prn           save the instrument's receipt template\n"
                          "  read indicators FILE.ind        save the external indicator settings\n"
                          "  read archive FILE.txt           export the measurement archive (tab-separated)\n"
                          "  write receipt FILE.prn [--no-verify]\n"
                          "                                  write a receipt template file to the instrument,\n"
                          "                                  read it back and compare (not with --no-verify)\n"
                          "  write indicators FILE.ind [--no-verify]\n"
                          "                                  write an indicator file to the instrument, the same\n"
                          "  decode IMAGE.bin                print a snapshot file's contents as JSON\n"
                          "  export-archive IMAGE.bin FILE.txt\n"
                          "                                  export the measurement table of a snapshot file\n"
                          "  encode-receipt TEMPLATE.json FILE.prn [--version-code V]\n"
                          "                                  build a receipt template file from JSON\n"
                          "                                  (V defaults to 255, which refuses nothing);\n"
                          "                                  the template is the \"receipt\" object that\n"
                          "                                  decode prints: rows not given become empty\n"
                          "                                  lines up to a row whose param is %1\n"
                          "  preview FILE.prn [--width N] [--values IMAGE.bin]\n"
                          "                                  print the receipt a template file prints,\n"
                          "                                  N characters a line (32, default, for 58 mm\n"
                          "                                  paper; 42 or 48 for 80 mm); values from the\n"
                          "                                  newest measurement in the snapshot file, or\n"
                          "                                  example values without --values\n"
                          "  scan [--from A] [--to B] [--all-ports]\n"
                          "                                  ask instrument numbers A..B (default 0..255)\n"
                          "                                  for their version, one at a time, on the\n"
                          "                                  port (or on every port of the system); one\n"
                          "                                  line per answer: port, number, version code,\n"
                          "                                  version text, TAB-separated; exit status 1\n"
                          "                                  when nothing answered\n"
                          "  history sync                    read the measurements the history lacks: the\n"
                          "                                  archive descriptor, then slot by slot back\n"
                          "                                  from the newest to a record it holds\n"
                          "  history import FILE...          add the archives of snapshot files (.bin) and\n"
                          "                                  the records of measurement tables saved as .txt\n"
                          "                                  or .csv (instrument number from --device, or\n"
                          "                                  from the table where it names several)\n"
                          "  history list [--device N] [--from DATE] [--to DATE]\n"
                          "                                  one TAB-separated line per record: instrument,\n"
                          "                                  number, time of measurement, the fields\n"
                          "  history export FILE [--format csv|txt|json] [--device N] [--from DATE] [--to DATE]\n"
                          "                                  csv: RFC 4180, '.' decimals, ISO 8601 dates;\n"
                          "                                  txt: the measurement table's export\n"
                          "  history report FILE [--by group|day|day-group|instrument] [--format csv|txt|json|pdf]\n"
                          "         [--device N] [--from DATE] [--to DATE]\n"
                          "                                  per group (default), day, day and group or\n"
                          "                                  instrument: the records' count, each measured\n"
                          "                                  quantity's mean, min, max and SD; the totals\n"
                          "  history qc --group N [--quantity TITLE --mean M --sd S] [--device N]\n"
                          "         [--from DATE] [--to DATE]\n"
                          "                                  check the control milk (group N) by the\n"
                          "                                  Westgard rules against M and S, or the mean\n"
                          "                                  and SD of its first 20 values; one line per\n"
                          "                                  violation; exit status 1 on a rejection\n"
                          "  history new                     move a damaged history aside (kept) and start\n"
                          "                                  a new one\n"
                          "  history push --server ADDRESS   send the server what the local history has not\n"
                          "                                  sent it yet (sync and import do it too when\n"
                          "                                  given --server; a failed push loses nothing:\n"
                          "                                  the records wait for the next one)\n"
                          "                                  Every snapshot and read archive also adds its\n"
                          "                                  records to the history (see --no-history).\n"
                          "\n"
                          "Exit status: 0 success, 1 refused or failed, 2 wrong usage.\n")
        .arg(Text(TextId::PrintEndMark));
}

} // namespace tamers2::cli
