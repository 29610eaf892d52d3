// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StatusLine.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTime>
#include <QVBoxLayout>

#include "texts/Texts.h"

#include "ui/ElidedLabel.h"

namespace tamers2 {

namespace {

// The lines of a box as sentences of one line: a full stop between two
// (unless the first ends a sentence or leads on with a colon), and the
// sentence after a full stop with its capital.
QString OneLine(const QString &text)
{
    QString line;
    for (const QString &part : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString next = part.trimmed();
        if (next.isEmpty())
            continue;
        if (!line.isEmpty()) {
            const QChar last = line.back();
            const bool colon = last == QLatin1Char(':');
            if (!colon && !QStringLiteral(".!?…").contains(last))
                line += QLatin1Char('.');
            line += QLatin1Char(' ');
            if (!colon)
                next[0] = next[0].toUpper();
        }
        line += next;
    }
    return line;
}

} // namespace

StatusLine::StatusLine(QWidget *parent)
    : QFrame(parent)
    , m_text(new ElidedLabel(this, ElidedLabel::Cut::AfterWord))
    , m_logButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("StatusLine"));
    m_text->setObjectName(QStringLiteral("StatusText"));
    m_logButton->setObjectName(QStringLiteral("btnLog"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // File names and servers' texts are shown as they are, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    // A long line is cut after a whole word, never widens the window; the
    // tooltip and the log hold it whole.
    m_logButton->setFocusPolicy(Qt::NoFocus);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 1, 1, 1);
    layout->addWidget(m_text, 1);
    layout->addWidget(m_logButton);
    connect(m_logButton, &QPushButton::clicked, this, &StatusLine::showLog);
    applyTexts();
}

StatusLine::~StatusLine() = default;

void StatusLine::applyTexts() { m_logButton->setText(Text(TextId::LogButton)); }

void StatusLine::say(const QString &text)
{
    const QString line = OneLine(text);
    m_text->setFullText(line);
    // On hover, as the box had it: line by line.
    m_text->setToolTip(text);
    const QString entry = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + line;
    m_log << entry;
    if (m_logView)
        m_logView->appendPlainText(entry);
}

void StatusLine::clear() { m_text->setFullText({}); }

void StatusLine::hint(const QString &text)
{
    m_text->setFullText(OneLine(text));
    m_text->setToolTip(text);
}

QString StatusLine::current() const { return m_text->fullText(); }

void StatusLine::showLog()
{
    if (!m_logWindow) {
        // Closing the dialog only hides it, so it is built once and m_logView stays valid for
        // say(). The top-level window owns it.
        m_logWindow = new QDialog(window());
        m_logWindow->setObjectName(QStringLiteral("LogWindow"));
        m_logWindow->setWindowTitle(Text(TextId::LogButton));
        m_logView = new QPlainTextEdit(m_logWindow);
        m_logView->setReadOnly(true);
        auto *layout = new QVBoxLayout(m_logWindow);
        layout->addWidget(m_logView);
        m_logWindow->resize(560, 300);
        m_logView->setPlainText(m_log.join(QLatin1Char('\n')));
    }
    m_logWindow->show();
    m_logWindow->raise();
}

} // namespace tamers2
