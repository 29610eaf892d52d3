// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/WindowSettings.h"

#include <QCheckBox>
#include <QSpinBox>
#include <QTabWidget>

#include "model/Backups.h"

#include "ui/NumberEdit.h"
#include "ui/PortComboBox.h"
#include "ui/StoredSettings.h"
#include "ui/WindowGeometry.h"

namespace tamers2 {

// Copies the remembered settings into the window's controls and back. It keeps no values of its
// own: restore and store work straight on the controls passed in, which have to outlive the calls.
// A setting that was never stored comes back empty, and restore then leaves the control alone or
// applies a default.
WindowSettings::WindowSettings(QWidget *window, PortComboBox *port, NumberEdit *number, QTabWidget *pages,
                               QCheckBox *askEveryWrite, QCheckBox *verifyWrites, QSpinBox *backupsKept)
    : m_window(window)
    , m_port(port)
    , m_number(number)
    , m_pages(pages)
    , m_askEveryWrite(askEveryWrite)
    , m_verifyWrites(verifyWrites)
    , m_backupsKept(backupsKept)
{
}

void WindowSettings::restore(const StoredSettings &settings) const
{
    // Before the list is read below, so a remembered network port can be found in it.
    m_port->addRememberedPorts(settings.networkPorts());
    const QStringList listed = m_port->portNames();
    m_port->setCurrentIndex(listed.indexOf(StoredSettings::StartPort(listed, settings.port())));
    if (const auto number = settings.deviceNumber())
        m_number->setValue(*number);
    // The page count goes along because a stored index means something only against the pages
    // there are now.
    if (const auto page = settings.page(m_pages->count()))
        m_pages->setCurrentIndex(*page);
    RestoreWindowGeometry(*m_window, settings.windowGeometry());
    // The default applies only where nothing is stored; a stored false stays false.
    m_askEveryWrite->setChecked(settings.askEveryWrite().value_or(true));
    m_verifyWrites->setChecked(settings.verifyWrites().value_or(true));
    m_backupsKept->setValue(settings.backupsKept().value_or(kDefaultBackupsKept));
}

void WindowSettings::store(StoredSettings &settings) const
{
    settings.setPort(m_port->currentText());
    settings.setNetworkPorts(m_port->networkPorts());
    settings.setDeviceNumber(quint16(m_number->value()));
    settings.setPage(m_pages->currentIndex());
    settings.setWindowGeometry(m_window->saveGeometry());
    settings.setAskEveryWrite(m_askEveryWrite->isChecked());
    settings.setVerifyWrites(m_verifyWrites->isChecked());
    settings.setBackupsKept(m_backupsKept->value());
}

} // namespace tamers2
