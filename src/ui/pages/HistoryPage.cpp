// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/pages/HistoryPage.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QSqlDatabase>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QValidator>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveChart.h"
#include "model/HistoryExport.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

#include "history/HistoryFile.h"
#include "history/HistoryImport.h"
#include "history/HistoryMerge.h"
#include "history/HistoryReport.h"
#include "history/ServerHistoryWorker.h"
#include "history/SqlHistoryStore.h"
#include "link/LinkFailureText.h"

#include "ui/ArchiveChartView.h"
#include "ui/ElidedLabel.h"
#include "ui/GridTableModel.h"
#include "ui/GroupsDialog.h"
#include "ui/HistoryServerDialog.h"
#include "ui/LimitsDialog.h"
#include "ui/MeasurementTable.h"
#include "ui/OperatorDialogs.h"
#include "ui/ReportDialog.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"

#include "print/ReportPages.h"

namespace tamers2 {

namespace {

QString momentText(const std::optional<QDateTime> &moment)
{
    return moment ? ChartTimeText(*moment) : Text(TextId::HistoryGapTimeUnknown);
}

// The computer's UTC time as its wall clock shows it.
QString localText(const QDateTime &utc)
{
    const QDateTime local = utc.toLocalTime();
    return ChartTimeText(QDateTime(local.date(), local.time(), Qt::UTC));
}

QString gapText(const HistoryGap &gap)
{
    QString text = Text(TextId::HistoryGapSpan).arg(momentText(gap.after), momentText(gap.before)).arg(gap.atLeast);
    return EscapeControls(gap.instrumentName) + QStringLiteral(": ") + text;
}

QString healthText(const InstrumentHealth &health)
{
    QStringList parts{health.lastRead ? Text(TextId::HistoryHealthRead).arg(localText(*health.lastRead))
                                      : Text(TextId::HistoryHealthNeverRead)};
    const LinkFailure failure = LinkFailureNamed(health.lastFailure);
    if (health.lastFailureAt && failure != LinkFailure::None) {
        const QString why = FailureDetail(failure, FailurePlace{health.lastPort, health.number, 0, {}});
        parts << Text(TextId::HistoryHealthFailure).arg(localText(*health.lastFailureAt), why);
    }
    if (health.clockOffsetS)
        parts << Text(TextId::HistoryHealthClock)
                     .arg((*health.clockOffsetS > 0 ? QStringLiteral("+") : QString())
                          + QString::number(*health.clockOffsetS));
    if (health.perDay)
        parts << Text(TextId::HistoryHealthPerDay).arg(QLocale().toString(*health.perDay, 'f', 1));
    return parts.join(QStringLiteral("; "));
}

// Takes what the store would keep unchanged (BoundedName), and nothing else.
class BoundedNameValidator final : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override { return BoundedName(input) == input ? Acceptable : Invalid; }
};

constexpr HistoryPeriod kPeriods[] = {HistoryPeriod::Today, HistoryPeriod::Week, HistoryPeriod::Month,
                                      HistoryPeriod::All, HistoryPeriod::Between};

TextId PeriodText(HistoryPeriod period)
{
    switch (period) {
    case HistoryPeriod::Today:
        return TextId::HistoryPeriodToday;
    case HistoryPeriod::Week:
        return TextId::HistoryPeriodWeek;
    case HistoryPeriod::Month:
        return TextId::HistoryPeriodMonth;
    case HistoryPeriod::All:
        return TextId::HistoryPeriodAll;
    case HistoryPeriod::Between:
        return TextId::HistoryPeriodBetween;
    }
    return TextId::HistoryPeriodAll;
}

// A date field that takes a whole date typed over its whole text: the
// digits go to the day first, then on to the month and the year.
class DateField final : public QDateEdit
{
public:
    using QDateEdit::QDateEdit;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        const QLineEdit *edit = lineEdit();
        if (!event->text().isEmpty() && event->text().at(0).isDigit() && edit->hasSelectedText()
            && edit->selectedText() == edit->text())
            setSelectedSection(QDateTimeEdit::DaySection);
        QDateEdit::keyPressEvent(event);
    }
};

template <typename T> T *Named(T *widget, const char *name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

} // namespace

