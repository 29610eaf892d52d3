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
    // An option that was not typed leaves value as it was, so the defaults the caller's fields
    // start with survive. Callers that must tell a typed number from a default ask isSet
    // themselves.
    if (!parser.isSet(option))
        return true;
    // The upper limit follows from the type of the field: 65535 for a quint16, 255 for a quint8.
    // Changing a field's type therefore changes what the option accepts and what the message says.
    const unsigned maximum = std::numeric_limits<Number>::max();
    bool ok = false;
    // Parsed at full width and compared before the cast below. Cast first, 70000 would wrap to
    // 4464 in a quint16 and pass as a valid number; a negative text such as -1 already fails in
    // toUInt.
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

// --devices (once or more), --table and the job's --format: empty when they
// fit the command, else the usage error.
QString parseFleet(const QCommandLineParser &parser, const QCommandLineOption &devices, const QCommandLineOption &table,
                   const QCommandLineOption &format, Invocation &call)
{
    // Expects call.command and call.line to be filled in, since the checks below compare the list
    // with the command, the port and --sim. It fills call.fleet directly, so after an error the
    // fleet may be half built, and the caller drops the whole call.
    FleetOptions &fleet = call.fleet;
    // Without --devices the fleet stays as it is and --format is not looked at: there it belongs
    // to history or diff, and ParseCommandLine judges it.
    if (!parser.isSet(devices)) {
        if (parser.isSet(table))
            return QStringLiteral("--table belongs to jobs over --devices");
        return {};
    }
    if (call.command != Command::Info && call.command != Command::Clock && call.command != Command::Write
        && call.command != Command::Restore)
        return QStringLiteral("--devices belongs to info, clock, write and restore");
    // Each use of --devices adds to the same fleet, in the order typed, so several ports can be
    // given one after another. The first list that cannot be read ends the parse.
    for (const QString &value : parser.values(devices)) {
        if (const QString error = AddFleetDevices(value, fleet); !error.isEmpty())
            return error;
    }
    // Asked by name, as the --device option object is not among this function's parameters. The
    // string must match the name declared in ParseCommandLine.
    if (parser.isSet(QStringLiteral("device")))
        return QStringLiteral("--devices names the instruments; --device is not used with it");
    // A target with a port of its own contradicts the one simulated line. With --sim, "1,3" is
    // fine, but "COM3:1" is refused even when the other targets are bare numbers.
    if (call.line.sim && std::any_of(fleet.targets.begin(), fleet.targets.end(), [](const FleetTarget &target) {
            return !target.port.isEmpty();
        }))
        return QStringLiteral("with --sim, --devices takes numbers on the simulated line, not PORT:NUMBERS");
    // A scan has to ask its numbers somewhere, and the word scan carries no port, so the port must
    // come from --port or the simulated line.
    if (fleet.fromScan && call.line.port.isEmpty() && !call.line.sim)
        return QStringLiteral("--devices scan asks the numbers on one port: give --port NAME or --sim");
    // Bare numbers need a common port. Two kinds of list are let through without one: those that
    // name their ports, and history, where each instrument is reached on the port it was last read
    // on.
    if (!fleet.namesPorts() && !fleet.fromHistory && call.line.port.isEmpty() && !call.line.sim)
        return QStringLiteral("--devices with bare numbers needs --port NAME or --sim (or give PORT:NUMBERS)");
    if (parser.isSet(format)) {
        // Compared exactly, so "JSON" in capitals is refused. Without --format the fleet keeps its
        // own default.
        const QString value = parser.value(format);
        if (value != QLatin1String("json") && value != QLatin1String("text"))
            return QStringLiteral("--format of a job over --devices is text or json, not %1").arg(QuoteInput(value));
        fleet.json = value == QLatin1String("json");
    }
    // The value of an option not given is empty, so an empty tableFile means that no CSV file is
    // wanted. That is why a --table typed with an empty name must be refused just below instead of
    // being taken for none.
    fleet.tableFile = parser.value(table);
    if (parser.isSet(table) && fleet.tableFile.isEmpty())
        return QStringLiteral("--table needs a file");
    return {};
}

