#include "CommandLine.h"
#include "Console.h"
#include "Dispatch.h"

#include <QCoreApplication>

using namespace tamers2::cli;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tamers2ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMERS2_VERSION));

    const ParsedCommandLine parsed = ParseCommandLine(QCoreApplication::arguments());
    switch (parsed.status) {
    case ParsedCommandLine::ShowHelp:
        PrintLine(UsageText().trimmed());
        return kExitSuccess;
    case ParsedCommandLine::ShowVersion:
        PrintLine(QStringLiteral("tamers2ctl %1").arg(QCoreApplication::applicationVersion()));
        return kExitSuccess;
    case ParsedCommandLine::UsageError:
        PrintErrorLine(QStringLiteral("tamers2ctl: %1 (see tamers2ctl --help)").arg(parsed.error));
        return kExitUsage;
    case ParsedCommandLine::Run:
        break;
    }
    const Outcome outcome = RunInvocation(parsed.invocation);
    if (!outcome.ok())
        PrintErrorLine(QStringLiteral("tamers2ctl: %1").arg(outcome.error));
    return outcome.exitCode;
}
