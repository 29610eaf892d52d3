// SPDX-License-Identifier: GPL-3.0-or-later
// The program's entry: the configurator window, optionally on a built-in
// simulated instrument.

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QTemporaryDir>
#include <QTimer>

#include "texts/Texts.h"

#include "link/PortRoute.h"

#include "sim/DeviceNumbers.h"
#include "sim/SimDevice.h"
#include "sim/SimSerialPort.h"
#include "ui/AboutBox.h"
#include "ui/FolderMemoryDialogs.h"
#include "ui/QtTextsFallback.h"
#include "ui/ScreenshotRun.h"
#include "ui/StoredSettings.h"
#include "ui/TForm1.h"
#include "ui/WidgetDialogs.h"
#include "ui/WindowGeometry.h"
#include "ui/WindowLanguage.h"
#include "ui/WindowLocale.h"
#include "ui/pages/HistoryPage.h"

#include <csignal>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

using namespace tamers2;

namespace {

bool AskedForScreenshots(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--screenshot", 12) == 0)
            return true;
    }
    return false;
}

// --help and --version print and end before any window: they need no display.
bool AskedForTextOnly(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0
            || std::strcmp(argv[i], "--version") == 0 || std::strcmp(argv[i], "-v") == 0)
            return true;
    }
    return false;
}

struct Options
{
    QCommandLineOption sim{QStringLiteral("sim"),
                           QStringLiteral("Work with a built-in simulated instrument, its port selected.")};
    QCommandLineOption simDevice{
        QStringLiteral("sim-device"),
        QStringLiteral("With --sim: the simulated instrument's number, 0..65535 (default 0), or several on one "
                       "line, each with its own memory: a list such as 1,3,5 or 5-9."),
        QStringLiteral("list"), QStringLiteral("0")};
    QCommandLineOption simMeasure{
        QStringLiteral("sim-measure"),
        QStringLiteral("With --sim: the simulated instrument takes n new measurements at start (default 0)."),
        QStringLiteral("n"), QStringLiteral("0")};
    QCommandLineOption simMeasureEvery{
        QStringLiteral("sim-measure-every"),
        QStringLiteral("With --sim: the simulated instrument takes a new measurement every s seconds."),
        QStringLiteral("s"), QStringLiteral("0")};
    QCommandLineOption port{QStringLiteral("port"),
                            QStringLiteral("Add a port to the list and select it: a system name (ttyUSB0, COM3), a "
                                           "path (/dev/pts/5), a Windows device path (\\\\.\\COM12), or a network "
                                           "port (rfc2217://HOST:PORT for a port server speaking RFC 2217, "
                                           "tcp://HOST:PORT for a raw TCP one)."),
                            QStringLiteral("name")};
    QCommandLineOption screenshot{
        QStringLiteral("screenshot"),
        QStringLiteral("Fill every page from a simulated instrument, save a picture of each page, of the receipt "
                       "preview and of the chart into the folder, and exit."),
        QStringLiteral("folder")};
    QCommandLineOption language{
        QStringLiteral("language"),
        QStringLiteral("The window's language for this run: ru (Russian) or en (English); by default the one chosen "
                       "in the window's settings, else the system's."),
        QStringLiteral("ru|en")};
};

void SetUp(QCommandLineParser &parser, const Options &options)
{
    parser.setApplicationDescription(Text(TextId::WindowCaption));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addOptions({options.sim, options.simDevice, options.simMeasure, options.simMeasureEvery, options.port,
                       options.screenshot, options.language});
}

void NameTheApplication()
{
    // Also where StoredSettings keeps what the window remembers: ~/.config/tamers2/, or the registry's
    // Software\tamers2 (portable.ini beside the program in a portable folder).
    QCoreApplication::setOrganizationName(QStringLiteral("tamers2"));
    QCoreApplication::setApplicationName(QStringLiteral("tamers2"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TAMERS2_VERSION));
}

// The demonstration instruments inside the program, all on one line: version
// code 4, each its own copy of the demo memory image, and the real line's pace
// unless pictures are being taken.
std::shared_ptr<sim::SimDevice> MakeSimulator(bool realPace, const std::vector<quint16> &numbers)
{
    sim::SimOptions each;
    each.versionCode = 4;
    each.lineBaud = realPace ? 9600 : 0;
    auto instrument = std::make_shared<sim::SimDevice>(sim::NumberedInstruments(numbers, each));
    instrument->setMemory(sim::MakeDemoImage());
    return instrument;
}

} // namespace

