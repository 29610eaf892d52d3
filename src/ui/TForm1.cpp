#include "TForm1.h"

#include "ui_TForm1.h"

#include "Archive.h"
#include "CodePages.h"
#include "ImageFiles.h"
#include "Indicators.h"
#include "MemoryMap.h"
#include "ParamLists.h"
#include "PortAccess.h"
#include "PortOpenError.h"
#include "ReceiptTextDelegate.h"
#include "SnapshotName.h"
#include "Texts.h"
#include "GaugeText.h"
#include "WidgetDialogs.h"

#include <QFileInfo>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QWheelEvent>

#include <cmath>

namespace tamers2 {

namespace {

constexpr int kPrintGridRows = ReceiptCodec::kRowCount + 1; // with the title row
constexpr int kPrintGridDefaultColWidth = 32;
constexpr int kGaugeMaximum = 100;

// The short time format of the locale without its seconds: the display
// changes at each minute boundary.
QString ShortTimeWithoutSeconds(const QLocale &locale)
{
    QString format = locale.timeFormat(QLocale::ShortFormat);
    format.remove(QRegularExpression(QStringLiteral("[:.]?s+")));
    return format.trimmed();
}

FileFilter PrintFiles() { return {Text(TextId::PrintFilesFilter), QStringLiteral("*.prn"), QStringLiteral("prn")}; }
FileFilter IndicatorFiles() { return {Text(TextId::IndicatorFilesFilter), QStringLiteral("*.ind"), QStringLiteral("ind")}; }
FileFilter TextFiles() { return {Text(TextId::TextFilesFilter), QStringLiteral("*.txt"), QStringLiteral("txt")}; }
FileFilter BinaryFiles() { return {Text(TextId::BinaryFilesFilter), QStringLiteral("*.bin"), QStringLiteral("bin")}; }

bool HasSuffix(const QString &fileName, const FileFilter &filter)
{
    return QFileInfo(fileName).suffix().compare(filter.defaultSuffix, Qt::CaseInsensitive) == 0;
}

} // namespace

TForm1::TForm1(OperatorDialogs *dialogs, QWidget *parent)
    : QWidget(parent), EEP1(this), ui(std::make_unique<Ui::TForm1>()), m_dialogs(dialogs)
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<WidgetDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    ui->setupUi(this);
    m_printGrid = std::make_unique<TableStringGrid>(ui->GridPrint);
    m_measGrid = std::make_unique<TableStringGrid>(ui->GridLastMeas);
    const std::array<QComboBox *, 4> indicatorCombos{ui->cmbExtInd1, ui->cmbExtInd2, ui->cmbExtInd3, ui->cmbExtInd4};
    for (std::size_t i = 0; i < indicatorCombos.size(); ++i)
        m_indicatorLists[i] = std::make_unique<ComboChoiceList>(indicatorCombos[i]);

    ui->GridPrint->setItemDelegateForColumn(ReceiptCodec::kTextColumn, new ReceiptTextDelegate(ui->GridPrint));
    for (QTableWidget *grid : {ui->GridPrint, ui->GridLastMeas}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setHighlightSections(false);
        grid->viewport()->installEventFilter(this);
    }
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::Monospace);
    ui->GridPrint->setFont(courier);
    ui->cmbPrint->installEventFilter(this);

    connect(ui->btnRead, &QPushButton::clicked, this, &TForm1::btnReadClick);
    connect(ui->btnWrite, &QPushButton::clicked, this, &TForm1::btnWriteClick);
    connect(ui->btnOpen, &QPushButton::clicked, this, &TForm1::btnOpenClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TForm1::btnSaveClick);
    connect(ui->btnReadFull, &QPushButton::clicked, this, &TForm1::btnReadFullClick);
    connect(ui->btnSaveFull, &QPushButton::clicked, this, &TForm1::btnSaveFullClick);
    connect(ui->btnSetTime, &QPushButton::clicked, this, &TForm1::btnSetTimeClick);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(ui->GridPrint, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { GridPrintSelectCell(col, row + 1); });
    // A click selects a cell even when it already is the current one, so the
    // picker opens again over the parameter it has just written.
    connect(ui->GridPrint, &QTableWidget::cellPressed, this, [this](int row, int col) {
        if (ui->cmbPrint->isHidden())
            GridPrintSelectCell(col, row + 1);
    });
    connect(ui->cmbPrint, &QComboBox::activated, this, &TForm1::cmbPrintChange);

    connect(&EEP1, &TEEP::OnStartReadWrite, this, &TForm1::EEP1StartReadWrite);
    connect(&EEP1, &TEEP::OnProgressReadWrite, this, &TForm1::EEP1ProgressReadWrite);
    connect(&EEP1, &TEEP::OnCompleteReadWrite, this, &TForm1::EEP1CompleteReadWrite);
    connect(&EEP1, &TEEP::OnErrorOpenPort, this, &TForm1::EEP1ErrorOpenPort);
    connect(&EEP1, &TEEP::OnNoAnswerDevice, this, &TForm1::EEP1NoAnswerDevice);

    Timer1.setInterval(1000);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    FormCreate();
    Timer1.start();
}

