// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/SimulatedInstrument.h"

#include "model/ImageFiles.h"

namespace tamers2::cli {

// Builds the simulated instrument from the demonstration memory or a loaded snapshot file, falling
// back to the single device number when no list is given, and assigns the caller's pointer only
// after the load has succeeded, then sets memory before taking measurements.
Outcome StartSimulatedInstrument(const LineOptions &options, std::shared_ptr<sim::SimDevice> &instrument)
{
    MemoryImage image = sim::MakeDemoImage();
    FileFailure failure;
    if (!options.simImage.isEmpty() && !LoadSnapshotFile(image, options.simImage, &failure))
        return FileFailed(failure);

    sim::SimOptions each;
    each.versionCode = options.simVersionCode;
    const auto numbers = options.simDevices.empty() ? std::vector<quint16>{options.device} : options.simDevices;
    instrument = std::make_shared<sim::SimDevice>(sim::NumberedInstruments(numbers, each));
    instrument->setMemory(image);
    instrument->takeMeasurements(options.simMeasurements);
    return Outcome::success();
}

} // namespace tamers2::cli
