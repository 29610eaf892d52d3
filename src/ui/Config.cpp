// The program's entry: the configurator window, optionally on a built-in
// simulated instrument.

#include "PortRoute.h"
#include "QtSerialPort.h"
#include "ScreenshotRun.h"
#include "SimDevice.h"
#include "SimSerialPort.h"
#include "TForm1.h"
#include "Texts.h"

#include <QApplication>
#include <QCommandLineParser>

#include <cstdio>
#include <cstring>
#include <memory>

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

// The demonstration instrument inside the program: version code 4, the demo
// memory image, and the real line's pace unless pictures are being taken.
std::shared_ptr<sim::SimDevice> MakeSimulator(bool realPace)
{
    sim::SimOptions options;
    options.versionCode = 4;
    options.lineBaud = realPace ? 9600 : 0;
    auto instrument = std::make_shared<sim::SimDevice>(options);
    instrument->setMemory(sim::MakeDemoImage());
    return instrument;
}

} // namespace

int main(int argc, char **argv)
{
    const bool screenshots = AskedForScreenshots(argc, argv);
    // Pictures are taken without a display.
    if (screenshots && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    // Also where QSettings would keep anything: ~/.config/tamers2/, or the registry's Software\tamers2.
    QApplication::setOrganizationName(QStringLiteral("tamers2"));
    QApplication::setApplicationName(QStringLiteral("tamers2"));

    QCommandLineParser parser;
    parser.setApplicationDescription(Text(TextId::WindowCaption));
    parser.addHelpOption();
    const QCommandLineOption simOption(QStringLiteral("sim"),
                                       QStringLiteral("Work with a built-in simulated instrument, its port selected."));
    const QCommandLineOption portOption(QStringLiteral("port"),
                                        QStringLiteral("Add a serial port to the list and select it (a name such as ttyUSB0 or COM3, or a path such as /dev/pts/5)."),
                                        QStringLiteral("name"));
    const QCommandLineOption screenshotOption(QStringLiteral("screenshot"),
                                              QStringLiteral("Fill every page from a simulated instrument, save a picture of each page, of the receipt preview and of the chart into the folder, and exit."),
                                              QStringLiteral("folder"));
    parser.addOptions({simOption, portOption, screenshotOption});
    parser.process(app);

    TForm1 form;
    for (const QString &port : parser.values(portOption))
        form.AddPort(port);
    if (parser.isSet(simOption) || screenshots) {
        // Its own port name reaches the simulator; every other one the computer's ports.
        form.EEP1.setPortFactory(RoutePortName(sim::kSimPortName,
                                               sim::SimSerialPort::Factory(MakeSimulator(!screenshots)),
                                               &QtSerialPort::create));
        form.AddPort(sim::kSimPortName, Text(TextId::SimulatedInstrument));
    }

    // Room for every control at its preferred size.
    form.resize(form.size().expandedTo(form.sizeHint()));

    if (screenshots)
        return ScreenshotRun(form, parser.value(screenshotOption)).exec();

    form.show();
    return app.exec();
}