// Builds a fresh result, so whatever an unfinished parse had put into its Invocation does not
// reach the caller along with the error.
ParsedCommandLine usageError(const QString &message)
{
    ParsedCommandLine result;
    result.status = ParsedCommandLine::UsageError;
    result.error = message;
    return result;
}

// collect's options: --instrument (repeated), --config, the two intervals
// and --for, in that order in `options`. Empty on success, else the usage error.
QString parseCollectOptions(const QCommandLineParser &parser, const QList<QCommandLineOption> &options,
                            CollectOptions &collect)
{
    // The options are found by position: 0 is --instrument, 1 is --config, and 2 to 4 are the
    // three spans. The list the caller builds must keep this order, or one option's text would be
    // read by another's rule.
    for (const QString &text : parser.values(options.at(0))) {
        QString error;
        const auto target = ParseCollectTarget(text, &error);
        if (!target)
            return QStringLiteral("--instrument: ") + error;
        // The same instrument given twice is read once. "ttyUSB0" and "ttyUSB0:0" are equal, since
        // the number is 0 when left out, but the port is compared as text, so "/dev/ttyUSB0"
        // counts as another one.
        if (!collect.instruments.contains(*target))
            collect.instruments << *target;
    }
    collect.configFile = parser.value(options.at(1));
    // value() is empty both for an option left out and for one given an empty text; isSet tells
    // the two apart, and only the second is an error.
    if (parser.isSet(options.at(1)) && collect.configFile.isEmpty())
        return QStringLiteral("--config needs a file");
    // Pointers in the same order as options 2 to 4, so one loop serves all three: index 0 reads
    // option 2 into minIntervalS, index 2 reads option 4 into forS. A new span needs a place in
    // both lists and a higher loop limit.
    std::optional<int> *const seconds[] = {&collect.minIntervalS, &collect.maxIntervalS, &collect.forS};
    for (int index = 0; index < 3; ++index) {
        const QCommandLineOption &option = options.at(index + 2);
        // A span not typed stays without a value, which keeps "not given" apart from any number of
        // seconds.
        if (!parser.isSet(option))
            continue;
        *seconds[index] = ParseIntervalSeconds(parser.value(option));
        // ParseIntervalSeconds gives nothing for a bad text, and that has just been stored. For
        // example 0, -5, 1.5 and 604801 all end here, while 604800 is accepted.
        if (!*seconds[index])
            return QStringLiteral("--%1 must be whole seconds from 1 to 604800, not %2")
                .arg(option.names().constFirst(), QuoteInput(parser.value(option)));
    }
    return QString();
}

} // namespace

