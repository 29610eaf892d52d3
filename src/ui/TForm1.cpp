// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm1.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>

#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/ByteMismatch.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/PageFiles.h"
#include "model/PageSpecs.h"

#include "ui/AboutBox.h"
#include "ui/CommandStates.h"
#include "ui/GaugeText.h"
#include "ui/ScanDialog.h"
#include "ui/SnapshotName.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/TransferTexts.h"
#include "ui/WidgetDialogs.h"
#include "ui/WindowGeometry.h"
#include "ui/pages/GeneralPage.h"
#include "ui/pages/HistoryPage.h"
#include "ui/pages/WindowPages.h"

#include "ui_TForm1.h"

#include <algorithm>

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
FileFilter PageFilter(const PageFile &file)
{
    FileFilter filter = Filter(file.filter, file.suffix);
    // The name's suffix chooses between the two.
    if (file.otherSuffix)
        filter.mask += QStringLiteral(" *.") + QLatin1String(file.otherSuffix);
    return filter;
}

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
    m_pages = MakeWindowPages({this, m_dialogs, m_status, [this] { PageEdited(); }});
    m_general = static_cast<GeneralPage *>(&PageOf(Page::Main));
    m_history = static_cast<HistoryPage *>(&PageOf(Page::History));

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
    connect(ui->chkAskEveryWrite, &QCheckBox::toggled, this,
            [this](bool ask) { m_writeConfirmation.setAskEveryWrite(ask); });
    connect(ui->chkVerifyWrites, &QCheckBox::toggled, this, [this](bool verify) { EEP1.setVerifyWrites(verify); });
    EEP1.setVerifyWrites(ui->chkVerifyWrites->isChecked());
    m_writeConfirmation.setAskEveryWrite(ui->chkAskEveryWrite->isChecked());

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
    const CommandStates states = CommandsFor(CurrentPage().page(), busy, EEP1.Tag(), Held());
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
}

HeldFacts TForm1::Held() const { return {m_wholeSnapshot, CurrentPage().holdsWritable()}; }

// ---- edits of the pages ----------------------------------------------------------

void TForm1::PageEdited()
{
    ShowTitle();
    ApplyCommandStates(EEP1.Busy());
}

void TForm1::PageTaken(WindowPage &page, const QByteArray &fileBytes)
{
    page.taken(fileBytes);
    ShowTitle();
    ApplyCommandStates(EEP1.Busy());
}

void TForm1::ShowTitle()
{
    // The usual mark of unsaved changes at the end of the title.
    const bool changed = std::any_of(m_pages.begin(), m_pages.end(), [](const auto &page) { return page->isDirty(); });
    setWindowTitle(SnapshotWindowTitle(m_snapshotFile) + (changed ? QStringLiteral("*") : QString()));
}

