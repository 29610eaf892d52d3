// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QtGlobal>

namespace tamers2 {

// The version code that refuses nothing: what the page encoders are given
// when a page is saved to a file rather than written to an instrument.
constexpr quint8 kVersionRefusingNothing = 255;

// What an encoder reports. When it refuses, message is the operator text to
// show in the error box, and row/column (for a grid) or row alone (the slot
// index, for the indicator lists) say which control to move the focus to.
struct EncodeResult
{
    bool ok = true;
    QString message;
    QString english; // the same refusal in English, for the tool
    int row = -1;
    int column = -1;

    explicit operator bool() const { return ok; }
};

} // namespace tamers2