HistoryPage::HistoryPage(const PageContext &context)
    : m_tab(context.form->findChild<QWidget *>(QStringLiteral("TabHistory")))
    , m_dialogs(context.dialogs)
    , m_status(context.status)
    , m_instrument(Named(new QComboBox(m_tab), "cmbHistoryInstrument"))
    , m_instrumentLabel(new QLabel(m_tab))
    , m_instrumentDetail(Named(new QLabel(m_tab), "lblHistoryInstrument"))
    , m_periodLabel(new QLabel(m_tab))
    , m_period(Named(new QComboBox(m_tab), "cmbHistoryPeriod"))
    , m_from(Named(new DateField(m_tab), "dateHistoryFrom"))
    , m_to(Named(new DateField(m_tab), "dateHistoryTo"))
    , m_span(Named(new QLabel(m_tab), "lblHistorySpan"))
    , m_health(Named(new QLabel(m_tab), "lblHistoryHealth"))
    , m_gaps(Named(new QLabel(m_tab), "lblHistoryGaps"))
    , m_server(Named(new ElidedLabel(m_tab), "lblHistoryServer"))
    , m_serverButton(Named(new QPushButton(m_tab), "btnHistoryServer"))
    , m_reportButton(Named(new QPushButton(m_tab), "btnHistoryReport"))
    , m_groupsButton(Named(new QPushButton(m_tab), "btnHistoryGroups"))
    , m_limitsButton(Named(new QPushButton(m_tab), "btnHistoryLimits"))
    , m_pushNow(Named(new QPushButton(m_tab), "btnHistoryPushNow"))
    , m_serverNote(Named(new QLabel(m_tab), "lblHistoryServerNote"))
    , m_merge(Named(new QCheckBox(m_tab), "chkHistoryMerge"))
    , m_autoRead(Named(new QCheckBox(m_tab), "chkHistoryAutoRead"))
    , m_autoMinutes(Named(new QSpinBox(m_tab), "spinHistoryAutoRead"))
    , m_autoTimer(new QTimer(this))
    , m_chart(Named(new ArchiveChartView(m_tab), "ChartHistory"))
    , m_table(Named(new QTableView(m_tab), "GridHistory"))
    , m_model(new GridTableModel(m_grid, this))
    , m_file(DefaultHistoryFile())
    , m_retry(new QTimer(this))
{
    m_opener = [this](bool writes, HistoryFailure *failure) -> std::unique_ptr<HistoryStore> {
        SqlHistoryStore::Options options;
        options.access = writes ? SqlHistoryStore::Access::ReadWrite : SqlHistoryStore::Access::ReadOnly;
        return SqlHistoryStore::OpenSqlite(m_file, failure, options);
    };
    // The operator's name for an instrument is typed into the list itself.
    m_instrument->setEditable(true);
    m_instrument->setInsertPolicy(QComboBox::NoInsert);
    m_instrument->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    m_instrument->setMinimumContentsLength(14);
    // A name holds no control character and fits the store's limit as typed.
    m_instrument->lineEdit()->setMaxLength(kNameLimit);
    m_instrument->setValidator(new BoundedNameValidator(m_instrument));
    // The port came from outside: shown as it is, never as markup.
    m_instrumentDetail->setTextFormat(Qt::PlainText);
    for (QLabel *label : {m_health, m_gaps}) {
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(true);
        label->hide();
    }
    for (QDateEdit *edit : {m_from, m_to}) {
        edit->setCalendarPopup(true);
        edit->setDate(QDate::currentDate());
    }
    m_merge->setChecked(true);
    m_autoMinutes->setRange(kAutoReadMinutesRange.first, kAutoReadMinutesRange.second);
    m_autoMinutes->setValue(10);
    m_autoMinutes->setEnabled(false);
    m_autoTimer->setInterval(m_autoMinutes->value() * 60000);
    if (QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"))) {
        m_worker = new ServerHistoryWorker(this);
        connect(m_worker, &ServerHistoryWorker::pushed, this, &HistoryPage::pushEnded);
        connect(m_worker, &ServerHistoryWorker::readDone, this, &HistoryPage::serverRead);
    }
    m_serverButton->setEnabled(m_worker != nullptr);
    m_pushNow->hide();
    m_retry->setInterval(kRetryMs);
    m_serverNote->setWordWrap(true);
    m_serverNote->setTextFormat(Qt::PlainText); // names the server and what it said: never markup
    m_serverNote->setTextInteractionFlags(Qt::TextSelectableByMouse);

    m_table->setModel(m_model);
    m_table->verticalHeader()->hide();
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setTabKeyNavigation(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->setDefaultSectionSize(MeasurementRowHeight(*m_table));
    m_chart->follow(m_grid, m_table, m_dialogs, [this](const QString &text) { m_status->say(text); });

    auto *filters = new QHBoxLayout;
    filters->addWidget(m_instrumentLabel);
    filters->addWidget(m_instrument);
    filters->addWidget(m_instrumentDetail);
    filters->addSpacing(12);
    filters->addWidget(m_periodLabel);
    filters->addWidget(m_period);
    filters->addWidget(m_from);
    filters->addWidget(new QLabel(QStringLiteral("–"), m_tab));
    filters->addWidget(m_to);
    filters->addStretch();
    auto *facts = new QHBoxLayout;
    facts->addWidget(m_span);
    facts->addStretch();
    facts->addWidget(m_pushNow);
    facts->addWidget(m_serverButton);
    auto *layout = qobject_cast<QVBoxLayout *>(m_tab->layout());
    layout->addLayout(filters);
    layout->addLayout(facts);
    layout->addWidget(m_health);
    layout->addWidget(m_gaps);
    // What the lab does with the records, on a row of its own: beside the
    // span it would widen the window.
    auto *reports = new QHBoxLayout;
    reports->addStretch();
    reports->addWidget(m_groupsButton);
    reports->addWidget(m_limitsButton);
    reports->addWidget(m_reportButton);
    layout->addLayout(reports);
    // The server's address on a line of its own: beside the span it would be cut short.
    layout->addWidget(m_server);
    layout->addWidget(m_serverNote);
    layout->addWidget(m_chart);
    layout->addWidget(m_table, 1);
    // The settings, below what they govern; on the row above they would widen the window.
    auto *settings = new QHBoxLayout;
    settings->addWidget(m_merge);
    settings->addSpacing(12);
    settings->addWidget(m_autoRead);
    settings->addWidget(m_autoMinutes);
    settings->addStretch();
    layout->addLayout(settings);

    connect(m_instrument, &QComboBox::activated, this, [this] {
        showInstrumentDetail();
        reload();
    });
    connect(m_instrument->lineEdit(), &QLineEdit::editingFinished, this, &HistoryPage::renameChosen);
    connect(m_period, &QComboBox::activated, this, &HistoryPage::periodChosen);
    connect(m_from, &QDateEdit::dateChanged, this, &HistoryPage::dateEdited);
    connect(m_to, &QDateEdit::dateChanged, this, &HistoryPage::dateEdited);
    connect(m_autoRead, &QCheckBox::toggled, this, [this](bool on) {
        m_autoMinutes->setEnabled(on);
        if (on)
            m_autoTimer->start();
        else
            m_autoTimer->stop();
    });
    connect(m_autoMinutes, &QSpinBox::valueChanged, this,
            [this](int minutes) { m_autoTimer->setInterval(minutes * 60000); });
    connect(m_autoTimer, &QTimer::timeout, this, &HistoryPage::autoReadDue);
    connect(m_serverButton, &QPushButton::clicked, this, &HistoryPage::chooseServer);
    connect(m_pushNow, &QPushButton::clicked, this, &HistoryPage::forwardToServer);
    connect(m_reportButton, &QPushButton::clicked, this, &HistoryPage::openReport);
    connect(m_groupsButton, &QPushButton::clicked, this, &HistoryPage::editGroups);
    connect(m_limitsButton, &QPushButton::clicked, this, &HistoryPage::editLimits);
    connect(m_retry, &QTimer::timeout, this, [this] {
        if (!pushing())
            forwardToServer();
    });
    m_tab->installEventFilter(this);
    m_table->viewport()->installEventFilter(this);
    applyTexts();
    // Everything, until the operator narrows it.
    m_period->setCurrentIndex(
        int(std::find(std::begin(kPeriods), std::end(kPeriods), HistoryPeriod::All) - std::begin(kPeriods)));
    showSpan();
}

HistoryPage::~HistoryPage() = default;

void HistoryPage::applyTexts()
{
    m_instrumentLabel->setText(Text(TextId::HistoryInstrumentTitle));
    m_periodLabel->setText(Text(TextId::HistoryPeriodLabel));
    m_merge->setText(Text(TextId::HistoryMergeSetting));
    m_autoRead->setText(Text(TextId::HistoryAutoRead));
    m_autoMinutes->setSuffix(QLatin1Char(' ') + Text(TextId::HistoryAutoReadMinutes));
    m_serverButton->setText(Text(TextId::HistoryServerButton));
    m_reportButton->setText(Text(TextId::HistoryReportButton));
    m_groupsButton->setText(Text(TextId::HistoryGroupsButton));
    m_limitsButton->setText(Text(TextId::HistoryLimitsButton));
    m_pushNow->setText(Text(TextId::HistoryServerPushNow));
    const int chosen = std::max(m_period->currentIndex(), 0);
    m_period->clear();
    for (const HistoryPeriod period : kPeriods)
        m_period->addItem(Text(PeriodText(period)));
    m_period->setCurrentIndex(chosen);
    if (m_instrument->count() == 0)
        m_instrument->addItem(Text(TextId::HistoryAllInstruments), qint64(0));
    else
        m_instrument->setItemText(0, Text(TextId::HistoryAllInstruments));
    showSpan();
    showServerState();
}

void HistoryPage::fitColumns()
{
    // The widths of the titles and of the first screenful of values: a month
    // of records is not measured cell by cell.
    QHeaderView *header = m_table->horizontalHeader();
    header->setResizeContentsPrecision(50);
    header->resizeSections(QHeaderView::ResizeToContents);
    // The room left over shared out, as in the measurement table: stretched,
    // the last column ("Время") alone took half a wide window.
    QList<int> shown;
    QList<int> needs;
    for (int col = 0; col < header->count(); ++col) {
        if (!m_table->isColumnHidden(col)) {
            shown << col;
            needs << header->sectionSize(col);
        }
    }
    const QList<int> widths = FitWidths(needs, m_table->viewport()->width());
    for (int i = 0; i < int(shown.size()); ++i)
        header->resizeSection(shown.at(i), widths.at(i));
}

void HistoryPage::setHistoryFile(const QString &file)
{
    m_file = file;
    m_store.reset();
    m_instruments.clear();
    forwardToServer();
    reloadSoon();
}

bool HistoryPage::mergesReads() const { return m_merge->isChecked(); }

void HistoryPage::setMergesReads(bool merge) { m_merge->setChecked(merge); }

bool HistoryPage::readsByItself() const { return m_autoRead->isChecked(); }

void HistoryPage::setReadsByItself(bool on) { m_autoRead->setChecked(on); }

void HistoryPage::setAutoReadInterval(int ms) { m_autoTimer->setInterval(ms); }

void HistoryPage::restoreSettings(const StoredSettings &settings)
{
    setMergesReads(settings.mergeIntoHistory().value_or(true));
    m_autoMinutes->setValue(settings.autoReadMinutes().value_or(m_autoMinutes->value()));
    setReadsByItself(settings.autoReadHistory().value_or(false));
    setServer(settings.historyServer());
}

void HistoryPage::storeSettings(StoredSettings &settings) const
{
    settings.setMergeIntoHistory(mergesReads());
    settings.setAutoReadHistory(readsByItself());
    settings.setAutoReadMinutes(m_autoMinutes->value());
    settings.setHistoryServer(server());
}

// ---- the store -------------------------------------------------------------------

HistoryStore *HistoryPage::store(bool writes, QString *why)
{
    if (m_store && (m_storeWrites || !writes))
        return m_store.get();
    m_store.reset();
    HistoryFailure failure = HistoryFailure::None;
    m_store = m_opener(writes, &failure);
    m_storeWrites = writes;
    if (!m_store) {
        const QString note = failureNote(failure, why ? Text(TextId::HistoryNotMerged) : QString());
        if (why)
            *why = note;
        else
            m_status->say(note);
    }
    return m_store.get();
}

QString HistoryPage::failureNote(HistoryFailure failure, const QString &lead)
{
    const QString detail = HistoryFailureDetail(failure, m_file);
    if (failure == HistoryFailure::Damaged) {
        // A damaged file is kept; a new one is started only on the operator's word.
        m_store.reset();
        if (!m_offerPending && !m_offerDeclined) {
            m_offerPending = true;
            QTimer::singleShot(0, this, &HistoryPage::offerNewHistory);
        }
    }
    return lead.isEmpty() ? detail : lead + QStringLiteral(": ") + detail;
}

void HistoryPage::storeFailed(HistoryFailure failure, const QString &lead)
{
    m_status->say(failureNote(failure, lead));
}

void HistoryPage::offerNewHistory()
{
    m_offerPending = false;
    // Asked once a session: the operator who keeps the file knows it is damaged.
    if (!m_dialogs->askQuestion(m_tab, HistoryFailureDetail(HistoryFailure::Damaged, m_file) + QLatin1Char('\n')
                                           + Text(TextId::HistoryStartNewQuestion))) {
        m_offerDeclined = true;
        return;
    }
    m_store.reset();
    const NewHistory started = StartNewHistory(m_file);
    if (started.movedTo.isEmpty()) {
        // Moved only when the full check finds it damaged.
        const QString shown = QDir::toNativeSeparators(m_file);
        m_status->say(started.found == HistoryFailure::Damaged ? Text(TextId::HistoryNotMovedAside).arg(shown)
                      : started.found == HistoryFailure::None  ? Text(TextId::HistoryNotDamaged).arg(shown)
                                                               : HistoryFailureDetail(started.found, m_file));
        return;
    }
    QString said = Text(TextId::HistoryMovedAside).arg(QDir::toNativeSeparators(started.movedTo));
    if (!started.ok())
        said += QStringLiteral(". ") + HistoryFailureDetail(started.started, m_file);
    m_status->say(said);
    reloadSoon();
}

// ---- merge, incremental read and import --------------------------------------------

QString HistoryPage::mergeRead(const MemoryImage &image, const AddressRange &read, quint16 number, const QString &port)
{
    if (!mergesReads())
        return QString();
    QString why;
    HistoryStore *history = store(true, &why);
    if (!history)
        return why;
    const MergeResult merged = MergeArchiveImage(*history, image, read, SeenIn(image, read, number, port));
    if (!merged.ok())
        return failureNote(merged.failure, Text(TextId::HistoryNotMerged));
    // A push that failed earlier is tried again with every merge.
    if (merged.added > 0 || m_waiting != 0)
        forwardToServer();
    if (merged.added > 0)
        reloadSoon();
    return QString();
}

QString HistoryPage::transferDone(const TransferKind &done, const MemoryImage &image, const AddressRange &range,
                                  quint16 number, const QString &port)
{
    if (done == TransferKind::ReadOf(Page::History))
        return finishSync();
    if (BringsMeasurements(done))
        return mergeRead(image, range, number, port);
    return QString();
}

std::optional<AddressRange> HistoryPage::beginRead(const AddressRange &archiveRange, quint16 number,
                                                   const QString &port)
{
    m_sync.reset();
    HistoryStore *history = store(true);
    if (!history)
        return std::nullopt;
    m_syncSeen = InstrumentSeen{number, port, QString(), QString()};
    const std::optional<ArchiveShape> shape = history->knownShape(m_syncSeen);
    if (history->lastFailure() != HistoryFailure::None) {
        storeFailed(history->lastFailure(), QString());
        return std::nullopt;
    }
    m_sync.emplace(archiveRange, shape,
                   [this, number](const ArchiveRecord &record) { return m_store && m_store->holds(number, record); });
    return m_sync->next().range;
}

std::optional<AddressRange> HistoryPage::nextReadStep(const MemoryImage &image)
{
    if (!m_sync)
        return std::nullopt;
    m_sync->received(image);
    if (!m_store || m_store->lastFailure() != HistoryFailure::None)
        return std::nullopt;
    const ArchiveSyncPlan::Step step = m_sync->next();
    if (step.done)
        return std::nullopt;
    return step.range;
}

void HistoryPage::readStepsAborted(LinkFailure failure)
{
    const bool read = m_sync.has_value();
    m_sync.reset();
    if (!read || !m_store || failure == LinkFailure::Stopped || failure == LinkFailure::None)
        return;
    if (!m_store->noteFailure(m_syncSeen, QString::fromLatin1(LinkFailureName(failure))))
        storeFailed(m_store->lastFailure(), QString());
    reloadSoon();
}

int HistoryPage::readStepBytes() const { return m_sync ? m_sync->bytesPlanned() : 0; }

QString HistoryPage::finishSync()
{
    if (!m_sync)
        return QString();
    const ArchiveSyncPlan plan = std::move(*m_sync);
    m_sync.reset();
    if (!m_store)
        return failureNote(HistoryFailure::Failed, Text(TextId::HistoryNotMerged));
    if (m_store->lastFailure() != HistoryFailure::None)
        return failureNote(m_store->lastFailure(), Text(TextId::HistoryNotMerged));
    if (!plan.descriptor())
        return Text(TextId::HistoryNoArchive).arg(QString::number(m_syncSeen.number), m_syncSeen.port);
    const SyncResult merged = MergeSyncedArchive(*m_store, m_syncSeen, plan);
    if (!merged.ok())
        return failureNote(merged.failure, Text(TextId::HistoryNotMerged));
    forwardToServer();
    reloadSoon();
    QString said = Text(TextId::HistoryNewRecords).arg(merged.added);
    if (merged.gap)
        said += QStringLiteral("; ") + Text(TextId::HistoryGapFound).arg(gapText(*merged.gap));
    return said;
}

void HistoryPage::importRecords(quint16 number)
{
    const FileFilter filter{
        Text(TextId::HistoryImportFilter), QStringLiteral("*.bin *.txt *.csv"), QStringLiteral("bin"), {}};
    const QString name = m_dialogs->openFileName(m_tab, filter);
    if (name.isEmpty())
        return;
    const ImportedFile file = ReadImportedFile(name, number);
    if (file.failure.failed()) {
        m_dialogs->showError(m_tab, FileFailureMessage(file.failure));
        m_status->say(FileFailureMessage(file.failure));
        return;
    }
    HistoryStore *history = store(true);
    if (!history)
        return;
    const MergeResult merged = MergeImportedFile(*history, file);
    if (!merged.ok()) {
        storeFailed(merged.failure, Text(TextId::HistoryNotMerged));
        return;
    }
    const QVector<quint16> numbers = FiledNumbers(file);
    m_status->say(Text(numbers.size() == 1 ? TextId::HistoryImportedStatus : TextId::HistoryImportedMany)
                      .arg(QDir::toNativeSeparators(name))
                      .arg(merged.added)
                      .arg(NumberList(numbers)));
    forwardToServer();
    reloadSoon();
}

// ---- the lab's server ------------------------------------------------------------------

void HistoryPage::setServer(const std::optional<ServerAddress> &address)
{
    m_serverAddress = address;
    // Another server's instruments have other ids.
    m_instrument->setCurrentIndex(0);
    m_waiting = -1;
    m_pushNote.clear();
    m_readNote.clear();
    m_retry->stop();
    forwardToServer();
    showServerState();
    reloadSoon();
}

bool HistoryPage::pushing() const { return m_worker && m_worker->pushing(); }

void HistoryPage::forwardToServer()
{
    if (usesServer())
        m_worker->push(m_file, *m_serverAddress);
}

void HistoryPage::pushEnded(const PushResult &result)
{
    if (!usesServer())
        return;
    m_waiting = result.pending;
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
    scheduleRetry();
}

void HistoryPage::setRetryInterval(int ms) { m_retry->setInterval(ms); }

void HistoryPage::scheduleRetry()
{
    const bool owed = usesServer() && (m_waiting != 0 || !m_pushNote.isEmpty() || !m_readNote.isEmpty());
    if (!owed)
        m_retry->stop();
    else if (!m_retry->isActive())
        m_retry->start();
}

void HistoryPage::serverRead(quint64 ticket, const ServerRead &read)
{
    if (ticket != m_readTicket || !usesServer())
        return;
    if (!read.ok()) {
        m_readNote = HistoryFailureDetail(read.failure, read.location);
        showServerState();
        scheduleRetry();
        loadLocal();
        return;
    }
    m_readNote.clear();
    // Asked by an instrument of the local history: asked again for all.
    const bool askedOther = !m_showsServer && m_instrument->currentIndex() > 0;
    fillInstruments(read.instruments, true);
    if (askedOther) {
        reload();
        return;
    }
    showRows(read.rows);
    showGapsAndHealth(nullptr);
    showServerState();
}

void HistoryPage::chooseServer()
{
    if (!m_worker)
        return;
    HistoryServerDialog dialog(m_serverAddress, m_worker, m_tab);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The same server saved again is reached anew: what waits is pushed now.
    setServer(dialog.chosen());
    if (m_settings)
        m_settings->setHistoryServer(m_serverAddress);
}

void HistoryPage::showServerState()
{
    m_server->setVisible(usesServer());
    m_pushNow->setVisible(usesServer());
    if (usesServer()) {
        const QString waiting = m_waiting < 0 ? QStringLiteral("…") : QString::number(m_waiting);
        m_server->setFullText(Text(TextId::HistoryServerState).arg(ServerAddressText(*m_serverAddress), waiting));
    }
    QStringList notes;
    if (!m_worker)
        notes << Text(TextId::HistoryServerLocalOnly);
    // One failure of the server is said once, whatever it kept from happening.
    const QString colon = QStringLiteral(": ");
    if (!m_pushNote.isEmpty() && m_pushNote == m_readNote) {
        notes << Text(TextId::HistoryServerNotPushedShownLocal) + colon + m_pushNote;
    } else {
        if (!m_pushNote.isEmpty())
            notes << Text(TextId::HistoryServerNotPushed) + colon + m_pushNote;
        if (!m_readNote.isEmpty())
            notes << Text(TextId::HistoryServerShownLocal) + colon + m_readNote;
    }
    m_serverNote->setText(notes.join(QLatin1Char('\n')));
    m_serverNote->setVisible(!notes.isEmpty());
}

// ---- what is shown -------------------------------------------------------------------

bool HistoryPage::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_tab && event->type() == QEvent::Show && m_stale)
        reload();
    // The columns share the table's width as it is once laid out.
    if (watched == m_table->viewport() && event->type() == QEvent::Resize)
        fitColumns();
    return QObject::eventFilter(watched, event);
}

