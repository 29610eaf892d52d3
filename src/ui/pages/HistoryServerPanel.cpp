// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/HistoryServerPanel.h"

#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include "texts/Texts.h"

#include "ui/ElidedLabel.h"
#include "ui/HistoryServerDialog.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/pages/HistoryNotes.h"
#include "ui/pages/HistoryPageWidgets.h"

#include "app/HistoryForwarder.h"

#include "history/server/HistoryFailureText.h"

namespace tamers2 {

// Ties the lab server's controls to the forwarder that pushes the records, and shows the address,
// how many records wait and the last failures. setServer() hands an address to the forwarder and
// clears both notes. pushEnded() and readEnded() each keep a note of their own, so that one ending
// well does not wipe out the other's failure. showState() draws the lines from these notes and the
// forwarder's state. What a push changed leaves by the pushed() signal, a newly chosen server by
// chosen().
HistoryServerPanel::HistoryServerPanel(HistoryPageWidgets &widgets, HistoryForwarder &forwarder, StatusLine *status,
                                       QObject *parent)
    : QObject(parent)
    , m_w(widgets)
    , m_forwarder(forwarder)
    , m_status(status)
{
    m_w.serverButton->setEnabled(m_forwarder.worker() != nullptr);
    connect(&m_forwarder, &HistoryForwarder::pushEnded, this, &HistoryServerPanel::pushEnded);
    connect(m_w.pushNow, &QPushButton::clicked, &m_forwarder, &HistoryForwarder::forward);
    connect(m_w.serverButton, &QPushButton::clicked, this, &HistoryServerPanel::choose);
}

void HistoryServerPanel::setServer(const std::optional<ServerAddress> &address)
{
    m_address = address;
    m_pushNote.clear();
    m_readNote.clear();
    m_forwarder.setServer(address ? std::optional(HistoryLocation::Server(*address)) : std::nullopt);
    showState();
}

bool HistoryServerPanel::active() const { return m_forwarder.active(); }

void HistoryServerPanel::pushEnded(const PushResult &result)
{
    // A failure that kept nothing from the server is the read's to tell.
    const QString detail =
        result.ok() || result.pending == 0 ? QString() : HistoryFailureDetail(result.failure, result.failedAt);
    // Compared with the last note before that is replaced below, so that repeated tries with the
    // same failure say it only once on the status line.
    if (!detail.isEmpty() && detail != m_pushNote)
        m_status->say(Text(TextId::HistoryServerNotPushed) + QStringLiteral(": ") + detail);
    // A push that moved records says so, as every command does.
    if (result.ok() && result.sent > 0)
        m_status->say(
            Text(TextId::HistoryServerPushed)
                .arg(ServerAddressText(*m_address), QString::number(result.sent), QString::number(result.added)));
    m_pushNote = detail;
    showState();
    // The second flag tells that a push got through while the last read had failed, so the server
    // can be read again.
    emit pushed(result.added > 0, result.ok() && !m_readNote.isEmpty());
}

bool HistoryServerPanel::readEnded(const ServerRead &read)
{
    m_readNote = read.ok() ? QString() : HistoryFailureDetail(read.failure, read.location);
    if (!read.ok())
        showState();
    return read.ok();
}

void HistoryServerPanel::choose()
{
    ServerHistoryWorker *worker = m_forwarder.worker();
    if (!worker)
        return;
    HistoryServerDialog dialog(m_address, worker, m_w.tab);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The same server saved again is reached anew: what waits is pushed now.
    emit chosen(dialog.chosen());
    // What is saved is m_address and not the dialog's answer, so the receiver of chosen() has to
    // have called setServer() by the time the emit returns.
    if (m_settings)
        m_settings->setHistoryServer(m_address);
}

void HistoryServerPanel::showState()
{
    m_w.server->setVisible(active());
    m_w.pushNow->setVisible(active());
    if (active()) {
        // A negative count means that none is known yet and is shown as "…"; 0 is shown as a
        // number.
        const qint64 waiting = m_forwarder.waiting();
        m_w.server->setFullText(
            Text(TextId::HistoryServerState)
                .arg(ServerAddressText(*m_address), waiting < 0 ? QStringLiteral("…") : QString::number(waiting)));
    }
    const QStringList notes = ServerNotes(m_forwarder.worker() != nullptr, m_pushNote, m_readNote);
    m_w.serverNote->setText(notes.join(QLatin1Char('\n')));
    m_w.serverNote->setVisible(!notes.isEmpty());
}

} // namespace tamers2
