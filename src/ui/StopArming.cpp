// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StopArming.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QStyleHints>

namespace tamers2 {

// Holds back a stop button with a one-shot timer: start() disarms and starts the wait, the timeout
// arms and changes the caption, and reset() cancels both but leaves the caption to the caller.
StopArming::StopArming(QObject *parent)
    : QObject(parent)
{
    m_timer.setSingleShot(true);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_armed = true;
        // The guarded pointer is null if the button was destroyed meanwhile.
        if (m_button)
            m_button->setText(m_stopCaption);
    });
}

void StopArming::start(QPushButton *button, const QString &stopCaption)
{
    m_button = button;
    m_stopCaption = stopCaption;
    m_armed = false;
    m_timer.start(QGuiApplication::styleHints()->mouseDoubleClickInterval());
}

void StopArming::reset()
{
    m_timer.stop();
    m_armed = false;
    m_button = nullptr;
}

} // namespace tamers2
