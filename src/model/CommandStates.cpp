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

CommandStates CommandsFor(Page shown, bool busy, int tag)
{
    CommandStates states;
    // The page rule: the general page has no files and writes nothing; the
    // measurements are only read and exported.
    states.open = shown == Page::Print || shown == Page::ExtInd;
    states.save = shown != Page::Main;
    states.write = shown == Page::Print || shown == Page::ExtInd;
    states.read = true;
    states.takeSnapshot = true;
    states.saveSnapshot = true;
    states.setTime = true;
    states.portAndNumber = true;
    if (!busy)
        return states;

    const bool filesFree = !TransferTouchesPage(tag, shown);
    states.open = states.open && filesFree;
    states.save = states.save && filesFree;
    states.read = ReadButtonStops(tag);
    // The button that stops the transfer stays live on every page.
    states.write = WriteButtonStops(tag);
    states.takeSnapshot = SnapshotButtonStops(tag);
    states.saveSnapshot = tag != TagFullSnapshot;
    states.setTime = false;
    states.portAndNumber = false;
    return states;
}

} // namespace tamers2