void HistoryPage::reloadSoon()
{
    m_stale = true;
    if (m_tab->isVisible())
        reload();
}

void HistoryPage::periodChosen()
{
    if (period() == HistoryPeriod::Between && m_shownPeriod != HistoryPeriod::Between) {
        const HistorySpan span = SpanOf(m_grid.rows());
        if (span.first && span.last) {
            const QSignalBlocker fromQuiet(m_from);
            const QSignalBlocker toQuiet(m_to);
            m_from->setDate(span.first->date());
            m_to->setDate(span.last->date());
        }
    }
    reload();
}

void HistoryPage::dateEdited()
{
    if (period() != HistoryPeriod::Between)
        m_period->setCurrentIndex(
            int(std::find(std::begin(kPeriods), std::end(kPeriods), HistoryPeriod::Between) - std::begin(kPeriods)));
    if (const QString reversed = reversedRange(); !reversed.isEmpty())
        m_status->hint(reversed);
    reload();
}

QString HistoryPage::reversedRange() const
{
    if (period() != HistoryPeriod::Between || m_from->date() <= m_to->date())
        return {};
    const QLocale locale;
    return Text(TextId::HistoryRangeReversed)
        .arg(locale.toString(m_from->date(), QLocale::ShortFormat),
             locale.toString(m_to->date(), QLocale::ShortFormat));
}

