// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/HistoryLocation.h"

namespace tamers2 {

// Holds a history's place as a file's name or a server's address; Parse chooses by the text's
// form, and a default-made location has neither.
HistoryLocation HistoryLocation::File(const QString &file)
{
    HistoryLocation location;
    location.m_file = file;
    return location;
}

HistoryLocation HistoryLocation::Server(const ServerAddress &address, std::optional<int> timeoutS)
{
    HistoryLocation location;
    location.m_server = address;
    location.m_timeoutS = timeoutS;
    return location;
}

std::optional<HistoryLocation> HistoryLocation::Parse(const QString &text, QString *error)
{
    // Must not be null: it is cleared even when the text turns out to be a file's name.
    error->clear();
    if (!IsServerAddressText(text))
        return File(text);
    const std::optional<ServerAddress> address = ParseServerAddress(text, error);
    if (!address)
        return std::nullopt;
    return Server(*address);
}

QString HistoryLocation::text() const { return m_server ? ServerAddressText(*m_server) : m_file; }

bool HistoryLocation::operator==(const HistoryLocation &other) const
{
    // The timeout counts too: one server with 5 s and with none are two locations.
    return m_file == other.m_file && m_server == other.m_server && m_timeoutS == other.m_timeoutS;
}

} // namespace tamers2