TForm1::~TForm1()
{
    // A transfer still running ends while EEP1 is destroyed; its completion
    // must not reach controls that are gone by then.
    Timer1.stop();
    disconnect(&EEP1, nullptr, this, nullptr);
}

void TForm1::AddPort(const QString &name, const QString &description)
{
    ui->ComboBox1->addExtraPort(name, description);
}

// ---- window ----------------------------------------------------------------

void TForm1::FormCreate()
{
    ui->PageControl1->setCurrentWidget(ui->TabMain);
    ui->versProg->clear();
    ui->IndTime->clear();

    ui->GridPrint->setColumnCount(3);
    ui->GridPrint->setRowCount(kPrintGridRows - 1);
    m_printGrid->setDefaultColWidth(kPrintGridDefaultColWidth);
    for (int row = 1; row < kPrintGridRows; ++row)
        m_printGrid->setCell(0, row, QString::number(row));

    ui->ComboBox1->refill();

    ui->cmbPrint->hide();
    ui->cmbPrint->raise();
    ui->GridPrint->verticalHeader()->setMinimumSectionSize(1);
    ui->GridPrint->verticalHeader()->setDefaultSectionSize(ui->cmbPrint->sizeHint().height());

    ui->Gauge1->hide();
    ui->Gauge1->setRange(0, kGaugeMaximum);

    PageControl1Change();
    ApplyTexts();
}

void TForm1::ApplyTexts()
{
    setWindowTitle(Text(TextId::WindowCaption));
    m_printGrid->setCell(0, 0, Text(TextId::RowNumberTitle));
    m_printGrid->setCell(ReceiptCodec::kTextColumn, 0, Text(TextId::TextColumnTitle));
    m_printGrid->setCell(ReceiptCodec::kParamColumn, 0, Text(TextId::Parameter));
    ui->cmbPrint->clear();
    ui->cmbPrint->addItems(PrintParams());
    ui->cmbPrint->setMaxVisibleItems(ui->cmbPrint->count());
    ui->cmbPrint->setCurrentIndex(0);
    m_measGrid->setCell(0, 0, Text(TextId::RowNumberTitle));
    ui->btnOpen->setText(Text(TextId::OpenFromFile));
    ui->btnSave->setText(Text(TextId::SaveToFile));
    ui->btnRead->setText(Text(TextId::ReadFromDevice));
    ui->btnWrite->setText(Text(TextId::WriteToDevice));
    ui->btnSetTime->setText(Text(TextId::SetTime));
    ui->btnReadFull->setText(Text(TextId::TakeFullSnapshot));
    ui->btnSaveFull->setText(Text(TextId::SaveFullSnapshot));
    ui->Label1->setText(Text(TextId::BlankLinesStartLabel));
    ui->Label2->setText(Text(TextId::BlankLinesEndLabel));
    ui->Label3->setText(Text(TextId::CopiesLabel));
    ui->Label4->setText(Text(TextId::PortLabel));
    ui->Label5->setText(Text(TextId::DeviceLabel));
    ui->Label6->setText(Text(TextId::ProgramVersionLabel));
    ui->Label7->setText(Text(TextId::DeviceTimeLabel));
    ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabMain), Text(TextId::TabMainCaption));
    ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabPrint), Text(TextId::TabPrintCaption));
    ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabExtInd), Text(TextId::TabExtIndCaption));
    ui->PageControl1->setTabText(ui->PageControl1->indexOf(ui->TabLastMeas), Text(TextId::TabLastMeasCaption));
    ui->GroupBox1->setTitle(Text(TextId::ExtIndGroup));
    ui->GroupBox2->setTitle(Text(TextId::GeneralInfoGroup));
    for (const auto &list : m_indicatorLists)
        FillIndicatorList(*list);
}

