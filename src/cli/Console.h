#pragma once

#include <QString>

namespace tamers2::cli {

// Standard output and standard error as UTF-8 text. Every call writes one
// whole line and flushes, so output and errors interleave in order.
void PrintLine(const QString &line);
void PrintErrorLine(const QString &line);

// Writes raw text to standard error without a line end (the progress line).
void PrintErrorRaw(const QString &text);

// True when standard error is a terminal.
bool ErrorIsTerminal();

} // namespace tamers2::cli
