// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/core/ServerAddress.h"

#include <optional>

namespace tamers2 {

// Where a history lives: a local SQLite file, or a PostgreSQL server with
// what the user set for reaching it. Made once from what the user gave (the
// tool's --history, the window's settings and its server dialog) and passed
// on as it is: nothing after that entry point tells a file's name from a
// server's address by its text again.
class HistoryLocation
{
public:
    HistoryLocation() = default; // no file: the caller's default applies
    static HistoryLocation File(const QString &file);
    // `timeoutS`: to connect and for each answer; none: the opener's own.
    static HistoryLocation Server(const ServerAddress &address, std::optional<int> timeoutS = std::nullopt);
    // What the user typed: a postgresql:// (or postgres://) address is a
    // server's, checked whole (nothing, with *error in English, when it does
    // not parse); any other text is a file's name.
    static std::optional<HistoryLocation> Parse(const QString &text, QString *error);

    bool isServer() const { return m_server.has_value(); }
    // The file's name; empty for a server.
    const QString &file() const { return m_file; }
    const std::optional<ServerAddress> &server() const { return m_server; }
    std::optional<int> timeoutS() const { return m_timeoutS; }
    // For messages and settings: the file's name, or the server's address as
    // ServerAddressText writes it (never with a password).
    QString text() const;

    bool operator==(const HistoryLocation &other) const;

private:
    QString m_file;
    std::optional<ServerAddress> m_server;
    std::optional<int> m_timeoutS;
};

} // namespace tamers2