void TForm1::FormResize()
{
    QTableWidget *print = ui->GridPrint;
    const int paramWidth = int(std::lround(m_printGrid->defaultColWidth() * 3.5));
    print->setColumnWidth(ReceiptCodec::kParamColumn, paramWidth);
    print->setColumnWidth(ReceiptCodec::kTextColumn,
                          qMax(1, m_printGrid->clientWidth() - print->columnWidth(0) - paramWidth - 2));
    m_measGrid->setDefaultColWidth(m_measGrid->clientWidth() / qMax(1, m_measGrid->colCount()) - 1);
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::PageControl1Change()
{
    ui->btnSave->setEnabled(true);
    ui->btnWrite->setEnabled(true);
    ui->btnOpen->setEnabled(true);
    switch (CurrentPage()) {
    case Page::Main:
        ui->btnOpen->setEnabled(false);
        ui->btnSave->setEnabled(false);
        ui->btnWrite->setEnabled(false);
        break;
    case Page::LastMeas:
        ui->btnOpen->setEnabled(false);
        ui->btnWrite->setEnabled(false);
        break;
    case Page::Print:
    case Page::ExtInd:
        break;
    }
}

Page TForm1::CurrentPage() const
{
    const QWidget *page = ui->PageControl1->currentWidget();
    if (page == ui->TabPrint)
        return Page::Print;
    if (page == ui->TabExtInd)
        return Page::ExtInd;
    if (page == ui->TabLastMeas)
        return Page::LastMeas;
    return Page::Main;
}

void TForm1::ShowError(const QString &text) { m_dialogs->showError(this, text); }

void TForm1::ShowFileError(TextId id, const QString &reason)
{
    ShowError(reason.isEmpty() ? Text(id) : Text(id) + QLatin1Char('\n') + reason);
}

// ---- link events -------------------------------------------------------------

void TForm1::EEP1StartReadWrite(TEEP *, bool TheRead)
{
    QPalette palette = ui->Gauge1->palette();
    palette.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    if (EEP1.Tag() == TagFullSnapshot) {
        ui->btnReadFull->setText(Text(TextId::Stop));
    } else if (TheRead) {
        ui->btnRead->setText(Text(TextId::Stop));
    } else {
        palette.setColor(QPalette::Highlight, Qt::red);
        ui->btnWrite->setText(Text(TextId::Stop));
    }
    ui->Gauge1->setPalette(palette);
    ui->Gauge1->setValue(0);
    ui->Gauge1->setFormat(GaugeText(0, 0));
    ui->Gauge1->show();
    m_transferClock.start();
}

void TForm1::EEP1ProgressReadWrite(TEEP *)
{
    const int position = qMin(ui->Gauge1->value() + 1, kGaugeMaximum);
    ui->Gauge1->setValue(position);
    ui->Gauge1->setFormat(GaugeText(position, m_transferClock.elapsed()));
}

void TForm1::EEP1CompleteReadWrite(TEEP *, bool Error)
{
    ui->Gauge1->hide();
    if (Error) {
        ShowError(Text(TextId::ActionNotCompleted));
    } else {
        switch (EEP1.Tag()) {
        case TagFullSnapshot:
            ShowVersionText();
            ShowPrintTemplate();
            ShowIndicatorSlots();
            ui->btnSaveFull->setEnabled(true);
            if (EEP1.Memory[kFullImageMarkerAddress] == kFullImageMarker)
                ShowMeasurementTable();
            break;
        case TagVersionText:
            ShowVersionText();
            break;
        case TagReceiptRead:
            ShowPrintTemplate();
            break;
        case TagIndicatorRead:
            ShowIndicatorSlots();
            break;
        case TagArchiveRead:
            ShowMeasurementTable();
            break;
        default:
            break;
        }
    }
    RestoreCaptions();
}

void TForm1::RestoreCaptions()
{
    ui->btnRead->setText(Text(TextId::ReadFromDevice));
    ui->btnWrite->setText(Text(TextId::WriteToDevice));
    ui->btnReadFull->setText(Text(TextId::TakeFullSnapshot));
}

void TForm1::EEP1ErrorOpenPort(TEEP *)
{
    ++m_linkReports;
    ShowError(PortOpenErrorText(EEP1.LastError(), PortAccessDenied(EEP1.Port())));
}

void TForm1::EEP1NoAnswerDevice(TEEP *)
{
    ++m_linkReports;
    ShowError(Text(TextId::DeviceNoAnswer));
}

// ---- what the image holds, shown and stored -----------------------------------

void TForm1::ShowVersionText()
{
    // One character per byte; like the edit control it mimics, the text ends at a zero byte.
    QByteArray bytes;
    for (int i = 0; i < kVersionTextLength; ++i) {
        const char byte = char(EEP1.Memory[std::size_t(kVersionTextFirst + i)]);
        if (byte == 0)
            break;
        bytes.append(byte);
    }
    ui->versProg->setText(FromAnsi(bytes));
}

void TForm1::ShowPrintTemplate()
{
    DropPicker();
    ReceiptCounts counts;
    m_receiptCodec.ShowPrintTemplate(EEP1.Memory, *m_printGrid, counts);
    ui->SpinEdit1->setValue(counts.blankLinesStart);
    ui->SpinEdit2->setValue(counts.blankLinesEnd);
    ui->SpinEdit3->setValue(counts.copies);
}

bool TForm1::StorePrintTemplate(quint8 versionCode)
{
    ReceiptCounts counts;
    counts.blankLinesStart = ui->SpinEdit1->value();
    counts.blankLinesEnd = ui->SpinEdit2->value();
    counts.copies = ui->SpinEdit3->value();
    const EncodeResult result = m_receiptCodec.StorePrintTemplate(EEP1.Memory, *m_printGrid, counts, versionCode);
    if (!result) {
        ShowError(result.message);
        MoveToGridCell(result.column, result.row);
    }
    return bool(result);
}

void TForm1::MoveToGridCell(int col, int row)
{
    QTableWidget *grid = ui->GridPrint;
    if (col < 0 || row < 1 || row > grid->rowCount())
        return;
    // Column first, then row, so that a parameter cell brings up the picker.
    grid->setCurrentCell(qMax(grid->currentRow(), 0), col);
    grid->setCurrentCell(row - 1, col);
}

void TForm1::ShowIndicatorSlots()
{
    for (int slot = 0; slot < kIndicatorSlotCount; ++slot)
        ShowIndicatorSlot(EEP1.Memory, slot, *m_indicatorLists[std::size_t(slot)]);
}

bool TForm1::StoreIndicatorSlots(quint8 versionCode)
{
    const EncodeResult result = tamers2::StoreIndicatorSlots(
        EEP1.Memory, {m_indicatorLists[0].get(), m_indicatorLists[1].get(), m_indicatorLists[2].get(), m_indicatorLists[3].get()},
        versionCode);
    if (!result) {
        ShowError(result.message);
        if (result.row >= 0 && result.row < kIndicatorSlotCount)
            m_indicatorLists[std::size_t(result.row)]->combo()->setFocus();
    }
    return bool(result);
}

void TForm1::ShowMeasurementTable() { ShowMeasurements(*m_measGrid, EEP1.Memory, kArchiveAddress); }

// ---- device commands -----------------------------------------------------------

void TForm1::HandOver()
{
    EEP1.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    EEP1.setPort(ui->ComboBox1->currentText());
}

quint8 TForm1::QueryVersion()
{
    const int reportsBefore = m_linkReports;
    const quint8 versionCode = EEP1.GetVersion();
    if (versionCode == 0 && m_linkReports == reportsBefore)
        ShowError(Text(TextId::DeviceNoAnswer));
    return versionCode;
}

bool TForm1::StopIfBusy(bool (*buttonStops)(int tag))
{
    if (!EEP1.Busy())
        return false;
    if (buttonStops(EEP1.Tag()))
        EEP1.StopTransfer();
    return true;
}

void TForm1::StartTransfer(bool read, int tag, const AddressRange &range)
{
    EEP1.setTag(tag);
    const QVector<quint16> words{range.first, range.last};
    if (read)
        EEP1.ReadMemory(words);
    else
        EEP1.WriteMemory(words);
}

void TForm1::btnReadClick()
{
    if (StopIfBusy(ReadButtonStops))
        return;
    HandOver();
    const ReadPlan plan = PlanRead(QueryVersion(), CurrentPage());
    if (plan.clearClock) {
        DeviceTime = QDateTime();
        ShowDeviceTime(DeviceTime);
    }
    if (plan.action == GateAction::VersionMessage)
        ShowError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    if (plan.refreshClock)
        RefreshDeviceTime();
    StartTransfer(true, plan.tag, plan.range);
}

void TForm1::btnWriteClick()
{
    if (StopIfBusy(WriteButtonStops))
        return;
    HandOver();
    const quint8 versionCode = QueryVersion();
    const Page page = CurrentPage();
    const WritePlan plan = PlanWrite(versionCode, page);
    if (plan.action == GateAction::VersionMessage)
        ShowError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    const bool stored = page == Page::Print ? StorePrintTemplate(versionCode) : StoreIndicatorSlots(versionCode);
    if (stored)
        StartTransfer(false, plan.tag, plan.range);
}

void TForm1::btnReadFullClick()
{
    if (StopIfBusy(SnapshotButtonStops))
        return;
    HandOver();
    EEP1.setTag(TagFullSnapshot);
    const ReadPlan plan = PlanSnapshot(QueryVersion());
    if (plan.action != GateAction::Proceed)
        return;
    if (plan.refreshClock)
        RefreshDeviceTime();
    StartTransfer(true, plan.tag, plan.range);
}

void TForm1::btnSetTimeClick()
{
    if (EEP1.Busy())
        return;
    HandOver();
    const SetTimePlan plan = PlanSetTime(QueryVersion());
    if (plan.action == GateAction::VersionMessage)
        ShowError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    const int reportsBefore = m_linkReports;
    if (!EEP1.SetDeviceTime()) {
        if (m_linkReports == reportsBefore)
            ShowError(Text(TextId::DeviceNoAnswer));
        return;
    }
    if (plan.confirmWithMessage)
        m_dialogs->showInformation(this, windowTitle(), Text(TextId::TimeAndDateSet));
    if (plan.refreshClock)
        RefreshDeviceTime();
}

// ---- file commands --------------------------------------------------------------

void TForm1::btnOpenClick()
{
    switch (CurrentPage()) {
    case Page::Print: {
        const QString name = m_dialogs->openFileName(this, PrintFiles());
        if (name.isEmpty())
            return;
        QString reason;
        if (!HasSuffix(name, PrintFiles())
            || !LoadImagePart(EEP1.Memory, name, kReceiptFirst, kReceiptLength, &reason)) {
            ClearGrid(*m_printGrid);
            ShowFileError(TextId::FileReadError, reason);
            return;
        }
        ShowPrintTemplate();
        return;
    }
    case Page::ExtInd: {
        const QString name = m_dialogs->openFileName(this, IndicatorFiles());
        if (name.isEmpty())
            return;
        QString reason;
        if (!HasSuffix(name, IndicatorFiles())
            || !LoadImagePart(EEP1.Memory, name, kIndicatorSlotsFirst, kIndicatorSlotsLength, &reason)) {
            ShowFileError(TextId::FileReadError, reason);
            return;
        }
        ShowIndicatorSlots();
        return;
    }
    case Page::Main:
    case Page::LastMeas:
        return; // the button is disabled there
    }
}

void TForm1::btnSaveClick()
{
    QString reason;
    switch (CurrentPage()) {
    case Page::Print: {
        const QString name = m_dialogs->saveFileName(this, PrintFiles(), {});
        if (name.isEmpty())
            return;
        // Saving refuses no parameter; a template too long for the
        // instrument is refused, so no file holds a silently cut template.
        if (!StorePrintTemplate(ReceiptCodec::kAnyVersion))
            return;
        if (!SaveImagePart(EEP1.Memory, name, kReceiptFirst, kReceiptLength, &reason))
            ShowFileError(TextId::FileWriteError, reason);
        return;
    }
    case Page::ExtInd: {
        const QString name = m_dialogs->saveFileName(this, IndicatorFiles(), {});
        if (name.isEmpty())
            return;
        StoreIndicatorSlots(ReceiptCodec::kAnyVersion);
        if (!SaveImagePart(EEP1.Memory, name, kIndicatorSlotsFirst, kIndicatorSlotsLength, &reason))
            ShowFileError(TextId::FileWriteError, reason);
        return;
    }
    case Page::LastMeas: {
        const QString name = m_dialogs->saveFileName(this, TextFiles(), {});
        if (name.isEmpty())
            return;
        if (!SaveGridToText(*m_measGrid, name, &reason))
            ShowFileError(TextId::FileWriteError, reason);
        return;
    }
    case Page::Main:
        return; // the button is disabled there
    }
}

void TForm1::btnSaveFullClick()
{
    const QString proposed = ProposedSnapshotName(ui->NumberEdit1->value(), QDateTime::currentDateTime());
    const QString name = m_dialogs->saveFileName(this, BinaryFiles(), proposed);
    if (name.isEmpty())
        return;
    if (!EEP1.SaveToFile(name))
        ShowFileError(TextId::FileWriteError, EEP1.LastError());
}

// ---- clock ------------------------------------------------------------------------

void TForm1::RefreshDeviceTime()
{
    EEP1.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    DeviceTime = EEP1.GetDeviceTime();
    ShowDeviceTime(DeviceTime);
}

void TForm1::ShowDeviceTime(const QDateTime &T)
{
    if (!T.isValid()) {
        ui->IndTime->clear();
        return;
    }
    const QLocale locale;
    ui->IndTime->setText(locale.toString(T.date(), QLocale::ShortFormat) + QStringLiteral("  ")
                         + locale.toString(T.time(), ShortTimeWithoutSeconds(locale)));
}

void TForm1::Timer1Timer()
{
    if (!DeviceTime.isValid())
        return;
    DeviceTime = DeviceTime.addSecs(1);
    ShowDeviceTime(DeviceTime);
}

// ---- receipt editor ------------------------------------------------------------------

void TForm1::GridPrintSelectCell(int col, int row)
{
    if (col != ReceiptCodec::kParamColumn || row < 1)
        return;
    QTableWidget *grid = ui->GridPrint;
    const QRect cell = grid->visualRect(grid->model()->index(row - 1, col));
    const QPoint topLeft = grid->viewport()->mapTo(ui->TabPrint, cell.topLeft());
    QComboBox *picker = ui->cmbPrint;
    picker->setGeometry(QRect(topLeft, cell.size()));
    m_pickerRow = row;
    // Selecting the shown entry is no choice of the operator: it commits nothing.
    picker->setCurrentIndex(picker->findText(m_printGrid->cell(col, row), Qt::MatchFixedString));
    picker->show();
    picker->raise();
    picker->setFocus();
}

void TForm1::cmbPrintChange()
{
    if (m_committing || m_pickerRow < 1)
        return;
    QComboBox *picker = ui->cmbPrint;
    m_printGrid->setCell(ReceiptCodec::kParamColumn, m_pickerRow,
                         picker->currentIndex() >= 0 ? picker->currentText() : QString());
    m_committing = true;
    picker->hide();
    ui->GridPrint->setFocus();
    m_committing = false;
}

void TForm1::DropPicker()
{
    if (ui->cmbPrint->isHidden())
        return;
    m_pickerRow = -1; // so that losing the focus writes nothing
    ui->cmbPrint->hide();
}

bool TForm1::PickerWheel(QEvent *event)
{
    auto *wheel = static_cast<QWheelEvent *>(event);
    // The grid takes the focus, which commits and hides the picker; then it
    // takes the wheel as its own.
    ui->GridPrint->setFocus();
    if (ui->cmbPrint->isVisible())
        cmbPrintChange();
    QWidget *target = ui->GridPrint->viewport();
    const QPointF position = target->mapFromGlobal(wheel->globalPosition());
    QWheelEvent forwarded(position, wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                          wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted(),
                          wheel->source());
    QCoreApplication::sendEvent(target, &forwarded);
    return true;
}

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->cmbPrint) {
        if (event->type() == QEvent::Wheel)
            return PickerWheel(event);
        // Its own drop-down and another window taking the focus are no
        // leaving of the picker: it is still open when the operator returns.
        if (event->type() == QEvent::FocusOut && ui->cmbPrint->isVisible()) {
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
                cmbPrintChange();
        }
    } else if (event->type() == QEvent::Resize
               && (watched == ui->GridPrint->viewport() || watched == ui->GridLastMeas->viewport())) {
        FormResize();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tamers2
