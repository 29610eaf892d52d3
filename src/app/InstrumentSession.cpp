// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/InstrumentSession.h"

#include <QTimer>

#include "model/PageSpecs.h"

#include <algorithm>
#include <utility>

namespace tamers2 {

// Runs transfers through a TEEP and records for each byte of the image where it came from.
// m_sourceAt holds per address an index into m_sources, and m_known whether the byte counts as
// held; mark() is the one place that sets them after forgetAll(). start() and continueRead() note
// the range and hand it to the TEEP, whose signals come back to onStarted() and onCompleted(). The
// latter marks what was transferred and updates m_freshReads, which several sessions may share.
InstrumentSession::InstrumentSession(QObject *parent)
    : QObject(parent)
    , m_own(std::make_unique<TEEP>())
    , m_eep(m_own.get())
    , m_freshReads(std::make_shared<FreshReads>())
{
    forgetAll();
    connectLink();
}

// Works on the caller's TEEP and does not own it: `eep` must outlive the session, whose destructor
// still disconnects from it.
InstrumentSession::InstrumentSession(TEEP &eep, QObject *parent)
    : QObject(parent)
    , m_eep(&eep)
    , m_freshReads(std::make_shared<FreshReads>())
{
    forgetAll();
    connectLink();
}

// With `sharing` given, both sessions use one FreshReads, so a write by one also makes the range
// unknown to the other. The shared pointer keeps it alive whichever session ends first.
InstrumentSession::InstrumentSession(SerialPortFactory ports, InstrumentSession *sharing, QObject *parent)
    : QObject(parent)
    , m_own(std::make_unique<TEEP>(std::move(ports)))
    , m_eep(m_own.get())
    , m_freshReads(sharing ? sharing->m_freshReads : std::make_shared<FreshReads>())
{
    forgetAll();
    connectLink();
}

InstrumentSession::~InstrumentSession()
{
    // A transfer still running ends while an own TEEP is destroyed; its end
    // must not reach a session that is half gone.
    disconnect(m_eep, nullptr, this, nullptr);
}

void InstrumentSession::connectLink()
{
    connect(m_eep, &TEEP::OnStartReadWrite, this, [this](TEEP *, bool read) { onStarted(read); });
    connect(m_eep, &TEEP::OnProgressReadWrite, this, [this](TEEP *) { emit transferProgressed(); });
    connect(m_eep, &TEEP::OnCompleteReadWrite, this, [this](TEEP *, bool error) { onCompleted(error); });
    connect(m_eep, &TEEP::OnErrorOpenPort, this, [this](TEEP *) { emit portNotOpened(); });
    connect(m_eep, &TEEP::OnNoAnswerDevice, this, [this](TEEP *) { emit noAnswer(); });
}

InstrumentPlace InstrumentSession::place() const { return {m_eep->DeviceNumber(), m_eep->Port()}; }

// ---- where the bytes came from ----------------------------------------------------

void InstrumentSession::forgetAll()
{
    m_sourceAt.assign(kImageSize, 0);
    m_known.assign(kImageSize, false);
    // Index 0 stands for "no source".
    m_sources.assign(1, Provenance{});
}

void InstrumentSession::mark(const AddressRange &range, const Provenance &from)
{
    // A range that starts beyond the image is ignored, while one that only ends beyond it is cut
    // to the last address.
    if (range.first > range.last || range.first >= kImageSize)
        return;
    // Marks in a row with an equal source share one entry, so a file with ten ranges adds one. The
    // size test keeps index 0 reserved even when `from` equals the empty Provenance.
    if (!(m_sources.back() == from) || m_sources.size() == 1)
        m_sources.push_back(from);
    const auto index = quint32(m_sources.size() - 1);
    const int last = std::min(int(range.last), kImageSize - 1);
    for (int address = range.first; address <= last; ++address) {
        m_sourceAt[std::size_t(address)] = index;
        // Encoding does not make a byte held, but does not take that away either: a byte read
        // first and encoded later stays in held().
        if (from.origin != Origin::Encoded)
            m_known[std::size_t(address)] = true;
    }
}

std::vector<Region> InstrumentSession::regions() const
{
    std::vector<Region> runs;
    for (int address = 0; address < kImageSize; ++address) {
        const quint32 index = m_sourceAt[std::size_t(address)];
        if (index == 0)
            continue;
        // Runs are joined by index. If addresses 0 to 9 have index 1 and 10 to 15 index 2, two
        // regions result; unmarked bytes in between also end a run.
        if (!runs.empty() && runs.back().range.last + 1 == address && m_sourceAt[std::size_t(address - 1)] == index) {
            runs.back().range.last = quint16(address);
            continue;
        }
        runs.push_back({{quint16(address), quint16(address)}, m_sources[index]});
    }
    return runs;
}

std::optional<Provenance> InstrumentSession::sourceOf(const AddressRange &range) const
{
    // Unlike mark(), this does not cut: a range that leaves the image has no source.
    if (range.first > range.last || range.last >= kImageSize)
        return std::nullopt;
    const quint32 index = m_sourceAt[range.first];
    for (int address = range.first; address <= range.last; ++address) {
        // One differing index is enough for no answer, even if both entries happen to describe
        // equal sources.
        if (m_sourceAt[std::size_t(address)] != index)
            return std::nullopt;
    }
    if (index == 0)
        return std::nullopt;
    return m_sources[index];
}

bool InstrumentSession::freshFrom(const InstrumentPlace &instrument, const AddressRange &range) const
{
    if (range.first > range.last || range.last >= kImageSize)
        return false;
    for (int address = range.first; address <= range.last; ++address) {
        const quint32 index = m_sourceAt[std::size_t(address)];
        const Provenance &source = m_sources[index];
        // The bytes may come from different transfers as long as each was with this instrument: 0
        // to 15 read and 16 to 31 written there are fresh together, though sourceOf() finds no
        // single source for them.
        if (index == 0 || (source.origin != Origin::Read && source.origin != Origin::Written)
            || !(source.place == instrument))
            return false;
    }
    return true;
}

std::vector<AddressRange> InstrumentSession::held() const
{
    std::vector<AddressRange> ranges;
    for (int address = 0; address < kImageSize; ++address) {
        if (!m_known[std::size_t(address)])
            continue;
        // Joined by address alone, so neighbouring bytes from different sources form one range.
        if (!ranges.empty() && ranges.back().last + 1 == address)
            ranges.back().last = quint16(address);
        else
            ranges.push_back({quint16(address), quint16(address)});
    }
    return ranges;
}

std::optional<QByteArray> InstrumentSession::instrumentHolds(const InstrumentPlace &instrument,
                                                             const AddressRange &range) const
{
    return m_freshReads->bytesOf(instrument, range);
}

void InstrumentSession::pageFileLoaded(const AddressRange &range, const QString &file)
{
    mark(range, {Origin::Loaded, {}, QDateTime::currentDateTime(), file});
}

void InstrumentSession::snapshotFileLoaded(const QString &file)
{
    forgetAll();
    // The test for a positive length matters: 0 would give a last address of -1, which becomes
    // 65535 as a quint16. A length of 256 marks 0 to 255.
    if (const int length = m_eep->SnapshotLength(); length > 0)
        mark({0, quint16(std::min(length, kImageSize) - 1)}, {Origin::Loaded, {}, QDateTime::currentDateTime(), file});
    m_wholeSnapshot = true;
}

void InstrumentSession::encoded(const AddressRange &range)
{
    mark(range, {Origin::Encoded, {}, QDateTime::currentDateTime(), {}});
}

bool InstrumentSession::openForComparison(const QString &file, FileFailure *failure)
{
    // Loaded aside first, so a refused file leaves the image and its marks as they were.
    ComparedSide side;
    if (!LoadComparedFile(file, side, failure))
        return false;
    image() = side.image;
    forgetAll();
    // Made once for all ranges: the same time in each lets mark() reuse a single entry.
    const Provenance from{Origin::Loaded, {}, QDateTime::currentDateTime(), file};
    for (const AddressRange &range : side.held)
        mark(range, from);
    return true;
}

void InstrumentSession::openForRestore(const RestoreSource &source)
{
    image() = source.image;
    forgetAll();
    const Provenance from{Origin::Loaded, {}, QDateTime::currentDateTime(), source.file};
    for (const Page page : source.pages) {
        // The whole image was replaced, but only the write ranges of the source's pages are marked
        // as loaded; a page without one adds nothing.
        if (const std::optional<PageWrite> &write = SpecOf(page).write)
            mark(write->range, from);
    }
}

ComparedSide InstrumentSession::comparedSide() const
{
    ComparedSide side;
    side.image = image();
    side.held = held();
    return side;
}

// ---- the transfer's life cycle ------------------------------------------------------

void InstrumentSession::start(const TransferKind &kind, const AddressRange &range)
{
    // The ranges and the tag are set before Transfer(), because the handlers of its signals rely
    // on them.
    m_bytes = range.length();
    m_range = range;
    m_stepRange = range;
    m_eep->setTag(kind);
    m_eep->Transfer(kind.lineDirection(), {range});
}

void InstrumentSession::continueRead(const AddressRange &range, int bytes)
{
    m_bytes = bytes;
    // Only the step's range changes. m_range and the tag stay as start() set them, so the whole
    // read keeps its first range.
    m_stepRange = range;
    // Set only around the call, so that onStarted() swallows the start of this step; clearing it
    // afterwards covers a Transfer() that signalled no start.
    m_continuing = true;
    m_eep->Transfer(TransferDirection::Read, {range});
    m_continuing = false;
}

void InstrumentSession::onStarted(bool read)
{
    // A further step goes on under the start of its first.
    if (m_continuing) {
        m_continuing = false;
        return;
    }
    m_readRunning = read;
    emit transferStarted(read);
}

void InstrumentSession::onCompleted(bool error)
{
    const TransferKind done = kind();
    const InstrumentPlace instrument = place();
    const QDateTime now = QDateTime::currentDateTime();
    if (!error && done.snapshot) {
        if (const int length = m_eep->SnapshotLength(); length > 0)
            mark({0, quint16(std::min(length, kImageSize) - 1)}, {Origin::Read, instrument, now, {}});
        m_wholeSnapshot = true;
    } else if (!error) {
        // Marks the step and not m_range, so every step of a longer read marks its own bytes.
        // After an error nothing is marked and the bytes keep their earlier sources.
        mark(m_stepRange,
             {done.lineDirection() == TransferDirection::Read ? Origin::Read : Origin::Written, instrument, now, {}});
    }
    // What the instrument holds, for the backup before a write: a write that
    // reached it makes the range unknown; only what a write could replace
    // (a snapshot, a page that writes) is kept.
    if (done.backupRead) {
        if (!error)
            m_freshReads->read(instrument, m_range, image());
    } else if (done.isWrite()) {
        // Asked whatever `error` says, since a write that broke off may already have changed bytes
        // in the instrument.
        if (m_eep->LastWriteReachedDevice())
            m_freshReads->written(instrument, m_range);
    } else if (!error && (done.snapshot || SpecOf(done.page).writes())) {
        m_freshReads->read(instrument, m_range, image());
    }
    // Emitted last, so that listeners find the marks and m_freshReads up to date.
    emit transferStepEnded(error);
}

bool InstrumentSession::yieldAutomatic(std::function<void()> command)
{
    // False means nothing was taken over and the caller has to run the command itself.
    if (!m_automatic)
        return false;
    // Kept before the stop, so that it is in place if the transfer's end leads to endAutomatic()
    // at once. A later command replaces one still waiting.
    m_afterAutomatic = std::move(command);
    if (m_eep->Busy())
        m_eep->StopTransfer();
    return true;
}

void InstrumentSession::endAutomatic()
{
    // Cleared before the command runs, so that yieldAutomatic() does not hold it back again. The
    // exchange below empties m_afterAutomatic, so it runs once, and the timer's context object
    // drops it if the session is destroyed first.
    m_automatic = false;
    // The TEEP is busy until the handler that ended the transfer returns.
    if (auto command = std::exchange(m_afterAutomatic, {}))
        QTimer::singleShot(0, this, std::move(command));
}

} // namespace tamers2
