// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowMessages.h"

#include "ui/OperatorDialogs.h"
#include "ui/StatusLine.h"

namespace tamers2 {

// Sends each message to the status line, a box or both, with the quiet flag set at construction
// deciding whether a box may open.
WindowMessages::WindowMessages(QWidget *window, OperatorDialogs *dialogs, StatusLine *status, bool quiet)
    : m_window(window)
    , m_dialogs(dialogs)
    , m_status(status)
    , m_quiet(quiet)
{
}

void WindowMessages::say(const QString &text) const { m_status->say(text); }

void WindowMessages::showError(const QString &text) const
{
    if (m_quiet)
        say(text);
    else
        m_dialogs->showError(m_window, text);
}

void WindowMessages::report(const QString &text) const
{
    say(text);
    // When quiet, showError would say the text a second time.
    if (!m_quiet)
        showError(text);
}

bool WindowMessages::ask(const QString &question) const
{
    return !m_quiet && m_dialogs->askQuestion(m_window, question);
}

} // namespace tamers2
