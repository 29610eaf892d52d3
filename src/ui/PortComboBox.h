// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <functional>

namespace tamers2 {

// The port selector. Its list is read again from the system each time it
// drops down, since USB adapters come and go; the chosen port stays chosen
// while it still exists. Ports added by hand (a path, the simulated
// instrument) stay in the list. A name too long for the box is cut in the
// middle, where device paths differ least (/dev/serial/by-id/…-port0); the
// list drops down wide enough for whole names, and each entry's tooltip
// gives the port's full location and the system's description of it.
class PortComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The system's ports as comma text (GetComPortList by default).
    using PortSource = std::function<QString()>;

    explicit PortComboBox(QWidget *parent = nullptr);

    void setPortSource(PortSource source);
    // Keeps a port in the list whatever the system says, and selects it.
    void addExtraPort(const QString &name, const QString &description = {});
    // Reads the list again, keeping the chosen port when it still exists and
    // choosing the first entry otherwise.
    void refill();

    // The chosen port's name as the closed box shows it at its present width.
    QString shownText() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    PortSource m_source;
    QList<QPair<QString, QString>> m_extraPorts; // name, description
};

} // namespace tamers2
