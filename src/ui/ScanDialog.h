// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>
#include <QElapsedTimer>

#include "link/InstrumentScan.h"

#include <optional>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QTableWidget;

namespace tamers2 {

// "Найти прибор": asks a range of instrument numbers on one port and lists
// every number that answered with its version; the operator picks one, or
// ticks several for one job over them all.
// The scan runs on a TEEP of its own, so the window's stays as it was.
class ScanDialog : public QDialog
{
    Q_OBJECT

public:
    // `ports` makes the ports as the window's TEEP does (TEEP::PortFactory()).
    ScanDialog(const QString &port, SerialPortFactory ports, QWidget *parent = nullptr);

    // The number of the row chosen; nullopt when none was.
    std::optional<quint16> chosenNumber() const { return m_chosen; }
    // Its version code as it answered.
    QString chosenVersionCode() const { return m_chosenVersionCode; }
    // The numbers ticked, in the order listed, when the dialog ended with
    // "Задание для отмеченных…"; empty otherwise.
    const std::vector<quint16> &jobNumbers() const { return m_jobNumbers; }

    // The controls, for driving the dialog from outside.
    QSpinBox *fromBox() const { return m_from; }
    QSpinBox *toBox() const { return m_to; }
    QPushButton *searchButton() const { return m_search; }
    QTableWidget *answerTable() const { return m_table; }
    QPushButton *jobButton() const { return m_job; }
    QLabel *statusLabel() const { return m_status; }
    InstrumentScan &scan() { return m_scan; }

    void reject() override;

private:
    void searchClicked();
    void showProgress(int asked, int total);
    void addAnswer(const ScanAnswer &answer);
    void scanFinished();
    void choose();
    std::vector<quint16> tickedNumbers() const;

    InstrumentScan m_scan;
    QSpinBox *m_from;
    QSpinBox *m_to;
    QPushButton *m_search;
    QProgressBar *m_progress;
    QLabel *m_status;
    QTableWidget *m_table;
    QPushButton *m_choose;
    QPushButton *m_job;
    std::optional<quint16> m_chosen;
    QString m_chosenVersionCode;
    std::vector<quint16> m_jobNumbers;
};

} // namespace tamers2
