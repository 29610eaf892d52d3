// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/CommandStates.h"

#include "model/DeviceGates.h"
#include "model/PageSpecs.h"

namespace tamers2 {

CommandStates CommandsFor(Page shown, bool busy, const TransferKind &running, const HeldFacts &held)
{
    const PageSpec &spec = SpecOf(shown);
    CommandStates states;
    states.open = spec.opensFiles();
    // A page that writes saves only what it took or the operator made, never its placeholders.
    states.save = spec.file.has_value() && (!spec.writes() || held.shownHoldsWritable);
    states.write = spec.writes() && held.shownHoldsWritable;
    states.read = true;
    states.takeSnapshot = true;
    states.saveSnapshot = held.wholeSnapshot;
    states.setTime = true;
    states.portAndNumber = true;
    states.scan = true;
    states.openSnapshot = true;
    if (!busy)
        return states;

    states.open = states.open && !running.touches(shown);
    states.read = ReadButtonStops(running);
    // The button that stops the transfer stays live on every page.
    states.write = WriteButtonStops(running);
    states.takeSnapshot = SnapshotButtonStops(running);
    // A snapshot being taken is not whole until it completes.
    states.saveSnapshot = held.wholeSnapshot && !running.snapshot;
    states.setTime = false;
    states.portAndNumber = false;
    states.scan = false;
    states.openSnapshot = false;
    return states;
}

} // namespace tamers2
