#include "SimulatedInstrument.h"

#include "ImageFiles.h"

namespace tamers2::cli {

Outcome StartSimulatedInstrument(const LineOptions &options, std::unique_ptr<sim::SimInstrument> &instrument)
{
    MemoryImage image = sim::MakeDemoImage();
    QString error;
    if (!options.simImage.isEmpty() && !LoadSnapshotFile(image, options.simImage, &error))
        return Outcome::failed(WithOperatorText(error, TextId::FileReadError));

    sim::SimOptions simOptions;
    simOptions.deviceNumber = options.device;
    simOptions.versionCode = options.simVersionCode;
    auto started = std::make_unique<sim::SimInstrument>(simOptions);
    started->setMemory(image);
    if (!started->start(&error))
        return Outcome::failed(QStringLiteral("cannot start the simulated instrument: %1").arg(error));
    instrument = std::move(started);
    return Outcome::success();
}

} // namespace tamers2::cli
