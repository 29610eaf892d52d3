// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QStringList>

#include "model/Backups.h"
#include "model/FileFailure.h"
#include "model/MemoryImage.h"
#include "model/Page.h"
#include "model/TransferKind.h"

#include "link/SerialPort.h"

#include "app/LinkEnglish.h"
#include "app/PageWriteCheck.h"

#include <memory>
#include <optional>
#include <vector>

namespace tamers2 {

class InstrumentSession;

// One instrument of a job over many: its number on its port.
struct FleetTarget
{
    QString port;
    quint16 number = 0;
    bool operator==(const FleetTarget &other) const { return port == other.port && number == other.number; }
};

// Adds `target` to `targets` unless it is listed already.
void AddFleetTarget(std::vector<FleetTarget> &targets, const FleetTarget &target);

// What a job does on each instrument.
enum class FleetWork {
    Info,       // version code, version text and clock
    ShowClock,  // the clock
    SetClock,   // the clock set from the computer's
    WritePages, // pages of a source image written, each with its backup and read-back; then the clock, if asked
};

struct FleetAction
{
    FleetWork work = FleetWork::Info;
    QString name;               // as the table says it (the tool's words: "write indicators job.ind")
    MemoryImage source{};       // WritePages: the pages' bytes as they are to stand in each instrument
    std::vector<Page> pages;    // WritePages: in the order written
    QString sourceName;         // WritePages: whose bytes they are, quoted, for the tool's refusal
    bool setClockAfter = false; // WritePages: the clock is set after the last page
    bool verify = true;         // each write read back and compared
    BackupFolder backups;       // where what each write replaced is kept

    bool writes() const { return work == FleetWork::WritePages; }
};

// How far an instrument of the job has come.
enum class FleetStage {
    Waiting,  // its turn has not come
    Asking,   // version code and clock asked
    Reading,  // a range read: the backup before a write, or the version text
    Writing,  // a page written (and read back)
    Finished, // done, well or not
    NotDone,  // the job was stopped before its turn
};

// Why an instrument's row failed.
enum class FleetFailure {
    None,
    Query,         // a version or clock query found no answer (link)
    Refused,       // the version code refuses the work, or the encoder the page (refusal)
    BackupNotRead, // the range could not be read for the backup: nothing written (link)
    BackupNotKept, // the backup file could not be written: nothing written (file)
    ReadFailed,    // the version text could not be read (link)
    WriteFailed,   // the write failed or its read-back differs (link; backupFile holds what it replaced)
    NotDone,       // stopped before its turn
};

// One row of the job's table: what was done to one instrument, as values.
struct FleetRow
{
    FleetTarget target;
    QString action;
    FleetWork work = FleetWork::Info;
    FleetStage stage = FleetStage::Waiting;
    quint8 versionCode = 0;             // 0: none came
    std::optional<qint64> clockOffsetS; // the instrument's clock minus the computer's, before the action;
                                        // nothing where the version reads no clock or the reading failed
    bool ok = false;
    bool verified = false; // WritePages: every page written was read back and agreed
    QString versionText;   // Info
    QDateTime clock;       // Info, ShowClock; SetClock: read back after the setting (null: none)
    FleetFailure failure = FleetFailure::None;
    bool stopped = false;    // the operator's stop ended it
    Page page = Page::Print; // Refused, BackupNot*, WriteFailed: the page
    LinkFailureFacts link;   // Query, BackupNotRead, ReadFailed, WriteFailed
    PageWriteCheck refusal;  // Refused
    FileFailure file;        // BackupNotKept
    QString backupFile;      // WriteFailed: what the write replaced is kept here
    QString english;         // the tool's one line for a failure
};

// One job over many instruments: the same action on each in turn, each on
// an InstrumentSession of its own on ports made by `ports`, with the full
// safety of a single write (version gate, encoding as it stands, backup,
// read-back). Whether a read since is the backup before a write is the
// session's rule. A failure ends that instrument's row, never the job. Runs
// on the event loop of the thread it lives on; every public member is for
// that thread.
class FleetJob : public QObject
{
    Q_OBJECT

public:
    // Each instrument's session stands beside `beside` (null: none), the
    // window's: a read there since is the backup, and the job's reads and
    // writes count there too.
    FleetJob(std::vector<FleetTarget> targets, FleetAction action, SerialPortFactory ports,
             InstrumentSession *beside = nullptr, QObject *parent = nullptr);
    ~FleetJob() override;

    const std::vector<FleetRow> &rows() const { return m_rows; }
    const FleetAction &action() const { return m_action; }

    // Begins with the first instrument once the event loop runs; finished() at the end.
    void start();
    // The instrument under way ends as a single transfer does when stopped
    // (its row says so); the rest are not done. finished() follows.
    void stop();
    // Holds the transfer under way after the byte in progress, or lets it go on.
    void hold(bool held);
    bool running() const { return m_running; }
    bool stopRequested() const { return m_stopping; }
    // The transfer under way; none between transfers.
    std::optional<TransferKind> transferRunning() const;

signals:
    // Instrument `index` has its turn.
    void instrumentStarted(int index);
    // Its row changed (stage, result).
    void rowChanged(int index);
    // Its transfer of `totalBytes` begins (a verified write counts its read-back too).
    void transferStarted(int index, int totalBytes);
    // A progress event of that transfer (one a byte below 100 bytes, else one
    // a hundredth, each pass): `percent` of it done.
    void transferProgressed(int index, int percent);
    // A line the tool prints on standard error beside the table, in
    // English: steps asked again, a clock not read back after its setting.
    void toolNote(int index, const QString &english);
    void finished();

private:
    void beginInstrument();
    void runWork();
    void nextPage();
    void readForBackup();
    void writePage();
    void afterPages();
    void transferEnded(bool error);
    void startTransfer(const TransferKind &kind, const AddressRange &range);
    // Ends the row under way and goes on with the next instrument.
    void finishRow(bool ok);
    void failRow(FleetFailure failure, const QString &english);
    // A query failed (or the stop came during it): the row ends.
    void failQuery(const QString &what);
    // True, with the row ended, when a stop was asked for.
    bool stoppedBeforeStep(FleetFailure failure);
    FleetRow &row() { return m_rows.at(std::size_t(m_index)); }
    void setStage(FleetStage stage);

    std::vector<FleetRow> m_rows;
    FleetAction m_action;
    SerialPortFactory m_ports;
    InstrumentSession *m_beside;
    std::unique_ptr<InstrumentSession> m_session;
    int m_index = -1;
    bool m_running = false;
    bool m_stopping = false;
    // The page under way and what it is to send.
    std::size_t m_pageIndex = 0;
    PageWriteCheck m_check;
    MemoryImage m_toWrite{};
    bool m_allVerified = true;
    int m_events = 0;
    int m_eventsExpected = 0;
};

// The table's words, for the tool (English) or the window (the text table's).
enum class FleetWords { Tool, Window };

// The table's column titles, and one row's cells: number, port, version
// code, action, ok or failed, result, clock offset in seconds (empty where
// unknown).
QStringList FleetTitles(FleetWords words);
QStringList FleetCells(const FleetRow &row, FleetWords words);
// What the row says was done or why not.
QString FleetResultText(const FleetRow &row, FleetWords words);
// The table as a CSV file: RFC 4180, UTF-8, CR LF, a header line first.
QByteArray FleetTableCsv(const std::vector<FleetRow> &rows, FleetWords words);

} // namespace tamers2
