// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QTimer>
#include <QWidget>

#include "texts/Texts.h"

#include "model/Backups.h"
#include "model/DeviceGates.h"
#include "model/PageEdits.h"
#include "model/WriteConfirmation.h"

#include "link/LinkFailureText.h"
#include "link/TEEP.h"

#include "ui/CommandStates.h"
#include "ui/OperatorDialogs.h"
#include "ui/StopArming.h"
#include "ui/pages/WindowPage.h"

#include "app/InstrumentSession.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace Ui {
class TForm1;
}

class QComboBox;

namespace tamers2 {

class GeneralPage;
class StatusLine;
class StoredSettings;
class TransferGauge;
class TransferReport;
class WindowComparison;
class WindowDeviceCommands;
class WindowFileCommands;
class WindowSettings;

// The configurator's one window: port and instrument number, the four
// page-dependent commands, the pages, the transfer gauge, and the TEEP
// component that holds the memory image and talks to the instrument. It
// wires; the session around the TEEP (where the image's bytes came from,
// the transfer running), the file and instrument commands, the report of a
// transfer's end, the gauge and the remembered controls are units of their own.
class TForm1 : public QWidget
{
    Q_OBJECT

public:
    // The window answers its boxes and file dialogs through `dialogs`; null
    // means the platform's own.
    explicit TForm1(OperatorDialogs *dialogs = nullptr, QWidget *parent = nullptr);
    ~TForm1() override;

    // Lists a port that the system does not report (a path, the simulated
    // instrument) and selects it.
    void AddPort(const QString &name, const QString &description = {});

    // The port (when still listed, else the first), the instrument number, the
    // page and the window's place as remembered; and back.
    void RestoreSettings(const StoredSettings &settings);
    void StoreSettings(StoredSettings &settings) const;

    TEEP EEP1;
    // The last clock reading of the instrument, advanced every second by
    // Timer1; null while no time is known.
    QDateTime DeviceTime;

    // What the image holds, shown on the pages and stored from them.
    bool StorePrintTemplate(quint8 versionCode);
    // Every page from the image, as a completed full snapshot shows it.
    void ShowFullSnapshot();
    // The title bar names the snapshot file shown; empty: the plain caption.
    void ShowSnapshotFile(const QString &fileName);
    void ShowMeasurementTable();
    void ShowDeviceTime(const QDateTime &T);
    void ShowError(const QString &text);

    // The page of a kind.
    WindowPage &PageOf(Page page) const;

protected:
    // Closing while a write runs asks first: the instrument would keep a
    // partly written page; closing over unsaved edits asks to save them.
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void FormCreate();
    void FormResize();
    void PageControl1Change();
    void ApplyTexts();

    // EEP1's events, as the session passes them on.
    void EEP1StartReadWrite();
    void EEP1ProgressReadWrite();
    void EEP1CompleteReadWrite(bool Error);
    void EEP1ErrorOpenPort();
    void EEP1NoAnswerDevice();

    void btnReadClick();
    void btnWriteClick();
    void btnOpenClick();
    void btnSaveClick();
    void btnReadFullClick();
    void btnSaveFullClick();
    void btnSetTimeClick();
    void btnOpenSnapshotClick();
    // "Восстановить…": the pages chosen go back one after the other, each as
    // "Записать в прибор" writes it; then the clock, when chosen.
    void btnRestoreClick();
    void btnFindDeviceClick();

    void Timer1Timer();
    void RefreshDeviceTime();

private:
    // The page shown.
    WindowPage &CurrentPage() const;
    // After every edit of a page: the title's mark and the command states follow.
    void PageEdited();
    // The page now shows what came from the instrument, a snapshot or (with
    // its bytes) a file.
    void PageTaken(WindowPage &page, const QByteArray &fileBytes = {});
    void ShowTitle();
    HeldFacts Held() const;
    // The next page of a restore under way; the clock after the last.
    void RestoreNext();
    // Enables the commands by the page shown and the transfer running.
    void ApplyCommandStates(bool busy);
    // Shows a box and puts its text on the status line.
    void Report(const QString &text);
    // While a transfer runs, a device button only stops it, and only when the
    // button started it. True when a transfer was running.
    bool StopIfBusy(bool (*buttonStops)(const TransferKind &kind));
    // Asks with the running transfer held; it goes on only when the answer is No.
    bool AskWithTransferHeld(const QString &question);
    // The transfer and the gauge's clock hold, or go on.
    void HoldTransfer(bool hold);
    // The next step of a page's read in steps, within the transfer the
    // operator started: the gauge and the stop button go on.
    void ContinueRead(const WindowPage &page, const AddressRange &range);
    // TEEP idle for a moment between two such steps.
    bool BetweenReadSteps() const;
    // "Читать новые измерения автоматически": the history page's read, when
    // no transfer runs and no dialog is open, saying only on the status line
    // what it found or why it failed.
    void AutoRead();
    // A command of the operator while the automatic read runs: that read
    // stops (merging nothing) and `command` runs once it has ended. False
    // when no automatic read runs.
    bool YieldAutoRead(std::function<void()> command) { return m_session.yieldAutomatic(std::move(command)); }
    void AutoReadEnded();
    // A transfer the operator started runs (the automatic read is none).
    bool OperatorBusy() const { return m_session.busy() && !m_session.automatic(); }
    void RestoreCaptions();

    // The document the pages show, around EEP1.
    InstrumentSession m_session;
    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<OperatorDialogs> m_ownDialogs;
    OperatorDialogs *m_dialogs;
    QTimer Timer1;
    StatusLine *m_status;
    std::unique_ptr<TransferGauge> m_gauge;
    // One for each row of PageSpecs, in the order of the tabs.
    std::vector<std::unique_ptr<WindowPage>> m_pages;
    GeneralPage *m_general;
    std::unique_ptr<WindowFileCommands> m_files;
    std::unique_ptr<WindowComparison> m_compare;
    std::unique_ptr<WindowDeviceCommands> m_device;
    std::unique_ptr<TransferReport> m_transferReport;
    // The same for the automatic read: no box, no question.
    std::unique_ptr<WindowDeviceCommands> m_quietDevice;
    std::unique_ptr<TransferReport> m_quietReport;
    std::unique_ptr<WindowSettings> m_settings;
    // The snapshot file the title names.
    QString m_snapshotFile;
    WriteConfirmation m_writeConfirmation;
    StopArming m_stopArming;
    // A restore under way: its source, a document of its own, and the pages
    // still to write.
    struct RestoreJob
    {
        std::unique_ptr<InstrumentSession> source;
        std::vector<Page> pages;
        bool setClock = false;
    };
    std::optional<RestoreJob> m_restore;
};

} // namespace tamers2
