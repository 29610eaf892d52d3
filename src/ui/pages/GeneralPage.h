// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include "ui/pages/WindowPage.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tamers2 {

// The general page: the program version text and the instrument clock.
class GeneralPage : public WindowPage
{
public:
    explicit GeneralPage(const PageContext &context);

    Page page() const override { return Page::Main; }
    QWidget *tab() const override { return m_tab; }
    void show(const MemoryImage &image) override;
    void applyTexts() override;

    // The clock as the operator's short date and time (no seconds); a null
    // time empties the field.
    void showDeviceTime(const QDateTime &time);

private:
    QWidget *m_tab;
    QLineEdit *m_versProg;
    QLineEdit *m_indTime;
    QLabel *m_label6;
    QLabel *m_label7;
    QGroupBox *m_groupBox2;
    // The write settings; the window wires them.
    QGroupBox *m_groupWrite;
    QCheckBox *m_askEveryWrite;
    QCheckBox *m_verifyWrites;
};

} // namespace tamers2
