// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFrame>
#include <QStringList>

class QPushButton;
class QPlainTextEdit;
class QDialog;

namespace tamers2 {

class ElidedLabel;

// The line under the panels that says how the last command ended, and the
// session's log of every such line, which the operator can open and copy.
class StatusLine : public QFrame
{
    Q_OBJECT

public:
    explicit StatusLine(QWidget *parent = nullptr);
    ~StatusLine() override;

    // Shows the line (several lines of a box run together) and appends it,
    // with the time of day, to the log.
    void say(const QString &text);
    // Empties the line (a new command has begun); the log keeps everything.
    void clear();
    // A hint that is shown but not logged: typing limits and the like.
    void hint(const QString &text);

    // The whole line, however much of it the window has room for.
    QString current() const;
    const QStringList &log() const { return m_log; }

    // Opens the log window, the lines selectable for copying.
    void showLog();
    void applyTexts();

private:
    ElidedLabel *m_text;
    QPushButton *m_logButton;
    QStringList m_log;
    QDialog *m_logWindow = nullptr;
    QPlainTextEdit *m_logView = nullptr;
};

} // namespace tamers2