void HistoryPage::reload()
{
    m_stale = false;
    m_shownPeriod = period();
    if (usesServer())
        m_readTicket = m_worker->read(*m_serverAddress, filter());
    else
        loadLocal();
}

void HistoryPage::loadLocal()
{
    QVector<HistoryRow> rows;
    // No history yet: nothing to show, and nothing is made for it.
    HistoryStore *history = m_store || QFileInfo::exists(m_file) ? store(false) : nullptr;
    if (history) {
        const auto instruments = history->instruments();
        auto found = instruments ? history->rows(filter()) : std::nullopt;
        if (instruments)
            fillInstruments(*instruments, false);
        if (found)
            rows = std::move(*found);
        else
            storeFailed(history->lastFailure(), QString());
    }
    showRows(std::move(rows));
    showGapsAndHealth(history);
}

void HistoryPage::showGapsAndHealth(HistoryStore *history)
{
    m_health->hide();
    m_gaps->hide();
    // The chart marks the gaps the line lists; drawn anew only when it has some to mark or take away.
    const auto markOnChart = [this](const QVector<HistoryGap> &gaps) {
        const bool had = !m_chart->drawnGaps().isEmpty();
        m_chart->setGaps(ChartGapsOf(gaps));
        if (had || !gaps.isEmpty())
            m_chart->refresh();
    };
    if (!history || m_showsServer) {
        markOnChart({});
        return;
    }
    if (const qint64 id = m_instrument->currentData().toLongLong()) {
        const auto health = history->health(id);
        if (!health) {
            storeFailed(history->lastFailure(), QString());
            return;
        }
        if (!health->isEmpty()) {
            m_health->setText(healthText(health->first()));
            m_health->show();
        }
    }
    const auto gaps = history->gaps(filter());
    if (!gaps) {
        storeFailed(history->lastFailure(), QString());
        return;
    }
    markOnChart(*gaps);
    QStringList shown;
    for (const HistoryGap &gap : *gaps)
        shown << gapText(gap);
    if (!shown.isEmpty()) {
        m_gaps->setText(Text(TextId::HistoryGaps).arg(shown.join(QStringLiteral("; "))));
        m_gaps->show();
    }
}

