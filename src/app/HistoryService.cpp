// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/HistoryService.h"

#include <QFileInfo>
#include <QTimer>

#include "history/server/HistoryOpen.h"
#include "history/sql/ControlCharts.h"
#include "history/sql/HistoryReport.h"

#include "app/HistoryForwarder.h"

namespace tamers2 {

// Runs the history's jobs on one store that is opened on demand and reports what went wrong.
// Nearly every job gets the store from store(); failures go through met(), which lets a damaged
// file go, or through said(), which also emits failed(). Successful merges end in merged(), which
// hands the push to a forwarder. An incremental read is beginSync(), then syncStep() until it
// returns nothing, then finishSync(), or abortSync() when cut short; m_sync, m_syncSeen and
// m_syncShape carry it from call to call.
HistoryService::HistoryService(const HistoryLocation &local, QObject *parent)
    : QObject(parent)
    , m_location(local)
{
}

HistoryService::~HistoryService() = default;

void HistoryService::setLocation(const HistoryLocation &location)
{
    m_location = location;
    m_store.reset();
    // Only a forwarder that exists is told; one made later takes the file from m_location in
    // forwarder().
    if (m_forwarder)
        m_forwarder->setLocalFile(m_location.file());
}

bool HistoryService::exists() const { return m_store || m_location.isServer() || QFileInfo::exists(m_location.file()); }

SqlHistoryStore *HistoryService::store(bool writes, HistoryFailure *failure)
{
    // A store opened for writing also serves reads, but a read-only one is closed and opened anew
    // for the first write. A pointer from an earlier call is therefore not to be kept across
    // store(true).
    if (m_store && (m_storeWrites || !writes))
        return m_store.get();
    m_store.reset();
    HistoryFailure opened = HistoryFailure::None;
    m_store = OpenHistoryAt(m_location, writes ? SqlHistoryStore::Access::ReadWrite : SqlHistoryStore::Access::ReadOnly,
                            &opened);
    m_storeWrites = writes;
    if (!m_store)
        met(opened);
    if (failure)
        *failure = opened;
    return m_store.get();
}

void HistoryService::closeStore() { m_store.reset(); }

void HistoryService::closeFailedStore()
{
    if (m_store && m_store->lastFailure() != HistoryFailure::None)
        m_store.reset();
}

// Lets the store go when the file is damaged, so pointers to it are dead after this call. The
// failure is returned unchanged, which lets callers store or return it in one expression.
HistoryFailure HistoryService::met(HistoryFailure failure)
{
    if (failure == HistoryFailure::Damaged) {
        // A damaged file is kept; a new one is started only on the operator's word.
        m_store.reset();
        // Two damaged-file failures before the event loop runs again give one offer; after a
        // declineNewHistory() there are no more.
        if (!m_offerPending && !m_offerDeclined) {
            m_offerPending = true;
            QTimer::singleShot(0, this, [this] {
                m_offerPending = false;
                emit newHistoryOffered();
            });
        }
    }
    return failure;
}

HistoryFailure HistoryService::said(HistoryFailure failure)
{
    // met() goes first, so whoever handles failed() finds a damaged store already closed.
    met(failure);
    emit failed(failure);
    return failure;
}

// ---- reads for showing ------------------------------------------------------------------

template <typename Call>
auto HistoryService::asked(bool writes, Call call) -> decltype(call(std::declval<SqlHistoryStore &>()))
{
    HistoryFailure failure = HistoryFailure::None;
    SqlHistoryStore *history = store(writes, &failure);
    if (!history) {
        // Emitted directly and not through said(), because store() has already passed the failure
        // to met().
        emit this->failed(failure);
        return {};
    }
    auto answer = call(*history);
    // Works for an optional and for a bool alike. An empty list is still an answer: only a missing
    // optional, or false, counts as a failure.
    if (!answer)
        said(history->lastFailure());
    return answer;
}

bool HistoryService::open()
{
    HistoryFailure failure = HistoryFailure::None;
    if (store(false, &failure))
        return true;
    emit this->failed(failure);
    return false;
}

std::optional<QVector<HistoryInstrument>> HistoryService::instruments()
{
    return asked(false, [](SqlHistoryStore &history) { return history.instruments(); });
}

std::optional<QVector<HistoryRow>> HistoryService::rows(const HistoryFilter &filter)
{
    return asked(false, [&filter](SqlHistoryStore &history) { return history.rows(filter); });
}

std::optional<QVector<InstrumentHealth>> HistoryService::health(std::optional<qint64> instrumentId)
{
    return asked(false, [instrumentId](SqlHistoryStore &history) { return history.health(instrumentId); });
}

std::optional<QVector<HistoryGap>> HistoryService::gaps(const HistoryFilter &filter)
{
    return asked(false, [&filter](SqlHistoryStore &history) { return history.gaps(filter); });
}

bool HistoryService::renameInstrument(qint64 id, const QString &name)
{
    return asked(true, [id, &name](SqlHistoryStore &history) { return history.renameInstrument(id, name); });
}
QVector<QualityLimit> HistoryService::qualityLimits() const
{
    HistoryFailure failure = HistoryFailure::None;
    // The open file answers: another opening would check the whole file again.
    if (m_store && !m_location.isServer())
        return m_store->qualityLimits().value_or(QVector<QualityLimit>());
    // Reached with no store open or with the records on a server; the limits then come from the
    // file, and a failure gives an empty list without a signal.
    return QualityLimitsOfHistoryFile(m_location.file(), &failure).value_or(QVector<QualityLimit>());
}

std::optional<QVector<ControlChart>> HistoryService::controlCharts(const HistoryFilter &filter) const
{
    HistoryFailure failure = HistoryFailure::None;
    if (m_store && !m_location.isServer())
        return ControlChartsOfStore(*m_store, filter, {}, &failure);
    return ControlChartsOfHistoryFile(m_location.file(), filter, {}, &failure);
}

// ---- merges -----------------------------------------------------------------------------

std::optional<MergeResult> HistoryService::afterTransfer(const TransferKind &done, const MemoryImage &image,
                                                         const AddressRange &range, quint16 number, const QString &port)
{
    if (!BringsMeasurements(done))
        return std::nullopt;
    MergeResult result;
    // A failed opening goes into the result for the caller to word, and failed() is not emitted.
    SqlHistoryStore *history = store(true, &result.failure);
    if (!history)
        return result;
    result = MergeArchiveImage(*history, image, range, SeenIn(image, range, number, port));
    if (!result.ok()) {
        met(result.failure);
        return result;
    }
    merged(result.added);
    return result;
}

HistoryService::ImportEnd HistoryService::importFiles(const QStringList &names, quint16 number, const ImportEach &each)
{
    ImportEnd end;
    QVector<ImportedFile> read;
    // All files are read before the store is even opened, so with three names and the third
    // refused, the first two have not touched the history.
    for (const QString &name : names) {
        read << ReadImportedFile(name, number);
        if (read.constLast().failure.failed()) {
            end.refused = read.constLast().failure;
            return end;
        }
    }
    HistoryFailure failure = HistoryFailure::None;
    SqlHistoryStore *history = store(true, &failure);
    if (!history) {
        emit this->failed(failure);
        end.opened = false;
        return end;
    }
    for (const ImportedFile &file : read) {
        const MergeResult merged = MergeImportedFile(*history, file);
        if (!merged.ok()) {
            end.failure = met(merged.failure);
            return end;
        }
        // Called without a test, so `each` must hold a function: an empty std::function throws
        // when called.
        each(file, merged);
    }
    // Pushed even when nothing was new: what waits goes all the same.
    merged(0, true);
    // merged() was given 0 and so stayed silent; this is the import's one changed(), sent also
    // when every record was known already.
    emit changed();
    return end;
}

void HistoryService::merged(int added, bool pushAnyway)
{
    // A shared forwarder takes precedence, and then none of this service's own is made here. If
    // the target lives on another thread the call below is queued and runs after this method has
    // returned, which is why its values are captured by copy.
    HistoryForwarder *target = m_shared ? m_shared : &forwarder();
    // On the forwarder's thread: a collector's readers share one.
    QMetaObject::invokeMethod(target, [target, added, pushAnyway] {
        if (pushAnyway)
            target->forward();
        else
            target->forwardIfOwed(added);
    });
    if (added > 0)
        emit changed();
}

// ---- the incremental read ---------------------------------------------------------------

std::optional<AddressRange> HistoryService::beginSync(const AddressRange &archiveRange, quint16 number,
                                                      const QString &port, HistoryFailure *failure)
{
    // Dropped before anything can fail, so syncing() is false after a start that did not succeed.
    m_sync.reset();
    HistoryFailure opened = HistoryFailure::None;
    SqlHistoryStore *history = store(true, &opened);
    if (!history) {
        emit this->failed(opened);
        if (failure)
            *failure = opened;
        return std::nullopt;
    }
    m_syncSeen = InstrumentSeen{number, port, QString(), QString()};
    m_syncShape = history->knownShape(m_syncSeen);
    // No shape is also the normal result for an instrument the history does not know; only
    // lastFailure() tells that from a failed lookup.
    if (history->lastFailure() != HistoryFailure::None) {
        const HistoryFailure shape = said(history->lastFailure());
        if (failure)
            *failure = shape;
        return std::nullopt;
    }
    // The callback outlives this call, so it goes through m_store each time instead of keeping
    // `history`: once the store is let go it answers false and touches no dead pointer.
    m_sync.emplace(archiveRange, m_syncShape,
                   [this, number](const ArchiveRecord &record) { return m_store && m_store->holds(number, record); });
    return m_sync->next().range;
}

std::optional<AddressRange> HistoryService::syncStep(const MemoryImage &image)
{
    if (!m_sync)
        return std::nullopt;
    m_sync->received(image);
    // The plan's callback can only answer true or false, so a lookup that failed shows up here and
    // not in the plan. The plan is left in place for finishSync() to report the failure.
    if (!m_store || m_store->lastFailure() != HistoryFailure::None)
        return std::nullopt;
    const ArchiveSyncPlan::Step step = m_sync->next();
    if (step.done)
        return std::nullopt;
    return step.range;
}

SyncEnd HistoryService::finishSync(std::optional<qint64> clockOffsetS)
{
    SyncEnd end;
    if (!m_sync) {
        end.failure = HistoryFailure::Failed;
        return end;
    }
    // Moving out of an optional leaves it engaged; the reset is what makes syncing() false on
    // every way out below.
    const ArchiveSyncPlan plan = std::move(*m_sync);
    m_sync.reset();
    end.seen = m_syncSeen;
    // Filled in before the checks, so that an end without a merge still tells the bytes planned.
    // The merge below replaces the whole result.
    end.result.bytes = plan.bytesPlanned();
    end.result.wholeArchive = plan.readWhole();
    if (!m_store) {
        end.failure = HistoryFailure::Failed;
        return end;
    }
    if (m_store->lastFailure() != HistoryFailure::None) {
        end.failure = met(m_store->lastFailure());
        return end;
    }
    // Without a descriptor there is no ring to merge. That is reported by noArchive, with failure
    // left at None.
    if (!plan.descriptor()) {
        end.noArchive = true;
        return end;
    }
    end.result = MergeSyncedArchive(*m_store, m_syncSeen, plan, clockOffsetS);
    if (!end.result.ok()) {
        end.failure = met(end.result.failure);
        return end;
    }
    // The shape was looked up in beginSync(), before this merge could make the instrument known.
    end.knownBefore = m_syncShape.has_value();
    end.ringSize = plan.descriptor()->recordCount;
    // Emits changed() itself when records were added. With 12 added the signal comes from here,
    // with 0 from the line below, so it is sent once either way.
    merged(end.result.added);
    // The instrument's health changed with the read, whatever it added.
    if (end.result.added == 0)
        emit changed();
    return end;
}

HistoryFailure HistoryService::abortSync(LinkFailure failure)
{
    if (!m_sync)
        return HistoryFailure::None;
    // m_syncSeen stays valid without the plan and still names the instrument for
    // noteReadFailure().
    m_sync.reset();
    if (!m_store)
        return HistoryFailure::None;
    return noteReadFailure(m_syncSeen.number, m_syncSeen.port, failure);
}

HistoryFailure HistoryService::noteReadFailure(quint16 number, const QString &port, LinkFailure failure)
{
    // The instrument's failure, not the operator's stop, is its health.
    if (failure == LinkFailure::Stopped || failure == LinkFailure::None)
        return HistoryFailure::None;
    HistoryFailure opened = HistoryFailure::None;
    SqlHistoryStore *history = store(true, &opened);
    // store() has already called met() for this failure; the second call inside said() adds no
    // second offer while one is pending.
    if (!history)
        return said(opened);
    const InstrumentSeen seen{number, port, QString(), QString()};
    const HistoryFailure kept = history->noteFailure(seen, QString::fromLatin1(LinkFailureName(failure)))
                                    ? HistoryFailure::None
                                    : said(history->lastFailure());
    emit changed();
    return kept;
}

// ---- a damaged file ---------------------------------------------------------------------

NewHistory HistoryService::startNewHistory()
{
    // Closed before the file is moved aside, so that this service holds no open handle on it.
    m_store.reset();
    return StartNewHistory(m_location.file());
}

// ---- the lab's server -------------------------------------------------------------------

HistoryForwarder &HistoryService::forwarder()
{
    // Setting the file asks for a push at once, which does nothing yet, as a new forwarder has no
    // server.
    if (!m_forwarder) {
        m_forwarder = new HistoryForwarder(this);
        m_forwarder->setLocalFile(m_location.file());
    }
    return *m_forwarder;
}

void HistoryService::waitForPush()
{
    // Waits only for this service's own forwarder: none is made for the purpose, and a shared one
    // is not waited for.
    if (m_forwarder)
        m_forwarder->waitForPush();
}

} // namespace tamers2
