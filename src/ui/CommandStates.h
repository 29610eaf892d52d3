#pragma once

#include "model/Page.h"
#include "model/TransferKind.h"

namespace tamers2 {

// Which commands of the window are live, by the page shown and the transfer
// running. While a transfer runs only the button that stops it stays live:
// every other device button would be ignored by the stop rule, so it is shown
// disabled instead of dropping the click. The file commands of a page the
// transfer fills or sends are disabled too: a file opened meanwhile would be
// overwritten by the read's result.
struct CommandStates
{
    bool open = false;
    bool save = false;
    bool read = false;
    bool write = false;
    bool takeSnapshot = false;
    bool saveSnapshot = false; // when a snapshot was taken at all
    bool setTime = false;
    bool portAndNumber = false; // the port box and the instrument number take input
};

// `running` matters only while `busy`.
CommandStates CommandsFor(Page shown, bool busy, const TransferKind &running);

} // namespace tamers2
