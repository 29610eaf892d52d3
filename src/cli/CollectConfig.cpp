// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/CollectConfig.h"

#include <QStringList>

#include "texts/Quoting.h"

#include "link/NetworkAddress.h"

namespace tamers2::cli {

namespace {

// Seven days, 604800 seconds, and itself still accepted. ParseCollectConfig quotes it in its
// message, while parseCollectOptions in CommandLine.cpp writes 604800 as plain text, so a change
// here needs one there.
constexpr int kLongestIntervalS = 7 * 24 * 3600;

// Where a network port's own ":PORT" ends: its host may be an IPv6 address
// in brackets, which holds colons of its own.
qsizetype networkNumberColon(const QString &text)
{
    const qsizetype scheme = text.indexOf(QLatin1String("://"));
    qsizetype from = scheme + 3;
    if (const qsizetype bracket = text.indexOf(QLatin1Char(']'), from); bracket >= 0)
        from = bracket;
    const qsizetype portColon = text.indexOf(QLatin1Char(':'), from);
    if (portColon < 0)
        return -1;
    return text.indexOf(QLatin1Char(':'), portColon + 1);
}

// Stricter than Qt's number parsing, which would also take a sign, as in "+5". Empty text counts
// as no digits.
bool allDigits(QStringView text)
{
    if (text.isEmpty())
        return false;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    return true;
}

} // namespace

std::optional<CollectTarget> ParseCollectTarget(const QString &text, QString *error)
{
    CollectTarget target;
    const bool network = IsNetworkPortName(text);
    qsizetype colon = -1;
    if (network) {
        colon = networkNumberColon(text);
    } else {
        colon = text.lastIndexOf(QLatin1Char(':'));
        // A tail that is not all digits belongs to the port's name, so the whole text stays the
        // port and the number stays 0.
        if (colon >= 0 && !allDigits(QStringView(text).mid(colon + 1)))
            colon = -1;
    }
    target.port = colon < 0 ? text : text.left(colon);
    if (colon >= 0) {
        bool ok = false;
        const uint number = text.mid(colon + 1).toUInt(&ok, 10);
        if (!ok || number > 65535 || !allDigits(QStringView(text).mid(colon + 1))) {
            *error = QStringLiteral("the instrument number in %1 must be a whole number from 0 to 65535")
                         .arg(QuoteInput(text));
            return std::nullopt;
        }
        target.device = quint16(number);
    }
    // Text such as ":5" gets here, with the colon at 0 and nothing before it.
    if (target.port.isEmpty()) {
        *error = QStringLiteral("%1 names no port: give PORT or PORT:NUMBER").arg(QuoteInput(text));
        return std::nullopt;
    }
    // Checked only now, because ParseNetworkPort is to see the address without the instrument
    // number.
    if (network && !ParseNetworkPort(target.port)) {
        *error = QStringLiteral("%1 is no network port: give tcp://HOST:PORT:NUMBER or rfc2217://HOST:PORT:NUMBER")
                     .arg(QuoteInput(text));
        return std::nullopt;
    }
    return target;
}

std::optional<int> ParseIntervalSeconds(const QString &text)
{
    bool ok = false;
    const int seconds = text.toInt(&ok, 10);
    if (!ok || !allDigits(text) || seconds < 1 || seconds > kLongestIntervalS)
        return std::nullopt;
    return seconds;
}

std::optional<CollectSettings> ParseCollectConfig(const QByteArray &text, QString *error)
{
    CollectSettings settings;
    const QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'));
    for (qsizetype index = 0; index < lines.size(); ++index) {
        // Trimming also removes the carriage return that a file with CRLF line ends leaves on each
        // line.
        const QString line = lines.at(index).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Ends the whole parse at the first bad line, counted from 1 with blank and comment lines
        // included.
        const auto fail = [&](const QString &why) {
            *error = QStringLiteral("line %1: %2").arg(index + 1).arg(why);
            return std::nullopt;
        };
        // The first equals sign splits the line, so a value may hold more of them, as a server
        // address ending in ?sslmode=require does.
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals < 0)
            return fail(QStringLiteral("%1 is no \"key = value\"").arg(QuoteInput(line)));
        const QString key = line.left(equals).trimmed();
        const QString value = line.mid(equals + 1).trimmed();
        if (key == QLatin1String("instrument")) {
            QString why;
            const auto target = ParseCollectTarget(value, &why);
            if (!target)
                return fail(why);
            // Instruments add up in file order, repeats included; for the other keys a later line
            // replaces an earlier one.
            settings.instruments << *target;
        } else if (key == QLatin1String("min-interval") || key == QLatin1String("max-interval")) {
            const auto seconds = ParseIntervalSeconds(value);
            if (!seconds)
                return fail(QStringLiteral("%1 must be whole seconds from 1 to %2, not %3")
                                .arg(key)
                                .arg(kLongestIntervalS)
                                .arg(QuoteInput(value)));
            (key == QLatin1String("min-interval") ? settings.minIntervalS : settings.maxIntervalS) = *seconds;
        } else if (key == QLatin1String("history") || key == QLatin1String("server")) {
            if (value.isEmpty())
                return fail(QStringLiteral("%1 needs a value").arg(key));
            (key == QLatin1String("history") ? settings.history : settings.server) = value;
        } else {
            return fail(QStringLiteral("unknown key %1 (instrument, min-interval, max-interval, history, server)")
                            .arg(QuoteInput(key)));
        }
    }
    return settings;
}

} // namespace tamers2::cli
