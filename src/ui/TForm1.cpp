// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TForm1.h"

#include "ui_TForm1.h"

#include "ui/AboutBox.h"
#include "model/Archive.h"
#include "model/ByteMismatch.h"
#include "model/ImageFiles.h"
#include "model/Indicators.h"
#include "model/CommandStates.h"
#include "model/MemoryMap.h"
#include "ui/MeasurementTable.h"
#include "model/PageFiles.h"
#include "model/Pages.h"
#include "ui/ReceiptParamPicker.h"
#include "ui/ReceiptRowShade.h"
#include "model/ReceiptPreview.h"
#include "ui/ReceiptTextDelegate.h"
#include "ui/ScanDialog.h"
#include "ui/SnapshotName.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/WindowGeometry.h"
#include "texts/Texts.h"
#include "ui/TransferTexts.h"
#include "ui/GaugeText.h"
#include "ui/WidgetDialogs.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QShortcut>
#include <QHeaderView>
#include <QLocale>
#include <QRegularExpression>
#include <QScrollBar>
#include <QStyle>

#include <cmath>
#include <utility>

namespace tamers2 {

namespace {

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
FileFilter PageFilter(Page page, const PageFile &file)
{
    switch (page) {
    case Page::Print:
        return Filter(TextId::PrintFilesFilter, file.suffix);
    case Page::ExtInd:
        return Filter(TextId::IndicatorFilesFilter, file.suffix);
    case Page::LastMeas:
    case Page::Main:
        break;
    }
    return Filter(TextId::TextFilesFilter, file.suffix);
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
    m_printGrid = std::make_unique<TableStringGrid>(ui->GridPrint);
    m_measGrid = std::make_unique<TableStringGrid>(ui->GridLastMeas);
    m_measTable = std::make_unique<MeasurementTable>(ui->GridLastMeas, *m_measGrid);
    m_picker = std::make_unique<ReceiptParamPicker>(ui->cmbPrint, ui->GridPrint, *m_printGrid, ui->TabPrint);
    ui->PrintPreview->follow(ui->GridPrint, ui->SpinEdit1, ui->SpinEdit2, ui->SpinEdit3);
    ui->ChartLastMeas->follow(*m_measGrid, ui->GridLastMeas, m_dialogs);
    const std::array<QComboBox *, 4> indicatorCombos{ui->cmbExtInd1, ui->cmbExtInd2, ui->cmbExtInd3, ui->cmbExtInd4};
    for (std::size_t i = 0; i < indicatorCombos.size(); ++i)
        m_indicatorLists[i] = std::make_unique<ComboChoiceList>(indicatorCombos[i]);

    m_status = new StatusLine(this);
    ui->Form1Layout->addWidget(m_status, ui->Form1Layout->rowCount(), 0, 1, ui->Form1Layout->columnCount());
    m_rowShade = new ReceiptRowShade(ui->GridPrint, *m_printGrid);

    auto *textDelegate = new ReceiptTextDelegate(ui->GridPrint);
    ui->GridPrint->setItemDelegateForColumn(ReceiptCodec::kTextColumn, textDelegate);
    connect(textDelegate, &ReceiptTextDelegate::characterRefused, this,
            [this](const QString &character) { m_status->hint(Text(TextId::CharNotInOem).arg(character)); });
    connect(ui->NumberEdit1, &NumberEdit::inputRefused, this,
            [this] { m_status->hint(Text(TextId::DeviceNumberRange)); });
    for (QTableWidget *grid : {ui->GridPrint, ui->GridLastMeas}) {
        grid->verticalHeader()->hide();
        grid->horizontalHeader()->setHighlightSections(false);
        grid->viewport()->installEventFilter(this);
    }
    QFont courier(QStringLiteral("Courier"));
    courier.setStyleHint(QFont::Monospace);
    ui->GridPrint->setFont(courier);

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
    connect(ui->GridPrint, &QTableWidget::currentCellChanged, this,
            [this](int row, int col) { GridPrintSelectCell(col, row + 1); });
    // A click selects a cell even when it already is the current one, so the
    // picker opens again over the parameter it has just written.
    connect(ui->GridPrint, &QTableWidget::cellPressed, this, [this](int row, int col) {
        if (ui->cmbPrint->isHidden())
            GridPrintSelectCell(col, row + 1);
    });
    connect(ui->cmbPrint, &QComboBox::activated, this, &TForm1::cmbPrintChange);

    // Every change of an editable page's controls may be an edit.
    connect(ui->GridPrint, &QTableWidget::itemChanged, this, &TForm1::PageEdited);
    for (QSpinBox *spin : {ui->SpinEdit1, ui->SpinEdit2, ui->SpinEdit3})
        connect(spin, &QSpinBox::valueChanged, this, &TForm1::PageEdited);
    for (QComboBox *combo : indicatorCombos)
        connect(combo, &QComboBox::currentIndexChanged, this, &TForm1::PageEdited);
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
    // An edit still open in the grid is committed while the widgets are
    // destroyed: no longer an edit of this window.
    disconnect(ui->GridPrint, nullptr, this, nullptr);
    for (QObject *control : {static_cast<QObject *>(ui->SpinEdit1), static_cast<QObject *>(ui->SpinEdit2),
                             static_cast<QObject *>(ui->SpinEdit3), static_cast<QObject *>(ui->cmbExtInd1),
                             static_cast<QObject *>(ui->cmbExtInd2), static_cast<QObject *>(ui->cmbExtInd3),
                             static_cast<QObject *>(ui->cmbExtInd4)})
        disconnect(control, nullptr, this, nullptr);
    // The shade reads m_printGrid, which is gone before the grid's last edit
    // is committed while the widgets are destroyed.
    delete m_rowShade;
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

    ui->GridPrint->setColumnCount(kReceiptGridColumns);
    ui->GridPrint->setRowCount(kReceiptGridRows - 1);
    m_printGrid->setDefaultColWidth(kPrintGridDefaultColWidth);
    FitPrintGridMinimum();

    ui->ComboBox1->refill();

    ui->cmbPrint->hide();
    ui->cmbPrint->raise();
    ui->GridPrint->verticalHeader()->setMinimumSectionSize(1);
    ui->GridPrint->verticalHeader()->setDefaultSectionSize(ui->cmbPrint->sizeHint().height());

    // The gauge keeps its room while hidden: a transfer starting or ending
    // does not move the pages under the operator's pointer.
    QSizePolicy gaugePolicy = ui->Gauge1->sizePolicy();
    gaugePolicy.setRetainSizeWhenHidden(true);
    ui->Gauge1->setSizePolicy(gaugePolicy);
    ui->Gauge1->hide();
    ui->Gauge1->setRange(0, kGaugeMaximum);

    ApplyTexts();
    // What a fresh window shows is nobody's: nothing to write, nothing to save.
    m_receiptEdits.begin(ReceiptState());
    m_indicatorEdits.begin(IndicatorState());
    ShowTitle();
    PageControl1Change();
}

void TForm1::ApplyTexts()
{
    ShowTitle();
    SetReceiptGridTitles(*m_printGrid);
    m_picker->fill();
    SetArchiveGridTitle(*m_measGrid);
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
    const std::array<QLabel *, 4> indicatorLabels{ui->LabelExtInd1, ui->LabelExtInd2, ui->LabelExtInd3,
                                                  ui->LabelExtInd4};
    for (std::size_t i = 0; i < indicatorLabels.size(); ++i)
        indicatorLabels[i]->setText(Text(TextId::IndicatorLabel).arg(i + 1));
    ui->GroupBox2->setTitle(Text(TextId::GeneralInfoGroup));
    ui->GroupWrite->setTitle(Text(TextId::WriteSettingsGroup));
    ui->chkAskEveryWrite->setText(Text(TextId::AskBeforeEveryWrite));
    ui->chkVerifyWrites->setText(Text(TextId::VerifyAfterWrite));
    for (const auto &list : m_indicatorLists)
        FillIndicatorList(*list);
    m_status->applyTexts();
}

void TForm1::FitPrintGridMinimum()
{
    // A line of the narrowest paper whole beside the row number and the
    // parameter: at its default size the window cuts no receipt text.
    QTableWidget *print = ui->GridPrint;
    const int cellMargins = 2 * (print->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, print) + 1);
    const int line = print->fontMetrics().horizontalAdvance(QString(kPaperWidths.front(), QLatin1Char('W')));
    const int paramWidth = int(std::lround(m_printGrid->defaultColWidth() * 3.5));
    print->setMinimumWidth(RowNumberWidth() + line + cellMargins + paramWidth
                           + print->verticalScrollBar()->sizeHint().width() + 2 * print->frameWidth() + 2);
}

int TForm1::RowNumberWidth() const
{
    // The title "№ ст" whole.
    return qMax(m_printGrid->defaultColWidth(), ui->GridPrint->horizontalHeader()->sectionSizeHint(0));
}

void TForm1::FormResize()
{
    QTableWidget *print = ui->GridPrint;
    const int paramWidth = int(std::lround(m_printGrid->defaultColWidth() * 3.5));
    print->setColumnWidth(0, RowNumberWidth());
    print->setColumnWidth(ReceiptCodec::kParamColumn, paramWidth);
    print->setColumnWidth(ReceiptCodec::kTextColumn,
                          qMax(1, m_printGrid->clientWidth() - print->columnWidth(0) - paramWidth - 2));
    m_measTable->fitColumns();
}

void TForm1::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    FormResize();
}