bool TForm1::KeepEdits(PageReplacement replacement)
{
    std::vector<Page> dirty;
    for (const auto &page : m_pages) {
        if (page->isDirty())
            dirty.push_back(page->page());
    }
    for (const Page page : PagesLosingEdits(replacement, CurrentPage().page(), dirty)) {
        // Only a page that writes keeps edits.
        const QString what = Text(SpecOf(page).write->unsavedText);
        switch (m_dialogs->askSaveChanges(this, what + QLatin1Char('\n') + Text(TextId::SaveChangesQuestion))) {
        case SaveChoice::Save:
            if (!SavePageToFile(PageOf(page)))
                return false;
            break;
        case SaveChoice::Discard:
            break;
        case SaveChoice::Cancel:
            return false;
        }
    }
    return true;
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

void TForm1::ShowFileFailure(const FileFailure &failure) { Report(FileFailureMessage(failure)); }

FailurePlace TForm1::Place() const { return {EEP1.Port(), EEP1.DeviceNumber(), EEP1.EchoedDeviceNumber(), {}}; }

void TForm1::closeEvent(QCloseEvent *event)
{
    if (EEP1.Busy() && WriteButtonStops(EEP1.Tag()) && !m_dialogs->askQuestion(this, Text(TextId::CloseDuringWrite))) {
        event->ignore();
        return;
    }
    if (!KeepEdits(PageReplacement::CloseWindow)) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

// ---- link events -------------------------------------------------------------

void TForm1::EEP1StartReadWrite(TEEP *, bool TheRead)
{
    // A further step of the incremental read goes on under the gauge and
    // the stop button of its first.
    if (m_syncStep) {
        m_syncStep = false;
        return;
    }
    m_readRunning = TheRead;
    // What the last command said no longer holds once this one runs.
    m_status->clear();
    QPalette palette = ui->Gauge1->palette();
    palette.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    if (EEP1.Tag().snapshot) {
        m_stopArming.start(ui->btnReadFull, Text(TextId::Stop));
    } else if (TheRead) {
        m_stopArming.start(ui->btnRead, Text(TextId::Stop));
    } else {
        palette.setColor(QPalette::Highlight, Qt::red);
        m_stopArming.start(ui->btnWrite, Text(TextId::Stop));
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
    const TransferKind done = EEP1.Tag();
    if (m_history->syncRunning() && done == TransferKind::ReadOf(Page::History)) {
        if (Error) {
            m_history->abortSync();
        } else if (const auto next = m_history->syncStepRead(EEP1.Memory)) {
            // TEEP is busy until this handler returns: the next step after it.
            QTimer::singleShot(0, this, [this, range = *next] { ContinueSync(range); });
            return;
        }
    }
    ui->Gauge1->hide();
    m_stopArming.reset();
    if (Error) {
        const LinkFailure failure = EEP1.LastFailure();
        FailurePlace place = Place();
        place.mismatch = EEP1.LastMismatch();
        const bool mismatch = failure == LinkFailure::VerifyMismatch;
        // A mismatch names its own address; every byte was sent.
        const QString extent = mismatch ? QString()
                                        : TransferExtent(EEP1.LastTransferMoved(), EEP1.LastTransferTotal(),
                                                         EEP1.LastTransferStopAddress());
        const QString leftBehind = EEP1.LastWriteReachedDevice() && !mismatch ? PartlyWrittenText(done) : QString();
        const QString message = TransferFailureMessage(failure, place, extent, leftBehind);
        if (failure == LinkFailure::Stopped) {
            // The operator's own stop is news, not a fault.
            m_status->say(message);
        } else if (mismatch) {
            m_status->say(message);
            const Page page = done.page;
            // TEEP is busy until this handler returns: write again after it.
            if (m_dialogs->askQuestion(this, message + QLatin1Char('\n') + Text(TextId::WriteAgainQuestion)))
                QTimer::singleShot(0, this, [this, page] { WritePage(PageOf(page)); });
        } else {
            Report(message);
        }
    } else {
        QString line = TransferDoneMessage(done, Place(), m_transferBytes, m_transferClock.elapsed(),
                                           EEP1.LastRetries(), EEP1.LastWriteVerified());
        // The history's own read says what it added; every other archive
        // read and snapshot adds to the history, and only says when it failed.
        QString historyNote;
        if (done == TransferKind::ReadOf(Page::History))
            historyNote = m_history->finishSync();
        else if (done.snapshot || done == TransferKind::ReadOf(Page::LastMeas))
            historyNote = m_history->mergeRead(EEP1.Memory, m_transferRange, EEP1.DeviceNumber(), EEP1.Port());
        if (!historyNote.isEmpty())
            line += QStringLiteral("; ") + historyNote;
        m_status->say(line);
        // What the pages show now comes from the instrument, not from a file.
        if (m_readRunning)
            ShowSnapshotFile({});
        // A page read replaces part of a snapshot with what is no snapshot.
        if (m_readRunning && !done.snapshot)
            m_wholeSnapshot = false;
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
        page->showSnapshot(EEP1.Memory, EEP1.SnapshotLength());
    m_wholeSnapshot = true;
    for (const auto &page : m_pages)
        PageTaken(*page);
}

void TForm1::ShowSnapshotFile(const QString &fileName)
{
    m_snapshotFile = fileName;
    ShowTitle();
}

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
    // No port at all would be reported as a port "" that is not found.
    if (ui->ComboBox1->currentText().isEmpty()) {
        Report(Text(TextId::NoPortChosen));
        ui->ComboBox1->setFocus();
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
    // Within the double-click interval of the start a click is the start's
    // own second click: it is swallowed.
    if (!buttonStops(EEP1.Tag()) || !m_stopArming.armed())
        return true;
    // A write stopped now leaves a partly written page in the instrument.
    const QString question = StopWriteQuestion(EEP1.Tag());
    if (!question.isEmpty() && !m_dialogs->askQuestion(this, question))
        return true;
    EEP1.StopTransfer();
    return true;
}

void TForm1::StartTransfer(const TransferKind &kind, const AddressRange &range)
{
    m_transferBytes = range.length();
    m_transferRange = range;
    EEP1.setTag(kind);
    EEP1.Transfer(kind.direction, {range});
}

void TForm1::ContinueSync(const AddressRange &range)
{
    m_transferBytes = m_history->syncBytes();
    m_syncStep = true;
    EEP1.Transfer(TransferDirection::Read, {range});
    m_syncStep = false;
}

void TForm1::btnReadClick()
{
    // Between two steps of the incremental read TEEP is idle for a moment;
    // a click then is swallowed as during a step before the stop is armed.
    if (m_history->syncRunning() && !EEP1.Busy())
        return;
    if (StopIfBusy(ReadButtonStops) || !KeepEdits(PageReplacement::ReadPage) || !HandOver())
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
    if (plan.kind == TransferKind::ReadOf(Page::History)) {
        // The history's read: only what the history lacks of the archive.
        if (const auto first = m_history->beginSync(plan.range, EEP1.DeviceNumber(), EEP1.Port()))
            StartTransfer(plan.kind, *first);
        return;
    }
    StartTransfer(plan.kind, plan.range);
}

void TForm1::btnWriteClick()
{
    if (!StopIfBusy(WriteButtonStops))
        WritePage(CurrentPage());
}

void TForm1::WritePage(WindowPage &page)
{
    if (EEP1.Busy() || !HandOver())
        return;
    const quint8 versionCode = QueryVersion();
    const WritePlan plan = PlanWrite(versionCode, page.page());
    if (plan.action == GateAction::VersionMessage)
        ShowError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    if (!page.confirmStore(StoreFor::Write))
        return;
    if (m_writeConfirmation.mustAsk()) {
        if (!m_dialogs->askQuestion(this, WriteQuestion(page.page(), EEP1.DeviceNumber(), EEP1.Port())))
            return;
        m_writeConfirmation.confirmed();
    }
    const QByteArray fileBytes = page.unchangedFileBytes();
    if (!page.store(EEP1.Memory, versionCode))
        return;
    // A file shown unchanged is written as it stands or not at all.
    if (!fileBytes.isEmpty()) {
        MemoryImage fromFile = EEP1.Memory;
        std::copy(fileBytes.begin(), fileBytes.end(), fromFile.begin() + plan.range.first);
        if (const auto differs = FirstMismatch(plan.range, fromFile, EEP1.Memory)) {
            Report(Text(TextId::WriteDiffersFromFile).arg(differs->address));
            return;
        }
    }
    StartTransfer(plan.kind, plan.range);
}

void TForm1::btnReadFullClick()
{
    if (StopIfBusy(SnapshotButtonStops) || !KeepEdits(PageReplacement::FullSnapshot) || !HandOver())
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
        m_dialogs->showInformation(this, Text(TextId::WindowCaption), Text(TextId::TimeAndDateSet));
    if (plan.refreshClock)
        RefreshDeviceTime();
}

// ---- file commands --------------------------------------------------------------

void TForm1::btnOpenClick()
{
    WindowPage &page = CurrentPage();
    const PageFile *file = PageFileOf(page.page());
    if (file && file->importsRecords) {
        page.importRecords(quint16(ui->NumberEdit1->value()));
        return;
    }
    if (!file || !file->imageSlice)
        return; // the button is disabled there
    if (!KeepEdits(PageReplacement::LoadPageFile))
        return;
    const FileFilter filter = PageFilter(*file);
    const QString name = m_dialogs->openFileName(this, filter);
    if (name.isEmpty())
        return;
    // A refused file changes neither the image nor the page.
    if (const FileFailure failure = LoadPageFile(EEP1.Memory, page.page(), name); failure.failed()) {
        ShowFileFailure(failure);
        return;
    }
    page.show(EEP1.Memory);
    m_wholeSnapshot = false;
    PageTaken(page,
              QByteArray(reinterpret_cast<const char *>(EEP1.Memory.data()) + file->range.first, file->range.length()));
    m_status->say(Text(TextId::FileOpenedStatus).arg(QDir::toNativeSeparators(name)));
}

void TForm1::btnSaveClick() { SavePageToFile(CurrentPage()); }

bool TForm1::SavePageToFile(WindowPage &page)
{
    const PageFile *file = PageFileOf(page.page());
    if (!file)
        return false; // the button is disabled there
    const QString name = m_dialogs->saveFileName(this, PageFilter(*file), {});
    if (name.isEmpty())
        return false;
    FileFailure failure;
    if (file->imageSlice) {
        if (!page.confirmStore(StoreFor::Save))
            return false;
        const PageSaveResult result =
            SavePageFile(EEP1.Memory, page.page(), name, [&page](MemoryImage &image, quint8 versionCode) {
                EncodeResult stored;
                stored.ok = page.store(image, versionCode);
                return stored;
            });
        if (!result.stored)
            return false;
        failure = result.failure;
    } else {
        page.saveText(name, &failure);
    }
    if (failure.failed()) {
        ShowFileFailure(failure);
        return false;
    }
    m_status->say(Text(page.holdsNoRecords() ? TextId::EmptyTableSaved : TextId::FileSavedStatus)
                      .arg(QDir::toNativeSeparators(name)));
    page.kept();
    ShowTitle();
    ApplyCommandStates(EEP1.Busy());
    return true;
}

void TForm1::btnOpenSnapshotClick()
{
    // A read running would replace what the file shows as soon as it completes.
    if (EEP1.Busy() || !KeepEdits(PageReplacement::OpenSnapshot))
        return;
    const FileFilter filter = BinaryFiles();
    const QString name = m_dialogs->openFileName(this, filter);
    if (name.isEmpty())
        return;
    if (!HasSuffix(name, filter)) {
        FileFailure failure;
        failure.kind = FileFailureKind::WrongSuffix;
        failure.fileName = name;
        failure.suffix = filter.defaultSuffix;
        ShowFileFailure(failure);
        return;
    }
    if (!EEP1.LoadFromFile(name)) {
        ShowFileFailure(EEP1.LastFileFailure());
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
    ui->ComboBox1->addRememberedPorts(settings.networkPorts());
    QStringList listed;
    for (int i = 0; i < ui->ComboBox1->count(); ++i)
        listed << ui->ComboBox1->itemText(i);
    ui->ComboBox1->setCurrentIndex(listed.indexOf(StoredSettings::StartPort(listed, settings.port())));
    if (const auto number = settings.deviceNumber())
        ui->NumberEdit1->setValue(*number);
    if (const auto page = settings.page(ui->PageControl1->count()))
        ui->PageControl1->setCurrentIndex(*page);
    RestoreWindowGeometry(*this, settings.windowGeometry());
    ui->chkAskEveryWrite->setChecked(settings.askEveryWrite().value_or(true));
    ui->chkVerifyWrites->setChecked(settings.verifyWrites().value_or(true));
    m_history->setMergesReads(settings.mergeIntoHistory().value_or(true));
    m_history->setServer(settings.historyServer());
}

void TForm1::SetHistoryFile(const QString &file) { m_history->setHistoryFile(file); }

void TForm1::StoreSettings(StoredSettings &settings) const
{
    settings.setPort(ui->ComboBox1->currentText());
    settings.setNetworkPorts(ui->ComboBox1->networkPorts());
    settings.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    settings.setPage(ui->PageControl1->currentIndex());
    settings.setWindowGeometry(saveGeometry());
    settings.setAskEveryWrite(ui->chkAskEveryWrite->isChecked());
    settings.setVerifyWrites(ui->chkVerifyWrites->isChecked());
    settings.setMergeIntoHistory(m_history->mergesReads());
    settings.setHistoryServer(m_history->server());
}

void TForm1::btnSaveFullClick()
{
    const QString proposed = ProposedSnapshotName(ui->NumberEdit1->value(), QDateTime::currentDateTime());
    const QString name = m_dialogs->saveFileName(this, BinaryFiles(), proposed);
    if (name.isEmpty())
        return;
    if (!EEP1.SaveToFile(name))
        ShowFileFailure(EEP1.LastFileFailure());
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
