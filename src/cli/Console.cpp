#include "Console.h"

#include <cstdio>
#include <unistd.h>

namespace tamers2::cli {

namespace {

void writeUtf8(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    std::fflush(stream);
}

} // namespace

void PrintLine(const QString &line)
{
    writeUtf8(stdout, line + QLatin1Char('\n'));
}

void PrintErrorLine(const QString &line)
{
    writeUtf8(stderr, line + QLatin1Char('\n'));
}

void PrintErrorRaw(const QString &text)
{
    writeUtf8(stderr, text);
}

bool ErrorIsTerminal()
{
    return isatty(STDERR_FILENO) == 1;
}

} // namespace tamers2::cli
