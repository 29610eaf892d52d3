// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm1.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QShortcut>
#include <QSpinBox>

#include "texts/Texts.h"

#include "model/MemoryMap.h"
#include "model/PageSpecs.h"

#include "ui/AboutBox.h"
#include "ui/CommandStates.h"
#include "ui/FleetDialog.h"
#include "ui/RestoreDialog.h"
#include "ui/ScanDialog.h"
#include "ui/SnapshotName.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/TransferGauge.h"
#include "ui/TransferReport.h"
#include "ui/TransferTexts.h"
#include "ui/WidgetDialogs.h"
#include "ui/WindowComparison.h"
#include "ui/WindowDeviceCommands.h"
#include "ui/WindowFileCommands.h"
#include "ui/WindowSettings.h"
#include "ui/pages/GeneralPage.h"
#include "ui/pages/HistoryPage.h"
#include "ui/pages/WindowPages.h"

#include "ui_TForm1.h"

#include <algorithm>
#include <utility>

namespace tamers2 {

TForm1::TForm1(OperatorDialogs *dialogs, QWidget *parent)
    : QWidget(parent)
    , EEP1(this)
    , m_session(EEP1, this)
    , ui(std::make_unique<Ui::TForm1>())
    , m_dialogs(dialogs)
{
    if (!m_dialogs) {
        m_ownDialogs = std::make_unique<WidgetDialogs>();
        m_dialogs = m_ownDialogs.get();
    }
    ui->setupUi(this);
    m_status = new StatusLine(this);
    m_gauge = std::make_unique<TransferGauge>(ui->Gauge1);
    ui->Form1Layout->addWidget(m_status, ui->Form1Layout->rowCount(), 0, 1, ui->Form1Layout->columnCount());
    m_pages = MakeWindowPages({this, m_dialogs, m_status, [this] { PageEdited(); }});
    m_general = static_cast<GeneralPage *>(&PageOf(Page::Main));
    const WindowMessages messages{this, m_dialogs, m_status};
    // The callbacks are set one by one below.
    FileCommandsContext files{messages, &m_session, &m_pages, {}, {}, {}, {}};
    files.shownPage = [this] { return CurrentPage().page(); };
    files.pageFileOpened = [this](WindowPage &page, const QByteArray &fileBytes) { PageTaken(page, fileBytes); };
    files.snapshotOpened = [this](const QString &fileName) {
        ShowFullSnapshot();
        ShowSnapshotFile(fileName);
    };
    files.pageSaved = [this] { PageEdited(); };
    m_files = std::make_unique<WindowFileCommands>(std::move(files));
    ComparisonContext compare{messages, &m_session, &m_pages, [this] { return DeviceTime; }, {}, {}};
    compare.showPage = [this](Page page) { ui->PageControl1->setCurrentWidget(PageOf(page).tab()); };
    compare.keepEdits = [this](PageReplacement replacement) { return m_files->keepEdits(replacement); };
    m_compare = std::make_unique<WindowComparison>(std::move(compare));
    DeviceCommandsContext device{messages, &m_session, ui->ComboBox1, ui->NumberEdit1, &m_writeConfirmation, {},
                                 {},       {}};
    device.keepEdits = [this](PageReplacement replacement) { return m_files->keepEdits(replacement); };
    device.clearClock = [this] {
        DeviceTime = QDateTime();
        ShowDeviceTime(DeviceTime);
    };
    device.refreshClock = [this] { RefreshDeviceTime(); };
    // The automatic read takes only the archive range: no page's edits are lost by it.
    DeviceCommandsContext quiet = device;
    quiet.messages = WindowMessages{this, m_dialogs, m_status, true};
    quiet.keepEdits = [](PageReplacement) { return true; };
    m_quietDevice = std::make_unique<WindowDeviceCommands>(std::move(quiet));
    m_quietReport = std::make_unique<TransferReport>(WindowMessages{this, m_dialogs, m_status, true}, EEP1);
    m_device = std::make_unique<WindowDeviceCommands>(std::move(device));
    m_transferReport = std::make_unique<TransferReport>(messages, EEP1);
    connect(static_cast<HistoryPage *>(&PageOf(Page::History)), &HistoryPage::autoReadDue, this, &TForm1::AutoRead);
    m_settings = std::make_unique<WindowSettings>(this, ui->ComboBox1, ui->NumberEdit1, ui->PageControl1,
                                                  ui->chkAskEveryWrite, ui->chkVerifyWrites, ui->spinBackupsKept);

    connect(ui->NumberEdit1, &NumberEdit::inputRefused, this,
            [this] { m_status->hint(Text(TextId::DeviceNumberRange)); });
    connect(ui->ComboBox1, &PortComboBox::inputRefused, this, [this](const QString &why) { m_status->hint(why); });
    connect(ui->ComboBox1, &PortComboBox::networkPortRemoved, this,
            [this](const QString &name) { m_status->say(Text(TextId::NetworkPortRemovedStatus).arg(name)); });
    connect(ui->btnRead, &QPushButton::clicked, this, &TForm1::btnReadClick);
    connect(ui->btnWrite, &QPushButton::clicked, this, &TForm1::btnWriteClick);
    connect(ui->btnOpen, &QPushButton::clicked, this, &TForm1::btnOpenClick);
    connect(ui->btnSave, &QPushButton::clicked, this, &TForm1::btnSaveClick);
    connect(ui->btnReadFull, &QPushButton::clicked, this, &TForm1::btnReadFullClick);
    connect(ui->btnSaveFull, &QPushButton::clicked, this, &TForm1::btnSaveFullClick);
    connect(ui->btnSetTime, &QPushButton::clicked, this, &TForm1::btnSetTimeClick);
    connect(ui->btnOpenSnapshot, &QPushButton::clicked, this, &TForm1::btnOpenSnapshotClick);
    connect(ui->btnCompare, &QPushButton::clicked, this, [this] { m_compare->compare(); });
    connect(ui->btnRestore, &QPushButton::clicked, this, &TForm1::btnRestoreClick);
    connect(ui->btnFindDevice, &QPushButton::clicked, this, &TForm1::btnFindDeviceClick);
    connect(ui->btnAbout, &QPushButton::clicked, this, [this] { ShowAboutBox(this); });
    // Where the platform has a quit key (Ctrl+Q on Linux), it closes the window as its close button does.
    connect(new QShortcut(QKeySequence::Quit, this), &QShortcut::activated, this, &QWidget::close);
    // Enter in the number field reads, as "Читать из прибора" does on the page shown.
    connect(ui->NumberEdit1, &QLineEdit::returnPressed, this, &TForm1::btnReadClick);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, &TForm1::PageControl1Change);
    connect(ui->chkAskEveryWrite, &QCheckBox::toggled, this,
            [this](bool ask) { m_writeConfirmation.setAskEveryWrite(ask); });
    connect(ui->chkVerifyWrites, &QCheckBox::toggled, this, [this](bool verify) { EEP1.setVerifyWrites(verify); });
    EEP1.setVerifyWrites(ui->chkVerifyWrites->isChecked());
    connect(ui->spinBackupsKept, &QSpinBox::valueChanged, this, [this](int kept) { m_device->setBackupsKept(kept); });
    m_device->setBackupsKept(ui->spinBackupsKept->value());
    m_writeConfirmation.setAskEveryWrite(ui->chkAskEveryWrite->isChecked());

