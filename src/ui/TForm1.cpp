#include "ui/TForm1.h"

#include "ui_TForm1.h"

#include "ui/AboutBox.h"
#include "model/Archive.h"
#include "model/ImageFiles.h"
#include "ui/CommandStates.h"
#include "model/MemoryMap.h"
#include "model/PageFiles.h"
#include "model/PageSpecs.h"
#include "ui/ScanDialog.h"
#include "ui/SnapshotName.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "texts/Texts.h"
#include "ui/TransferTexts.h"
#include "ui/GaugeText.h"
#include "ui/WidgetDialogs.h"
#include "ui/pages/GeneralPage.h"
#include "ui/pages/WindowPages.h"

#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>

namespace tamers2 {

namespace {

constexpr int kGaugeMaximum = 100;

FileFilter Filter(TextId description, const char *suffix)
{
    const QString extension = QLatin1String(suffix);
    return {Text(description), QStringLiteral("*.") + extension, extension, {}};
}

FileFilter BinaryFiles() { return Filter(TextId::BinaryFilesFilter, "bin"); }

bool HasSuffix(const QString &fileName, const FileFilter &filter)
{
    return QFileInfo(fileName).suffix().compare(filter.defaultSuffix, Qt::CaseInsensitive) == 0;
}

// The file dialog's filter for a page's files.
FileFilter PageFilter(const PageFile &file) { return Filter(file.filter, file.suffix); }

} // namespace

TForm1::TForm1(OperatorDialogs *dialogs, QWidget *parent)
    : QWidget(parent)
    , EEP1(this)
    , ui(std::make_unique<Ui::TForm1>())
    , m_dialogs(dialogs)
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<WidgetDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    ui->setupUi(this);
    m_status = new StatusLine(this);
    ui->Form1Layout->addWidget(m_status, ui->Form1Layout->rowCount(), 0, 1, ui->Form1Layout->columnCount());
    m_pages = MakeWindowPages({this, m_dialogs, m_status});
    m_general = static_cast<GeneralPage *>(&PageOf(Page::Main));

    connect(ui->NumberEdit1, &NumberEdit::inputRefused, this,
            [this] { m_status->hint(Text(TextId::DeviceNumberRange)); });
    connect(ui->btnRead, &QPushButton::clicked, this, &TForm1::btnReadClick);
    connect(ui->btnWrite, &QPushButton::clicked, this, &TForm1::btnWriteClick);
    connect(ui->btnOpen, &QPushButton::clicked, this, &TForm1::btnOpenClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TForm1::btnSaveClick);
    connect(ui->btnReadFull, &QPushButton::clicked, this, &TForm1::btnReadFullClick);
    connect(ui->btnSaveFull, &QPushButton::clicked, this, &TForm1::btnSaveFullClick);
    connect(ui->btnSetTime, &QPushButton::clicked, this, &TForm1::btnSetTimeClick);
    connect(ui->btnOpenSnapshot, &QPushButton::clicked, this, &TForm1::btnOpenSnapshotClick);
    connect(ui->btnFindDevice, &QPushButton::clicked, this, &TForm1::btnFindDeviceClick);
    connect(ui->btnAbout, &QPushButton::clicked, this, [this] { ShowAboutBox(this); });
    // Where the platform has a quit key (Ctrl+Q on Linux), it closes the window as its close button does.
    connect(new QShortcut(QKeySequence::Quit, this), &QShortcut::activated, this, &QWidget::close);
    // Enter in the number field reads, as "Читать из прибора" does on the page shown.
    connect(ui->NumberEdit1, &QLineEdit::returnPressed, this, &TForm1::btnReadClick);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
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
    ui->PageControl1->setCurrentWidget(m_pages.front()->tab());
    ui->ComboBox1->refill();

    // The gauge keeps its room while hidden: a transfer starting or ending
    // does not move the pages under the operator's pointer.
    QSizePolicy gaugePolicy = ui->Gauge1->sizePolicy();
    gaugePolicy.setRetainSizeWhenHidden(true);
    ui->Gauge1->setSizePolicy(gaugePolicy);
    ui->Gauge1->hide();
    ui->Gauge1->setRange(0, kGaugeMaximum);

    PageControl1Change();
    ApplyTexts();
}

