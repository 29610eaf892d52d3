// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

namespace tamers2 {

// How a value typed or supplied by the user is shown inside a message, so
// that no input can split a message, steer the terminal or make a line of
// any length.

// Input values are cut after this many characters.
constexpr int kQuotedInputLimit = 60;

// The value in double quotes, every control character escaped (\n, \r, \t,
// \xHH, \u{HHHH}) along with the quote and the backslash, and cut after
// maxChars characters of the value with "…" (no cut when maxChars < 0).
QString QuoteInput(const QString &value, int maxChars = kQuotedInputLimit);

// The text with every control character escaped as above and nothing else
// changed: a message that must stay one harmless line.
QString EscapeControls(const QString &text);

} // namespace tamers2
