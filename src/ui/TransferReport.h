// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "model/TransferKind.h"

#include "ui/WindowMessages.h"

namespace tamers2 {

class TEEP;

// How the window tells that a transfer ended, from what TEEP says of it.
class TransferReport
{
public:
    TransferReport(WindowMessages messages, const TEEP &eep);

    // A transfer of `kind` failed or was
    // stopped. The message says how far it got and what a write left in the
    // instrument. The operator's own stop goes to the status line only: it is
    // news, not a fault; so does a mismatch found by the read-back, followed
    // by the question whether to write again. Any other failure goes into a
    // box as well. True when the operator asked for the write again.
    bool failed(const TransferKind &kind) const;
    // A transfer of `kind` completed: what it did, the bytes and the time,
    // retries and the read-back on the status line; `note` (what the history
    // made of the read) after it, when not empty.
    void done(const TransferKind &kind, int bytes, qint64 elapsedMs, const QString &note) const;

private:
    WindowMessages m_messages;
    const TEEP &m_eep;
};

} // namespace tamers2