void HistoryPage::showRows(QVector<HistoryRow> rows)
{
    m_grid.setRows(std::move(rows));
    // The lab's limits, kept in this computer's history; none when it
    // cannot be read (its failure is said where the records are read).
    HistoryFailure failure = HistoryFailure::None;
    m_grid.setLimits(QualityLimitsOfHistoryFile(m_file, &failure).value_or(QVector<QualityLimit>()));
    m_model->reset();
    // The instrument's name is in the filter when there is only one to show:
    // its column would only cost the table's last columns their room.
    m_table->setColumnHidden(1, m_instruments.size() <= 1 || m_instrument->currentIndex() > 0);
    m_chart->setSubject(m_instrument->currentIndex() > 0 || m_instruments.size() != 1 ? m_instrument->currentText()
                                                                                      : m_instruments.first().name);
    m_chart->refresh();
    fitColumns();
    showSpan();
}

void HistoryPage::fillInstruments(const QVector<HistoryInstrument> &instruments, bool fromServer)
{
    const qint64 chosen = fromServer == m_showsServer ? m_instrument->currentData().toLongLong() : 0;
    m_showsServer = fromServer;
    // The server's names are the lab's: its login may only add records.
    m_instrument->lineEdit()->setReadOnly(fromServer);
    m_instruments = instruments;
    m_instrument->clear();
    m_instrument->addItem(Text(TextId::HistoryAllInstruments), qint64(0));
    for (const HistoryInstrument &instrument : instruments)
        m_instrument->addItem(instrument.name, instrument.id);
    m_instrument->setCurrentIndex(std::max(m_instrument->findData(chosen), 0));
    showInstrumentDetail();
}

