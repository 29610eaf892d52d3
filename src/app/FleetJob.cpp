// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/FleetJob.h"

#include <QTimer>

#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ClockOffset.h"
#include "model/DeviceGates.h"
#include "model/PageSpecs.h"
#include "model/Pages.h"

#include "history/core/HistoryExport.h"
#include "link/TEEP.h"

#include "app/InstrumentSession.h"

#include <algorithm>

namespace tamers2 {

namespace {

// A null clock means that none was read. The tool prints a word for it so the field is never
// blank, while the window gets an empty string.
QString clockText(const QDateTime &clock, FleetWords words)
{
    if (clock.isNull())
        return words == FleetWords::Tool ? QStringLiteral("unknown") : QString();
    return clock.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// The link's failure in the window's words: what to check, or the plain "no answer".
QString linkText(const LinkFailureFacts &link)
{
    // A failure with no detail of its own falls back to the plain text. How far the transfer got
    // is added only when it is known, since the three numbers mean nothing otherwise.
    const QString detail = FailureDetail(link.kind, link.place);
    QString text = detail.isEmpty() ? Text(TextId::DeviceNoAnswer) : detail;
    if (link.extentKnown)
        text +=
            QStringLiteral("; ") + Text(TextId::BytesMovedDetail).arg(link.moved).arg(link.total).arg(link.stopAddress);
    return text;
}

// Builds the window's reason from the row's values alone and leaves row.english unread, because
// that line belongs to the tool. Which of link, file and refusal is looked at depends on the
// failure, so whoever ends a row must have filled in the matching one.
QString windowFailureText(const FleetRow &row)
{
    switch (row.failure) {
    case FleetFailure::None:
        return {};
    case FleetFailure::NotDone:
        return Text(TextId::FleetNotDone);
    case FleetFailure::Query:
    case FleetFailure::ReadFailed:
        return row.stopped ? Text(TextId::StoppedByOperator) : linkText(row.link);
    case FleetFailure::Refused:
        // The refusals made in runWork and afterPages set only the Version kind. The encoder's
        // message and the differing address come from the check made in nextPage.
        switch (row.refusal.refusal) {
        case WriteRefusal::None:
        case WriteRefusal::Version:
            return Text(TextId::VersionNotSupported);
        case WriteRefusal::Encoder:
            return row.refusal.encoded.message;
        case WriteRefusal::NotAsItStands:
            return Text(TextId::WriteDiffersFromFile).arg(row.refusal.differs.address);
        }
        return {};
    case FleetFailure::BackupNotRead:
        return Text(TextId::BackupNotKept) + QStringLiteral(": ")
               + (row.stopped ? Text(TextId::StoppedByOperator) : linkText(row.link));
    case FleetFailure::BackupNotKept:
        return Text(TextId::BackupNotKept) + QStringLiteral(": ") + FileFailureDetail(row.file);
    case FleetFailure::WriteFailed: {
        QString text = row.stopped ? Text(TextId::StoppedByOperator) : linkText(row.link);
        // The added sentence depends on the page, and SpecOf(page).write is dereferenced without a
        // test. This holds because a write fails only after nextPage has set the page and its
        // write check has passed.
        if (row.link.leftPartly)
            text += QStringLiteral(". ") + Text(SpecOf(row.page).write->partlyWrittenText);
        return text;
    }
    }
    return {};
}

QString windowDoneText(const FleetRow &row)
{
    switch (row.work) {
    case FleetWork::Info:
        // The version text and the clock go in through one two-argument call. With two separate
        // calls, a "%2" or the like inside the instrument's own text would be taken as a place to
        // fill.
        return Text(TextId::FleetInfoDone)
            .arg(row.versionCode)
            .arg(row.versionText, clockText(row.clock, FleetWords::Window));
    case FleetWork::ShowClock:
        return clockText(row.clock, FleetWords::Window);
    case FleetWork::SetClock:
        return Text(TextId::TimeAndDateSet);
    case FleetWork::WritePages:
        return Text(row.verified ? TextId::WrittenAndVerified : TextId::FleetWrittenNotVerified);
    }
    return {};
}

QString toolDoneText(const FleetRow &row)
{
    switch (row.work) {
    case FleetWork::Info:
        // The instrument's own bytes: escaped like every other input.
        return QStringLiteral("version code: %1; version text: %2; clock: %3")
            .arg(row.versionCode)
            .arg(EscapeControls(row.versionText), clockText(row.clock, FleetWords::Tool));
    case FleetWork::ShowClock:
        return clockText(row.clock, FleetWords::Tool);
    case FleetWork::SetClock: {
        const QString set = QStringLiteral("the instrument's clock was set");
        // The clock is null here when the version is not read back after the setting, or when that
        // reading failed. The setting itself succeeded either way, so the sentence stands alone.
        return row.clock.isNull() ? set : set + QStringLiteral("; ") + clockText(row.clock, FleetWords::Tool);
    }
    case FleetWork::WritePages:
        return row.verified ? QStringLiteral("verified") : QStringLiteral("not verified");
    }
    return {};
}

} // namespace

// A linear search that keeps the order of first mention. Both port and number must match: number 3
// on two ports makes two targets, while number 3 twice on one port makes one.
void AddFleetTarget(std::vector<FleetTarget> &targets, const FleetTarget &target)
{
    if (std::find(targets.begin(), targets.end(), target) == targets.end())
        targets.push_back(target);
}

// Makes one row for each target in the same order, so a row's index is also the index the signals
// carry. The rows are filled from m_action and not from the parameter, which has been moved from
// by then.
FleetJob::FleetJob(std::vector<FleetTarget> targets, FleetAction action, SerialPortFactory ports,
                   InstrumentSession *beside, QObject *parent)
    : QObject(parent)
    , m_action(std::move(action))
    , m_ports(std::move(ports))
    , m_beside(beside)
{
    for (const FleetTarget &target : targets) {
        FleetRow row;
        row.target = target;
        row.action = m_action.name;
        row.work = m_action.work;
        m_rows.push_back(row);
    }
}

// Defined here and not in the header, because destroying the unique_ptr needs the complete
// InstrumentSession, which the header only declares.
FleetJob::~FleetJob() = default;

void FleetJob::start()
{
    if (m_running)
        return;
    m_running = true;
    m_stopping = false;
    // beginInstrument adds one before it uses the index, so -1 leads to row 0. The zero timer lets
    // start() return before the first signal is emitted.
    m_index = -1;
    QTimer::singleShot(0, this, &FleetJob::beginInstrument);
}

void FleetJob::stop()
{
    if (!m_running)
        return;
    // The flag is set before the link is told, so a transfer that ends because of this call is
    // already seen as stopped. Between transfers the flag alone does the work: the next
    // stoppedBeforeStep or beginInstrument finds it.
    m_stopping = true;
    if (m_session && m_session->busy())
        m_session->link().StopTransfer();
}

void FleetJob::hold(bool held)
{
    // Between transfers this does nothing and is not remembered, so a hold asked for then does not
    // apply to the next transfer.
    if (!m_session || !m_session->busy())
        return;
    if (held)
        m_session->link().PauseTransfer();
    else
        m_session->link().ResumeTransfer();
}

std::optional<TransferKind> FleetJob::transferRunning() const
{
    if (!m_session || !m_session->busy())
        return std::nullopt;
    return m_session->kind();
}

// The signal goes out at once, so all other fields that belong to the new stage must be set before
// this call.
void FleetJob::setStage(FleetStage stage)
{
    row().stage = stage;
    emit rowChanged(m_index);
}

// The one place where the job moves to another row. It is reached only through a zero timer,
// because it destroys the session whose handler may have ended the previous row.
void FleetJob::beginInstrument()
{
    // The last instrument's session has returned from its handlers by now.
    m_session.reset();
    ++m_index;
    // An empty target list ends here on the first call. The running flag is cleared before
    // finished() is emitted, so a receiver already sees the job as ended.
    if (m_index >= int(m_rows.size())) {
        m_running = false;
        emit finished();
        return;
    }
    // The instrument under way has ended its own row before this. With four rows and a stop during
    // row 1, rows 2 and 3 are marked here. The loop moves m_index itself because row() and
    // setStage() work through it, and it leaves the index one past the last row, where row() would
    // throw.
    if (m_stopping) {
        // The rest stay as they were: not done.
        for (; m_index < int(m_rows.size()); ++m_index) {
            row().failure = FleetFailure::NotDone;
            row().english = QStringLiteral("not done: the job was stopped by the user");
            setStage(FleetStage::NotDone);
        }
        m_running = false;
        emit finished();
        return;
    }
    // Each instrument gets a new session, and its port, number and verify setting are in place
    // before runWork sends the first query.
    m_session = std::make_unique<InstrumentSession>(m_ports, m_beside);
    TEEP &eep = m_session->link();
    eep.setPort(row().target.port);
    eep.setDeviceNumber(row().target.number);
    eep.setVerifyWrites(m_action.verify);
    connect(m_session.get(), &InstrumentSession::transferProgressed, this, [this] {
        ++m_events;
        // The events counted are set against the number startTransfer expects. A verified write of
        // 30 bytes expects 60, so the 15th event gives 25 percent. The cap at 100 covers extra
        // events, and qMax keeps the divisor from being zero.
        emit transferProgressed(m_index, int(qMin<qint64>(100, qint64(m_events) * 100 / qMax(1, m_eventsExpected))));
    });
    connect(m_session.get(), &InstrumentSession::transferStepEnded, this, &FleetJob::transferEnded);
    emit instrumentStarted(m_index);
    setStage(FleetStage::Asking);
    // The row shows its stage before the queries hold the line.
    QTimer::singleShot(0, this, &FleetJob::runWork);
}

// The details of the failure (link, file, refusal, stopped) must be in the row before this call,
// since finishRow announces the row at once.
void FleetJob::failRow(FleetFailure failure, const QString &english)
{
    row().failure = failure;
    row().english = english;
    finishRow(false);
}

// Must be called once for each row, with the caller returning straight after. A second call would
// queue a second beginInstrument and pass over an instrument.
void FleetJob::finishRow(bool ok)
{
    row().ok = ok;
    setStage(FleetStage::Finished);
    // TEEP may be in its completion handler: the next instrument after it.
    QTimer::singleShot(0, this, &FleetJob::beginInstrument);
}

// The link's facts are copied into the row now, because the session that holds them is gone once
// the next instrument begins. A stop that came during the query takes the place of the query's own
// failure in the English line.
void FleetJob::failQuery(const QString &what)
{
    row().link = LinkFailureFacts::of(m_session->link());
    row().stopped = m_stopping;
    failRow(FleetFailure::Query, m_stopping ? StoppedEnglish() : QueryFailureEnglish(row().link, what));
}

// Called before a step that uses the line. On true the row has already ended and the next
// instrument is queued, so the caller must return without touching the row again. The argument
// says which step was about to begin.
bool FleetJob::stoppedBeforeStep(FleetFailure failure)
{
    if (!m_stopping)
        return false;
    row().stopped = true;
    QString english = StoppedEnglish();
    if (failure == FleetFailure::BackupNotRead)
        english = BackupNotReadEnglish(english);
    failRow(failure, english);
    return true;
}

// The version code is asked first because each later gate depends on it. The queries finish within
// this function, while a transfer goes on in transferEnded.
void FleetJob::runWork()
{
    if (stoppedBeforeStep(FleetFailure::Query))
        return;
    FleetRow &current = row();
    current.versionCode = m_session->link().GetVersion();
    // Zero stands for no answer. An answer that arrives together with a stop is put back to zero
    // too, so the row shows no code for a query that counts as failed.
    if (current.versionCode == 0 || m_stopping) {
        current.versionCode = 0;
        failQuery(QStringLiteral("version query"));
        return;
    }
    emit rowChanged(m_index);
    // Where the general page reads the clock; the work itself may set it.
    QDateTime clock;
    // The offset is taken here, before SetClock or a later clock setting can change what it
    // measures. A failed reading does not end the row at this point: only ShowClock depends on it,
    // and the other kinds of work go on without an offset.
    if (PlanRead(current.versionCode, Page::Main).refreshClock) {
        clock = m_session->link().GetDeviceTime();
        if (!clock.isNull())
            current.clockOffsetS = ClockOffsetS(clock, QDateTime::currentDateTime());
        else
            current.link = LinkFailureFacts::of(m_session->link());
    }
    if (stoppedBeforeStep(FleetFailure::Query))
        return;

    const quint8 code = current.versionCode;
    switch (m_action.work) {
    case FleetWork::Info: {
        const ReadPlan plan = PlanRead(code, Page::Main);
        if (plan.action != GateAction::Proceed) {
            current.refusal.refusal = WriteRefusal::Version;
            failRow(FleetFailure::Refused, VersionRefusedEnglish(code));
            return;
        }
        // The clock is stored before the transfer begins, because transferEnded finishes the row
        // and cannot see this local value.
        current.clock = clock;
        setStage(FleetStage::Reading);
        startTransfer(plan.kind, plan.range);
        return;
    }
    case FleetWork::ShowClock:
        // Two cases are kept apart: a version whose clock is not read at all is refused, while a
        // clock that should have answered and did not is a failed query.
        if (!PlanRead(code, Page::Main).refreshClock) {
            current.refusal.refusal = WriteRefusal::Version;
            failRow(FleetFailure::Refused, VersionRefusedEnglish(code));
            return;
        }
        // No other call to the link comes between the clock query and this one, so failQuery still
        // finds that query's facts.
        if (clock.isNull()) {
            failQuery(QStringLiteral("clock query"));
            return;
        }
        current.clock = clock;
        finishRow(true);
        return;
    case FleetWork::SetClock:
        afterPages();
        return;
    case FleetWork::WritePages:
        m_pageIndex = 0;
        // Starts true because transferEnded only ever ANDs into it: one page not verified makes
        // the whole row not verified.
        m_allVerified = true;
        nextPage();
        return;
    }
}

// Runs once for each page and once more after the last. A page goes through the check, then the
// backup, from bytes already held or from a fresh read, and then the write. transferEnded raises
// the page index and queues the next call.
void FleetJob::nextPage()
{
    if (m_pageIndex >= m_action.pages.size()) {
        // Noted before the clock is set, so it tells of the pages alone, whatever becomes of the
        // clock.
        row().verified = m_allVerified;
        if (m_action.setClockAfter) {
            afterPages();
            return;
        }
        finishRow(true);
        return;
    }
    FleetRow &current = row();
    current.page = m_action.pages.at(m_pageIndex);
    m_check = CheckPageWrite(m_session->image(), current.page, m_action.source, current.versionCode);
    if (!m_check) {
        current.refusal = m_check;
        failRow(FleetFailure::Refused, WriteRefusalEnglish(m_check, m_action.sourceName, current.versionCode));
        return;
    }
    // The bytes to send are set aside because a backup read puts the instrument's present bytes
    // into this same image. Without the copy, writePage would send back what was just read.
    m_toWrite = m_session->image();
    const InstrumentPlace place{current.target.number, current.target.port};
    // When the session can still vouch for the instrument's bytes in this range, the read is
    // saved. The backup file is written all the same, and the page is not sent unless that
    // succeeds.
    if (const auto held = m_session->instrumentHolds(place, m_check.plan.range)) {
        FileFailure failure;
        const auto backup = m_action.backups.save(place, current.versionCode, current.page, *held,
                                                  QDateTime::currentDateTime(), &failure);
        if (!backup) {
            current.file = failure;
            failRow(FleetFailure::BackupNotKept, BackupNotKeptEnglish(failure));
            return;
        }
        current.backupFile = backup->file;
        writePage();
        return;
    }
    readForBackup();
}

void FleetJob::readForBackup()
{
    if (stoppedBeforeStep(FleetFailure::BackupNotRead))
        return;
    setStage(FleetStage::Reading);
    // The backup kind is what tells transferEnded to save the bytes and go on to writePage, and
    // not to finish the row as it does after an Info read.
    startTransfer(TransferKind::BackupReadOf(row().page), m_check.plan.range);
}

void FleetJob::writePage()
{
    if (stoppedBeforeStep(FleetFailure::WriteFailed))
        return;
    setStage(FleetStage::Writing);
    // Puts the page's bytes back over those the backup read may have left. The range includes its
    // last address, hence the + 1: for 10..19, ten bytes are copied and address 20 is untouched.
    // The rest of the image stays as the session has it.
    std::copy(m_toWrite.begin() + m_check.plan.range.first, m_toWrite.begin() + m_check.plan.range.last + 1,
              m_session->image().begin() + m_check.plan.range.first);
    m_session->encoded(m_check.plan.range);
    startTransfer(m_check.plan.kind, m_check.plan.range);
}

// Reached from SetClock directly and from WritePages after the last page. In the second case a
// refusal or failure here marks the row failed although its pages have been written.
void FleetJob::afterPages()
{
    FleetRow &current = row();
    if (PlanSetTime(current.versionCode).action != GateAction::Proceed) {
        current.refusal.refusal = WriteRefusal::Version;
        failRow(FleetFailure::Refused, VersionRefusedEnglish(current.versionCode));
        return;
    }
    if (stoppedBeforeStep(FleetFailure::Query))
        return;
    // Once sent, the setting stands: a stop that comes meanwhile changes nothing.
    if (!m_session->link().SetDeviceTime()) {
        current.link = LinkFailureFacts::of(m_session->link());
        failRow(FleetFailure::Query, QueryFailureEnglish(current.link, QStringLiteral("clock setting")));
        return;
    }
    if (PlanSetTime(current.versionCode).refreshClock) {
        // A clock that cannot be read back gives only a note: the row still ends well, with a null
        // clock in it.
        current.clock = m_session->link().GetDeviceTime();
        if (current.clock.isNull())
            emit toolNote(m_index, QStringLiteral("warning: %1")
                                       .arg(QueryFailureEnglish(LinkFailureFacts::of(m_session->link()),
                                                                QStringLiteral("clock query"))));
    }
    finishRow(true);
}

void FleetJob::startTransfer(const TransferKind &kind, const AddressRange &range)
{
    const TransferDirection direction = kind.lineDirection();
    // A verified write reads its range back: twice the steps.
    const int passes = direction == TransferDirection::Write && m_action.verify ? 2 : 1;
    m_events = 0;
    // Each pass gives at most 100 events. A verified write of 250 bytes expects 2 * 100 = 200
    // events but announces 500 bytes, while one of 40 bytes has 80 of each.
    m_eventsExpected = passes * qMin(range.length(), 100);
    emit transferStarted(m_index, passes * range.length());
    m_session->start(kind, range);
    // A session that is not busy right after the start is taken as one that never began, so the
    // row is ended here.
    if (!m_session->busy()) {
        row().link = LinkFailureFacts::of(m_session->link());
        failRow(direction == TransferDirection::Write ? FleetFailure::WriteFailed : FleetFailure::ReadFailed,
                QStringLiteral("the transfer of bytes %1..%2 could not start").arg(range.first).arg(range.last));
    }
}

// The one handler for all three transfers: a page write, the read for its backup, and the version
// text read of Info. The session's kind tells them apart, and an error ends the row in each case.
void FleetJob::transferEnded(bool error)
{
    FleetRow &current = row();
    const InstrumentPlace place{current.target.number, current.target.port};
    const TransferKind kind = m_session->kind();
    const TransferDirection direction = kind.lineDirection();
    const AddressRange range = m_session->range();
    // Steps asked once more are worth knowing: a line that needs them often
    // is a poor one. (A failed transfer says what failed instead.)
    if (const int retries = m_session->link().LastRetries(); !error && retries > 0)
        emit toolNote(m_index, RetriesEnglish(retries));
    if (direction == TransferDirection::Write) {
        if (error) {
            current.link = LinkFailureFacts::of(m_session->link());
            current.stopped = m_stopping;
            const QString failure =
                TransferFailureEnglish(current.link, direction, range, m_stopping, PartlyWrittenNote(kind));
            // The backup's file name goes into the message, so the user learns where the replaced
            // bytes are kept.
            failRow(FleetFailure::WriteFailed, WriteFailedEnglish(failure, current.backupFile));
            return;
        }
        m_allVerified = m_allVerified && m_session->link().LastWriteVerified();
        ++m_pageIndex;
        // Queued and not called directly, so that the next page does not start a transfer from
        // inside this one's end handler.
        QTimer::singleShot(0, this, &FleetJob::nextPage);
        return;
    }
    if (error) {
        current.link = LinkFailureFacts::of(m_session->link());
        current.stopped = m_stopping;
        const QString failure = TransferFailureEnglish(current.link, direction, range, m_stopping);
        if (kind.backupRead)
            failRow(FleetFailure::BackupNotRead, BackupNotReadEnglish(failure));
        else
            failRow(FleetFailure::ReadFailed, failure);
        return;
    }
    if (!kind.backupRead) {
        // Info: the version text read.
        current.versionText = VersionText(m_session->image());
        finishRow(true);
        return;
    }
    // The session has noted the read: it is the backup from now on.
    const QByteArray held(reinterpret_cast<const char *>(m_session->image().data()) + range.first, range.length());
    FileFailure failure;
    const auto backup =
        m_action.backups.save(place, current.versionCode, current.page, held, QDateTime::currentDateTime(), &failure);
    if (!backup) {
        current.file = failure;
        failRow(FleetFailure::BackupNotKept, BackupNotKeptEnglish(failure));
        return;
    }
    // Kept in the row before the write starts, since a write that fails needs the name for its
    // message.
    current.backupFile = backup->file;
    // TEEP is busy until this handler returns: the write after it.
    QTimer::singleShot(0, this, &FleetJob::writePage);
}

// The order must match FleetCells: titles and cells are paired by position alone, seven of each.
QStringList FleetTitles(FleetWords words)
{
    switch (words) {
    case FleetWords::Tool:
        return {QStringLiteral("number"),        QStringLiteral("port"),   QStringLiteral("version code"),
                QStringLiteral("action"),        QStringLiteral("status"), QStringLiteral("result"),
                QStringLiteral("clock offset s")};
    case FleetWords::Window:
        return {Text(TextId::RestoreColumnDevice),   Text(TextId::RestoreColumnPort),
                Text(TextId::RestoreColumnVersion),  Text(TextId::FleetColumnAction),
                Text(TextId::FleetColumnStatus),     Text(TextId::FleetColumnResult),
                Text(TextId::FleetColumnClockOffset)};
    }
    return {};
}

QString FleetResultText(const FleetRow &row, FleetWords words)
{
    switch (words) {
    case FleetWords::Tool:
        // The tool has no words for the stages between, so a row that has not ended gives an empty
        // result.
        return row.ok ? toolDoneText(row) : row.english;
    case FleetWords::Window:
        if (row.ok)
            return windowDoneText(row);
        switch (row.stage) {
        case FleetStage::Waiting:
            return Text(TextId::FleetWaiting);
        case FleetStage::Asking:
            return Text(TextId::FleetAsking);
        case FleetStage::Reading:
            return Text(TextId::FleetReading);
        case FleetStage::Writing:
            return Text(TextId::FleetWriting);
        case FleetStage::Finished:
        case FleetStage::NotDone:
            return windowFailureText(row);
        }
        return {};
    }
    return {};
}

QStringList FleetCells(const FleetRow &row, FleetWords words)
{
    // Only the window's status waits for the row to end and is empty until then. The tool's
    // depends on ok alone.
    const bool done = row.stage == FleetStage::Finished || row.stage == FleetStage::NotDone;
    QString status;
    switch (words) {
    case FleetWords::Tool:
        status = row.ok ? QStringLiteral("ok") : QStringLiteral("failed");
        break;
    case FleetWords::Window:
        status = !done ? QString() : Text(row.ok ? TextId::FleetStatusDone : TextId::FleetStatusFailed);
        break;
    }
    // The window shows no version code before one came.
    const bool noCode = row.versionCode == 0 && words == FleetWords::Window;
    // The offset is tested for presence and not for its value, so a clock that agrees exactly
    // shows 0, while an unknown one leaves the cell empty. The tool prints a missing version code
    // as 0.
    return {QString::number(row.target.number),
            row.target.port,
            noCode ? QString() : QString::number(row.versionCode),
            row.action,
            status,
            FleetResultText(row, words),
            row.clockOffsetS ? QString::number(*row.clockOffsetS) : QString()};
}

QByteArray FleetTableCsv(const std::vector<FleetRow> &rows, FleetWords words)
{
    // The separator is a comma for both sets of words. Nothing is added between the lines, so each
    // CsvLine result has to bring its own line end.
    QString text = CsvLine(FleetTitles(words), QLatin1Char(','));
    for (const FleetRow &row : rows)
        text += CsvLine(FleetCells(row, words), QLatin1Char(','));
    return text.toUtf8();
}

} // namespace tamers2