int main(int argc, char **argv)
{
#ifdef SIGXFSZ
    // Under a file size limit (ulimit -f) a save fails and says so, as any
    // failed save does, instead of the system ending the window.
    std::signal(SIGXFSZ, SIG_IGN);
#endif
    const Options options;
    if (AskedForTextOnly(argc, argv)) {
        QCoreApplication app(argc, argv);
        NameTheApplication();
        QCommandLineParser parser;
        SetUp(parser, options);
        parser.process(app); // prints and exits
        return 0;
    }

    const bool screenshots = AskedForScreenshots(argc, argv);
    // Pictures are taken without a display.
    if (screenshots && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    PreferRussianTimeWhereUnset();
    QApplication app(argc, argv);
    NameTheApplication();
    StoredSettings::KeepQtSettingsInPortableFolder();
    QApplication::setWindowIcon(AppIcon());
    QLocale::setDefault(WindowLocale());

    QCommandLineParser parser;
    SetUp(parser, options);
    parser.process(app);
    std::optional<TextLanguage> runLanguage;
    if (parser.isSet(options.language)) {
        runLanguage = LanguageNamed(parser.value(options.language));
        if (!runLanguage) {
            std::fprintf(stderr, "tamers2: --language wants ru or en\n");
            return 2;
        }
    }
    // Pictures show the window as it starts, whatever was remembered.
    StoredSettings settings;
    // Qt's own texts (box buttons, file dialogs) follow the window's.
    WindowTranslations translations;
    const TextLanguage language = RunLanguage(runLanguage, screenshots ? std::nullopt : settings.language());
    if (!translations.install(language))
        std::fprintf(stderr, "tamers2: no translation tamers2_%s.qm in %s; the window stays Russian\n",
                     qPrintable(LanguageCode(language)), qPrintable(TranslationFolders().join(QStringLiteral(", "))));
    QString numbersError;
    const auto simNumbers = sim::ParseDeviceNumbers(parser.value(options.simDevice), &numbersError);
    if (!simNumbers) {
        std::fprintf(stderr, "tamers2: --sim-device: %s\n", qPrintable(numbersError));
        return 2;
    }
    bool measureOk = false;
    bool everyOk = false;
    const uint simMeasure = parser.value(options.simMeasure).toUInt(&measureOk, 10);
    const uint simMeasureEvery = parser.value(options.simMeasureEvery).toUInt(&everyOk, 10);
    if (!measureOk || !everyOk || simMeasure > 100000 || simMeasureEvery > 86400) {
        std::fprintf(stderr, "tamers2: --sim-measure wants 0..100000 measurements and --sim-measure-every "
                             "0..86400 seconds\n");
        return 2;
    }

    WidgetDialogs widgetDialogs;
    FolderMemoryDialogs dialogs(widgetDialogs, settings);
    TForm1 form(&dialogs);
    // Pictures keep the operator's measurement history out of it; an
    // ordinary start makes no folder a killed window would leave behind.
    std::optional<QTemporaryDir> pictureHistory;
    if (!screenshots) {
        form.RestoreSettings(settings);
        // A server accepted in "Сервер…" is saved at once.
        static_cast<HistoryPage &>(form.PageOf(Page::History)).keepSettingsIn(&settings);
    } else {
        pictureHistory.emplace();
        static_cast<HistoryPage &>(form.PageOf(Page::History))
            .setHistoryFile(pictureHistory->filePath(QStringLiteral("history.sqlite")));
    }
    // Ports named on the command line win over the remembered one.
    for (const QString &port : parser.values(options.port))
        form.AddPort(port);
    if (parser.isSet(options.sim) || screenshots) {
        // Its own port name reaches the simulator; every other one the computer's ports.
        const auto simulator = MakeSimulator(!screenshots, *simNumbers);
        simulator->takeMeasurements(screenshots ? 0 : int(simMeasure));
        if (simMeasureEvery > 0 && !screenshots) {
            auto *measuring = new QTimer(&app);
            QObject::connect(measuring, &QTimer::timeout, [simulator]() { simulator->takeMeasurements(1); });
            measuring->start(std::chrono::seconds(simMeasureEvery));
        }
        form.EEP1.setPortFactory(RoutePortName(sim::kSimPortName, sim::SimSerialPort::Factory(simulator), LinePorts()));
        form.AddPort(sim::kSimPortName, Text(TextId::SimulatedInstrument));
    }

    if (screenshots) {
        // Room for every control at its preferred size.
        form.resize(form.size().expandedTo(form.sizeHint()));
        return ScreenshotRun(form, parser.value(options.screenshot)).exec();
    }
    if (settings.windowGeometry().isEmpty())
        PlaceOnScreen(form);

    form.show();
    const int status = app.exec();
    form.StoreSettings(settings);
    return status;
}