void HistoryPage::showInstrumentDetail()
{
    const qint64 id = m_instrument->currentData().toLongLong();
    QString detail;
    for (const HistoryInstrument &instrument : m_instruments) {
        if (instrument.id == id)
            detail = Text(TextId::HistoryInstrumentDetail)
                         .arg(QString::number(instrument.number), EscapeControls(instrument.lastPort));
    }
    m_instrumentDetail->setText(detail);
}

void HistoryPage::renameChosen()
{
    const int index = m_instrument->currentIndex();
    const QString typed = m_instrument->currentText().trimmed();
    if (index <= 0 || typed.isEmpty() || typed == m_instrument->itemText(index)) {
        m_instrument->setEditText(m_instrument->itemText(std::max(index, 0)));
        return;
    }
    HistoryStore *history = store(true);
    if (!history)
        return;
    if (!history->renameInstrument(m_instrument->currentData().toLongLong(), typed)) {
        storeFailed(history->lastFailure(), QString());
        m_instrument->setEditText(m_instrument->itemText(index));
        return;
    }
    m_instrument->setItemText(index, typed);
    for (const HistoryInstrument &instrument : m_instruments) {
        if (instrument.id == m_instrument->currentData().toLongLong())
            m_status->say(Text(TextId::HistoryRenamedStatus).arg(QString::number(instrument.number), typed));
    }
    reload();
}