    connect(&m_session, &InstrumentSession::transferStarted, this, &TForm1::EEP1StartReadWrite);
    connect(&m_session, &InstrumentSession::transferProgressed, this, &TForm1::EEP1ProgressReadWrite);
    connect(&m_session, &InstrumentSession::transferStepEnded, this, &TForm1::EEP1CompleteReadWrite);
    connect(&m_session, &InstrumentSession::portNotOpened, this, &TForm1::EEP1ErrorOpenPort);
    connect(&m_session, &InstrumentSession::noAnswer, this, &TForm1::EEP1NoAnswerDevice);

    Timer1.setInterval(1000);
    // The shown clock and its error against the computer's stay true for hours.
    Timer1.setTimerType(Qt::PreciseTimer);
    connect(&Timer1, &QTimer::timeout, this, &TForm1::Timer1Timer);

    FormCreate();
    Timer1.start();
}

TForm1::~TForm1()
{
    // A transfer still running ends while EEP1 is destroyed; its completion
    // must not reach controls that are gone by then.
    Timer1.stop();
    disconnect(&m_session, nullptr, this, nullptr);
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

    ApplyTexts();
    // What a fresh window shows is nobody's: nothing to write, nothing to save.
    for (const auto &page : m_pages)
        page->beginEdits();
    ShowTitle();
    PageControl1Change();
}

