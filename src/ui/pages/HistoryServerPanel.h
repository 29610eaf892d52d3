// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "history/core/ServerAddress.h"
#include "history/server/ServerHistoryWorker.h"

#include <optional>

namespace tamers2 {

class HistoryForwarder;
class StatusLine;
class StoredSettings;
struct HistoryPageWidgets;

// The history page's lines of the lab's server, bound to its forwarder: the
// address and how many records wait for it, "Отправить сейчас" and
// "Сервер…", and why the last push or read failed (one failure of both said
// once). The status line hears of a push that moved records, and of a push
// failure once, not with every merge while the server is down.
class HistoryServerPanel : public QObject
{
    Q_OBJECT

public:
    HistoryServerPanel(HistoryPageWidgets &widgets, HistoryForwarder &forwarder, StatusLine *status, QObject *parent);

    // The lab's server, nothing for none: what waits is pushed at once.
    void setServer(const std::optional<ServerAddress> &address);
    const std::optional<ServerAddress> &server() const { return m_address; }
    // A server is set and this build can reach one.
    bool active() const;
    // Where a server accepted in "Сервер…" is saved at once.
    void keepSettingsIn(StoredSettings *settings) { m_settings = settings; }
    // A read of the server ended: false, with why shown, when it failed.
    bool readEnded(const ServerRead &read);
    void showState();

signals:
    // The server chosen in its dialog, to be set (setServer) before it is saved.
    void chosen(const std::optional<tamers2::ServerAddress> &address);
    // A push ended: whether it added records to the server, and whether it
    // reached the server again after its history could not be read.
    void pushed(bool added, bool serverBack);

private:
    void pushEnded(const PushResult &result);
    void choose();

    HistoryPageWidgets &m_w;
    HistoryForwarder &m_forwarder;
    StatusLine *m_status;
    StoredSettings *m_settings = nullptr;
    std::optional<ServerAddress> m_address;
    QString m_pushNote; // why the last push failed
    QString m_readNote; // why the server's history is not shown (the local one is)
};

} // namespace tamers2
