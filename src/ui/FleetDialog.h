// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDialog>

#include "model/Backups.h"
#include "model/MemoryImage.h"
#include "model/Page.h"

#include "link/SerialPort.h"

#include "app/FleetJob.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class QTableWidget;

namespace tamers2 {

class InstrumentSession;
class OperatorDialogs;
class StopArming;

// What the job's dialog gets from the window.
struct FleetDialogContext
{
    std::vector<FleetTarget> targets; // the instruments ticked, in the order listed
    SerialPortFactory ports;          // as the window's TEEP makes them
    OperatorDialogs *dialogs = nullptr;
    InstrumentSession *session = nullptr; // the window's: a read since is the backup
    int backupsKept = kDefaultBackupsKept;
    bool verify = true;
    // The page of the window's editor as it would be written, or none when
    // it holds nothing to write (or the operator declined its own question).
    std::function<std::optional<MemoryImage>(Page page)> editorPage;
};

// One job for the instruments ticked in "Найти прибор": set the clock, write
// the receipt or the indicators page (from the window's editor or a page
// file) or restore a snapshot's pages. One question names how many
// instruments and what goes where; each instrument's row follows its
// progress; the start button becomes the stop button as every transfer's
// does; the table at the end saves as CSV. The dialog chooses and shows: the
// job itself is FleetJob's.
class FleetDialog : public QDialog
{
    Q_OBJECT

public:
    // What the job does, in the order offered.
    enum class Choice {
        SetClock,
        ReceiptFromWindow,
        ReceiptFromFile,
        IndicatorsFromWindow,
        IndicatorsFromFile,
        Restore
    };

    explicit FleetDialog(FleetDialogContext context, QWidget *parent = nullptr);
    ~FleetDialog() override;

    // The job run last; null before one started.
    const FleetJob *job() const { return m_job.get(); }

    // The controls, for driving the dialog from outside.
    QComboBox *choiceBox() const { return m_choice; }
    QTableWidget *table() const { return m_table; }
    QPushButton *startButton() const { return m_start; }
    QPushButton *saveButton() const { return m_save; }
    QLabel *statusLabel() const { return m_status; }
    void choose(Choice choice);

    // Closing waits for the job's end: the stop button ends it first.
    void reject() override;

private:
    void startClicked();
    // The action the choice makes, its files read; none when the operator
    // cancelled or a file could not be read (said).
    std::optional<FleetAction> makeAction();
    QString question(const FleetAction &action) const;
    Choice chosen() const;
    void showRow(int index, const QString &progress = {});
    void jobFinished();
    void saveTable();
    void fitColumns();

    FleetDialogContext m_context;
    std::unique_ptr<FleetJob> m_job;
    std::unique_ptr<StopArming> m_stopArming;
    QString m_sourceFile; // the file the last action was read from; empty: none
    QComboBox *m_choice;
    QTableWidget *m_table;
    QPushButton *m_start;
    QPushButton *m_save;
    QPushButton *m_close;
    QLabel *m_status;
};

} // namespace tamers2