void TForm1::ApplyTexts()
{
    setWindowTitle(Text(TextId::WindowCaption));
    ui->btnOpen->setText(Text(TextId::OpenFromFile));
    ui->btnSave->setText(Text(TextId::SaveToFile));
    ui->btnRead->setText(Text(TextId::ReadFromDevice));
    ui->btnWrite->setText(Text(TextId::WriteToDevice));
    ui->btnSetTime->setText(Text(TextId::SetTime));
    ui->btnReadFull->setText(Text(TextId::TakeFullSnapshot));
    ui->btnSaveFull->setText(Text(TextId::SaveFullSnapshot));
    ui->btnOpenSnapshot->setText(Text(TextId::OpenSnapshot));
    ui->btnFindDevice->setText(Text(TextId::FindDevice));
    ui->btnAbout->setText(Text(TextId::AboutProgram));
    ui->Label4->setText(Text(TextId::PortLabel));
    ui->Label5->setText(Text(TextId::DeviceLabel));
    for (const auto &page : m_pages) {
        ui->PageControl1->setTabText(ui->PageControl1->indexOf(page->tab()), Text(SpecOf(page->page()).tabCaption));
        page->applyTexts();
    }
    m_status->applyTexts();
}

void TForm1::FormResize()
{
    for (const auto &page : m_pages)
        page->fitColumns();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::PageControl1Change() { ApplyCommandStates(EEP1.Busy()); }

void TForm1::ApplyCommandStates(bool busy)
{
    const CommandStates states = CommandsFor(CurrentPage().page(), busy, EEP1.Tag());
    ui->btnOpen->setEnabled(states.open);
    ui->btnSave->setEnabled(states.save);
    ui->btnRead->setEnabled(states.read);
    ui->btnWrite->setEnabled(states.write);
    ui->btnReadFull->setEnabled(states.takeSnapshot);
    ui->btnSaveFull->setEnabled(states.saveSnapshot && m_snapshotTaken);
    ui->btnSetTime->setEnabled(states.setTime);
    ui->ComboBox1->setEnabled(states.portAndNumber);
    ui->NumberEdit1->setReadOnly(!states.portAndNumber);
}

WindowPage &TForm1::CurrentPage() const
{
    const QWidget *shown = ui->PageControl1->currentWidget();
    for (const auto &page : m_pages) {
        if (page->tab() == shown)
            return *page;
    }
    return *m_pages.front();
}

WindowPage &TForm1::PageOf(Page kind) const
{
    for (const auto &page : m_pages) {
        if (page->page() == kind)
            return *page;
    }
    return *m_pages.front();
}

void TForm1::ShowError(const QString &text) { m_dialogs->showError(this, text); }

void TForm1::Report(const QString &text)
{
    m_status->say(text);
    ShowError(text);
}

void TForm1::ShowFileError(TextId id, const QString &reason)
{
    Report(reason.isEmpty() ? Text(id) : Text(id) + QLatin1Char('\n') + reason);
}

FailurePlace TForm1::Place() const { return {EEP1.Port(), EEP1.DeviceNumber(), EEP1.EchoedDeviceNumber()}; }

void TForm1::closeEvent(QCloseEvent *event)
{
    if (EEP1.Busy() && WriteButtonStops(EEP1.Tag()) && !m_dialogs->askQuestion(this, Text(TextId::CloseDuringWrite))) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ---- link events -------------------------------------------------------------

void TForm1::EEP1StartReadWrite(TEEP *, bool TheRead)
{
    m_readRunning = TheRead;
    QPalette palette = ui->Gauge1->palette();
    palette.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    if (EEP1.Tag().snapshot) {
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
    ApplyCommandStates(true);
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
        const QString leftBehind = EEP1.LastWriteReachedDevice() ? PartlyWrittenText(EEP1.Tag()) : QString();
        Report(TransferFailureMessage(EEP1.LastFailure(), Place(), leftBehind));
    } else {
        m_status->say(TransferDoneMessage(EEP1.Tag(), Place(), m_transferBytes, m_transferClock.elapsed()));
        // What the pages show now comes from the instrument, not from a file.
        if (m_readRunning)
            ShowSnapshotFile({});
        const TransferKind done = EEP1.Tag();
        if (done.snapshot) {
            ShowFullSnapshot();
            m_snapshotTaken = true;
        } else if (!done.isWrite()) {
            PageOf(done.page).show(EEP1.Memory);
        }
    }
    RestoreCaptions();
    // TEEP is still busy until this handler returns.
    ApplyCommandStates(false);
}

void TForm1::RestoreCaptions()
{
    ui->btnRead->setText(Text(TextId::ReadFromDevice));
    ui->btnWrite->setText(Text(TextId::WriteToDevice));
    ui->btnReadFull->setText(Text(TextId::TakeFullSnapshot));
}

void TForm1::EEP1ErrorOpenPort(TEEP *) { Report(FailureMessage(TextId::PortOpenError, EEP1.LastFailure(), Place())); }

void TForm1::EEP1NoAnswerDevice(TEEP *)
{
    Report(FailureMessage(TextId::DeviceNoAnswer, LinkFailure::NoAnswer, Place()));
}

// ---- what the image holds, shown and stored -----------------------------------

void TForm1::ShowFullSnapshot()
{
    for (const auto &page : m_pages)
        page->showSnapshot(EEP1.Memory);
    ui->btnSaveFull->setEnabled(true);
}

void TForm1::ShowSnapshotFile(const QString &fileName) { setWindowTitle(SnapshotWindowTitle(fileName)); }

bool TForm1::StorePrintTemplate(quint8 versionCode) { return PageOf(Page::Print).store(EEP1.Memory, versionCode); }

void TForm1::ShowMeasurementTable() { PageOf(Page::LastMeas).show(EEP1.Memory); }

// ---- device commands -----------------------------------------------------------

bool TForm1::HandOver()
{
    // An empty field is no instrument number: 0 would reach another instrument.
    if (!ui->NumberEdit1->hasValue()) {
        Report(Text(TextId::DeviceNumberEmpty));
        ui->NumberEdit1->setFocus();
        return false;
    }
    EEP1.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    EEP1.setPort(ui->ComboBox1->currentText());
    return true;
}

quint8 TForm1::QueryVersion()
{
    const quint8 versionCode = EEP1.GetVersion();
    if (versionCode == 0 && !QueryFailureAnnounced(EEP1.LastFailure()))
        Report(FailureMessage(TextId::DeviceNoAnswer, EEP1.LastFailure(), Place()));
    return versionCode;
}

bool TForm1::StopIfBusy(bool (*buttonStops)(const TransferKind &kind))
{
    if (!EEP1.Busy())
        return false;
    if (buttonStops(EEP1.Tag()))
        EEP1.StopTransfer();
    return true;
}

void TForm1::StartTransfer(const TransferKind &kind, const AddressRange &range)
{
    m_transferBytes = range.length();
    EEP1.setTag(kind);
    EEP1.Transfer(kind.direction, {range});
}

void TForm1::btnReadClick()
{
    if (StopIfBusy(ReadButtonStops) || !HandOver())
        return;
    const ReadPlan plan = PlanRead(QueryVersion(), CurrentPage().page());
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
    StartTransfer(plan.kind, plan.range);
}

void TForm1::btnWriteClick()
{
    if (StopIfBusy(WriteButtonStops) || !HandOver())
        return;
    const quint8 versionCode = QueryVersion();
    WindowPage &page = CurrentPage();
    const WritePlan plan = PlanWrite(versionCode, page.page());
    if (plan.action == GateAction::VersionMessage)
        ShowError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    if (page.confirmStore() && page.store(EEP1.Memory, versionCode))
        StartTransfer(plan.kind, plan.range);
}

void TForm1::btnReadFullClick()
{
    if (StopIfBusy(SnapshotButtonStops) || !HandOver())
        return;
    EEP1.setTag(TransferKind::Snapshot());
    const ReadPlan plan = PlanSnapshot(QueryVersion());
    if (plan.action != GateAction::Proceed)
        return;
    if (plan.refreshClock)
        RefreshDeviceTime();
    StartTransfer(plan.kind, plan.range);
}

void TForm1::btnSetTimeClick()
{
    if (EEP1.Busy() || !HandOver())
        return;
    const SetTimePlan plan = PlanSetTime(QueryVersion());
    if (plan.action == GateAction::VersionMessage)
        ShowError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    if (!EEP1.SetDeviceTime()) {
        if (!QueryFailureAnnounced(EEP1.LastFailure()))
            Report(FailureMessage(TextId::DeviceNoAnswer, EEP1.LastFailure(), Place()));
        return;
    }
    m_status->say(Text(TextId::TimeSetStatus).arg(QString::number(EEP1.DeviceNumber()), EEP1.Port()));
    if (plan.confirmWithMessage)
        m_dialogs->showInformation(this, windowTitle(), Text(TextId::TimeAndDateSet));
    if (plan.refreshClock)
        RefreshDeviceTime();
}

// ---- file commands --------------------------------------------------------------

void TForm1::btnOpenClick()
{
    WindowPage &page = CurrentPage();
    const PageFile *file = PageFileOf(page.page());
    if (!file || !file->imageSlice)
        return; // the button is disabled there
    const FileFilter filter = PageFilter(*file);
    const QString name = m_dialogs->openFileName(this, filter);
    if (name.isEmpty())
        return;
    // A refused file changes neither the image nor the page.
    const PageFileResult loaded = LoadPageFile(EEP1.Memory, page.page(), name);
    if (!loaded) {
        Report(loaded.operatorText + QLatin1Char('\n') + QDir::toNativeSeparators(name));
        return;
    }
    page.show(EEP1.Memory);
    m_status->say(Text(TextId::FileOpenedStatus).arg(QDir::toNativeSeparators(name)));
}

void TForm1::btnSaveClick()
{
    WindowPage &page = CurrentPage();
    const PageFile *file = PageFileOf(page.page());
    if (!file)
        return; // the button is disabled there
    const QString name = m_dialogs->saveFileName(this, PageFilter(*file), {});
    if (name.isEmpty())
        return;
    QString reason;
    bool saved = false;
    if (file->imageSlice) {
        if (!page.confirmStore())
            return;
        const PageSaveResult result =
            SavePageFile(EEP1.Memory, page.page(), name, [&page](MemoryImage &image, quint8 versionCode) {
                EncodeResult stored;
                stored.ok = page.store(image, versionCode);
                return stored;
            });
        if (!result.stored)
            return;
        saved = result.saved;
        reason = result.error;
    } else {
        saved = page.saveText(name, &reason);
    }
    if (!saved)
        ShowFileError(TextId::FileWriteError, reason);
    else
        m_status->say(Text(TextId::FileSavedStatus).arg(QDir::toNativeSeparators(name)));
}

void TForm1::btnOpenSnapshotClick()
{
    // A read running would replace what the file shows as soon as it completes.
    if (EEP1.Busy())
        return;
    const FileFilter filter = BinaryFiles();
    const QString name = m_dialogs->openFileName(this, filter);
    if (name.isEmpty())
        return;
    if (!HasSuffix(name, filter)) {
        ShowFileError(TextId::FileReadError, {});
        return;
    }
    if (!EEP1.LoadFromFile(name)) {
        ShowFileError(TextId::FileReadError, EEP1.LastError());
        return;
    }
    ShowFullSnapshot();
    ShowSnapshotFile(name);
}

void TForm1::btnFindDeviceClick()
{
    if (EEP1.Busy())
        return;
    ScanDialog dialog(ui->ComboBox1->currentText(), EEP1.PortFactory(), this);
    if (dialog.exec() == QDialog::Accepted && dialog.chosenNumber())
        ui->NumberEdit1->setValue(*dialog.chosenNumber());
}

void TForm1::RestoreSettings(const StoredSettings &settings)
{
    QStringList listed;
    for (int i = 0; i < ui->ComboBox1->count(); ++i)
        listed << ui->ComboBox1->itemText(i);
    ui->ComboBox1->setCurrentIndex(listed.indexOf(StoredSettings::StartPort(listed, settings.port())));
    if (const auto number = settings.deviceNumber())
        ui->NumberEdit1->setValue(*number);
    if (const auto page = settings.page(ui->PageControl1->count()))
        ui->PageControl1->setCurrentIndex(*page);
    restoreGeometry(settings.windowGeometry());
}

void TForm1::StoreSettings(StoredSettings &settings) const
{
    settings.setPort(ui->ComboBox1->currentText());
    settings.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    settings.setPage(ui->PageControl1->currentIndex());
    settings.setWindowGeometry(saveGeometry());
}

void TForm1::btnSaveFullClick()
{
    const QString proposed = ProposedSnapshotName(ui->NumberEdit1->value(), QDateTime::currentDateTime());
    const QString name = m_dialogs->saveFileName(this, BinaryFiles(), proposed);
    if (name.isEmpty())
        return;
    if (!EEP1.SaveToFile(name))
        ShowFileError(TextId::FileWriteError, EEP1.LastError());
    else
        m_status->say(Text(TextId::FileSavedStatus).arg(QDir::toNativeSeparators(name)));
}

// ---- clock ------------------------------------------------------------------------

void TForm1::RefreshDeviceTime()
{
    EEP1.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    DeviceTime = EEP1.GetDeviceTime();
    ShowDeviceTime(DeviceTime);
}

void TForm1::ShowDeviceTime(const QDateTime &T) { m_general->showDeviceTime(T); }

void TForm1::Timer1Timer()
{
    if (!DeviceTime.isValid())
        return;
    DeviceTime = DeviceTime.addSecs(1);
    ShowDeviceTime(DeviceTime);
}

} // namespace tamers2
