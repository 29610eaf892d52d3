// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SimulatedInstrument.h"

#include "model/ImageFiles.h"

namespace tamers2::cli {

// Completes the device before anyone else can use it: the options fix its number and version code
// at construction, then the image becomes its memory; a file that fails to load returns before
// `instrument` is assigned.
Outcome StartSimulatedInstrument(const LineOptions &options, std::shared_ptr<sim::SimDevice> &instrument)
{
    MemoryImage image = sim::MakeDemoImage();
    QString error;
    if (!options.simImage.isEmpty() && !LoadSnapshotFile(image, options.simImage, &error))
        return Outcome::failed(WithOperatorText(error, TextId::FileReadError));

    sim::SimOptions simOptions;
    simOptions.deviceNumber = options.device;
    simOptions.versionCode = options.simVersionCode;
    instrument = std::make_shared<sim::SimDevice>(simOptions);
    instrument->setMemory(image);
    return Outcome::success();
}

} // namespace tamers2::cli
