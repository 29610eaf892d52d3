// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

class QWidget;

namespace tamers2 {

class OperatorDialogs;
class StatusLine;

// How the window and the units it wires tell the operator something: the
// status line alone, a box, a failure in both, or a question.
class WindowMessages
{
public:
    // `quiet`: for what runs by itself, with nobody waiting for it: every
    // failure goes to the status line only, and a question is answered No.
    WindowMessages(QWidget *window, OperatorDialogs *dialogs, StatusLine *status, bool quiet = false);

    // The status line (and its log) only: news, not a fault.
    void say(const QString &text) const;
    // An error box only.
    void showError(const QString &text) const;
    // A failure: an error box, and the same text on the status line.
    void report(const QString &text) const;
    // A question with Yes and No; true for Yes.
    bool ask(const QString &question) const;

    // The boxes' and file dialogs' parent, and the dialogs themselves.
    QWidget *window() const { return m_window; }
    OperatorDialogs &dialogs() const { return *m_dialogs; }

private:
    QWidget *m_window;
    OperatorDialogs *m_dialogs;
    StatusLine *m_status;
    bool m_quiet;
};

} // namespace tamers2
