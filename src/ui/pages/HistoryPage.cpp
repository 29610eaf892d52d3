// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/HistoryPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveChart.h"
#include "model/HistoryExport.h"
#include "model/ImageFiles.h"

#include "history/HistoryReport.h"

#include "ui/ArchiveChartView.h"
#include "ui/ElidedLabel.h"
#include "ui/GridTableModel.h"
#include "ui/HistoryServerDialog.h"
#include "ui/MeasurementTable.h"
#include "ui/OperatorDialogs.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/pages/HistoryNotes.h"
#include "ui/pages/HistoryPageDialogs.h"

#include "app/HistoryService.h"

namespace tamers2 {

HistoryPage::HistoryPage(const PageContext &context)
    : m_w(context.form->findChild<QWidget *>(QStringLiteral("TabHistory")))
    , m_dialogs(context.dialogs)
    , m_status(context.status)
    , m_autoTimer(new QTimer(this))
    , m_model(new GridTableModel(m_grid, this))
    , m_service(new HistoryService(HistoryLocation::File(DefaultHistoryFile()), this))
{
    m_autoTimer->setInterval(m_w.autoMinutes->value() * 60000);
    m_w.serverButton->setEnabled(m_service->forwarder().worker() != nullptr);
    m_w.table->setModel(m_model);
    m_w.chart->follow(m_grid, m_w.table, m_dialogs, [this](const QString &text) { m_status->say(text); });

    connect(m_service, &HistoryService::changed, this, &HistoryPage::reloadSoon);
    connect(m_service, &HistoryService::failed, this, [this](HistoryFailure failure) { sayFailure(failure); });
    connect(m_service, &HistoryService::newHistoryOffered, this, &HistoryPage::offerNewHistory);
    connect(&m_service->forwarder(), &HistoryForwarder::pushEnded, this, &HistoryPage::pushEnded);
    connect(&m_service->forwarder(), &HistoryForwarder::readEnded, this, &HistoryPage::serverRead);
    connect(m_w.instrument, &QComboBox::activated, this, [this] {
        showInstrumentDetail();
        reload();
    });
    connect(m_w.instrument->lineEdit(), &QLineEdit::editingFinished, this, &HistoryPage::renameChosen);
    connect(m_w.period, &QComboBox::activated, this, &HistoryPage::periodChosen);
    connect(m_w.from, &QDateEdit::dateChanged, this, &HistoryPage::dateEdited);
    connect(m_w.to, &QDateEdit::dateChanged, this, &HistoryPage::dateEdited);
    connect(m_w.autoRead, &QCheckBox::toggled, this, [this](bool on) {
        m_w.autoMinutes->setEnabled(on);
        if (on)
            m_autoTimer->start();
        else
            m_autoTimer->stop();
    });
    connect(m_w.autoMinutes, &QSpinBox::valueChanged, this,
            [this](int minutes) { m_autoTimer->setInterval(minutes * 60000); });
    connect(m_autoTimer, &QTimer::timeout, this, &HistoryPage::autoReadDue);
    connect(m_w.serverButton, &QPushButton::clicked, this, &HistoryPage::chooseServer);
    connect(m_w.pushNow, &QPushButton::clicked, &m_service->forwarder(), &HistoryForwarder::forward);
    connect(m_w.reportButton, &QPushButton::clicked, this,
            [this] { OpenHistoryReport(m_service->location(), m_w.filter(), m_dialogs, m_w.tab); });
    connect(m_w.groupsButton, &QPushButton::clicked, this,
            [this] { EditHistoryGroups(m_service->location(), m_dialogs, m_w.tab); });
    m_w.tab->installEventFilter(this);
    m_w.table->viewport()->installEventFilter(this);
    applyTexts();
    // Everything, until the operator narrows it.
    m_w.period->setCurrentIndex(HistoryPeriodIndex(HistoryPeriod::All));
    m_w.showSpan(m_grid.rows());
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::applyTexts()
{
    m_w.applyTexts();
    m_w.showSpan(m_grid.rows());
    showServerState();
}

void HistoryPage::fitColumns() { m_w.fitColumns(); }

void HistoryPage::setHistoryFile(const QString &file)
{
    m_service->setLocation(HistoryLocation::File(file));
    m_instruments.clear();
    reloadSoon();
}

QString HistoryPage::historyFile() const { return m_service->location().file(); }
bool HistoryPage::mergesReads() const { return m_w.merge->isChecked(); }
void HistoryPage::setMergesReads(bool merge) { m_w.merge->setChecked(merge); }
bool HistoryPage::readsByItself() const { return m_w.autoRead->isChecked(); }
void HistoryPage::setReadsByItself(bool on) { m_w.autoRead->setChecked(on); }
void HistoryPage::setAutoReadInterval(int ms) { m_autoTimer->setInterval(ms); }

void HistoryPage::restoreSettings(const StoredSettings &settings)
{
    setMergesReads(settings.mergeIntoHistory().value_or(true));
    m_w.autoMinutes->setValue(settings.autoReadMinutes().value_or(m_w.autoMinutes->value()));
    setReadsByItself(settings.autoReadHistory().value_or(false));
    setServer(settings.historyServer());
}

void HistoryPage::storeSettings(StoredSettings &settings) const
{
    settings.setMergeIntoHistory(mergesReads());
    settings.setAutoReadHistory(readsByItself());
    settings.setAutoReadMinutes(m_w.autoMinutes->value());
    settings.setHistoryServer(server());
}

// ---- failures and a damaged file ------------------------------------------------------

QString HistoryPage::failureNote(HistoryFailure failure, const QString &lead) const
{
    const QString detail = HistoryFailureDetail(failure, m_service->location());
    return lead.isEmpty() ? detail : lead + QStringLiteral(": ") + detail;
}

void HistoryPage::sayFailure(HistoryFailure failure, const QString &lead) { m_status->say(failureNote(failure, lead)); }

void HistoryPage::offerNewHistory()
{
    // Asked once a session: the operator who keeps the file knows it is damaged.
    if (!m_dialogs->askQuestion(m_w.tab, failureNote(HistoryFailure::Damaged, QString()) + QLatin1Char('\n')
                                             + Text(TextId::HistoryStartNewQuestion))) {
        m_service->declineNewHistory();
        return;
    }
    const NewHistory started = m_service->startNewHistory();
    m_status->say(NewHistoryText(started, m_service->location()));
    if (!started.movedTo.isEmpty())
        reloadSoon();
}

// ---- transfers and imports ---------------------------------------------------------------

std::optional<AddressRange> HistoryPage::beginRead(const AddressRange &archiveRange, quint16 number,
                                                   const QString &port)
{
    return m_service->beginSync(archiveRange, number, port);
}

bool HistoryPage::readsInSteps() const { return m_service->syncing(); }
std::optional<AddressRange> HistoryPage::nextReadStep(const MemoryImage &image) { return m_service->syncStep(image); }
void HistoryPage::readStepsAborted(LinkFailure failure) { m_service->abortSync(failure); }
int HistoryPage::readStepBytes() const { return m_service->syncBytes(); }

QString HistoryPage::transferDone(const TransferKind &done, const MemoryImage &image, const AddressRange &range,
                                  quint16 number, const QString &port)
{
    if (done == TransferKind::ReadOf(Page::History))
        return finishSync();
    if (!mergesReads())
        return QString();
    const std::optional<MergeResult> merged = m_service->afterTransfer(done, image, range, number, port);
    return merged && !merged->ok() ? failureNote(merged->failure, Text(TextId::HistoryNotMerged)) : QString();
}

QString HistoryPage::finishSync()
{
    if (!m_service->syncing())
        return QString();
    const SyncEnd end = m_service->finishSync();
    if (end.failure != HistoryFailure::None)
        return failureNote(end.failure, Text(TextId::HistoryNotMerged));
    if (end.noArchive)
        return Text(TextId::HistoryNoArchive).arg(QString::number(end.seen.number), end.seen.port);
    QString said = Text(TextId::HistoryNewRecords).arg(end.result.added);
    if (end.result.gap)
        said += QStringLiteral("; ") + Text(TextId::HistoryGapFound).arg(HistoryGapText(*end.result.gap));
    return said;
}

void HistoryPage::importRecords(quint16 number)
{
    const FileFilter filter{
        Text(TextId::HistoryImportFilter), QStringLiteral("*.bin *.txt *.csv"), QStringLiteral("bin"), {}};
    const QString name = m_dialogs->openFileName(m_w.tab, filter);
    if (name.isEmpty())
        return;
    const auto said = [this, &name](const ImportedFile &file, const MergeResult &merged) {
        const QVector<quint16> numbers = FiledNumbers(file);
        m_status->say(Text(numbers.size() == 1 ? TextId::HistoryImportedStatus : TextId::HistoryImportedMany)
                          .arg(QDir::toNativeSeparators(name))
                          .arg(merged.added)
                          .arg(NumberList(numbers)));
    };
    const HistoryService::ImportEnd end = m_service->importFiles({name}, number, said);
    if (end.refused.failed()) {
        m_dialogs->showError(m_w.tab, FileFailureMessage(end.refused));
        m_status->say(FileFailureMessage(end.refused));
    } else if (end.failure != HistoryFailure::None) {
        sayFailure(end.failure, Text(TextId::HistoryNotMerged));
    }
}

// ---- the lab's server ------------------------------------------------------------------

void HistoryPage::setServer(const std::optional<ServerAddress> &address)
{
    m_serverAddress = address;
    // Another server's instruments have other ids.
    m_w.instrument->setCurrentIndex(0);
    m_pushNote.clear();
    m_readNote.clear();
    m_service->forwarder().setServer(address ? std::optional(HistoryLocation::Server(*address)) : std::nullopt);
    showServerState();
    reloadSoon();
}

bool HistoryPage::usesServer() const { return m_service->forwarder().active(); }
bool HistoryPage::pushing() const { return m_service->forwarder().pushing(); }
qint64 HistoryPage::waitingForServer() const { return m_service->forwarder().waiting(); }
void HistoryPage::setRetryInterval(int ms) { m_service->forwarder().setRetryInterval(ms); }

void HistoryPage::pushEnded(const PushResult &result)
{
    // A failure that kept nothing from the server is the read's to tell.
    const QString detail =
        result.ok() || result.pending == 0 ? QString() : HistoryFailureDetail(result.failure, result.failedAt);
    // Said on the status line once, not with every merge while the server is down.
    if (!detail.isEmpty() && detail != m_pushNote)
        m_status->say(Text(TextId::HistoryServerNotPushed) + QStringLiteral(": ") + detail);
    // A push that moved records says so, as every command does.
    if (result.ok() && result.sent > 0)
        m_status->say(
            Text(TextId::HistoryServerPushed)
                .arg(ServerAddressText(*m_serverAddress), QString::number(result.sent), QString::number(result.added)));
    m_pushNote = detail;
    showServerState();
    // The server back: its history is shown again.
    if ((result.added > 0 && m_showsServer) || (result.ok() && !m_readNote.isEmpty()))
        reloadSoon();
}

void HistoryPage::serverRead(const ServerRead &read)
{
    if (!read.ok()) {
        m_readNote = HistoryFailureDetail(read.failure, read.location);
        showServerState();
        loadLocal();
        return;
    }
    m_readNote.clear();
    // Asked by an instrument of the local history: asked again for all.
    const bool askedOther = !m_showsServer && m_w.instrument->currentIndex() > 0;
    fillInstruments(read.instruments, true);
    if (askedOther) {
        reload();
        return;
    }
    showRows(read.rows);
    showGapsAndHealth();
    showServerState();
}

void HistoryPage::chooseServer()
{
    ServerHistoryWorker *worker = m_service->forwarder().worker();
    if (!worker)
        return;
    HistoryServerDialog dialog(m_serverAddress, worker, m_w.tab);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The same server saved again is reached anew: what waits is pushed now.
    setServer(dialog.chosen());
    if (m_settings)
        m_settings->setHistoryServer(m_serverAddress);
}

void HistoryPage::showServerState()
{
    m_w.server->setVisible(usesServer());
    m_w.pushNow->setVisible(usesServer());
    if (usesServer()) {
        const qint64 waiting = waitingForServer();
        m_w.server->setFullText(Text(TextId::HistoryServerState)
                                    .arg(ServerAddressText(*m_serverAddress),
                                         waiting < 0 ? QStringLiteral("…") : QString::number(waiting)));
    }
    const QStringList notes = ServerNotes(m_service->forwarder().worker() != nullptr, m_pushNote, m_readNote);
    m_w.serverNote->setText(notes.join(QLatin1Char('\n')));
    m_w.serverNote->setVisible(!notes.isEmpty());
}

// ---- what is shown -------------------------------------------------------------------

bool HistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_w.tab && event->type() == QEvent::Show && m_stale)
        reload();
    // The columns share the table's width as it is once laid out.
    if (watched == m_w.table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QObject::eventFilter(watched, event);
}

void HistoryPage::reloadSoon()
{
    m_stale = true;
    if (m_w.tab->isVisible())
        reload();
}

void HistoryPage::periodChosen()
{
    if (m_w.chosenPeriod() == HistoryPeriod::Between && m_shownPeriod != HistoryPeriod::Between) {
        const HistorySpan span = SpanOf(m_grid.rows());
        if (span.first && span.last) {
            const QSignalBlocker fromQuiet(m_w.from);
            const QSignalBlocker toQuiet(m_w.to);
            m_w.from->setDate(span.first->date());
            m_w.to->setDate(span.last->date());
        }
    }
    reload();
}

void HistoryPage::dateEdited()
{
    if (m_w.chosenPeriod() != HistoryPeriod::Between)
        m_w.period->setCurrentIndex(HistoryPeriodIndex(HistoryPeriod::Between));
    if (const QString reversed = m_w.reversedRange(); !reversed.isEmpty())
        m_status->hint(reversed);
    reload();
}

void HistoryPage::reload()
{
    m_stale = false;
    m_shownPeriod = m_w.chosenPeriod();
    if (usesServer())
        m_service->forwarder().read(m_w.filter());
    else
        loadLocal();
}

void HistoryPage::loadLocal()
{
    QVector<HistoryRow> rows;
    // No history yet: nothing to show, and nothing is made for it.
    const bool opened = m_service->exists() && m_service->open();
    if (opened) {
        if (const auto instruments = m_service->instruments()) {
            fillInstruments(*instruments, false);
            rows = m_service->rows(m_w.filter()).value_or(QVector<HistoryRow>());
        }
    }
    showRows(std::move(rows));
    if (opened) {
        showGapsAndHealth();
    } else {
        m_w.health->hide();
        m_w.gaps->hide();
    }
}

void HistoryPage::showGapsAndHealth()
{
    m_w.health->hide();
    m_w.gaps->hide();
    if (m_showsServer)
        return;
    if (const qint64 id = m_w.instrument->currentData().toLongLong()) {
        const auto health = m_service->health(id);
        if (!health)
            return;
        if (!health->isEmpty()) {
            m_w.health->setText(HistoryHealthText(health->first()));
            m_w.health->show();
        }
    }
    const auto gaps = m_service->gaps(m_w.filter());
    QStringList shown;
    for (const HistoryGap &gap : gaps.value_or(QVector<HistoryGap>()))
        shown << HistoryGapText(gap);
    if (!shown.isEmpty()) {
        m_w.gaps->setText(Text(TextId::HistoryGaps).arg(shown.join(QStringLiteral("; "))));
        m_w.gaps->show();
    }
}

void HistoryPage::showRows(QVector<HistoryRow> rows)
{
    m_grid.setRows(std::move(rows));
    // The lab's limits, kept in this computer's history; none when it
    // cannot be read (its failure is said where the records are read).
    HistoryFailure failure = HistoryFailure::None;
    m_grid.setLimits(QualityLimitsOfHistoryFile(historyFile(), &failure).value_or(QVector<QualityLimit>()));
    m_model->reset();
    // The instrument's name is in the filter when there is only one to show:
    // its column would only cost the table's last columns their room.
    const bool chosen = m_w.instrument->currentIndex() > 0;
    m_w.table->setColumnHidden(1, m_instruments.size() <= 1 || chosen);
    m_w.chart->setSubject(chosen || m_instruments.size() != 1 ? m_w.instrument->currentText()
                                                              : m_instruments.first().name);
    m_w.chart->refresh();
    fitColumns();
    m_w.showSpan(m_grid.rows());
}

void HistoryPage::fillInstruments(const QVector<HistoryInstrument> &instruments, bool fromServer)
{
    const qint64 chosen = fromServer == m_showsServer ? m_w.instrument->currentData().toLongLong() : 0;
    m_showsServer = fromServer;
    // The server's names are the lab's: its login may only add records.
    m_w.instrument->lineEdit()->setReadOnly(fromServer);
    m_instruments = instruments;
    m_w.instrument->clear();
    m_w.instrument->addItem(Text(TextId::HistoryAllInstruments), qint64(0));
    for (const HistoryInstrument &instrument : instruments)
        m_w.instrument->addItem(instrument.name, instrument.id);
    m_w.instrument->setCurrentIndex(std::max(m_w.instrument->findData(chosen), 0));
    showInstrumentDetail();
}

void HistoryPage::showInstrumentDetail()
{
    const qint64 id = m_w.instrument->currentData().toLongLong();
    QString detail;
    for (const HistoryInstrument &instrument : m_instruments) {
        if (instrument.id == id)
            detail = Text(TextId::HistoryInstrumentDetail)
                         .arg(QString::number(instrument.number), EscapeControls(instrument.lastPort));
    }
    m_w.instrumentDetail->setText(detail);
}

void HistoryPage::renameChosen()
{
    const int index = m_w.instrument->currentIndex();
    const QString typed = m_w.instrument->currentText().trimmed();
    if (index <= 0 || typed.isEmpty() || typed == m_w.instrument->itemText(index)) {
        m_w.instrument->setEditText(m_w.instrument->itemText(std::max(index, 0)));
        return;
    }
    const qint64 id = m_w.instrument->currentData().toLongLong();
    if (!m_service->renameInstrument(id, typed)) {
        m_w.instrument->setEditText(m_w.instrument->itemText(index));
        return;
    }
    m_w.instrument->setItemText(index, typed);
    for (const HistoryInstrument &instrument : m_instruments) {
        if (instrument.id == id)
            m_status->say(Text(TextId::HistoryRenamedStatus).arg(QString::number(instrument.number), typed));
    }
    reload();
}

bool HistoryPage::saveText(const QString &fileName, FileFailure *failure)
{
    const bool text = QFileInfo(fileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    return SaveBytesToFile(
        HistoryExportBytes(m_grid.rows(), text ? HistoryFormat::Text : HistoryFormat::SpreadsheetCsv), fileName,
        failure);
}

bool HistoryPage::holdsNoRecords() const { return m_grid.rows().isEmpty(); }

} // namespace tamers2
