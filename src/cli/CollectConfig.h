// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QVector>

#include <optional>

namespace tamers2::cli {

// One instrument the collector reads: its port and its number.
struct CollectTarget
{
    QString port;
    quint16 device = 0;
    friend bool operator==(const CollectTarget &a, const CollectTarget &b)
    {
        return a.port == b.port && a.device == b.device;
    }
};

// The collector's settings, from the command line or a configuration file.
struct CollectSettings
{
    QVector<CollectTarget> instruments;
    std::optional<int> minIntervalS;
    std::optional<int> maxIntervalS;
    QString history; // a local history file
    QString server;  // the lab's history server
};

// The collect command's own options.
struct CollectOptions
{
    QVector<CollectTarget> instruments; // --instrument, in the order given
    QString configFile;                 // --config
    std::optional<int> minIntervalS;    // --min-interval
    std::optional<int> maxIntervalS;    // --max-interval
    std::optional<int> forS;            // --for: ends after this span
};

// "PORT[:NUMBER]": a system port (ttyUSB0:12, /dev/ttyS0, COM3:5) or a
// network port (tcp://HOST:PORT:NUMBER, rfc2217://[::1]:4001:3); the number
// 0 when not given. Nothing, with the reason in *error, when it is no such text.
std::optional<CollectTarget> ParseCollectTarget(const QString &text, QString *error);

// A configuration file's text: one setting a line as "key = value",
// '#' beginning a comment line; keys `instrument` (PORT[:NUMBER], repeated),
// `min-interval` and `max-interval` (seconds), `history` and `server`.
// Nothing, with the line and its fault in *error, when a line is none of these.
std::optional<CollectSettings> ParseCollectConfig(const QByteArray &text, QString *error);

// An interval's text: whole seconds from 1 to a week.
std::optional<int> ParseIntervalSeconds(const QString &text);

} // namespace tamers2::cli
