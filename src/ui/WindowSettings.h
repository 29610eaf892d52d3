// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCheckBox;
class QSpinBox;
class QTabWidget;
class QWidget;

namespace tamers2 {

class NumberEdit;
class PortComboBox;
class StoredSettings;

// The window's controls that its settings remember: the port (with the
// network ports once typed), the instrument number, the page shown, the
// window's place and the write settings (asking, verifying, backups kept).
class WindowSettings
{
public:
    WindowSettings(QWidget *window, PortComboBox *port, NumberEdit *number, QTabWidget *pages, QCheckBox *askEveryWrite,
                   QCheckBox *verifyWrites, QSpinBox *backupsKept);

    // The controls as remembered: the port when still listed, else the
    // first; the instrument number and page when remembered; both write
    // settings on unless remembered off; the backups kept as remembered, else the default.
    void restore(const StoredSettings &settings) const;
    void store(StoredSettings &settings) const;

private:
    QWidget *m_window;
    PortComboBox *m_port;
    NumberEdit *m_number;
    QTabWidget *m_pages;
    QCheckBox *m_askEveryWrite;
    QCheckBox *m_verifyWrites;
    QSpinBox *m_backupsKept;
};

} // namespace tamers2