HistoryPeriod HistoryPage::period() const { return kPeriods[std::clamp(m_period->currentIndex(), 0, 4)]; }

void HistoryPage::openReport()
{
    const HistoryFilter chosen = filter();
    const QString file = m_file;
    auto make = [chosen, file](ReportGrouping grouping, QString *why) {
        HistoryFailure failure = HistoryFailure::None;
        auto made = ReportOfHistoryFile(file, chosen, grouping, &failure);
        if (!made)
            *why = HistoryFailureDetail(failure, file);
        return made;
    };
    std::optional<QDate> last;
    if (chosen.to)
        last = chosen.to->addSecs(-1).date();
    // The page's chart as it stands: its columns, its gaps.
    ReportChart chart;
    for (const int column : {m_chart->firstColumn(), m_chart->secondColumn()}) {
        if (column > 0 && (chart.lines.isEmpty() || column != m_chart->firstColumn()))
            chart.lines.append({m_grid.cell(column, 0), ChartSeries(m_grid, column)});
    }
    chart.gaps = m_chart->drawnGaps();
    ReportDialog dialog(make,
                        ReportPeriodText(chosen.from ? std::optional<QDate>(chosen.from->date()) : std::nullopt, last),
                        chart, m_dialogs, m_tab);
    dialog.exec();
}

