// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/HistoryPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>

#include "texts/Texts.h"

#include "model/ArchiveChart.h"
#include "model/ImageFiles.h"

#include "history/core/HistoryExport.h"
#include "history/server/HistoryFailureText.h"
#include "history/sql/ControlCharts.h"
#include "history/sql/HistoryFile.h"
#include "history/sql/HistoryReport.h"

#include "ui/ArchiveChartView.h"
#include "ui/ControlDialog.h"
#include "ui/GridTableModel.h"
#include "ui/LastControlLine.h"
#include "ui/OperatorDialogs.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/WindowLanguage.h"
#include "ui/pages/HistoryNotes.h"
#include "ui/pages/HistoryPageDialogs.h"
#include "ui/pages/HistoryServerPanel.h"

#include "app/HistoryService.h"

namespace tamers2 {

// Changes arrive as signals and lead to reload(), which either asks the server, whose answer comes
// back in serverRead(), or runs loadLocal(). Both ways fill m_grid through showRows(), and the
// table, the chart, the span line and the export work from that one grid. m_showsServer records
// whose instrument ids the box holds. The service must exist before the server panel, which takes
// its forwarder.
HistoryPage::HistoryPage(const PageContext &context)
    : m_w(context.form->findChild<QWidget *>(QStringLiteral("TabHistory")))
    , m_dialogs(context.dialogs)
    , m_status(context.status)
    , m_model(new GridTableModel(m_grid, this))
    , m_service(new HistoryService(HistoryLocation::File(DefaultHistoryFile()), this))
    , m_server(new HistoryServerPanel(m_w, m_service->forwarder(), m_status, this))
{
    m_w.table->setModel(m_model);
    m_model->showColumnAs(1, ShownInstrumentName);
    m_w.chart->follow(m_grid, m_w.table, m_dialogs, [this](const QString &text) { m_status->say(text); });

    connect(m_service, &HistoryService::changed, this, &HistoryPage::reloadSoon);
    connect(m_service, &HistoryService::failed, this, [this](HistoryFailure failure) { sayFailure(failure); });
    connect(m_service, &HistoryService::newHistoryOffered, this, &HistoryPage::offerNewHistory);
    connect(&m_service->forwarder(), &HistoryForwarder::readEnded, this, &HistoryPage::serverRead);
    connect(m_server, &HistoryServerPanel::chosen, this, &HistoryPage::setServer);
    // The server back, or what it shows grown: its history is shown again.
    connect(m_server, &HistoryServerPanel::pushed, this, [this](bool added, bool serverBack) {
        // Newly pushed records change only the server's history, so they matter only while that is
        // shown. A server that is back is worth a reload either way, since the page may have
        // fallen back to local records.
        if ((added && m_showsServer) || serverBack)
            reloadSoon();
    });
    // activated comes only from the operator, so refilling the box in fillInstruments() does not
    // start another reload.
    connect(m_w.instrument, &QComboBox::activated, this, [this] {
        m_w.showInstrumentDetail(m_instruments);
        reload();
    });
    connect(m_w.instrument->lineEdit(), &QLineEdit::editingFinished, this, &HistoryPage::renameChosen);
    connect(m_w.period, &QComboBox::activated, this, &HistoryPage::periodChosen);
    // Unlike activated, dateChanged is also emitted when code sets a new date, so such code has to
    // reckon with dateEdited() running.
    connect(m_w.from, &QDateEdit::dateChanged, this, &HistoryPage::dateEdited);
    connect(m_w.to, &QDateEdit::dateChanged, this, &HistoryPage::dateEdited);
    connect(m_w.autoTimer, &QTimer::timeout, this, &HistoryPage::autoReadDue);
    connect(m_w.reportButton, &QPushButton::clicked, this, [this] {
        OpenHistoryReport(m_service->location(), m_w.filter(), m_w.chartAsShown(m_grid), m_dialogs, m_w.tab);
    });
    connect(m_w.limitsButton, &QPushButton::clicked, this, [this] {
        // New limits change how the rows are judged, not the rows themselves, so the view is
        // redrawn without reading the history again.
        if (EditHistoryLimits(m_service->location(), m_grid, m_dialogs, m_w.tab))
            m_model->reset();
    });
    connect(m_w.groupsButton, &QPushButton::clicked, this, [this] {
        if (EditHistoryGroups(m_service->location(), m_dialogs, m_w.tab))
            reload(); // the control milk may be another group now
    });
    connect(m_w.controlButton, &QPushButton::clicked, this,
            [this] { RunControlDialog(m_service->location().file(), m_w.filter(), m_dialogs, m_w.tab); });
    m_w.tab->installEventFilter(this);
    m_w.table->viewport()->installEventFilter(this);
    applyTexts();
    // Everything, until the operator narrows it.
    m_w.period->setCurrentIndex(HistoryPeriodIndex(HistoryPeriod::All));
    // Setting the period from code emits no activated, so nothing has been read yet and the span
    // is that of an empty grid.
    m_w.showSpan(m_grid.rows());
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::applyTexts()
{
    m_w.applyTexts();
    // The span line and the server's state are put together from texts and data, so they have to
    // be built again after the plain labels.
    m_w.showSpan(m_grid.rows());
    m_server->showState();
}

void HistoryPage::fitColumns() { m_w.fitColumns(); }

void HistoryPage::setHistoryFile(const QString &file)
{
    m_service->setLocation(HistoryLocation::File(file));
    // The instruments belong to the file just left; the reload fills the list from the new one.
    m_instruments.clear();
    reloadSoon();
}

QString HistoryPage::historyFile() const { return m_service->location().file(); }
bool HistoryPage::mergesReads() const { return m_w.merge->isChecked(); }
void HistoryPage::setMergesReads(bool merge) { m_w.merge->setChecked(merge); }
bool HistoryPage::readsByItself() const { return m_w.autoRead->isChecked(); }
void HistoryPage::setReadsByItself(bool on) { m_w.autoRead->setChecked(on); }
void HistoryPage::setAutoReadInterval(int ms) { m_w.autoTimer->setInterval(ms); }

void HistoryPage::restoreSettings(const StoredSettings &settings)
{
    // Without a stored value, merging is on, reading by itself is off, and the minutes stay as the
    // box has them. The server is set last because that step asks for the reload.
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
        // The service has to hear the refusal as well, since it is the service that makes the
        // offer.
        m_service->declineNewHistory();
        return;
    }
    const NewHistory started = m_service->startNewHistory();
    m_status->say(NewHistoryText(started, m_service->location()));
    // If nothing was moved, the same file is still in place and the records shown still stand.
    if (!started.movedTo.isEmpty())
        reloadSoon();
}

// ---- transfers and imports ---------------------------------------------------------------

std::optional<AddressRange> HistoryPage::beginRead(const AddressRange &archiveRange, quint16 number,
                                                   const QString &port)
{
    // A read in steps starts here; nextReadStep() then hands over the image after each step and
    // gets the next range, if there is one. It ends in transferDone(), by way of finishSync(), or
    // in readStepsAborted().
    return m_service->beginSync(archiveRange, number, port);
}

bool HistoryPage::readsInSteps() const { return m_service->syncing(); }
std::optional<AddressRange> HistoryPage::nextReadStep(const MemoryImage &image) { return m_service->syncStep(image); }
void HistoryPage::readStepsAborted(LinkFailure failure) { m_service->abortSync(failure); }
int HistoryPage::readStepBytes() const { return m_service->syncBytes(); }

QString HistoryPage::transferDone(const TransferKind &done, const MemoryImage &image, const AddressRange &range,
                                  quint16 number, const QString &port)
{
    // The page's own read is finished whatever the merge box says; that box rules only over the
    // other transfers.
    if (done == TransferKind::ReadOf(Page::History))
        return finishSync();
    if (!mergesReads())
        return QString();
    const std::optional<MergeResult> merged = m_service->afterTransfer(done, image, range, number, port);
    // Only a failed merge is told. A merge that went well and a transfer with no result both give
    // an empty note.
    return merged && !merged->ok() ? failureNote(merged->failure, Text(TextId::HistoryNotMerged)) : QString();
}

QString HistoryPage::finishSync()
{
    // A history read may end with no sync running, for example after an abort; there is then
    // nothing to tell.
    if (!m_service->syncing())
        return QString();
    const SyncEnd end = m_service->finishSync();
    if (end.failure != HistoryFailure::None)
        return failureNote(end.failure, Text(TextId::HistoryNotMerged));
    return SyncEndText(end);
}

void HistoryPage::importRecords(quint16 number)
{
    const FileFilter filter{
        Text(TextId::HistoryImportFilter), QStringLiteral("*.bin *.txt *.csv"), QStringLiteral("bin"), {}};
    const QString name = m_dialogs->openFileName(m_w.tab, filter);
    if (name.isEmpty())
        return;
    // Handed to the service, which knows what was taken from the file; the code after the import
    // speaks only of failures.
    const auto said = [this](const ImportedFile &file, const MergeResult &merged) {
        m_status->say(ImportedText(file, merged));
    };
    const HistoryService::ImportEnd end = m_service->importFiles({name}, number, said);
    // A refused file is shown in a dialog and stays on the status line too; a failure of the
    // history itself goes to the status line only.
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
    // Another server's instruments have other ids.
    m_w.instrument->setCurrentIndex(0);
    // The choice is dropped before the reload below, which builds its filter from the instrument
    // box; an id kept from before could pick out another instrument's records.
    m_server->setServer(address);
    reloadSoon();
}

std::optional<ServerAddress> HistoryPage::server() const { return m_server->server(); }
void HistoryPage::keepSettingsIn(StoredSettings *settings) { m_server->keepSettingsIn(settings); }
bool HistoryPage::pushing() const { return m_service->forwarder().pushing(); }
qint64 HistoryPage::waitingForServer() const { return m_service->forwarder().waiting(); }
void HistoryPage::setRetryInterval(int ms) { m_service->forwarder().setRetryInterval(ms); }

void HistoryPage::serverRead(const ServerRead &read)
{
    // When the panel does not accept the answer, the local history is shown in its place.
    if (!m_server->readEnded(read)) {
        loadLocal();
        return;
    }
    // Asked by an instrument of the local history: asked again for all.
    const bool askedOther = !m_showsServer && m_w.instrument->currentIndex() > 0;
    // askedOther is worked out before this call, which sets m_showsServer and refills the box.
    // Rows picked by a local id are not shown but asked for again; by then m_showsServer is true,
    // so the second answer is not sent round once more.
    fillInstruments(read.instruments, true);
    if (askedOther) {
        reload();
        return;
    }
    showRows(read.rows);
    showGapsAndHealth();
    m_server->showState();
}

// ---- what is shown -------------------------------------------------------------------

bool HistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    // Shown again after another program (the collector) wrote the file: shown anew.
    if (watched == m_w.tab && event->type() == QEvent::Show && (m_stale || writtenElsewhere()))
        reload();
    // The columns share the table's width as it is once laid out.
    if (watched == m_w.table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    // The events are only watched here; the widgets still get them.
    return QObject::eventFilter(watched, event);
}

// Compares the file with the stamp loadLocal() took after its own reads. Server rows do not come
// from this file, so the stamp says nothing about them.
bool HistoryPage::writtenElsewhere() const { return !m_showsServer && HistoryFileStamp(historyFile()) != m_shownStamp; }

void HistoryPage::reloadSoon()
{
    // On a hidden page only the flag is set, and the tab's Show event does the reload; ten changes
    // in the meantime cost one read.
    m_stale = true;
    if (m_w.tab->isVisible())
        reload();
}

void HistoryPage::periodChosen()
{
    // Turning to a date range from another period fills the dates from the rows on show.
    // m_shownPeriod still holds the earlier period, as reload() updates it only afterwards;
    // choosing the range again therefore keeps the dates the operator typed.
    if (m_w.chosenPeriod() == HistoryPeriod::Between && m_shownPeriod != HistoryPeriod::Between)
        m_w.spanDates(m_grid.rows());
    reload();
}

void HistoryPage::dateEdited()
{
    // Editing a date means a range is wanted. Setting the index from code does not emit activated,
    // so periodChosen() does not run and spanDates() does not overwrite the date just typed.
    if (m_w.chosenPeriod() != HistoryPeriod::Between)
        m_w.period->setCurrentIndex(HistoryPeriodIndex(HistoryPeriod::Between));
    // A reversed range is only pointed out; the reload still goes ahead with it.
    if (const QString reversed = m_w.reversedRange(); !reversed.isEmpty())
        m_status->hint(reversed);
    reload();
}

void HistoryPage::reload()
{
    m_stale = false;
    m_shownPeriod = m_w.chosenPeriod();
    // Taken before the read, because loadLocal() refills the instrument box and may change the
    // choice; the controls below are then those of the instrument that was asked for.
    const auto instrumentId = m_w.filter().instrumentId;
    // The server's rows are not here when read() is called; they come with the readEnded signal,
    // and the old ones stay until then.
    if (m_server->active())
        m_service->forwarder().read(m_w.filter());
    else
        loadLocal();
    // The last control whatever the period: of the chosen instrument, or of each.
    m_w.lastControl->showControls(m_service->controlCharts({std::nullopt, instrumentId, {}, {}}));
}

void HistoryPage::loadLocal()
{
    QVector<HistoryRow> rows;
    // No history yet: nothing to show, and nothing is made for it.
    const bool opened = m_service->exists() && m_service->open();
    // The instruments go in first, since filling the box can change the choice; the filter for the
    // rows is read after that and so agrees with what the box shows. If either read fails, the row
    // list stays empty.
    if (opened) {
        if (const auto instruments = m_service->instruments()) {
            fillInstruments(*instruments, false);
            rows = m_service->rows(m_w.filter()).value_or(QVector<HistoryRow>());
        }
    }
    // Runs even when nothing was opened, so that an empty list clears the earlier rows from the
    // table and the chart.
    showRows(std::move(rows));
    if (opened)
        showGapsAndHealth();
    else
        m_w.showHealthAndGaps(QString(), QString());
    // After the reads: what they wrote themselves (a new file, its log) is no change.
    m_shownStamp = HistoryFileStamp(historyFile());
}

void HistoryPage::showGapsAndHealth()
{
    // Cleared first, so that no return further down leaves another instrument's lines standing.
    m_w.showHealthAndGaps(QString(), QString());
    if (m_showsServer) {
        m_w.markGaps({});
        return;
    }
    QString health;
    // An id of 0 stands for all instruments, which have no common health line; their gaps are
    // still shown.
    if (const qint64 id = m_w.instrument->currentData().toLongLong()) {
        // No value means the read failed, and the lines stay empty. An empty list only means no
        // health is known, and the gaps follow as usual.
        const auto found = m_service->health(id);
        if (!found)
            return;
        if (!found->isEmpty())
            health = HistoryHealthText(found->first());
    }
    const QVector<HistoryGap> gaps = m_service->gaps(m_w.filter()).value_or(QVector<HistoryGap>());
    m_w.markGaps(gaps);
    m_w.showHealthAndGaps(health, HistoryGapsText(gaps));
}

void HistoryPage::showRows(QVector<HistoryRow> rows)
{
    m_grid.setRows(std::move(rows));
    m_grid.setLimits(m_service->qualityLimits());
    // The model draws from m_grid, so it is reset only after both the rows and their limits are in
    // place.
    m_model->reset();
    m_w.showRecords(m_grid.rows(), m_instruments);
}

void HistoryPage::fillInstruments(const QVector<HistoryInstrument> &instruments, bool fromServer)
{
    // The choice is kept only if the new list comes from the same side as the old one. With local
    // id 3 chosen, a list from the server starts at 0, because its id 3 may be another instrument.
    // This has to be read before m_showsServer and the box change.
    const qint64 chosen = fromServer == m_showsServer ? m_w.instrument->currentData().toLongLong() : 0;
    m_showsServer = fromServer;
    m_instruments = instruments;
    // The server's names are the lab's: its login may only add records.
    m_w.showInstruments(instruments, chosen, fromServer);
}

void HistoryPage::renameChosen()
{
    // editingFinished also comes when the field merely loses the focus, so often there is no name
    // to take.
    const std::optional<QString> typed = m_w.typedName();
    if (!typed)
        return;
    const qint64 id = m_w.instrument->currentData().toLongLong();
    if (!m_w.nameTaken(m_service->renameInstrument(id, *typed)))
        return;
    // m_instruments still has the old name until the reload, so the message takes the number from
    // it and the name from what was typed.
    for (const HistoryInstrument &instrument : m_instruments) {
        if (instrument.id == id)
            m_status->say(Text(TextId::HistoryRenamedStatus).arg(QString::number(instrument.number), *typed));
    }
    reload();
}

bool HistoryPage::saveText(const QString &fileName, FileFailure *failure)
{
    // The suffix alone decides, in either case of letters: notes.TXT is written as text, and a
    // name with another suffix or none as CSV. The rows come from m_grid, so the file holds what
    // the page shows, not the whole history.
    const bool text = QFileInfo(fileName).suffix().compare(QLatin1String("txt"), Qt::CaseInsensitive) == 0;
    return SaveBytesToFile(
        HistoryExportBytes(m_grid.rows(), text ? HistoryFormat::Text : HistoryFormat::SpreadsheetCsv), fileName,
        failure);
}

bool HistoryPage::holdsNoRecords() const { return m_grid.rows().isEmpty(); }

} // namespace tamers2
