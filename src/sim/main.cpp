// SPDX-License-Identifier: GPL-3.0-or-later
// tamers2-sim: a simulated instrument on a pseudo-terminal. Prints the port
// to open on the first line of its output and serves until SIGINT or SIGTERM.

#include <QCommandLineParser>
#include <QCoreApplication>

#include "model/ImageFiles.h"

#include "sim/DeviceNumbers.h"
#include "sim/Measurements.h"
#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <pthread.h>

using namespace tamers2;
using namespace tamers2::sim;

namespace {

// Runs a simulated instrument from the command line until a stop signal arrives. The options are
// read once into a common SimOptions, which is spread over the numbers of --device; then the --on
// choices change single entries of that list. Meanwhile one memory image is prepared from a
// snapshot, the demonstration image or neither, and goes to the device before serving starts. Bad
// input ends the process through Die with status 2 and a message on stderr, so stdout carries
// nothing but the port name. The stop signals must be blocked before the instrument starts, and
// the port name is printed after that.
[[noreturn]] void Die(const QString &message)
{
    std::fprintf(stderr, "tamers2-sim: %s\n", qPrintable(message));
    std::exit(2);
}

// Also serves options the user left out, as long as they have a default: value() then returns the
// default text. An option without one yields an empty text, which fails here, so callers check
// isSet first. Both bounds are allowed values.
int WholeNumber(const QCommandLineParser &parser, const QString &option, int low, int high)
{
    bool ok = false;
    // On failure toInt returns 0, which often lies within the range: --delay=abc would pass as 0
    // if ok were not tested as well.
    const int value = parser.value(option).toInt(&ok);
    if (!ok || value < low || value > high)
        Die(QStringLiteral("--%1 wants a whole number from %2 to %3, not \"%4\"")
                .arg(option)
                .arg(low)
                .arg(high)
                .arg(parser.value(option)));
    return value;
}

// The options one instrument of a line may have apart from the others.
bool OfOneInstrument(const QCommandLineOption &option)
{
    // An option added in main counts as one of a single instrument unless it is named here. Then
    // --on accepts it, and ReadInstrumentOptions has to read it too.
    static const QStringList lineOptions = {QStringLiteral("image"),   QStringLiteral("demo"),
                                            QStringLiteral("device"),  QStringLiteral("line-baud"),
                                            QStringLiteral("measure"), QStringLiteral("measure-every"),
                                            QStringLiteral("on")};
    return !lineOptions.contains(option.names().constFirst());
}

// Sets in `options` what the parser holds of the options of one instrument;
// what is not given stays as it was.
void ReadInstrumentOptions(const QCommandLineParser &parser, SimOptions &options)
{
    // isSet ignores defaults, and that keeps earlier values alive. With --version-code=7 and --on
    // 5:mute, the second pass over instrument 5 must not put the default 4 back over whatever it
    // holds.
    auto given = [&parser](const char *name) { return parser.isSet(QLatin1String(name)); };
    // The range 0 to 255 makes the cast to quint8 lossless.
    if (given("version-code"))
        options.versionCode = quint8(WholeNumber(parser, QStringLiteral("version-code"), 0, 255));
    if (given("clock")) {
        const QString text = parser.value(QStringLiteral("clock"));
        // A text that does not fit the format, or names an impossible date, gives an invalid
        // QDateTime rather than an error, hence the check that follows.
        options.clockStart = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        if (!options.clockStart.isValid())
            Die(QStringLiteral("--clock wants \"yyyy-MM-dd HH:mm:ss\", not \"%1\"").arg(text));
    }
    SimFaults &faults = options.faults;
    // The flags are combined with "or", so a later pass can switch a fault on but not off: after a
    // common --mute, --on 5:delay=200 leaves instrument 5 mute.
    faults.mute = faults.mute || given("mute");
    faults.wrongEcho = faults.wrongEcho || given("wrong-echo");
    faults.shortReply = faults.shortReply || given("short-reply");
    // Zero is allowed here because k counts steps already done. The options that name a step,
    // stray-byte-after and drop-reply, start from 1.
    if (given("mute-after"))
        faults.muteAfterSteps = WholeNumber(parser, QStringLiteral("mute-after"), 0, 1 << 30);
    faults.wrongWriteEcho = faults.wrongWriteEcho || given("wrong-write-echo");
    if (given("delay"))
        faults.replyDelayMs = WholeNumber(parser, QStringLiteral("delay"), 0, 3600000);
    faults.randomHighNibbles = faults.randomHighNibbles || given("random-high-nibbles");
    if (given("stray-byte-after"))
        faults.strayByteAfterStep = WholeNumber(parser, QStringLiteral("stray-byte-after"), 1, 1 << 30);
    if (given("drop-reply"))
        faults.dropReplyOfStep = WholeNumber(parser, QStringLiteral("drop-reply"), 1, 1 << 30);
    if (given("bad-cell"))
        faults.badCell = WholeNumber(parser, QStringLiteral("bad-cell"), 0, kImageSize - 1);
}

// One --on LIST:OPTION[=VALUE]: the option, read as on the command line, for
// each listed instrument.
void ReadInstrumentChoice(const QString &choice, const QList<QCommandLineOption> &options,
                          std::vector<SimOptions> &instruments)
{
    // Splits at the first colon only, so the colons inside a --clock time stay with the option's
    // value.
    const qsizetype colon = choice.indexOf(QLatin1Char(':'));
    if (colon < 0)
        Die(QStringLiteral("--on wants LIST:OPTION such as 5:mute, not \"%1\"").arg(choice));
    QString error;
    const auto numbers = ParseDeviceNumbers(choice.left(colon), &error);
    if (!numbers)
        Die(QStringLiteral("--on %1: %2").arg(choice, error));

    // This parser knows just the options of one instrument, so --on 5:measure=3 is refused as an
    // unknown option instead of being silently ignored.
    QCommandLineParser parser;
    for (const QCommandLineOption &option : options) {
        if (OfOneInstrument(option))
            parser.addOption(option);
    }
    const QString option = choice.mid(colon + 1);
    // An empty option would leave a bare "--", which the parser takes as the end of the options
    // and accepts without setting anything.
    if (option.isEmpty())
        Die(QStringLiteral("--on %1 names no option").arg(choice));
    // parse() reports failure to the caller, where process() would end the program with its own
    // message. The first list entry stands for the program name and is skipped.
    if (!parser.parse({QCoreApplication::applicationFilePath(), QStringLiteral("--") + option}))
        Die(QStringLiteral("--on %1: %2 (one instrument takes --version-code, --clock and the faults)")
                .arg(choice, parser.errorText()));
    // Choices are applied in the order given, so for a valued option such as delay the last --on
    // for an instrument wins.
    for (const quint16 number : *numbers) {
        const auto instrument = std::find_if(instruments.begin(), instruments.end(),
                                             [number](const SimOptions &o) { return o.deviceNumber == number; });
        if (instrument == instruments.end())
            Die(QStringLiteral("--on %1: instrument %2 is not in --device").arg(choice).arg(number));
        ReadInstrumentOptions(parser, *instrument);
    }
}

} // namespace