void HistoryPage::editGroups()
{
    HistoryFailure failure = HistoryFailure::None;
    const auto history = SqlHistoryStore::OpenSqlite(m_file, &failure);
    const auto groups = history ? history->groups() : std::nullopt;
    if (!groups) {
        m_dialogs->showError(m_tab, HistoryFailureDetail(history ? history->lastFailure() : failure, m_file));
        return;
    }
    GroupsDialog dialog(*groups, m_tab);
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!history->setGroups(dialog.groups()))
        m_dialogs->showError(m_tab, HistoryFailureDetail(history->lastFailure(), m_file));
}

void HistoryPage::editLimits()
{
    HistoryFailure failure = HistoryFailure::None;
    const auto history = SqlHistoryStore::OpenSqlite(m_file, &failure);
    const auto limits = history ? history->qualityLimits() : std::nullopt;
    if (!limits) {
        m_dialogs->showError(m_tab, HistoryFailureDetail(history ? history->lastFailure() : failure, m_file));
        return;
    }
    // The columns of the table, a field position one below its column.
    QVector<ReportQuantity> shown;
    for (const ChartColumn &column : ChartableColumns(m_grid))
        shown << ReportQuantity{column.column - 1, column.title};
    LimitsDialog dialog(LimitQuantities(shown, *limits), *limits, m_tab);
    QString why;
    if (dialog.exec() != QDialog::Accepted)
        return;
    if (!history->setQualityLimits(dialog.limits(&why).value_or(*limits))) {
        m_dialogs->showError(m_tab, HistoryFailureDetail(history->lastFailure(), m_file));
        return;
    }
    m_grid.setLimits(*history->qualityLimits());
    m_model->reset();
}

HistoryFilter HistoryPage::filter() const
{
    HistoryFilter filter;
    if (const qint64 id = m_instrument->currentData().toLongLong())
        filter.instrumentId = id;
    const PeriodBounds bounds = HistoryPeriodBounds(period(), QDate::currentDate(), m_from->date(), m_to->date());
    filter.from = bounds.from;
    filter.to = bounds.to;
    return filter;
}

void HistoryPage::showSpan()
{
    const HistorySpan span = SpanOf(m_grid.rows());
    QString text = Text(TextId::HistoryNoRecords);
    if (span.count > 0 && span.first) {
        text = Text(TextId::HistoryRecordsSpan)
                   .arg(QString::number(span.count), ChartTimeText(*span.first), ChartTimeText(*span.last));
    } else if (span.count > 0) {
        text =
            Text(TextId::HistoryRecordsSpan).arg(QString::number(span.count), QStringLiteral("—"), QStringLiteral("—"));
    }
    if (span.undated > 0)
        text += QStringLiteral(", ") + Text(TextId::HistoryUndatedRecords).arg(span.undated);
    if (const QString reversed = reversedRange(); !reversed.isEmpty())
        text = reversed;
    m_span->setText(text);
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
