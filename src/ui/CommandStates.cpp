#include "ui/CommandStates.h"

#include "model/DeviceGates.h"
#include "model/PageSpecs.h"

namespace tamers2 {

CommandStates CommandsFor(Page shown, bool busy, const TransferKind &running)
{
    const PageSpec &spec = SpecOf(shown);
    CommandStates states;
    states.open = spec.opensFiles();
    states.save = spec.file.has_value();
    states.write = spec.writes();
    states.read = true;
    states.takeSnapshot = true;
    states.saveSnapshot = true;
    states.setTime = true;
    states.portAndNumber = true;
    if (!busy)
        return states;

    const bool filesFree = !running.touches(shown);
    states.open = states.open && filesFree;
    states.save = states.save && filesFree;
    states.read = ReadButtonStops(running);
    // The button that stops the transfer stays live on every page.
    states.write = WriteButtonStops(running);
    states.takeSnapshot = SnapshotButtonStops(running);
    states.saveSnapshot = !running.snapshot;
    states.setTime = false;
    states.portAndNumber = false;
    return states;
}

} // namespace tamers2
