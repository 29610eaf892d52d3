// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/Page.h"

namespace tamers2 {

enum class TransferDirection { Read, Write };

// What a running transfer moves: the full snapshot, or one page's range read
// or written. A command stores it in TEEP's Tag before the transfer; the stop
// rule, the completion and the texts read it.
struct TransferKind
{
    bool snapshot = true;
    Page page = Page::Main; // when not a snapshot
    TransferDirection direction = TransferDirection::Read;
    // The read of what a page's range holds, kept as the backup before its
    // write: part of the write (its button stops it), a read on the line.
    bool backupRead = false;

    static constexpr TransferKind Snapshot() { return {}; }
    static constexpr TransferKind ReadOf(Page page) { return {false, page, TransferDirection::Read}; }
    static constexpr TransferKind WriteOf(Page page) { return {false, page, TransferDirection::Write}; }
    static constexpr TransferKind BackupReadOf(Page page) { return {false, page, TransferDirection::Write, true}; }

    bool isPageRead() const { return !snapshot && direction == TransferDirection::Read; }
    bool isWrite() const { return direction == TransferDirection::Write; }
    // What goes over the line.
    TransferDirection lineDirection() const { return backupRead ? TransferDirection::Read : direction; }
    // A snapshot fills every page; a page transfer only its own page.
    bool touches(Page shown) const { return snapshot || page == shown; }

    friend bool operator==(const TransferKind &a, const TransferKind &b)
    {
        return a.snapshot == b.snapshot && (a.snapshot || a.page == b.page) && a.direction == b.direction
               && a.backupRead == b.backupRead;
    }
    friend bool operator!=(const TransferKind &a, const TransferKind &b) { return !(a == b); }
};

} // namespace tamers2
