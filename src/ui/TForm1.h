#pragma once

#include "ui/ComboChoiceList.h"
#include "model/DeviceGates.h"
#include "link/LinkFailureText.h"
#include "ui/OperatorDialogs.h"
#include "model/Receipt.h"
#include "link/TEEP.h"
#include "ui/TableStringGrid.h"
#include "texts/Texts.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <memory>

namespace Ui {
class TForm1;
}

class QComboBox;

namespace tamers2 {

class MeasurementTable;
class ReceiptParamPicker;
class ReceiptRowShade;
class StatusLine;
class StoredSettings;

// The configurator's one window: port and instrument number, the four
// page-dependent commands, the four pages, the transfer gauge, and the TEEP
// component that holds the memory image and talks to the instrument.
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
    void ShowPrintTemplate();
    bool StorePrintTemplate(quint8 versionCode);
    void ShowIndicatorSlots();
    bool StoreIndicatorSlots(quint8 versionCode);
    void ShowVersionText();
    // Every page from the image, as a completed full snapshot shows it.
    void ShowFullSnapshot();
    // The title bar names the snapshot file shown; empty: the plain caption.
    void ShowSnapshotFile(const QString &fileName);
    void ShowMeasurementTable();
    void ShowDeviceTime(const QDateTime &T);
    void ShowError(const QString &text);

protected:
    // Closing while a write runs asks first: the instrument would keep a
    // partly written page.
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private slots:
    void FormCreate();
    void FormResize();
    void PageControl1Change();
    void ApplyTexts();

    void EEP1StartReadWrite(tamers2::TEEP *Sender, bool TheRead);
    void EEP1ProgressReadWrite(tamers2::TEEP *Sender);
    void EEP1CompleteReadWrite(tamers2::TEEP *Sender, bool Error);
    void EEP1ErrorOpenPort(tamers2::TEEP *Sender);
    void EEP1NoAnswerDevice(tamers2::TEEP *Sender);

    void btnReadClick();
    void btnWriteClick();
    void btnOpenClick();
    void btnSaveClick();
    void btnReadFullClick();
    void btnSaveFullClick();
    void btnSetTimeClick();
    void btnOpenSnapshotClick();
    void btnFindDeviceClick();

    void Timer1Timer();
    void RefreshDeviceTime();

    // col and row are grid coordinates: row 0 holds the titles.
    void GridPrintSelectCell(int col, int row);
    void cmbPrintChange();

private:
    Page CurrentPage() const;
    // Enables the commands by the page shown and the transfer running.
    void ApplyCommandStates(bool busy);
    // False, with a box, when the instrument number field is empty.
    bool HandOver();
    FailurePlace Place() const;
    // Shows a box and puts its text on the status line.
    void Report(const QString &text);
    // True to go on: a receipt without an end mark is written or saved only
    // after the operator agreed.
    bool ConfirmReceiptWithoutEnd();
    // GetVersion, and "Прибор не отвечает" when it failed without an event
    // of the link having said why (a reply from another instrument number).
    quint8 QueryVersion();
    // While a transfer runs, a device button only stops it, and only when the
    // button started it. True when a transfer was running.
    bool StopIfBusy(bool (*buttonStops)(const TransferKind &kind));
    void StartTransfer(const TransferKind &kind, const AddressRange &range);
    void RestoreCaptions();
    // The page's controls from the image, and back with a version code
    // (false when the encoder refused; the general page stores nothing).
    void ShowPage(Page page);
    bool StorePage(Page page, quint8 versionCode);
    void ShowFileError(TextId id, const QString &reason);
    void MoveToGridCell(int col, int row);

    std::unique_ptr<Ui::TForm1> ui;
    std::unique_ptr<OperatorDialogs> m_ownDialogs;
    OperatorDialogs *m_dialogs;
    std::unique_ptr<TableStringGrid> m_printGrid;
    std::unique_ptr<TableStringGrid> m_measGrid;
    std::unique_ptr<MeasurementTable> m_measTable;
    std::unique_ptr<ReceiptParamPicker> m_picker;
    std::array<std::unique_ptr<ComboChoiceList>, 4> m_indicatorLists;
    ReceiptCodec m_receiptCodec;
    QTimer Timer1;
    QElapsedTimer m_transferClock;
    StatusLine *m_status;
    ReceiptRowShade *m_rowShade;
    int m_transferBytes = 0;
    bool m_snapshotTaken = false;
    bool m_readRunning = false;
};

} // namespace tamers2
