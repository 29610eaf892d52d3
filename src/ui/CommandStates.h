// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Page.h"
#include "model/TransferKind.h"

namespace tamers2 {

// Which commands of the window are live, by the page shown, the transfer
// running and what the image and the pages hold. While a transfer runs the
// device commands are off except the button that stops it: every other one
// would be ignored by the stop rule, so it is shown disabled instead of
// dropping the click; the port, the number, the scan and opening a snapshot
// would change what the transfer works on. Saving a page to a file stays
// live (it saves what the page shows); loading one is off for a page the
// transfer fills or sends, since the read's result would overwrite it.
struct CommandStates
{
    bool open = false;
    bool save = false;
    bool read = false;
    bool write = false;
    bool takeSnapshot = false;
    bool saveSnapshot = false;
    bool setTime = false;
    bool portAndNumber = false; // the port box and the instrument number take input
    bool scan = false;          // "Найти прибор"
    bool openSnapshot = false;  // "Открыть снимок…"
};

// What the image and the editable pages hold, for the command states.
struct HeldFacts
{
    // A whole snapshot was read from the instrument or opened from a file:
    // its save writes it as it came in, whatever pages read, loaded or
    // encoded into the image since.
    bool wholeSnapshot = false;
    // The page shown holds something that came from the instrument, a file,
    // a snapshot or the operator's edit: only then can it be written.
    bool shownHoldsWritable = false;
};

// `running` matters only while `busy`.
CommandStates CommandsFor(Page shown, bool busy, const TransferKind &running, const HeldFacts &held);

} // namespace tamers2
