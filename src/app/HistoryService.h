// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QObject>

#include "model/ArchiveSync.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/TransferKind.h"

#include "history/core/ControlChart.h"
#include "history/core/HistoryImport.h"
#include "history/core/HistoryLocation.h"
#include "history/core/HistoryMerge.h"
#include "history/sql/HistoryFile.h"
#include "history/sql/SqlHistoryStore.h"
#include "link/LinkFailure.h"

#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace tamers2 {

class HistoryForwarder;

// What the end of an incremental read brought.
struct SyncEnd
{
    HistoryFailure failure = HistoryFailure::None; // the history failed: nothing was merged
    bool noArchive = false;                        // the instrument holds no measurement archive
    InstrumentSeen seen;                           // the instrument read
    SyncResult result;                             // the merge's (its bytes also when it failed)
    bool knownBefore = false;                      // the history knew the instrument's archive before
    int ringSize = 0;                              // slots in the instrument's ring
    bool ok() const { return failure == HistoryFailure::None && !noArchive; }
};

// The history's jobs, as every front end runs them: the store opened when
// first needed (read-only until something is written) and a damaged file
// offered to be started anew, the merge after every transfer that brings
// measurements, the incremental read as steps the front end drives, imports,
// the instrument's health after a read, and with a server set the push of
// what it lacks after every merge (HistoryForwarder, on a thread of its own).
//
// A merge, an import and the end of a read return their failure, for the
// front end to word after its own lead; `failed` tells the failures of the
// reads for showing, a rename, the start of a read and the keeping of a
// read's failure (the last two return it as well). Every failure of a
// damaged file lets the file go and, once a session and after the running
// call, emits newHistoryOffered: the front end asks the operator and answers
// with startNewHistory() or declineNewHistory().
class HistoryService : public QObject
{
    Q_OBJECT

public:
    // `local`: the history written to (a file), or for commands that only
    // read also a server.
    explicit HistoryService(const HistoryLocation &local, QObject *parent = nullptr);
    ~HistoryService() override;

    const HistoryLocation &location() const { return m_location; }
    // Another history: the store is closed, what waits in it is pushed.
    void setLocation(const HistoryLocation &location);
    // Whether there is a history to show: its store is open or its file exists.
    bool exists() const;

    // The store, opened read-only until something is written; null when it
    // cannot be opened (*failure, when given, says why; not told through `failed`).
    SqlHistoryStore *store(bool writes, HistoryFailure *failure = nullptr);
    // Let go: the next call opens it anew.
    void closeStore();
    // Let go when its last call failed (a collector's, before the next read).
    void closeFailedStore();

    // ---- reads for showing (failures through `failed`) ----
    // The store opened to read when it is not open yet; false when it cannot be.
    bool open();
    std::optional<QVector<HistoryInstrument>> instruments();
    std::optional<QVector<HistoryRow>> rows(const HistoryFilter &filter);
    std::optional<QVector<InstrumentHealth>> health(std::optional<qint64> instrumentId);
    std::optional<QVector<HistoryGap>> gaps(const HistoryFilter &filter);
    bool renameInstrument(qint64 id, const QString &name);
    // The lab's quality limits, kept in this computer's history file; none
    // when it cannot be read (its failure is told where the records are read).
    QVector<QualityLimit> qualityLimits() const;
    // The charts of every control group (ControlChartsOfStore) in this
    // computer's history file, through the store open for the records when it
    // is; none when they cannot be read (told where the records are read).
    std::optional<QVector<ControlChart>> controlCharts(const HistoryFilter &filter) const;

