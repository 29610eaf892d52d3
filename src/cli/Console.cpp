// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/Console.h"

#include "texts/Quoting.h"

#include "cli/PlatformConsole.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace tamers2::cli {

namespace {

// Writes UTF-8 text to the standard streams and keeps the reason for the first failure of standard
// output. PrintLine appends to the list of a living CapturedLines, or else writes and flushes;
// once a failure is noted, it writes nothing more and FinishOutput returns false. Failures on
// standard error are not recorded.
QString g_outputFailure;
QStringList *g_captured = nullptr;
std::atomic<bool> g_qtMessagesShown{false};

void qtMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (g_qtMessagesShown.load())
        PrintErrorLine(qFormatLogMessage(type, context, message));
}

// False, with errno telling why, when not every byte reached the stream.
bool writeUtf8(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    // Cleared so that a failure that sets no errno ends up as "write error", not as a stale
    // reason.
    errno = 0;
    const bool written = std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream) == size_t(bytes.size());
    // The flush stands first in the condition, so it runs even after a short write.
    return std::fflush(stream) == 0 && written;
}

void noteOutputFailure()
{
    if (g_outputFailure.isEmpty())
        g_outputFailure = errno != 0 ? QString::fromLocal8Bit(std::strerror(errno)) : QStringLiteral("write error");
}

} // namespace

CapturedLines::CapturedLines()
{
    Q_ASSERT(!g_captured);
    g_captured = &m_lines;
}

// Resets to null, not to an earlier list, so captures cannot nest.
CapturedLines::~CapturedLines() { g_captured = nullptr; }

bool PrintLine(const QString &line)
{
    if (g_captured) {
        g_captured->append(line);
        return true;
    }
    if (!g_outputFailure.isEmpty())
        return false;
    if (writeUtf8(stdout, line + QLatin1Char('\n')))
        return true;
    noteOutputFailure();
    return false;
}

QString OutputFailure() { return g_outputFailure; }

bool FinishOutput()
{
    errno = 0;
    // The stream's error flag counts even when this flush succeeds.
    if (g_outputFailure.isEmpty() && (std::fflush(stdout) != 0 || std::ferror(stdout)))
        noteOutputFailure();
    return g_outputFailure.isEmpty();
}

void PrintErrorLine(const QString &line) { writeUtf8(stderr, EscapeControls(line) + QLatin1Char('\n')); }

void PrintErrorRaw(const QString &text) { writeUtf8(stderr, text); }

void ShowQtMessages(bool shown)
{
    g_qtMessagesShown.store(shown);
    qInstallMessageHandler(qtMessage);
}

bool ErrorIsTerminal() { return platform::ErrorIsTerminal(); }

} // namespace tamers2::cli
