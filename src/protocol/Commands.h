// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

namespace tamers2 {

// The command codes of the instrument's line protocol. Every code is below
// 0x80, while every tagged nibble of a frame has its high bit set.
enum Command : quint8 {
    CmdWriteLow = 1,   // write one byte in the low bank (0..2047)
    CmdWriteHigh = 2,  // write one byte in the high bank (2048..34815)
    CmdGetVersion = 8, // ask for the version code
    CmdReadLow = 10,   // read one byte from the low bank
    CmdReadHigh = 11,  // read one byte from the high bank
    CmdSetTime = 12,   // set the instrument clock
    CmdGetTime = 13,   // read the instrument clock
};

} // namespace tamers2
