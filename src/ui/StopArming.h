// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QPushButton;

namespace tamers2 {

// The button that started a transfer turns into its stop button only once
// the system's double-click interval has passed: the second click of a
// double-click, or a click that lands just after a dialog closed, must not
// stop what the first one started. Until then a click on it is swallowed.
class StopArming : public QObject
{
    Q_OBJECT

public:
    explicit StopArming(QObject *parent = nullptr);

    // The transfer started by `button` has begun: after the interval the
    // button reads `stopCaption` and stops it.
    void start(QPushButton *button, const QString &stopCaption);
    // True once the interval has passed: a click now stops the transfer.
    bool armed() const { return m_armed; }
    // The transfer has ended.
    void reset();

private:
    QTimer m_timer;
    QPointer<QPushButton> m_button;
    QString m_stopCaption;
    bool m_armed = false;
};

} // namespace tamers2