int main(int argc, char *argv[])
{
    // Needed before process(), which takes the arguments from it. Its event loop is not run: the
    // main thread waits for signals instead.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamers2-sim"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("A simulated milk-analyser instrument on a pseudo-terminal. The first line of output is "
                       "the port to open (such as /dev/pts/5); it serves until interrupted."));
    parser.addHelpOption();
    // Kept as a list because ReadInstrumentChoice builds its own parser from the same definitions.
    // The last text of an entry, where present, is its default; device, line-baud, measure and
    // measure-every are read without isSet and depend on theirs.
    const QList<QCommandLineOption> options = {
        {QStringLiteral("image"),
         QStringLiteral("Start the memory from a snapshot file (at least 2048 bytes; the rest of memory 0xFF)."),
         QStringLiteral("file")},
        {QStringLiteral("demo"),
         QStringLiteral("Start the memory from the demonstration image: version text, receipt, indicators, archive.")},
        {QStringLiteral("device"),
         QStringLiteral("The instrument number, 0..65535 (default 0), or several on one line, each with its own "
                        "memory, clock and faults: a list such as 1,3,5 or 5-9 (at most 256)."),
         QStringLiteral("list"), QStringLiteral("0")},
        {QStringLiteral("version-code"), QStringLiteral("The version code the instrument reports, 0..255 (default 4)."),
         QStringLiteral("n"), QStringLiteral("4")},
        {QStringLiteral("clock"), QStringLiteral("The instrument clock at start (default: the computer's local time)."),
         QStringLiteral("yyyy-MM-dd HH:mm:ss")},
        {QStringLiteral("line-baud"),
         QStringLiteral(
             "Reply after the line time of request and reply at this bit rate, 11 bits a character (0: at once)."),
         QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("measure"),
         QStringLiteral("Take n new measurements into the archive at start (with --demo or --image)."),
         QStringLiteral("n"), QStringLiteral("0")},
        {QStringLiteral("measure-every"), QStringLiteral("Take a new measurement every s seconds while serving."),
         QStringLiteral("s"), QStringLiteral("0")},
        {QStringLiteral("mute"), QStringLiteral("Fault: never answer anything.")},
        {QStringLiteral("wrong-echo"),
         QStringLiteral("Fault: version and clock replies echo another instrument number.")},
        {QStringLiteral("short-reply"), QStringLiteral("Fault: every reply lacks its last byte.")},
        {QStringLiteral("mute-after"), QStringLiteral("Fault: stop answering anything after k read or write steps."),
         QStringLiteral("k")},
        {QStringLiteral("wrong-write-echo"), QStringLiteral("Fault: write replies differ from the data sent.")},
        {QStringLiteral("delay"), QStringLiteral("Fault: wait this many extra milliseconds before every reply."),
         QStringLiteral("ms"), QStringLiteral("0")},
        {QStringLiteral("random-high-nibbles"), QStringLiteral("Fault: read replies carry random high nibbles.")},
        {QStringLiteral("stray-byte-after"),
         QStringLiteral(
             "Fault: one extra byte follows the reply of read or write step k (from 1), as line noise would add."),
         QStringLiteral("k")},
        {QStringLiteral("drop-reply"),
         QStringLiteral("Fault: the reply to read or write request k (from 1) is lost, once; the step is done."),
         QStringLiteral("k")},
        {QStringLiteral("bad-cell"),
         QStringLiteral("Fault: the memory cell at address a confirms every byte written to it but keeps it with its "
                        "lowest bit flipped."),
         QStringLiteral("a")},
        {QStringLiteral("on"),
         QStringLiteral(
             "For the listed instruments only: an option of one instrument, as in --on 5:mute, "
             "--on 3,4:version-code=3 or --on 5:delay=200 (version code, clock and faults; again for more)."),
         QStringLiteral("list:option")},
    };
    parser.addOptions(options);
    // Handles --help and unknown options itself by printing and exiting, so control returns here
    // only with a parsed command line.
    parser.process(app);
    if (!parser.positionalArguments().isEmpty())
        Die(QStringLiteral("unexpected argument \"%1\"; see --help").arg(parser.positionalArguments().first()));

    QString error;
    const auto numbers = ParseDeviceNumbers(parser.value(QStringLiteral("device")), &error);
    if (!numbers)
        Die(QStringLiteral("--device: %1").arg(error));
    SimOptions common;
    common.lineBaud = WholeNumber(parser, QStringLiteral("line-baud"), 0, 4000000);
    ReadInstrumentOptions(parser, common);
    std::vector<SimOptions> instruments = NumberedInstruments(*numbers, common);
    for (const QString &choice : parser.values(QStringLiteral("on")))
        ReadInstrumentChoice(choice, options, instruments);

    // Both options would fill the same image, so there is no sensible result of giving the two
    // together.
    if (parser.isSet(QStringLiteral("image")) && parser.isSet(QStringLiteral("demo")))
        Die(QStringLiteral("--image and --demo exclude each other"));
    MemoryImage memory{};
    if (parser.isSet(QStringLiteral("demo")))
        memory = MakeDemoImage();
    if (parser.isSet(QStringLiteral("image"))) {
        FileFailure failure;
        if (!LoadSnapshotFile(memory, parser.value(QStringLiteral("image")), &failure))
            Die(FileFailureSentence(failure));
    }

    // The serving thread inherits this mask, so the signals reach sigwait below.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // A blocked signal stays pending until the wait below takes it, so one sent during start-up
    // still leads to an orderly stop.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    TakeMeasurements(memory, WholeNumber(parser, QStringLiteral("measure"), 0, 1 << 20));
    // Read before the instrument starts, so that a bad value ends the program before a port is
    // announced. The upper limit is one day in seconds.
    const int measureEvery = WholeNumber(parser, QStringLiteral("measure-every"), 0, 86400);

    SimInstrument instrument(instruments);
    instrument.device()->setMemory(memory);
    if (!instrument.start(&error))
        Die(error);
    std::printf("%s\n", qPrintable(instrument.portName()));
    // Output to a pipe is buffered in full; without the flush a program waiting for the port name
    // would not see it while the simulator serves.
    std::fflush(stdout);

    if (measureEvery == 0) {
        int signal = 0;
        sigwait(&stopSignals, &signal);
    } else {
        const timespec interval{measureEvery, 0};
        // A signal gives a positive number and ends the loop. A timeout gives -1 with EAGAIN and
        // takes one measurement; another failure, such as EINTR, just waits again for a whole
        // interval.
        while (sigtimedwait(&stopSignals, nullptr, &interval) < 0) {
            if (errno == EAGAIN)
                instrument.device()->takeMeasurements(1);
        }
    }
    instrument.stop();
    return 0;
}
