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
// \xHH, \u{HHHH}; the bidirectional controls such as U+202E count as
// control characters) along with the quote and the backslash, and cut after
// maxChars characters of the value with "…" (no cut when maxChars < 0).
QString QuoteInput(const QString &value, int maxChars = kQuotedInputLimit);

// The text with every control character escaped as above and nothing else
// changed: a message that must stay one harmless line.
QString EscapeControls(const QString &text);

// The longest name an instrument may have, in characters.
constexpr int kNameLimit = 100;

// A name from outside (typed, read from a file's name, or from a server
// another PC writes to) as it may be stored and shown: every control
// character escaped as above, so it shows as it is and steers nothing, and
// cut to kNameLimit characters, "…" included.
QString BoundedName(const QString &name);

} // namespace tamers2
