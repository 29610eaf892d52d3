// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>

#include "ui/pages/WindowPage.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace tamers2 {

// How the instrument's clock stands against the computer's, `aheadSeconds`
// ahead ("спешит на 3 мин 12 с"): a second either way is the reading's own
// rounding.
QString ClockDifferenceText(qint64 aheadSeconds);

// The general page: the program version text and the instrument clock.
class GeneralPage : public WindowPage
{
public:
    explicit GeneralPage(const PageContext &context);

    Page page() const override { return Page::Main; }
    QWidget *tab() const override { return m_tab; }
    void show(const MemoryImage &image) override;
    void applyTexts() override;
    // The language chosen in "Язык / Language" (nothing: the system's),
    // which the next start takes; the operator's change says so on the
    // status line.
    void restoreSettings(const StoredSettings &settings) override;
    void storeSettings(StoredSettings &settings) const override;

    // The clock as the operator's short date and the time with its seconds,
    // and how far it is from the computer's clock now; a null time empties
    // the field.
    void showDeviceTime(const QDateTime &time);
    // Names the snapshot file shown and when it was written (the snapshot's
    // time); an empty name hides the line.
    void showSnapshotFile(const QString &fileName);
    // The file's line as shown, empty while hidden.
    QString snapshotText() const;

private:
    QWidget *m_tab;
    QLineEdit *m_versProg;
    QLineEdit *m_indTime;
    QLabel *m_label6;
    QLabel *m_label7;
    QLabel *m_snapshotLabel;
    QLineEdit *m_snapshot;
    QGroupBox *m_groupBox2;
    // The write settings; the window wires them.
    QGroupBox *m_groupWrite;
    QCheckBox *m_askEveryWrite;
    QCheckBox *m_verifyWrites;
    QLabel *m_backupsKept;
    QWidget *m_languageRow;
    QLabel *m_languageLabel;
    QComboBox *m_language;
    StatusLine *m_status;
};

} // namespace tamers2
