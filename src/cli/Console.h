// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

namespace tamers2::cli {

// Standard output and standard error as UTF-8 text. Every call writes one
// whole line and flushes, so output and errors interleave in order.

// Writes one line to standard output. False once standard output has failed
// (a full disk, a closed stream, /dev/full): that line and every later one
// are lost, and OutputFailure() says why.
bool PrintLine(const QString &line);
// While one lives, PrintLine keeps its lines here instead of writing them:
// a job over many instruments prints its table, not each command's lines.
// One at a time.
class CapturedLines
{
public:
    CapturedLines();
    ~CapturedLines();
    CapturedLines(const CapturedLines &) = delete;
    CapturedLines &operator=(const CapturedLines &) = delete;
    QStringList lines() const { return m_lines; }

private:
    QStringList m_lines;
};

// The system's reason for the first failed write of standard output; empty
// while none failed.
QString OutputFailure();
// The command's end: flushes standard output and says whether everything
// written to it arrived.
bool FinishOutput();

// One line on standard error, every control character in it escaped, so no
// input quoted in it can split it or steer the terminal.
void PrintErrorLine(const QString &line);

// Writes raw text to standard error without a line end (the progress line).
void PrintErrorRaw(const QString &text);

// Qt's own messages (a database driver's warnings, say) and the traces:
// written to standard error as error lines while `shown` (--trace), dropped
// otherwise, so that a failed command still says why in one line.
void ShowQtMessages(bool shown);

// True when standard error is a terminal.
bool ErrorIsTerminal();

} // namespace tamers2::cli
