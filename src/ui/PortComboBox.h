// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>

#include <functional>

namespace tamers2 {

// The port selector. Its list is read again from the system each time it
// drops down, since USB adapters come and go; the chosen port stays chosen
// while it still exists. Ports added by hand (a path, the simulated
// instrument) stay in the list. A name too long for the box loses its
// folders first ("…/pts/2"), and only a device name too long by itself is
// cut in its middle ("usb-FTDI…-port0"); the list drops down wide enough for
// whole names, and each entry's tooltip
// gives the port's full location and the system's description of it.
//
// A network port is typed into the box: a key that can begin tcp://,
// socket:// or rfc2217:// opens a field on the box that takes only what can
// still become HOST:PORT with a port from 1 to 65535. Enter or leaving the
// field adds a complete address to the list and chooses it; Escape or an
// incomplete one leaves the choice as it was. Network ports stay in the list,
// their tooltip says so, and networkPorts() gives them for the settings.
class PortComboBox : public QComboBox
{
    Q_OBJECT

public:
    // The system's ports as comma text (GetComPortList by default).
    using PortSource = std::function<QString()>;

    explicit PortComboBox(QWidget *parent = nullptr);

    void setPortSource(PortSource source);
    // Keeps a port in the list whatever the system says, and selects it. A
    // network port gets its description from its address.
    void addExtraPort(const QString &name, const QString &description = {});
    // Lists network ports remembered from an earlier run, after those listed
    // already, without choosing one. Names that are no network port are left out.
    void addRememberedPorts(const QStringList &names);
    // The network ports listed, the last added or typed first.
    QStringList networkPorts() const;
    // Reads the list again, keeping the chosen port when it still exists and
    // choosing the first entry otherwise.
    void refill();

    // The chosen port's name as the closed box shows it at its present width.
    QString shownText() const;

    void showPopup() override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    void startTyping(const QString &text);
    // Ends the field; adds and chooses the address when it is complete and `take` is set.
    void finishTyping(bool take);
    void rememberNetworkPort(const QString &name);

    PortSource m_source;
    QList<QPair<QString, QString>> m_extraPorts; // name, description
    QStringList m_networkPorts;                  // the last added first
    bool m_finishing = false;
};

} // namespace tamers2