void TForm1::ApplyTexts()
{
    ShowTitle();
    ui->btnOpen->setText(Text(TextId::OpenFromFile));
    ui->btnSave->setText(Text(TextId::SaveToFile));
    ui->btnRead->setText(Text(TextId::ReadFromDevice));
    ui->btnWrite->setText(Text(TextId::WriteToDevice));
    ui->btnSetTime->setText(Text(TextId::SetTime));
    ui->btnReadFull->setText(Text(TextId::TakeFullSnapshot));
    ui->btnSaveFull->setText(Text(TextId::SaveFullSnapshot));
    ui->btnOpenSnapshot->setText(Text(TextId::OpenSnapshot));
    ui->btnCompare->setText(Text(TextId::CompareWith));
    ui->btnRestore->setText(Text(TextId::RestoreCommand));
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

void TForm1::PageControl1Change() { ApplyCommandStates(OperatorBusy()); }

void TForm1::ApplyCommandStates(bool busy)
{
    const CommandStates states = CommandsFor(CurrentPage().page(), busy, m_session.kind(), Held());
    ui->btnOpen->setEnabled(states.open);
    ui->btnSave->setEnabled(states.save);
    ui->btnRead->setEnabled(states.read);
    ui->btnWrite->setEnabled(states.write);
    ui->btnReadFull->setEnabled(states.takeSnapshot);
    ui->btnSaveFull->setEnabled(states.saveSnapshot);
    ui->btnSetTime->setEnabled(states.setTime);
    ui->ComboBox1->setEnabled(states.portAndNumber);
    ui->NumberEdit1->setEnabled(states.portAndNumber);
    ui->btnFindDevice->setEnabled(states.scan);
    ui->btnOpenSnapshot->setEnabled(states.openSnapshot);
    // A comparison waits for a transfer's end as an opened snapshot does.
    ui->btnCompare->setEnabled(states.openSnapshot);
    // A restore writes: it waits for the end of a transfer, as the port does.
    ui->btnRestore->setEnabled(states.portAndNumber);
    for (const auto &page : m_pages)
        page->setTransferRunning(busy && m_session.kind().touches(page->page()));
}

HeldFacts TForm1::Held() const { return {m_session.wholeSnapshot(), CurrentPage().holdsWritable()}; }

// ---- edits of the pages ----------------------------------------------------------

void TForm1::PageEdited()
{
    ShowTitle();
    ApplyCommandStates(OperatorBusy());
}

void TForm1::PageTaken(WindowPage &page, const QByteArray &fileBytes)
{
    page.taken(fileBytes);
    ShowTitle();
    ApplyCommandStates(OperatorBusy());
}

void TForm1::ShowTitle()
{
    // The usual mark of unsaved changes at the end of the title.
    const bool changed = std::any_of(m_pages.begin(), m_pages.end(), [](const auto &page) { return page->isDirty(); });
    setWindowTitle(SnapshotWindowTitle(m_snapshotFile) + (changed ? QStringLiteral("*") : QString()));
}

// Falls back to the first page when no tab matches, so callers get a reference without a check;
// this needs m_pages to be filled.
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

// For failures that should still be readable after the box is closed. ShowError alone leaves the
// status line as it was.
void TForm1::Report(const QString &text)
{
    m_status->say(text);
    ShowError(text);
}

void TForm1::closeEvent(QCloseEvent *event)
{
    // A write waits for the answers: the operator is asked to abort it.
    const bool writing = m_session.busy() && WriteButtonStops(m_session.kind());
    if (writing)
        HoldTransfer(true);
    if ((writing && !m_dialogs->askQuestion(this, Text(TextId::CloseDuringWrite)))
        || !m_files->keepEdits(PageReplacement::CloseWindow)) {
        HoldTransfer(false);
        event->ignore();
        return;
    }
    if (writing)
        EEP1.StopTransfer();
    QWidget::closeEvent(event);
}

// ---- link events -------------------------------------------------------------

void TForm1::EEP1StartReadWrite()
{
    // The automatic read keeps every command live: one the operator gives stops it.
    if (m_session.automatic()) {
        ApplyCommandStates(false);
        return;
    }
    // What the last command said no longer holds once this one runs.
    m_status->clear();
    // The read for a write's backup is the write's: its button, its gauge.
    const TransferKind kind = m_session.kind();
    m_stopArming.start(kind.snapshot    ? ui->btnReadFull
                       : kind.isWrite() ? ui->btnWrite
                                        : ui->btnRead,
                       Text(TextId::Stop));
    m_gauge->start(!kind.snapshot && kind.isWrite());
    ApplyCommandStates(true);
}

void TForm1::EEP1ProgressReadWrite() { m_gauge->step(); }

void TForm1::EEP1CompleteReadWrite(bool Error)
{
    const TransferKind done = m_session.kind();
    if (!done.snapshot && !done.isWrite() && PageOf(done.page).readsInSteps()) {
        WindowPage &page = PageOf(done.page);
        if (Error) {
            page.readStepsAborted(EEP1.LastFailure());
        } else if (const auto next = page.nextReadStep(EEP1.Memory)) {
            // TEEP is busy until this handler returns: the next step after it.
            QTimer::singleShot(0, this, [this, &page, range = *next] { ContinueRead(page, range); });
            return;
        }
    }
    m_gauge->hide();
    m_stopArming.reset();
    if (m_device->transferEnded(done, m_session.range(), Error)) {
        RestoreCaptions();
        ApplyCommandStates(false);
        return;
    }
    // A restore goes no further than a page that failed.
    if (Error)
        m_restore.reset();
    if (Error && m_session.automatic()) {
        // Stopped for the operator's command, which says what it does itself.
        if (!m_session.automaticYielded())
            m_quietReport->failed(done);
    } else if (Error) {
        // TEEP is busy until this handler returns: write again after it.
        if (m_transferReport->failed(done))
            QTimer::singleShot(0, this, [this, page = done.page] { m_device->write(PageOf(page)); });
    } else {
        // What the pages make of it (the history keeps what was read).
        QStringList notes;
        for (const auto &page : m_pages) {
            const QString note =
                page->transferDone(done, EEP1.Memory, m_session.range(), EEP1.DeviceNumber(), EEP1.Port());
            if (!note.isEmpty())
                notes << note;
        }
        m_transferReport->done(done, m_session.bytes(), m_gauge->elapsed(), notes.join(QStringLiteral("; ")));
        // What the pages show now comes from the instrument, not from a file.
        if (m_session.readRunning())
            ShowSnapshotFile({});
        if (done.snapshot) {
            ShowFullSnapshot();
        } else if (!done.isWrite()) {
            WindowPage &page = PageOf(done.page);
            page.show(EEP1.Memory);
            PageTaken(page);
        } else {
            // The instrument holds the edits now: none is lost any more.
            PageOf(done.page).kept();
            ShowTitle();
            // TEEP is busy until this handler returns: the next page after it.
            if (m_restore)
                QTimer::singleShot(0, this, &TForm1::RestoreNext);
        }
    }
    RestoreCaptions();
    // TEEP is still busy until this handler returns.
    ApplyCommandStates(false);
    if (m_session.automatic())
        AutoReadEnded();
}

void TForm1::RestoreCaptions()
{
    ui->btnRead->setText(Text(TextId::ReadFromDevice));
    ui->btnWrite->setText(Text(TextId::WriteToDevice));
    ui->btnReadFull->setText(Text(TextId::TakeFullSnapshot));
}

void TForm1::EEP1ErrorOpenPort()
{
    const QString message = FailureMessage(TextId::PortOpenError, EEP1.LastFailure(), PlaceOf(EEP1));
    if (m_session.automatic())
        m_status->say(message);
    else
        Report(message);
}

void TForm1::EEP1NoAnswerDevice()
{
    const QString message = FailureMessage(TextId::DeviceNoAnswer, LinkFailure::NoAnswer, PlaceOf(EEP1));
    if (m_session.automatic())
        m_status->say(message);
    else
        Report(message);
}

// ---- what the image holds, shown and stored -----------------------------------

void TForm1::ShowFullSnapshot()
{
    for (const auto &page : m_pages)
        page->showSnapshot(EEP1.Memory, EEP1.SnapshotLength());
    for (const auto &page : m_pages)
        PageTaken(*page);
}

void TForm1::ShowSnapshotFile(const QString &fileName)
{
    m_snapshotFile = fileName;
    m_general->showSnapshotFile(fileName);
    ShowTitle();
}

bool TForm1::StorePrintTemplate(quint8 versionCode)
{
    if (!PageOf(Page::Print).store(EEP1.Memory, versionCode))
        return false;
    m_session.encoded(SpecOf(Page::Print).write->range);
    return true;
}

void TForm1::ShowMeasurementTable() { PageOf(Page::LastMeas).show(EEP1.Memory); }

// ---- device commands -----------------------------------------------------------

bool TForm1::StopIfBusy(bool (*buttonStops)(const TransferKind &kind))
{
    if (!m_session.busy())
        return false;
    // Within the double-click interval of the start a click is the start's
    // own second click: it is swallowed.
    if (!buttonStops(m_session.kind()) || !m_stopArming.armed())
        return true;
    // A write stopped now leaves a partly written page in the instrument.
    const QString question = StopWriteQuestion(m_session.kind());
    if (!question.isEmpty() && !AskWithTransferHeld(question))
        return true;
    EEP1.StopTransfer();
    return true;
}

bool TForm1::AskWithTransferHeld(const QString &question)
{
    // What the answer decides is not to be done meanwhile.
    HoldTransfer(true);
    const bool yes = m_dialogs->askQuestion(this, question);
    if (!yes)
        HoldTransfer(false);
    return yes;
}

void TForm1::HoldTransfer(bool hold)
{
    if (hold) {
        EEP1.PauseTransfer();
        m_gauge->hold();
    } else {
        EEP1.ResumeTransfer();
        m_gauge->goOn();
    }
}

void TForm1::ContinueRead(const WindowPage &page, const AddressRange &range)
{
    if (m_session.automatic() && m_session.automaticYielded()) {
        // The operator's command came between two steps: the read ends here.
        PageOf(page.page()).readStepsAborted(LinkFailure::Stopped);
        ApplyCommandStates(false);
        AutoReadEnded();
        return;
    }
    m_session.continueRead(range, page.readStepBytes());
}

bool TForm1::BetweenReadSteps() const
{
    return !m_session.busy()
           && std::any_of(m_pages.begin(), m_pages.end(), [](const auto &page) { return page->readsInSteps(); });
}

void TForm1::AutoRead()
{
    // Never in the operator's way: nothing runs, no dialog is open.
    if (m_session.automatic() || m_session.busy() || BetweenReadSteps() || QApplication::activeModalWidget())
        return;
    m_session.beginAutomatic();
    m_quietDevice->read(PageOf(Page::History));
    // Nothing started: no port or number, no answer, the history failed (said).
    if (!m_session.busy())
        m_session.endAutomatic();
}

void TForm1::AutoReadEnded()
{
    m_session.endAutomatic();
    ApplyCommandStates(false);
}

void TForm1::btnReadClick()
{
    if (YieldAutoRead([this] { btnReadClick(); }))
        return;
    // Between two steps of a read in steps TEEP is idle for a moment; a
    // click then is swallowed as during a step before the stop is armed.
    if (BetweenReadSteps())
        return;
    if (!StopIfBusy(ReadButtonStops))
        m_device->read(CurrentPage());
}

void TForm1::btnWriteClick()
{
    if (YieldAutoRead([this] { btnWriteClick(); }))
        return;
    if (!StopIfBusy(WriteButtonStops))
        m_device->write(CurrentPage());
}

void TForm1::btnReadFullClick()
{
    if (YieldAutoRead([this] { btnReadFullClick(); }))
        return;
    if (!StopIfBusy(SnapshotButtonStops))
        m_device->takeSnapshot();
}

void TForm1::btnSetTimeClick()
{
    if (!YieldAutoRead([this] { btnSetTimeClick(); }))
        m_device->setTime();
}

// ---- file commands --------------------------------------------------------------

void TForm1::btnOpenClick() { m_files->openPage(CurrentPage(), quint16(ui->NumberEdit1->value())); }

void TForm1::btnSaveClick() { m_files->savePage(CurrentPage()); }

void TForm1::btnOpenSnapshotClick() { m_files->openSnapshot(); }

void TForm1::btnRestoreClick()
{
    if (m_session.busy())
        return;
    RestoreDialog dialog(BackupFolder().list(), *m_dialogs, this);
    if (dialog.exec() != QDialog::Accepted || !dialog.source())
        return;
    // Each page goes back as a file opened on its tab: only its own edits are asked about.
    for (const Page page : dialog.pages()) {
        ui->PageControl1->setCurrentWidget(PageOf(page).tab());
        if (!m_files->keepEdits(PageReplacement::LoadPageFile))
            return;
    }
    // What goes back is a document of its own: the pages take from it one by one.
    auto source = std::make_unique<InstrumentSession>();
    source->openForRestore(*dialog.source());
    m_restore = RestoreJob{std::move(source), dialog.pages(), dialog.setClock()};
    RestoreNext();
}

void TForm1::RestoreNext()
{
    if (!m_restore || m_session.busy())
        return;
    if (m_restore->pages.empty()) {
        const bool setClock = m_restore->setClock;
        m_restore.reset();
        if (setClock)
            m_device->setTime();
        return;
    }
    const Page next = m_restore->pages.front();
    m_restore->pages.erase(m_restore->pages.begin());
    // The page shows what goes back, taken as a file: written as it stands or not at all.
    WindowPage &page = PageOf(next);
    ui->PageControl1->setCurrentWidget(findChild<QWidget *>(QLatin1String(SpecOf(next).tabName)));
    const MemoryImage &image = m_restore->source->image();
    const AddressRange range = SpecOf(next).write->range;
    page.show(image);
    PageTaken(page, QByteArray(reinterpret_cast<const char *>(image.data()) + range.first, range.length()));
    m_device->write(page);
    // Refused, or "Нет": the rest is not written either.
    if (!m_session.busy())
        m_restore.reset();
}

void TForm1::btnSaveFullClick() { m_files->saveSnapshot(ui->NumberEdit1->value()); }

void TForm1::btnFindDeviceClick()
{
    if (YieldAutoRead([this] { btnFindDeviceClick(); }))
        return;
    if (m_session.busy())
        return;
    ScanDialog dialog(ui->ComboBox1->currentText(), EEP1.PortFactory(), this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!dialog.jobNumbers().empty()) {
        FleetDialogContext job{{},
                               EEP1.PortFactory(),
                               m_dialogs,
                               &m_session,
                               ui->spinBackupsKept->value(),
                               ui->chkVerifyWrites->isChecked(),
                               [this](Page page) { return m_device->pageToWrite(PageOf(page)); }};
        for (const quint16 number : dialog.jobNumbers())
            job.targets.push_back({ui->ComboBox1->currentText(), number});
        FleetDialog(std::move(job), this).exec();
        return;
    }
    if (!dialog.chosenNumber())
        return;
    ui->NumberEdit1->setValue(*dialog.chosenNumber());
    // What an earlier command said of another number no longer holds.
    m_status->say(
        Text(TextId::ScanChosenStatus)
            .arg(QString::number(*dialog.chosenNumber()), ui->ComboBox1->currentText(), dialog.chosenVersionCode()));
}

void TForm1::RestoreSettings(const StoredSettings &settings)
{
    m_settings->restore(settings);
    for (const auto &page : m_pages)
        page->restoreSettings(settings);
}

void TForm1::StoreSettings(StoredSettings &settings) const
{
    m_settings->store(settings);
    for (const auto &page : m_pages)
        page->storeSettings(settings);
}

// ---- clock ------------------------------------------------------------------------

void TForm1::RefreshDeviceTime()
{
    // The number is taken from the field again here, while the port stays the one HandOver set.
    EEP1.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    DeviceTime = EEP1.GetDeviceTime();
    ShowDeviceTime(DeviceTime);
}

void TForm1::ShowDeviceTime(const QDateTime &T) { m_general->showDeviceTime(T); }

// Counts on from the last reading without asking the instrument, so the display can drift from its
// clock until the next refresh. addSecs carries into the date: 23:59:59 becomes 00:00:00 of the
// next day.
void TForm1::Timer1Timer()
{
    if (!DeviceTime.isValid())
        return;
    DeviceTime = DeviceTime.addSecs(1);
    ShowDeviceTime(DeviceTime);
}

} // namespace tamers2