void TForm1::PageControl1Change() { ApplyCommandStates(EEP1.Busy()); }

void TForm1::ApplyCommandStates(bool busy)
{
    const CommandStates states = CommandsFor(CurrentPage(), busy, EEP1.Tag(), Held());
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

HeldFacts TForm1::Held() const
{
    return {m_wholeSnapshot, m_receiptEdits.holdsSomething(), m_indicatorEdits.holdsSomething()};
}

// ---- edits of the pages ----------------------------------------------------------

QStringList TForm1::ReceiptState() const
{
    return ReceiptPageState(*m_printGrid, {ui->SpinEdit1->value(), ui->SpinEdit2->value(), ui->SpinEdit3->value()});
}

QStringList TForm1::IndicatorState() const
{
    return IndicatorPageState(
        {m_indicatorLists[0].get(), m_indicatorLists[1].get(), m_indicatorLists[2].get(), m_indicatorLists[3].get()});
}

PageEdits &TForm1::EditsOf(Page page) { return page == Page::ExtInd ? m_indicatorEdits : m_receiptEdits; }

void TForm1::PageEdited()
{
    if (m_showing)
        return;
    m_receiptEdits.changed(ReceiptState());
    m_indicatorEdits.changed(IndicatorState());
    ShowTitle();
    ApplyCommandStates(EEP1.Busy());
}

void TForm1::PageTaken(Page page, const QByteArray &fileBytes)
{
    if (page == Page::Print)
        m_receiptEdits.taken(ReceiptState(), fileBytes);
    else if (page == Page::ExtInd)
        m_indicatorEdits.taken(IndicatorState(), fileBytes);
    ShowTitle();
    ApplyCommandStates(EEP1.Busy());
}

void TForm1::ShowTitle()
{
    // The usual mark of unsaved changes at the end of the title.
    const bool changed = m_receiptEdits.dirty() || m_indicatorEdits.dirty();
    setWindowTitle(SnapshotWindowTitle(m_snapshotFile) + (changed ? QStringLiteral("*") : QString()));
}

bool TForm1::KeepEdits(PageReplacement replacement)
{
    for (const Page page :
         PagesLosingEdits(replacement, CurrentPage(), m_receiptEdits.dirty(), m_indicatorEdits.dirty())) {
        const QString what = Text(page == Page::Print ? TextId::ReceiptChanged : TextId::IndicatorsChanged);
        switch (m_dialogs->askSaveChanges(this, what + QLatin1Char('\n') + Text(TextId::SaveChangesQuestion))) {
        case SaveChoice::Save:
            if (!SavePageToFile(page))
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

bool TForm1::ConfirmReceiptWithoutEnd(TextId question)
{
    return ReceiptEndRow(*m_printGrid) > 0 || m_dialogs->askQuestion(this, Text(question));
}

// ---- link events -------------------------------------------------------------

void TForm1::EEP1StartReadWrite(TEEP *, bool TheRead)
{
    m_readRunning = TheRead;
    // What the last command said no longer holds once this one runs.
    m_status->clear();
    QPalette palette = ui->Gauge1->palette();
    palette.setColor(QPalette::Highlight, QApplication::palette().color(QPalette::Active, QPalette::Highlight));
    if (EEP1.Tag() == TagFullSnapshot) {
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
    ui->Gauge1->hide();
    m_stopArming.reset();
    const int tag = EEP1.Tag();
    if (Error) {
        const LinkFailure failure = EEP1.LastFailure();
        FailurePlace place = Place();
        place.mismatch = EEP1.LastMismatch();
        const bool mismatch = failure == LinkFailure::VerifyMismatch;
        // A mismatch names its own address; every byte was sent.
        const QString extent = mismatch ? QString()
                                        : TransferExtent(EEP1.LastTransferMoved(), EEP1.LastTransferTotal(),
                                                         EEP1.LastTransferStopAddress());
        const QString leftBehind = EEP1.LastWriteReachedDevice() && !mismatch ? PartlyWrittenText(tag) : QString();
        const QString message = TransferFailureMessage(failure, place, extent, leftBehind);
        if (failure == LinkFailure::Stopped) {
            // The operator's own stop is news, not a fault.
            m_status->say(message);
        } else if (mismatch) {
            m_status->say(message);
            const Page page = tag == TagIndicatorWrite ? Page::ExtInd : Page::Print;
            // TEEP is busy until this handler returns: write again after it.
            if (m_dialogs->askQuestion(this, message + QLatin1Char('\n') + Text(TextId::WriteAgainQuestion)))
                QTimer::singleShot(0, this, [this, page] { WritePage(page); });
        } else {
            Report(message);
        }
    } else {
        m_status->say(
            TransferDoneMessage(tag, Place(), m_transferBytes, m_transferClock.elapsed(), EEP1.LastRetries(),
                                EEP1.LastWriteVerified()));
        // What the pages show now comes from the instrument, not from a file.
        if (m_readRunning)
            ShowSnapshotFile({});
        // A page read replaces part of a snapshot with what is no snapshot.
        if (m_readRunning && tag != TagFullSnapshot)
            m_wholeSnapshot = false;
        switch (tag) {
        case TagFullSnapshot:
            ShowFullSnapshot();
            break;
        case TagVersionText:
            ShowVersionText();
            break;
        case TagReceiptRead:
            ShowPrintTemplate();
            PageTaken(Page::Print);
            break;
        case TagIndicatorRead:
            ShowIndicatorSlots();
            PageTaken(Page::ExtInd);
            break;
        case TagArchiveRead:
            ShowMeasurementTable();
            break;
        case TagReceiptWrite:
            // The instrument holds the edits now: none is lost any more.
            m_receiptEdits.kept(ReceiptState());
            ShowTitle();
            break;
        case TagIndicatorWrite:
            m_indicatorEdits.kept(IndicatorState());
            ShowTitle();
            break;
        default:
            break;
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
    ShowVersionText();
    ShowPrintTemplate();
    ShowIndicatorSlots();
    m_wholeSnapshot = true;
    PageTaken(Page::Print);
    PageTaken(Page::ExtInd);
    if (SnapshotHoldsArchive(EEP1.Memory, EEP1.SnapshotLength()))
        ShowMeasurementTable();
}

void TForm1::ShowSnapshotFile(const QString &fileName)
{
    m_snapshotFile = fileName;
    ShowTitle();
}

void TForm1::ShowVersionText() { ui->versProg->setText(VersionText(EEP1.Memory)); }

void TForm1::ShowPrintTemplate()
{
    m_picker->drop();
    const bool wasShowing = std::exchange(m_showing, true);
    ReceiptCounts counts;
    m_receiptCodec.ShowPrintTemplate(EEP1.Memory, *m_printGrid, counts);
    ui->SpinEdit1->setValue(counts.blankLinesStart);
    ui->SpinEdit2->setValue(counts.blankLinesEnd);
    ui->SpinEdit3->setValue(counts.copies);
    m_showing = wasShowing;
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
    const bool wasShowing = std::exchange(m_showing, true);
    for (int slot = 0; slot < kIndicatorSlotCount; ++slot)
        ShowIndicatorSlot(EEP1.Memory, slot, *m_indicatorLists[std::size_t(slot)]);
    m_showing = wasShowing;
}

bool TForm1::StoreIndicatorSlots(quint8 versionCode)
{
    const EncodeResult result = tamers2::StoreIndicatorSlots(
        EEP1.Memory,
        {m_indicatorLists[0].get(), m_indicatorLists[1].get(), m_indicatorLists[2].get(), m_indicatorLists[3].get()},
        versionCode);
    if (!result) {
        ShowError(result.message);
        if (result.row >= 0 && result.row < kIndicatorSlotCount)
            m_indicatorLists[std::size_t(result.row)]->combo()->setFocus();
    }
    return bool(result);
}

void TForm1::ShowMeasurementTable()
{
    ShowMeasurements(*m_measGrid, EEP1.Memory, kArchiveAddress);
    m_measTable->fitColumns();
    // Every read and every opened snapshot passes here.
    ui->PrintPreview->setValues(ReceiptValuesFromArchive(*m_measGrid));
    ui->ChartLastMeas->refresh();
}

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

bool TForm1::StopIfBusy(bool (*buttonStops)(int tag))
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

void TForm1::StartTransfer(TransferDirection direction, int tag, const AddressRange &range)
{
    m_transferBytes = range.length();
    EEP1.setTag(tag);
    EEP1.Transfer(direction, {range});
}

void TForm1::btnReadClick()
{
    if (StopIfBusy(ReadButtonStops) || !KeepEdits(PageReplacement::ReadPage) || !HandOver())
        return;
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
    StartTransfer(TransferDirection::Read, plan.tag, plan.range);
}

void TForm1::btnWriteClick()
{
    if (!StopIfBusy(WriteButtonStops))
        WritePage(CurrentPage());
}

void TForm1::WritePage(Page page)
{
    if (EEP1.Busy() || !HandOver())
        return;
    const quint8 versionCode = QueryVersion();
    const WritePlan plan = PlanWrite(versionCode, page);
    if (plan.action == GateAction::VersionMessage)
        ShowError(Text(TextId::VersionNotSupported));
    if (plan.action != GateAction::Proceed)
        return;
    if (page == Page::Print && !ConfirmReceiptWithoutEnd(TextId::NoEndMarkWarning))
        return;
    if (m_writeConfirmation.mustAsk()) {
        if (!m_dialogs->askQuestion(this, WriteQuestion(page, EEP1.DeviceNumber(), EEP1.Port())))
            return;
        m_writeConfirmation.confirmed();
    }
    const QByteArray fileBytes = EditsOf(page).unchangedFileBytes();
    if (!StorePage(page, versionCode))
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
    StartTransfer(TransferDirection::Write, plan.tag, plan.range);
}

void TForm1::btnReadFullClick()
{
    if (StopIfBusy(SnapshotButtonStops) || !KeepEdits(PageReplacement::FullSnapshot) || !HandOver())
        return;
    EEP1.setTag(TagFullSnapshot);
    const ReadPlan plan = PlanSnapshot(QueryVersion());
    if (plan.action != GateAction::Proceed)
        return;
    if (plan.refreshClock)
        RefreshDeviceTime();
    StartTransfer(TransferDirection::Read, plan.tag, plan.range);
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

void TForm1::ShowPage(Page page)
{
    switch (page) {
    case Page::Print:
        ShowPrintTemplate();
        break;
    case Page::ExtInd:
        ShowIndicatorSlots();
        break;
    case Page::LastMeas:
        ShowMeasurementTable();
        break;
    case Page::Main:
        ShowVersionText();
        break;
    }
}

bool TForm1::StorePage(Page page, quint8 versionCode)
{
    if (page == Page::Print)
        return StorePrintTemplate(versionCode);
    return page == Page::ExtInd && StoreIndicatorSlots(versionCode);
}

void TForm1::btnOpenClick()
{
    const Page page = CurrentPage();
    const PageFile *file = PageFileOf(page);
    if (!file || !file->imageSlice)
        return; // the button is disabled there
    if (!KeepEdits(PageReplacement::LoadPageFile))
        return;
    const FileFilter filter = PageFilter(page, *file);
    const QString name = m_dialogs->openFileName(this, filter);
    if (name.isEmpty())
        return;
    // A refused file changes neither the image nor the page.
    if (const FileFailure failure = LoadPageFile(EEP1.Memory, page, name); failure.failed()) {
        ShowFileFailure(failure);
        return;
    }
    ShowPage(page);
    m_wholeSnapshot = false;
    PageTaken(page,
              QByteArray(reinterpret_cast<const char *>(EEP1.Memory.data()) + file->range.first, file->range.length()));
    m_status->say(Text(TextId::FileOpenedStatus).arg(QDir::toNativeSeparators(name)));
}

void TForm1::btnSaveClick() { SavePageToFile(CurrentPage()); }

bool TForm1::SavePageToFile(Page page)
{
    const PageFile *file = PageFileOf(page);
    if (!file)
        return false; // the button is disabled there
    const QString name = m_dialogs->saveFileName(this, PageFilter(page, *file), {});
    if (name.isEmpty())
        return false;
    FileFailure failure;
    bool saved = false;
    if (file->imageSlice) {
        // Saving refuses no parameter; a template too long for the
        // instrument is refused, so no file holds a silently cut template.
        if ((page == Page::Print && !ConfirmReceiptWithoutEnd(TextId::NoEndMarkSaveWarning))
            || !StorePage(page, kVersionRefusingNothing))
            return false;
        saved = SaveImagePart(EEP1.Memory, name, file->range.first, file->range.length(), &failure);
    } else {
        saved = SaveGridToText(*m_measGrid, name, &failure);
    }
    const bool onlyTitles = !file->imageSlice && GridHasNoRecords(*m_measGrid);
    if (!saved) {
        ShowFileFailure(failure);
        return false;
    }
    m_status->say(Text(onlyTitles ? TextId::EmptyTableSaved : TextId::FileSavedStatus).arg(QDir::toNativeSeparators(name)));
    if (page == Page::Print || page == Page::ExtInd) {
        EditsOf(page).kept(page == Page::Print ? ReceiptState() : IndicatorState());
        ShowTitle();
        ApplyCommandStates(EEP1.Busy());
    }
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
}

void TForm1::StoreSettings(StoredSettings &settings) const
{
    settings.setPort(ui->ComboBox1->currentText());
    settings.setNetworkPorts(ui->ComboBox1->networkPorts());
    settings.setDeviceNumber(quint16(ui->NumberEdit1->value()));
    settings.setPage(ui->PageControl1->currentIndex());
    settings.setWindowGeometry(saveGeometry());
    settings.setAskEveryWrite(ui->chkAskEveryWrite->isChecked());
    settings.setVerifyWrites(ui->chkVerifyWrites->isChecked());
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

void TForm1::GridPrintSelectCell(int col, int row) { m_picker->open(col, row); }

void TForm1::cmbPrintChange() { m_picker->commit(); }

bool TForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Resize
        && (watched == ui->GridPrint->viewport() || watched == ui->GridLastMeas->viewport())) {
        FormResize();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace tamers2
