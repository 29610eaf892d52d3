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

namespace tamers2 {

namespace {

QString OneLine(const QString &text)
{
    return text.split(QLatin1Char('\n'), Qt::SkipEmptyParts).join(QStringLiteral(". "));
}

} // namespace

StatusLine::StatusLine(QWidget *parent)
    : QFrame(parent)
    , m_text(new QLabel(this))
    , m_logButton(new QPushButton(this))
{
    setObjectName(QStringLiteral("StatusLine"));
    m_text->setObjectName(QStringLiteral("StatusText"));
    m_logButton->setObjectName(QStringLiteral("btnLog"));
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
    // File names and servers' texts are shown as they are, never as markup.
    m_text->setTextFormat(Qt::PlainText);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setMinimumWidth(1); // a long line is cut, never widens the window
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
    m_text->setText(line);
    m_text->setToolTip(text);
    const QString entry = QTime::currentTime().toString(QStringLiteral("HH:mm:ss")) + QLatin1Char(' ') + line;
    m_log << entry;
    if (m_logView)
        m_logView->appendPlainText(entry);
}

void StatusLine::clear()
{
    m_text->clear();
    m_text->setToolTip({});
}

void StatusLine::hint(const QString &text)
{
    m_text->setText(OneLine(text));
    m_text->setToolTip(text);
}

QString StatusLine::current() const { return m_text->text(); }

void StatusLine::showLog()
{
    if (!m_logWindow) {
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