// Works in stages that build on each other: declare the options, split the arguments, fill in the
// line and history settings, find the command, let it take its own words, then check the options
// against it. The first fault ends the parse with a usage error. A check may use only what an
// earlier stage has filled in, so moving one can make it compare against defaults.
ParsedCommandLine ParseCommandLine(const QStringList &arguments)
{
    QCommandLineParser parser;
    // Options may stand anywhere, also behind the command and its files, so "info --port COM3" and
    // "--port COM3 info" mean the same.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsOptions);
    // Help and version are plain options here, not Qt's built-in ones, and parse() is used below
    // rather than process(). The parser thus neither prints nor ends the program; the caller gets
    // a status to act on.
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringLiteral("version"));
    // The third argument is what makes an option take a value; those without it are plain
    // switches. The descriptions are empty because UsageText writes the help by hand, so a new
    // option has to be described there too.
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
    // --from and --to serve two purposes: instrument numbers for a scan, dates for the history
    // commands. They are therefore kept as text until the command is known.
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
    const QCommandLineOption instrument(QStringLiteral("instrument"), QString(), QStringLiteral("PORT[:NUMBER]"));
    const QCommandLineOption config(QStringLiteral("config"), QString(), QStringLiteral("FILE"));
    const QCommandLineOption minInterval(QStringLiteral("min-interval"), QString(), QStringLiteral("S"));
    const QCommandLineOption maxInterval(QStringLiteral("max-interval"), QString(), QStringLiteral("S"));
    const QCommandLineOption forSpan(QStringLiteral("for"), QString(), QStringLiteral("S"));
    // The parser knows every option for every command and accepts any mixture of them. Which
    // option belongs to which command is decided by the checks further down, so an option added
    // here without such a check would be silently accepted everywhere.
    parser.addOptions({help,        version,    port,   device,   sim,    simImage,     simVersion, set,
                       versionCode, width,      values, trace,    from,   to,           allPorts,   history,
                       noHistory,   simMeasure, format, noVerify, server, serverTimeout});
    parser.addOption(simDevice);
    // Declared by the report code, which also reads them back through ParseReportOptions below.
    // Without this line the parser would call them unknown.
    parser.addOptions(ReportCommandOptions());
    const QCommandLineOption devices(QStringLiteral("devices"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption table(QStringLiteral("table"), QString(), QStringLiteral("FILE"));
    parser.addOptions({devices, table});
    parser.addOptions({instrument, config, minInterval, maxInterval, forSpan});
    const QCommandLineOption pages(QStringLiteral("pages"), QString(), QStringLiteral("LIST"));
    const QCommandLineOption setClock(QStringLiteral("set-clock"));
    const QCommandLineOption keepBackups(QStringLiteral("keep-backups"), QString(), QStringLiteral("N"));
    parser.addOptions({pages, setClock, keepBackups});

    // Fails on an unknown option or on a missing value. Nothing may be read from the parser before
    // this call.
    if (!parser.parse(arguments)) {
        // Qt's message quotes the option as typed, whatever it holds.
        const QStringList unknown = parser.unknownOptionNames();
        // Only the first unknown name is reported. Other faults, such as an option at the end of
        // the line without its value, have no unknown name and fall through to Qt's own text.
        if (!unknown.isEmpty())
            return usageError(QStringLiteral("unknown option %1").arg(QuoteInput(unknown.constFirst())));
        return usageError(parser.errorText());
    }

    ParsedCommandLine result;
    // Answered before any value or command is looked at, so --help works without a command and
    // beside a wrong --device. An unknown option still fails first, and with both switches given
    // help wins over version.
    if (parser.isSet(help)) {
        result.status = ParsedCommandLine::ShowHelp;
        return result;
    }
    if (parser.isSet(version)) {
        result.status = ParsedCommandLine::ShowVersion;
        return result;
    }

    // References into result, so filling in call and line fills what is returned at the end.
    Invocation &call = result.invocation;
    LineOptions &line = call.line;
    line.port = parser.value(port);
    line.sim = parser.isSet(sim);
    line.simImage = parser.value(simImage);
    line.trace = parser.isSet(trace);
    // Without this check an empty name, as from an unset shell variable in --port "", would look
    // the same as no --port at all.
    if (parser.isSet(port) && line.port.isEmpty())
        return usageError(QStringLiteral("--port needs a port name"));
    // Only names that look like a network address are checked for form. A system port's name
    // passes as it is, since whether it exists shows only when it is opened.
    if (IsNetworkPortName(line.port) && !ParseNetworkPort(line.port))
        return usageError(QStringLiteral("--port %1 is no network port: give tcp://HOST:PORT or rfc2217://HOST:PORT "
                                         "with a port from 1 to 65535")
                              .arg(QuoteInput(line.port)));
    QString numberError;
    // The two reads share one message, and the second is skipped when the first fails, so the
    // message is the one for the option that failed first.
    if (!readNumberOption(parser, device, line.device, &numberError)
        || !readNumberOption(parser, simVersion, line.simVersionCode, &numberError))
        return usageError(numberError);
    if (line.sim && parser.isSet(port))
        return usageError(QStringLiteral("--sim and --port exclude each other"));
    // Refused rather than ignored, so that nobody who forgets --sim takes a real instrument's
    // answer for the simulated one's. The numbers themselves may not have been read yet; only the
    // presence of the options counts here.
    if (!line.sim && (parser.isSet(simImage) || parser.isSet(simVersion) || parser.isSet(simMeasure)))
        return usageError(QStringLiteral("--sim-image, --sim-version-code and --sim-measure need --sim"));
    // The list is parsed only when given; otherwise line.simDevices stays untouched and the
    // simulated instrument has the number of --device.
    if (parser.isSet(simDevice)) {
        if (!line.sim)
            return usageError(QStringLiteral("--sim-device needs --sim"));
        QString listError;
        const auto numbers = sim::ParseDeviceNumbers(parser.value(simDevice), &listError);
        if (!numbers)
            return usageError(QStringLiteral("--sim-device: %1").arg(listError));
        line.simDevices = *numbers;
    }
    // Read through a quint16 of its own, so the limit is 65535 whatever type the field in line
    // has. It starts at 0, which means no new measurements when the option is left out.
    quint16 simMeasurements = 0;
    if (!readNumberOption(parser, simMeasure, simMeasurements, &numberError))
        return usageError(numberError);
    line.simMeasurements = simMeasurements;
    call.history.file = parser.value(history);
    call.history.off = parser.isSet(noHistory);
    call.history.server = parser.value(server);
    // The 0 here only stands for "not given" and is not passed on: the field in call.history is
    // set below only if the option was typed. Otherwise the separate defaults for connecting and
    // for answering stay in force.
    quint16 serverTimeoutS = 0;
    if (!readNumberOption(parser, serverTimeout, serverTimeoutS, &numberError))
        return usageError(numberError);
    // The isSet test is needed because the untouched 0 would fail the comparison and refuse every
    // command line without the option.
    if (parser.isSet(serverTimeout) && serverTimeoutS < 2)
        return usageError(QStringLiteral("--server-timeout must be at least 2 seconds"));
    if (parser.isSet(serverTimeout))
        call.history.serverTimeoutS = serverTimeoutS;
    if (parser.isSet(history) && call.history.file.isEmpty())
        return usageError(QStringLiteral("--history needs a file"));

    // What remains after the options: the command first, then its words and files. Each stage
    // below takes its words off the front, so the later count sees files alone.
    QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usageError(QStringLiteral("no command given"));
    const QString name = words.takeFirst();
    // The row of the command table is kept to the end, as it also tells how many files the command
    // takes and whether it needs an instrument.
    const ToolCommand *row = ToolCommandNamed(name);
    if (!row)
        return usageError(QStringLiteral("unknown command %1").arg(QuoteInput(name)));
    call.command = row->command;

    // For these two the next word names a page and must be taken off before the files are counted:
    // "write receipt a.prn" leaves the single file a.prn.
    if (call.command == Command::Read || call.command == Command::Write) {
        const bool forWrite = call.command == Command::Write;
        // A missing word and an unknown one both give no page and so the same message. The flag
        // matters because the archive can be read but not written.
        const auto page = words.isEmpty() ? std::nullopt : PageForToolWord(words.takeFirst(), forWrite);
        if (!page)
            return usageError(forWrite ? QStringLiteral("write needs receipt or indicators")
                                       : QStringLiteral("read needs receipt, indicators or archive"));
        call.page = *page;
    }
    // Used again further down, where collect has its history locations checked like those of a
    // history command.
    const bool collecting = call.command == Command::Collect;
    if (collecting) {
        if (const QString error =
                parseCollectOptions(parser, {instrument, config, minInterval, maxInterval, forSpan}, call.collect);
            !error.isEmpty())
            return usageError(error);
        // Every collected instrument brings its own port and number, so a single --port or
        // --device would have no clear meaning beside them. The test looks at what was typed, so
        // --device 0 is refused as well.
        if (parser.isSet(port) || parser.isSet(device) || line.sim)
            return usageError(QStringLiteral("collect takes its instruments from --instrument PORT[:NUMBER] or "
                                             "--config FILE, not --port, --device or --sim"));
    } else {
        // The other side of the rule: these options would otherwise be accepted and do nothing.
        // The message names the first one found in this order, not in the order typed.
        for (const QCommandLineOption &option : {instrument, config, minInterval, maxInterval, forSpan}) {
            if (parser.isSet(option))
                return usageError(
                    QStringLiteral("--%1 belongs to the collect command").arg(option.names().constFirst()));
        }
    }
    const bool historyCommand = call.command == Command::History;
    if (historyCommand) {
        // Gives an empty text for an option that was not typed, which is how ParseHistoryWords is
        // told that there is no such date or format.
        const auto raw = [&parser](const QCommandLineOption &option) {
            return parser.isSet(option) ? parser.value(option) : QString();
        };
        // Takes the words after "history", with the dates and the format still as text, and fills
        // in call.history. The action it sets there decides several of the checks that follow.
        const QString error = ParseHistoryWords(words, raw(from), raw(to), raw(format), call.history);
        if (!error.isEmpty())
            return usageError(error);
        // Set only when --device was typed, because line.device alone cannot tell an instrument 0
        // that was asked for from the default 0. Left alone, the records of all instruments are
        // meant.
        if (parser.isSet(device))
            call.history.number = line.device;
        // The history words have been dealt with, so nothing is left to become call.files.
        words.clear();
    } else if (call.command == Command::Diff && parser.isSet(format)) {
        // Anything but "json" first counts as text, and the next test then refuses whatever is not
        // exactly "text".
        call.diffJson = parser.value(format) == QLatin1String("json");
        if (!call.diffJson && parser.value(format) != QLatin1String("text"))
            return usageError(
                QStringLiteral("diff --format takes text or json, not %1").arg(QuoteInput(parser.value(format))));
    } else if (parser.isSet(format) && !parser.isSet(devices)) {
        // Reached only for a command that is neither history nor diff. With --devices the format
        // is left to parseFleet, which allows text and json.
        return usageError(
            QStringLiteral("--format belongs to history export, history report, diff and jobs over --devices"));
    }
    // The action is looked at only for a history command. For any other one call.history.action
    // holds just its default, which must not be taken for a request.
    const auto historyAction = [&](HistoryAction action) { return historyCommand && call.history.action == action; };
    // Told which of the three history actions is running, so it can judge the options that belong
    // to them. It must come after ParseHistoryWords, which settles the action.
    if (const QString error =
            ParseReportOptions(parser, historyAction(HistoryAction::Report), historyAction(HistoryAction::Qc),
                               historyAction(HistoryAction::Limits), call.history.report);
        !error.isEmpty())
        return usageError(error);
    // Needs both parts filled in: the chart comes from ParseReportOptions just above, the format
    // from ParseHistoryWords.
    if (!call.history.report.chart.isEmpty() && call.history.format != HistoryFileFormat::Pdf)
        return usageError(QStringLiteral("--chart belongs to history report --format pdf"));
    // Placed after the command and the line settings, which it checks against, and before the
    // --from and --to checks, which ask whether the fleet comes from a scan.
    if (const QString error = parseFleet(parser, devices, table, format, call); !error.isEmpty())
        return usageError(error);
    // collect writes into the local history and pushes, as history sync does.
    HistoryOptions checked = call.history;
    // Changed on the copy only. The check then treats collect like a sync, while call.history
    // keeps the action it had.
    if (collecting)
        checked.action = HistoryAction::Sync;
    // The second argument is true for the commands whose work is the history itself, and false for
    // the others, which at most add to it on the side.
    if (const QString error = CheckHistoryLocations(checked, historyCommand || collecting); !error.isEmpty())
        return usageError(error);
    // Only the two results of the check are taken over; copying the whole of checked would bring
    // the borrowed Sync action along.
    call.history.location = checked.location;
    call.history.pushTo = checked.pushTo;
    // An exact count: one file too many is refused just like one too few. History commands are
    // left out, as their words were judged by ParseHistoryWords.
    if (!historyCommand && words.size() != row->fileCount)
        return usageError(
            QStringLiteral("%1 takes %2 file argument(s), %3 given").arg(name).arg(row->fileCount).arg(words.size()));
    call.files = words;

    // Reading back is on unless it is switched off, so commands without the option also have
    // verify set to true, and the test below refuses only a --no-verify that was really typed.
    call.verify = !parser.isSet(noVerify);
    const bool writes = call.command == Command::Write || call.command == Command::Restore;
    if (!call.verify && !writes)
        return usageError(QStringLiteral("--no-verify belongs to the write and restore commands"));
    // Checked before the list itself is read, so a wrong command is reported rather than a fault
    // in its page names.
    if ((parser.isSet(pages) || parser.isSet(setClock)) && call.command != Command::Restore)
        return usageError(QStringLiteral("--pages and --set-clock belong to the restore command"));
    call.restoreClock = parser.isSet(setClock);
    // Without --pages the text is empty, the split gives no parts and the loop does not run. An
    // empty restorePages then means every page the file holds. Spaces around a name are dropped,
    // so "receipt, indicators" in quotes works.
    for (const QString &word : parser.value(pages).split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const auto page = PageForToolWord(word.trimmed(), true);
        if (!page)
            return usageError(
                QStringLiteral("--pages takes receipt and indicators, not %1").arg(QuoteInput(word.trimmed())));
        // Keeps the order typed and drops repeats, so "receipt,receipt" writes the page once.
        if (std::find(call.restorePages.begin(), call.restorePages.end(), *page) == call.restorePages.end())
            call.restorePages.push_back(*page);
    }
    // Catches a list without a single name, such as "" or ",". Let through, it would look like no
    // --pages at all and restore every page, the opposite of a narrowed choice.
    if (parser.isSet(pages) && call.restorePages.empty())
        return usageError(QStringLiteral("--pages needs receipt, indicators or both"));
    if (parser.isSet(keepBackups) && !writes)
        return usageError(QStringLiteral("--keep-backups belongs to the write and restore commands"));
    // Starts from the default, so the test for at least 1 passes when the option is left out, and
    // a typed 0 is what it refuses.
    quint16 kept = call.keepBackups;
    if (!readNumberOption(parser, keepBackups, kept, &numberError))
        return usageError(numberError);
    if (kept < 1)
        return usageError(QStringLiteral("--keep-backups must be at least 1"));
    call.keepBackups = kept;
    // As with the history, the number becomes a filter only when it was typed; otherwise the
    // backups of all instruments are listed.
    if (call.command == Command::Backups && parser.isSet(device))
        call.backupsOf = line.device;
    // This is the clock command's --set. The restore command's --set-clock is kept apart, in
    // restoreClock.
    call.setClock = parser.isSet(set);
    if (call.setClock && call.command != Command::Clock)
        return usageError(QStringLiteral("--set belongs to the clock command"));
    // Not to be mixed up with --sim-version-code, which sets the simulated instrument's version;
    // this one is what a receipt template is built for.
    if (parser.isSet(versionCode) && call.command != Command::EncodeReceipt)
        return usageError(QStringLiteral("--version-code belongs to the encode-receipt command"));
    if (!readNumberOption(parser, versionCode, call.versionCode, &numberError))
        return usageError(numberError);
    if ((parser.isSet(width) || parser.isSet(values)) && call.command != Command::Preview)
        return usageError(QStringLiteral("--width and --values belong to the preview command"));
    if (parser.isSet(width)) {
        const QString text = parser.value(width);
        // toInt gives 0 for a text that is no number, and 0 is not among the paper widths.
        // Comparing the text with the number written out again also refuses spellings such as
        // "032" or "+32", which would otherwise pass as 32.
        call.paperWidth = text.toInt();
        if (std::find(kPaperWidths.begin(), kPaperWidths.end(), call.paperWidth) == kPaperWidths.end()
            || text != QString::number(call.paperWidth))
            return usageError(QStringLiteral("--width must be 32, 42 or 48 characters, not \"%1\"").arg(text));
    }
    call.valuesFile = parser.value(values);
    // An empty valuesFile means that the preview uses example values, so an empty name typed by
    // mistake has to be refused here.
    if (parser.isSet(values) && call.valuesFile.isEmpty())
        return usageError(QStringLiteral("--values needs a snapshot file"));
    // Three users are let through: the scan command, the history commands with their dates, and
    // --devices scan, which asks the same range. The last is known only once parseFleet has run.
    if ((parser.isSet(from) || parser.isSet(to) || parser.isSet(allPorts)) && call.command != Command::Scan
        && !historyCommand && !call.fleet.fromScan)
        return usageError(QStringLiteral("--from, --to and --all-ports belong to the scan command"));
    // Skipped for history commands, where the same two options hold dates that would fail as
    // numbers.
    if (!historyCommand
        && (!readNumberOption(parser, from, call.scanFrom, &numberError)
            || !readNumberOption(parser, to, call.scanTo, &numberError)))
        return usageError(numberError);
    // Both ends belong to the range, so equal numbers ask exactly one instrument, while --from 9
    // --to 5 is refused. The test runs on the final values, so a bound left out counts with its
    // default.
    if (call.scanFrom > call.scanTo)
        return usageError(QStringLiteral("--from %1 is above --to %2").arg(call.scanFrom).arg(call.scanTo));
    call.allPorts = parser.isSet(allPorts);
    // Asking every port contradicts naming one, and the simulated line is not among the system's
    // ports.
    if (call.allPorts && (line.sim || parser.isSet(port)))
        return usageError(QStringLiteral("--all-ports excludes --port and --sim"));
    // With --sim, --device numbers the simulated instrument that the scan is to find.
    if (call.command == Command::Scan && parser.isSet(device) && !line.sim)
        return usageError(QStringLiteral("scan asks every number from --from to --to; --device is not used"));
    // The last check, because it depends on all the ways an instrument can be reached: --sim,
    // --port, --all-ports, or ports named inside --devices. needsInstrument gets the whole call
    // and so must see it finished.
    if (row->needsInstrument(call) && !line.sim && line.port.isEmpty() && !call.allPorts && !call.fleet.namesPorts())
        return usageError(QStringLiteral("%1 talks to an instrument: give --port NAME or --sim").arg(name));

    // Reached only when none of the checks above objected, so the caller may use the invocation
    // without repeating them.
    result.status = ParsedCommandLine::Run;
    return result;
}

// The help text is written out by hand and does not come from the declared options. Defaults
// quoted in it, such as 20 backups or the scan's 0..255, are copies of values set elsewhere and
// have to be changed along with them.
QString UsageText()
{
    // The pieces join into one string in which %1, in the lines on encode-receipt, is the one
    // placeholder; arg() at the end puts the end mark there. Any further percent sign followed by
    // a digit would also be read as a placeholder. Descriptions are aligned with spaces, so keep
    // the columns when editing.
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
                          "  --devices LIST          info, clock, write and restore on many instruments, one\n"
                          "                          after the other: numbers on --port (1,3,5-9), PORT:NUMBERS\n"
                          "                          on another port (tcp://HOST:PORT:1,3; give --devices\n"
                          "                          again for each port), scan (the numbers that answer\n"
                          "                          --from..--to on --port) or history (the instruments\n"
                          "                          the history knows, on their last port); prints a\n"
                          "                          table (--format text or json), exit status 1 when\n"
                          "                          any instrument failed\n"
                          "  --table FILE.csv        with --devices: the table also as a CSV file\n"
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
                          "  --keep-backups N        write and restore keep the last N backups of each\n"
                          "                          instrument (default 20)\n"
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
                          "                                  write an indicator file to the instrument, the same.\n"
                          "                                  Every write first keeps what the instrument held\n"
                          "                                  in the range as a backup (read first, about 13 s\n"
                          "                                  for the receipt), in the program's data folder\n"
                          "  restore FILE [--pages receipt,indicators] [--set-clock] [--no-verify]\n"
                          "                                  write the pages of a snapshot (.bin) or a backup\n"
                          "                                  (.prn, .ind) back to the instrument, as write\n"
                          "                                  does (default: every page the file holds); with\n"
                          "                                  --set-clock then set the clock\n"
                          "  backups [--device N]            list the backups kept, newest first: time,\n"
                          "                                  number, port, version code, page, file\n"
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
                          "         [--device N] [--from DATE] [--to DATE] [--chart TITLE]...\n"
                          "                                  per group (default), day, day and group or\n"
                          "                                  instrument: the records' count, each measured\n"
                          "                                  quantity's mean, min, max and SD; the totals;\n"
                          "                                  the records outside the quality limits; pdf:\n"
                          "                                  the chart of one or two quantities (--chart;\n"
                          "                                  the first by default), gaps marked\n"
                          "  history qc --group N [--quantity TITLE --mean M --sd S] [--device N]\n"
                          "         [--from DATE] [--to DATE] [--format pdf FILE]\n"
                          "                                  check the control milk (group N) by the\n"
                          "                                  Westgard rules against M and S, or the mean\n"
                          "                                  and SD of its first 20 values; one line per\n"
                          "                                  violation; exit status 1 on a rejection;\n"
                          "                                  pdf: the charts with their violations\n"
                          "  history limits [--limit TITLE=LOW:HIGH]... [--clear TITLE]...\n"
                          "                                  the lab's quality limits per measured quantity\n"
                          "                                  (a column title; a bound may be left empty):\n"
                          "                                  set, cleared, then listed: title, column,\n"
                          "                                  lower, upper, TAB-separated\n"
                          "  history gaps [--device N] [--from DATE] [--to DATE]\n"
                          "                                  measurements lost between two reads (the ring\n"
                          "                                  wrapped): instrument, number, after, before,\n"
                          "                                  at least how many records, TAB-separated\n"
                          "  history instruments [--format json]\n"
                          "                                  how each instrument has been read: last read,\n"
                          "                                  last failure and why, clock offset, rates\n"
                          "  history new                     move a damaged history aside (kept) and start\n"
                          "                                  a new one\n"
                          "  history push --server ADDRESS   send the server what the local history has not\n"
                          "                                  sent it yet (sync and import do it too when\n"
                          "                                  given --server; a failed push loses nothing:\n"
                          "                                  the records wait for the next one)\n"
                          "                                  Every snapshot and read archive also adds its\n"
                          "                                  records to the history (see --no-history).\n"
                          "  diff A B [--format text|json]   compare two of: a snapshot (.bin), a receipt\n"
                          "                                  (.prn) or indicator (.ind) file, or device\n"
                          "                                  (the instrument, read where the other side\n"
                          "                                  holds memory), page by page; exit status 0\n"
                          "                                  when they agree, 1 when they differ, 2 when\n"
                          "                                  they cannot be compared\n"
                          "  collect [--instrument PORT[:NUMBER]]... [--config FILE]\n"
                          "          [--min-interval S] [--max-interval S] [--for S]\n"
                          "                                  read every instrument as history sync does,\n"
                          "                                  again and again until stopped (or for S\n"
                          "                                  seconds), each well before its ring could\n"
                          "                                  wrap: at a third of the time it takes to fill\n"
                          "                                  it, from 60 s to 3600 s unless given; the\n"
                          "                                  ports in parallel, several numbers on one\n"
                          "                                  port in turn; a network port's number after\n"
                          "                                  its own (tcp://HOST:PORT:NUMBER). FILE holds\n"
                          "                                  \"instrument = PORT[:NUMBER]\" lines, and may\n"
                          "                                  set min-interval, max-interval, history and\n"
                          "                                  server. One line per sync and per failure\n"
                          "\n"
                          "Exit status: 0 success, 1 refused or failed, 2 wrong usage; diff as cmp: 0 the\n"
                          "same, 1 different, 2 trouble.\n")
        .arg(Text(TextId::PrintEndMark));
}

} // namespace tamers2::cli
