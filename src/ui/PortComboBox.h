// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QComboBox>
#include <QPointer>

#include <functional>

class QLineEdit;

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
// A network port is typed into an address field: the list's last entry
// "Сетевой порт…" opens it, and so does a key that can begin tcp://,
// socket:// or rfc2217:// typed into the box or its open list. The field lies
// over the box, as wide as an address needs, and takes only what can still
// become HOST:PORT; a port number beyond 65535 stays in the field, refused
// and said so, never cut to fit. Enter or leaving the field adds a complete
// address to the list and chooses it; Escape or an incomplete one leaves the
// choice as it was. Network ports stay in the list, their tooltip says so,
// networkPorts() gives them for the settings, and Delete or the context menu
// on one in the open list removes it.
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

    // The ports listed, without the entry that opens the address field.
    QStringList portNames() const;
    // Removes a network port from the list and from networkPorts(); the
    // first port is chosen when it was the chosen one.
    void removeNetworkPort(const QString &name);

    // The chosen port's name as the closed box shows it at its present width.
    QString shownText() const;

    // Opens the address field holding `text`.
    void startTyping(const QString &text = {});
    // The open address field; null while none is open.
    QLineEdit *addressField() const { return m_field; }

    void showPopup() override;

signals:
    // A typed port number was refused; `why` says what is allowed.
    void inputRefused(const QString &why);
    void networkPortRemoved(const QString &name);

protected:
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Ends the field; adds and chooses the address when it is complete and `take` is set.
    void finishTyping(bool take);
    void rememberNetworkPort(const QString &name);
    int entryIndex() const;
    // The network port under the open list's row `index`, or an empty name.
    QString networkPortAt(const QModelIndex &index) const;

    PortSource m_source;
    QList<QPair<QString, QString>> m_extraPorts; // name, description
    QStringList m_networkPorts;                  // the last added first
    QPointer<QLineEdit> m_field;
    int m_lastChosen = -1;
};

} // namespace tamers2
