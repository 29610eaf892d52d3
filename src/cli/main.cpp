// SPDX-License-Identifier: GPL-3.0-or-later
#include <QCoreApplication>
#include <QGuiApplication>

#include "cli/CommandLine.h"
#include "cli/Console.h"
#include "cli/Dispatch.h"
#include "cli/PlatformConsole.h"
#include "cli/PlatformFonts.h"
#include "cli/PlatformInterrupts.h"

#include <memory>

using namespace tamers2::cli;

namespace {

// The exit status once the command has ended: a command whose output could
// not be written has failed, whatever it did besides.
int finish(const Outcome &outcome)
{
    const bool outputArrived = FinishOutput();
    if (!outcome.ok()) {
        // A status without words (diff's "they differ") says all by itself.
        if (!outcome.error.isEmpty())
            PrintErrorLine(QStringLiteral("tamers2ctl: %1").arg(outcome.error));
        return outcome.exitCode;
    }
    if (!outputArrived) {
        PrintErrorLine(QStringLiteral("tamers2ctl: cannot write to standard output: %1").arg(OutputFailure()));
        return kExitFailed;
    }
    return kExitSuccess;
}

// Whether the command lays out pages (--format pdf): that needs Qt Gui's
// fonts, so a QGuiApplication, on no display at all.
bool laysOutPages(int argc, char *argv[])
{
    for (int k = 1; k < argc; ++k) {
        const QByteArray word(argv[k]);
        if (word == "--format=pdf" || (word == "--format" && k + 1 < argc && QByteArray(argv[k + 1]) == "pdf"))
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char *argv[])
{
    // First of all, and kept until the exit: a Ctrl-C in the first moments
    // or right after a stop must end the tool the clean way, never by the
    // signal's default action.
    platform::CatchStopRequests();
    // Before anything opens a file: a closed standard stream must not lend
    // its number to a file or a port.
    platform::GuardStandardStreams();
    platform::IgnoreFileSizeSignal();
    ShowQtMessages(false);

    std::unique_ptr<QCoreApplication> app;
    if (laysOutPages(argc, argv)) {
        if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        platform::FindSystemFontsForPages();
        app = std::make_unique<QGuiApplication>(argc, argv);
    } else {
        app = std::make_unique<QCoreApplication>(argc, argv);
    }
    QCoreApplication::setApplicationName(QStringLiteral("tamers2ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMERS2_VERSION));

    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments());
    ShowQtMessages(parsed.status == ParsedCommandLine::Run && parsed.invocation.line.trace);
    switch (parsed.status) {
    case ParsedCommandLine::ShowHelp:
        PrintLine(UsageText().trimmed());
        return finish(Outcome::success());
    case ParsedCommandLine::ShowVersion:
        PrintLine(QStringLiteral("tamers2ctl %1").arg(QCoreApplication::applicationVersion()));
        return finish(Outcome::success());
    case ParsedCommandLine::UsageError:
        PrintErrorLine(QStringLiteral("tamers2ctl: %1 (see tamers2ctl --help)").arg(parsed.error));
        return kExitUsage;
    case ParsedCommandLine::Run:
        break;
    }
    return finish(RunInvocation(parsed.invocation));
}
