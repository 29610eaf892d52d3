// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/MemoryMap.h"
#include "model/TransferKind.h"

#include "link/LinkFailureText.h"

namespace tamers2 {

class TEEP;

// What the link said of its last failed query or transfer, kept as values so
// each front end words it in its own language later.
struct LinkFailureFacts
{
    LinkFailure kind = LinkFailure::None;
    FailurePlace place;
    QString reason;           // the system's or the link's own words; may be empty
    bool extentKnown = false; // how far the transfer got, below
    int moved = 0;
    int total = 0;
    int stopAddress = -1;
    bool leftPartly = false; // a write that may have left part of its bytes in the instrument

    static LinkFailureFacts of(const TEEP &eep);
};

// The tool's one line for a failed query (`what`: "version query", ...).
QString QueryFailureEnglish(const LinkFailureFacts &facts, const QString &what);

// The tool's one line for a failed or stopped transfer of `range`; for a
// write that may have left part of its bytes, `leftBehind` (English) is added.
QString TransferFailureEnglish(const LinkFailureFacts &facts, TransferDirection direction, const AddressRange &range,
                               bool stopped, const QString &leftBehind = {});

// A transfer that had to ask `retries` steps again (more than none).
QString RetriesEnglish(int retries);

// What a stopped query or command says.
QString StoppedEnglish();

} // namespace tamers2