    // ---- merges ----
    // After a transfer that ended well: the records a transfer that brings
    // measurements (BringsMeasurements) read within `range`, merged; nothing
    // for any other transfer.
    std::optional<MergeResult> afterTransfer(const TransferKind &done, const MemoryImage &image,
                                             const AddressRange &range, quint16 number, const QString &port);
    // Files into the history, as the operator names them for instrument
    // `number`: every file is read and checked before any is merged (one
    // refused stores nothing of any), then merged in order, `each` told of
    // every merge, up to the first that fails; then pushed.
    struct ImportEnd
    {
        FileFailure refused;                           // a file could not be read: nothing was merged
        bool opened = true;                            // false: the history could not be opened (`failed` said why)
        HistoryFailure failure = HistoryFailure::None; // a merge failed; the files before it stay merged
        bool ok() const { return !refused.failed() && opened && failure == HistoryFailure::None; }
    };
    using ImportEach = std::function<void(const ImportedFile &file, const MergeResult &merged)>;
    ImportEnd importFiles(const QStringList &names, quint16 number, const ImportEach &each);

    // ---- the incremental read ----
    // The first range to read of the archive range, or nothing when the
    // history failed (through `failed`, and in *failure when given).
    std::optional<AddressRange> beginSync(const AddressRange &archiveRange, quint16 number, const QString &port,
                                          HistoryFailure *failure = nullptr);
    bool syncing() const { return m_sync.has_value(); }
    int syncBytes() const { return m_sync ? m_sync->bytesPlanned() : 0; }
    // The last range was read into `image`: the next one, or nothing when
    // the read is complete or the history failed (finishSync says which).
    std::optional<AddressRange> syncStep(const MemoryImage &image);
    // The read ended: what it met merged with the instrument's health (and
    // `clockOffsetS`, ClockOffsetS of a clock read with it) and a gap found.
    SyncEnd finishSync(std::optional<qint64> clockOffsetS = std::nullopt);
    // The read was cut short: nothing is merged, and the instrument's
    // failure (not the operator's stop) is kept as its last: None, or why
    // the history could not keep it (also through `failed`).
    HistoryFailure abortSync(LinkFailure failure);
    // A read of instrument `number` on `port` failed before its steps (its
    // version, its clock): kept as its last failure unless it was a stop.
    // None, or why the history could not keep it (also through `failed`).
    HistoryFailure noteReadFailure(quint16 number, const QString &port, LinkFailure failure);

    // ---- a damaged file ----
    // The operator's yes to newHistoryOffered: the damaged file moved aside
    // (StartNewHistory) and the store let go; the caller shows the history anew.
    NewHistory startNewHistory();
    void declineNewHistory() { m_offerDeclined = true; }

    // ---- the lab's server ----
    // Where this service's merges are pushed from (its location's file);
    // made when first asked.
    HistoryForwarder &forwarder();
    // Until the push that runs has ended.
    void waitForPush();
    // Merges go to `shared` instead of a forwarder of this service's own:
    // the collector's readers, each on its thread, push through one.
    void shareForwarder(HistoryForwarder *shared) { m_shared = shared; }

signals:
    // The history's records or instruments changed: what is shown is stale.
    void changed();
    void failed(tamers2::HistoryFailure failure);
    void newHistoryOffered();

private:
    // A failure met: a damaged file is let go and the new one offered.
    HistoryFailure met(HistoryFailure failure);
    HistoryFailure said(HistoryFailure failure);
    // One call on the store: its answer, or nothing (false) with its failure said.
    template <typename Call> auto asked(bool writes, Call call) -> decltype(call(std::declval<SqlHistoryStore &>()));
    // After a merge that added `added` records: pushed when that is owed
    // (HistoryForwarder::forwardIfOwed), or in any case.
    void merged(int added, bool pushAnyway = false);

    HistoryLocation m_location;
    std::unique_ptr<SqlHistoryStore> m_store;
    bool m_storeWrites = false;
    bool m_offerPending = false;
    bool m_offerDeclined = false;
    std::optional<ArchiveSyncPlan> m_sync;
    InstrumentSeen m_syncSeen;
    std::optional<ArchiveShape> m_syncShape;
    HistoryForwarder *m_forwarder = nullptr;
    HistoryForwarder *m_shared = nullptr;
};

} // namespace tamers2
