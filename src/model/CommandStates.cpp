// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/CommandStates.h"

namespace tamers2 {

bool TransferTouchesPage(int tag, Page page)
{
    switch (tag) {
    case TagFullSnapshot:
        return true;
    case TagVersionText:
        return page == Page::Main;
    case TagReceiptRead:
    case TagReceiptWrite:
        return page == Page::Print;
    case TagIndicatorRead:
    case TagIndicatorWrite:
        return page == Page::ExtInd;
    case TagArchiveRead:
        return page == Page::LastMeas;
    default:
        break;
    }
    return false;
}

CommandStates CommandsFor(Page shown, bool busy, int tag, const HeldFacts &held)
{
    CommandStates states;
    // The page rule: the general page has no files and writes nothing; the
    // measurements are only read and exported.
    states.open = shown == Page::Print || shown == Page::ExtInd;
    states.save = shown != Page::Main;
    const bool pageHeld = (shown == Page::Print && held.receiptHeld) || (shown == Page::ExtInd && held.indicatorsHeld);
    states.write = pageHeld;
    states.read = true;
    states.takeSnapshot = true;
    states.saveSnapshot = held.wholeSnapshot;
    states.setTime = true;
    states.portAndNumber = true;
    states.scan = true;
    states.openSnapshot = true;
    if (!busy)
        return states;

    states.open = states.open && !TransferTouchesPage(tag, shown);
    states.read = ReadButtonStops(tag);
    // The button that stops the transfer stays live on every page.
    states.write = WriteButtonStops(tag);
    states.takeSnapshot = SnapshotButtonStops(tag);
    // A snapshot being taken is not whole until it completes.
    states.saveSnapshot = held.wholeSnapshot && tag != TagFullSnapshot;
    states.setTime = false;
    states.portAndNumber = false;
    states.scan = false;
    states.openSnapshot = false;
    return states;
}

} // namespace tamers2
