// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/FleetDialog.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>

#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/PageFiles.h"
#include "model/PageSpecs.h"
#include "model/WriteConfirmation.h"

#include "ui/OperatorDialogs.h"
#include "ui/StopArming.h"

#include "app/InstrumentSession.h"

#include <map>

namespace tamers2 {

namespace {

// Runs one chosen job over a fixed list of instruments and shows each one's progress in its own
// table row. A click on the start button goes through makeAction(), which gathers what is to be
// written, then question(); only a yes creates the job. The job reports by index, so table rows,
// job rows and m_context.targets must keep one order. While it runs the same button stops it, and
// jobFinished() gives the controls back. The job object is kept after its end, because saving the
// table reads its rows.
constexpr int kActionColumn = 3;
// Counted from zero, the sixth of the seven columns. FleetCells must put the result here:
// showRow() appends the percentage to this cell.
constexpr int kResultColumn = 5;

struct ChoiceRow
{
    FleetDialog::Choice choice;
    TextId text;
    std::optional<Page> page; // the page written; none for the clock and a restore
    bool fromFile;
};

// The order is also the index in the choice box: the constructor adds the items in this order, and
// chosen() and makeAction() look the row up by the current index. A sorted box or an extra item
// would pick the wrong job.
const ChoiceRow kChoices[] = {
    {FleetDialog::Choice::SetClock, TextId::SetTime, std::nullopt, false},
    {FleetDialog::Choice::ReceiptFromWindow, TextId::FleetWriteReceiptWindow, Page::Print, false},
    {FleetDialog::Choice::ReceiptFromFile, TextId::FleetWriteReceiptFile, Page::Print, true},
    {FleetDialog::Choice::IndicatorsFromWindow, TextId::FleetWriteIndicatorsWindow, Page::ExtInd, false},
    {FleetDialog::Choice::IndicatorsFromFile, TextId::FleetWriteIndicatorsFile, Page::ExtInd, true},
    {FleetDialog::Choice::Restore, TextId::FleetRestoreSnapshot, std::nullopt, true},
};

// The suffix is expected without its dot: "csv" gives the pattern "*.csv".
FileFilter filterOf(TextId description, const QString &suffix)
{
    return {Text(description), QStringLiteral("*.") + suffix, suffix, {}};
}

// The instruments by port: "№ 1, 3, 9 (COM3); № 11 (tcp://10.0.0.7:4001)".
QString whereText(const std::vector<FleetTarget> &targets)
{
    // The list keeps the ports in the order first met; the map alone would sort them by name.
    // Targets 4 on COM7, 1 on COM3 and 5 on COM7 give "№ 4, 5 (COM7); № 1 (COM3)".
    QStringList ports;
    std::map<QString, QStringList> numbers;
    for (const FleetTarget &target : targets) {
        // Asked before the number is added, because operator[] below creates the port's entry.
        if (!numbers.count(target.port))
            ports << target.port;
        numbers[target.port] << QString::number(target.number);
    }
    QStringList parts;
    for (const QString &port : ports)
        parts << QStringLiteral("№ %1 (%2)").arg(numbers[port].join(QStringLiteral(", ")), port);
    return parts.join(QStringLiteral("; "));
}

// The action's words in the table: the choice, without its ellipsis, and the file.
QString actionName(TextId text, const QString &file)
{
    QString name = Text(text);
    if (name.endsWith(QChar(0x2026)))
        name.chop(1);
    return file.isEmpty() ? name : name + QLatin1Char(' ') + QFileInfo(file).fileName();
}

} // namespace

// m_context is declared before the widgets, so it is already filled when the table takes its row
// count from it. The parameter has been moved from and must not be read here.
FleetDialog::FleetDialog(FleetDialogContext context, QWidget *parent)
    : QDialog(parent)
    , m_context(std::move(context))
    , m_stopArming(std::make_unique<StopArming>())
    , m_choice(new QComboBox(this))
    , m_table(new QTableWidget(int(m_context.targets.size()), 7, this))
    , m_start(new QPushButton(Text(TextId::FleetStart), this))
    , m_save(new QPushButton(Text(TextId::FleetSaveTable), this))
    , m_close(new QPushButton(Text(TextId::ScanClose), this))
    , m_status(new QLabel(this))
{
    setWindowTitle(Text(TextId::FleetTitle));
    // The choice goes along as item data, by which choose() finds its item.
    for (const ChoiceRow &row : kChoices)
        m_choice->addItem(Text(row.text), int(row.choice));
    m_table->setHorizontalHeaderLabels(FleetTitles(FleetWords::Window));
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->horizontalHeader()->setSectionResizeMode(kResultColumn, QHeaderView::Stretch);
    // Every row has the one action "Что сделать" shows; the saved table keeps it.
    m_table->setColumnHidden(kActionColumn, true);
    m_status->setWordWrap(true);
    m_save->setEnabled(false);
    // Nothing has run yet: the rows wait.
    for (int index = 0; index < int(m_context.targets.size()); ++index) {
        FleetRow waiting;
        waiting.target = m_context.targets.at(std::size_t(index));
        const QStringList cells = FleetCells(waiting, FleetWords::Window);
        // Each cell gets its item here, since showRow() only changes the text of items that exist.
        for (int col = 0; col < cells.size(); ++col)
            m_table->setItem(index, col, new QTableWidgetItem(cells.at(col)));
    }

    auto *buttons = new QDialogButtonBox(this);
    buttons->addButton(m_start, QDialogButtonBox::ActionRole);
    buttons->addButton(m_save, QDialogButtonBox::ActionRole);
    // The reject role leads the button to reject(), the same way Escape takes, so both obey the
    // check there.
    buttons->addButton(m_close, QDialogButtonBox::RejectRole);
    auto *layout = new QGridLayout(this);
    layout->addWidget(new QLabel(Text(TextId::FleetWorkLabel), this), 0, 0);
    layout->addWidget(m_choice, 0, 1);
    layout->addWidget(m_table, 1, 0, 1, 3);
    layout->addWidget(m_status, 2, 0, 1, 3);
    layout->addWidget(buttons, 3, 0, 1, 3);
    // The empty third column takes the spare width, so the choice box is not stretched across the
    // dialog.
    layout->setColumnStretch(2, 1);

    connect(m_start, &QPushButton::clicked, this, &FleetDialog::startClicked);
    connect(m_save, &QPushButton::clicked, this, &FleetDialog::saveTable);
    connect(buttons, &QDialogButtonBox::rejected, this, &FleetDialog::reject);
    fitColumns();
    resize(900, 420);
}

// Defined here because the header only declares StopArming, and unique_ptr needs the complete type
// to delete it.
FleetDialog::~FleetDialog() = default;

void FleetDialog::choose(Choice choice) { m_choice->setCurrentIndex(m_choice->findData(int(choice))); }

// Needs a selected item. The box selects its first one when the constructor fills it, so the index
// is valid from then on.
FleetDialog::Choice FleetDialog::chosen() const { return kChoices[m_choice->currentIndex()].choice; }

void FleetDialog::reject()
{
    // The close button is disabled during a run, but Escape and the window's own close button
    // still arrive here.
    if (m_job && m_job->running())
        return;
    QDialog::reject();
}

std::optional<FleetAction> FleetDialog::makeAction()
{
    const ChoiceRow &row = kChoices[m_choice->currentIndex()];
    OperatorDialogs &dialogs = *m_context.dialogs;
    FleetAction action;
    action.verify = m_context.verify;
    action.backups = BackupFolder(QString(), m_context.backupsKept);
    // Holds for every choice but the clock. A restore is a page write too, so question() has to
    // tell it apart by the choice, not by the work.
    action.work = FleetWork::WritePages;
    // A reference to the member, because question() names the file after this method has returned.
    // It is cleared first so that a choice without a file does not carry the name of an earlier
    // one.
    QString &file = m_sourceFile;
    file.clear();
    switch (row.choice) {
    case Choice::SetClock:
        action.work = FleetWork::SetClock;
        break;
    case Choice::ReceiptFromWindow:
    case Choice::IndicatorsFromWindow: {
        // The table gives a page for each of the four receipt and indicator choices, so row.page
        // can be dereferenced in these cases. A context without the editorPage function counts as
        // having nothing to write.
        const auto image = m_context.editorPage ? m_context.editorPage(*row.page) : std::nullopt;
        if (!image) {
            dialogs.showError(this, Text(TextId::FleetNothingToWrite));
            return std::nullopt;
        }
        action.source = *image;
        action.pages = {*row.page};
        break;
    }
    case Choice::ReceiptFromFile:
    case Choice::IndicatorsFromFile: {
        const PageFile &pageFile = *PageFileOf(*row.page);
        file = dialogs.openFileName(this, filterOf(pageFile.filter, QLatin1String(pageFile.suffix)));
        // An empty name means the operator cancelled, so no message is shown.
        if (file.isEmpty())
            return std::nullopt;
        // Only a file the program could have written is taken.
        if (const FileFailure failure = LoadPageFile(action.source, *row.page, file); failure.failed()) {
            dialogs.showError(this, FileFailureMessage(failure));
            return std::nullopt;
        }
        action.pages = {*row.page};
        break;
    }
    case Choice::Restore: {
        file = dialogs.openFileName(this, filterOf(TextId::BinaryFilesFilter, QLatin1String(kSnapshotSuffix)));
        if (file.isEmpty())
            return std::nullopt;
        FileFailure failure;
        const auto source = LoadRestoreSource(file, &failure);
        if (!source) {
            dialogs.showError(this, FileFailureMessage(failure));
            return std::nullopt;
        }
        action.source = source->image;
        // The pages come from the file read, not from the table of choices, so question() lists
        // each of them.
        action.pages = source->pages;
        break;
    }
    }
    action.name = actionName(row.text, file);
    return action;
}

// Besides the action it reads the current choice and m_sourceFile, so it belongs right after
// makeAction(), before either can change.
QString FleetDialog::question(const FleetAction &action) const
{
    const QString count = Counted(qint64(m_context.targets.size()), CountedNoun::Instrument);
    const QString where = whereText(m_context.targets);
    if (action.work == FleetWork::SetClock)
        return Text(TextId::FleetClockQuestion).arg(count, where);
    QString text;
    if (chosen() == Choice::Restore) {
        QStringList pages;
        for (Page page : action.pages)
            pages << Text(page == Page::Print ? TextId::RestoreReceipt : TextId::RestoreIndicators);
        text = Text(TextId::FleetRestoreQuestion)
                   .arg(QFileInfo(m_sourceFile).fileName(), pages.join(QStringLiteral(", ")), count, where);
    } else {
        // Outside a restore makeAction() sets exactly one page, so the first one decides the
        // wording.
        text =
            Text(action.pages.front() == Page::Print ? TextId::FleetReceiptQuestion : TextId::FleetIndicatorsQuestion)
                .arg(count, where);
    }
    // Where no read since holds what an instrument has, it is read first.
    int seconds = 0;
    bool readFirst = false;
    for (Page page : action.pages) {
        // Each page of an action must have a write specification, as it is dereferenced unchecked.
        const AddressRange &range = SpecOf(page).write->range;
        seconds += RangeReadSeconds(range);
        // One page not held for one instrument is enough to add the notice, and without a session
        // it is added for any page write.
        for (const FleetTarget &target : m_context.targets)
            readFirst = readFirst || !m_context.session
                        || !m_context.session->instrumentHolds({target.number, target.port}, range);
    }
    if (readFirst)
        text += QLatin1Char(' ') + Text(TextId::FleetBackupReadFirst).arg(seconds);
    return text;
}

// One button both starts and stops; whether a job is running decides which. Until the operator
// agrees to a new job, the last one and its rows stay as they are and can still be saved.
void FleetDialog::startClicked()
{
    if (m_job && m_job->running()) {
        // Within the double-click interval of the start a click is the start's own second click.
        if (!m_stopArming->armed())
            return;
        const auto transfer = m_job->transferRunning();
        const QString stopQuestion = transfer ? StopWriteQuestion(*transfer) : QString();
        // An empty text means there is nothing to ask: no transfer is running, or
        // StopWriteQuestion has no question for this one. The job is then stopped at once.
        if (!stopQuestion.isEmpty()) {
            // What the answer decides is not to be done meanwhile.
            m_job->hold(true);
            const bool stop = m_context.dialogs->askQuestion(this, stopQuestion);
            // Released whatever the answer, or a job that is to go on would stay held.
            m_job->hold(false);
            if (!stop)
                return;
        }
        m_job->stop();
        return;
    }
    std::optional<FleetAction> action = makeAction();
    if (!action || !m_context.dialogs->askQuestion(this, question(*action)))
        return;
    // Replacing the pointer destroys the previous job and its signal connections with it. The
    // action is moved from and must not be used below.
    m_job = std::make_unique<FleetJob>(m_context.targets, std::move(*action), m_context.ports, m_context.session);
    connect(m_job.get(), &FleetJob::rowChanged, this, [this](int index) {
        showRow(index);
        // A row that ended says its result: the narrow columns follow it.
        if (m_job->rows().at(std::size_t(index)).stage == FleetStage::Finished)
            fitColumns();
    });
    // The percentage is not kept anywhere: the next rowChanged writes the cell again without it.
    connect(m_job.get(), &FleetJob::transferProgressed, this,
            [this](int index, int percent) { showRow(index, QStringLiteral("%1 %").arg(percent)); });
    connect(m_job.get(), &FleetJob::finished, this, &FleetDialog::jobFinished);
    // Clears what an earlier job left in the rows.
    for (int index = 0; index < int(m_context.targets.size()); ++index)
        showRow(index);
    m_status->clear();
    m_choice->setEnabled(false);
    // Off until jobFinished(), so the table is saved only with final rows.
    m_save->setEnabled(false);
    m_close->setEnabled(false);
    fitColumns();
    m_stopArming->start(m_start, Text(TextId::Stop));
    // Comes last: the signals are connected and the controls locked, so even a job that ends at
    // once is reported and unlocks them again.
    m_job->start();
}

// Rewrites the whole row from the job's state, so it needs m_job set. With progress "42 %" a
// result cell "Writing" becomes "Writing, 42 %".
void FleetDialog::showRow(int index, const QString &progress)
{
    const QStringList cells = FleetCells(m_job->rows().at(std::size_t(index)), FleetWords::Window);
    for (int col = 0; col < cells.size(); ++col) {
        QString text = cells.at(col);
        if (col == kResultColumn && !progress.isEmpty())
            text += QStringLiteral(", ") + progress;
        m_table->item(index, col)->setText(text);
        m_table->item(index, col)->setToolTip(text);
    }
}

void FleetDialog::jobFinished()
{
    m_stopArming->reset();
    m_start->setText(Text(TextId::FleetStart));
    m_choice->setEnabled(true);
    m_save->setEnabled(true);
    m_close->setEnabled(true);
    const std::vector<FleetRow> &rows = m_job->rows();
    // Only rows that ended well are counted: with three of five ok, 3 and 5 go into the status
    // text, for a stopped job as for a finished one.
    const auto done = std::count_if(rows.begin(), rows.end(), [](const FleetRow &row) { return row.ok; });
    m_status->setText(
        Text(m_job->stopRequested() ? TextId::FleetStoppedStatus : TextId::FleetFinished).arg(done).arg(rows.size()));
    fitColumns();
}

void FleetDialog::fitColumns()
{
    // The result takes the room left; its whole text is its tooltip.
    for (int col = 0; col < m_table->columnCount(); ++col) {
        // The result column is stretched by the header, so its width is not set here.
        if (col != kResultColumn)
            m_table->resizeColumnToContents(col);
    }
}

void FleetDialog::saveTable()
{
    // Before the first start there are no rows of a job to save.
    if (!m_job)
        return;
    // The proposed name is exact to the minute, so two saves within one minute are offered the
    // same one.
    const QString file = m_context.dialogs->saveFileName(
        this, filterOf(TextId::FleetTableFilter, QStringLiteral("csv")),
        QStringLiteral("job-%1.csv").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmm"))));
    if (file.isEmpty())
        return;
    FileFailure failure;
    if (!SaveBytesToFile(FleetTableCsv(m_job->rows(), FleetWords::Window), file, &failure)) {
        m_context.dialogs->showError(this, FileFailureMessage(failure));
        return;
    }
    // Replaces the count of finished instruments in the status line.
    m_status->setText(Text(TextId::FleetTableSaved).arg(QFileInfo(file).fileName()));
}

} // namespace tamers2
