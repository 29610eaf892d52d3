// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QObject>
#include <QString>

#include "model/Backups.h"
#include "model/FileFailure.h"
#include "model/ImageComparison.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/TransferKind.h"

#include "link/SerialPort.h"
#include "link/TEEP.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tamers2 {

// How a region's bytes came into the image.
enum class Origin {
    Read,    // from an instrument, by a snapshot or a page read (a backup's read too)
    Loaded,  // from a snapshot or page file
    Encoded, // from an edit, stored into the image
    Written, // sent to an instrument by a write that ended well
};

// Where a region's bytes came from: the instrument and the time for Read and
// Written, the file for Loaded.
struct Provenance
{
    Origin origin = Origin::Read;
    InstrumentPlace place;
    QDateTime time;
    QString file;
    friend bool operator==(const Provenance &a, const Provenance &b)
    {
        return a.origin == b.origin && a.place == b.place && a.time == b.time && a.file == b.file;
    }
};

// A run of the image's addresses that came from one source.
struct Region
{
    AddressRange range;
    Provenance from;
};

// The document of one instrument: its TEEP and memory image, where each
// region of the image came from, and the life cycle of the transfer that
// runs on it. The window's pages show the session that wraps its TEEP; a
// snapshot opened for comparison or restore is a session of its own, so
// nothing done with it changes what the pages show.
//
// The session notes what a transfer brought from the TEEP's own signals
// before passing them on, so an owner that reacts to transferStepEnded finds
// the provenance and the instrument's fresh reads already up to date.
class InstrumentSession : public QObject
{
    Q_OBJECT

public:
    // A session of its own TEEP (no port, all zero).
    explicit InstrumentSession(QObject *parent = nullptr);
    // A session around `eep`, which must outlive it; what the image holds now
    // has no known source.
    explicit InstrumentSession(TEEP &eep, QObject *parent = nullptr);
    // A session of its own TEEP on ports made by `ports`, beside `sharing`
    // (null: none): what either reads from an instrument is the other's
    // backup too, and what either writes there ends the other's read of it.
    InstrumentSession(SerialPortFactory ports, InstrumentSession *sharing, QObject *parent = nullptr);
    ~InstrumentSession() override;

    TEEP &link() { return *m_eep; }
    const TEEP &link() const { return *m_eep; }
    MemoryImage &image() { return m_eep->Memory; }
    const MemoryImage &image() const { return m_eep->Memory; }

    // ---- where the bytes came from ----

    // The image's regions of known source, in address order; addresses
    // outside every region hold nothing known (a fresh image's zeros).
    std::vector<Region> regions() const;
    // The one source all of `range` came from; none when parts came from
    // different sources or from none.
    std::optional<Provenance> sourceOf(const AddressRange &range) const;
    // True when every byte of `range` came from the instrument at `place`
    // by a read or write (in one or several), nothing loaded or encoded over
    // it since.
    bool freshFrom(const InstrumentPlace &place, const AddressRange &range) const;
    // The ranges whose bytes came from an instrument or a file, whatever
    // edits were encoded over them since; what a comparison can compare.
    std::vector<AddressRange> held() const;
    // A whole snapshot was read or opened into the image: its save writes
    // it as it came in.
    bool wholeSnapshot() const { return m_wholeSnapshot; }
    // What the instrument at `place` holds in `range`, when one read since
    // covers all of it and nothing was written there after: the backup
    // before a write, without reading again.
    std::optional<QByteArray> instrumentHolds(const InstrumentPlace &place, const AddressRange &range) const;

    // A page file `file` now fills `range` of the image.
    void pageFileLoaded(const AddressRange &range, const QString &file);
    // The snapshot file `file` was loaded by the TEEP: the image was replaced
    // whole and holds its first SnapshotLength() bytes.
    void snapshotFileLoaded(const QString &file);
    // `range` of the image now holds an edit encoded into it.
    void encoded(const AddressRange &range);

    // Loads a file to compare with (a snapshot or a page file) into this
    // session's image, replacing all it held; false, with *failure set and
    // nothing changed, when it cannot.
    bool openForComparison(const QString &file, FileFailure *failure = nullptr);
    // Takes a restore source's image, loaded from its file: its pages' write
    // ranges (every page for a snapshot) as Loaded from that file.
    void openForRestore(const RestoreSource &source);
    // This session's image and what it holds, for CompareImages (no clock).
    ComparedSide comparedSide() const;

    // ---- the transfer's life cycle ----

    // What the transfer running (or last run) moves.
    TransferKind kind() const { return m_eep->Tag(); }
    // The whole range the command asked for, and the step running now (a
    // read in steps reads it in several).
    AddressRange range() const { return m_range; }
    AddressRange stepRange() const { return m_stepRange; }
    // The bytes the transfer counts for its report.
    int bytes() const { return m_bytes; }
    // The transfer was a read on the line (a backup's read too).
    bool readRunning() const { return m_readRunning; }
    bool busy() const { return m_eep->Busy(); }

    // Starts moving `range` as `kind`: transferStarted follows, then
    // transferStepEnded.
    void start(const TransferKind &kind, const AddressRange &range);
    // The next step of a read in steps, within the transfer started: no
    // transferStarted; `bytes` the read's count so far.
    void continueRead(const AddressRange &range, int bytes);

    // A transfer started in the background on nobody's command (the
    // history's automatic read): the owner keeps every command live and asks
    // nothing.
    void beginAutomatic() { m_automatic = true; }
    bool automatic() const { return m_automatic; }
    // A command while the automatic transfer runs: that transfer stops and
    // `command` runs once it has ended. False when none runs.
    bool yieldAutomatic(std::function<void()> command);
    // A command waits for the automatic transfer's end.
    bool automaticYielded() const { return bool(m_afterAutomatic); }
    // The automatic transfer ended (or never started): the command that
    // waited runs after the handler now running has returned.
    void endAutomatic();

signals:
    // A transfer's first step began (not the further steps of a read in steps).
    void transferStarted(bool read);
    void transferProgressed();
    // A step ended, the TEEP still busy: what it brought is noted already.
    void transferStepEnded(bool error);
    void portNotOpened();
    void noAnswer();

private:
    void connectLink();
    void onStarted(bool read);
    void onCompleted(bool error);
    // Every byte of `range` from now on came from `from`; what an instrument
    // or file brought counts as held, and stays so under later edits.
    void mark(const AddressRange &range, const Provenance &from);
    void forgetAll();
    InstrumentPlace place() const;

    std::unique_ptr<TEEP> m_own;
    TEEP *m_eep;
    // Per address, the index into m_sources (0: none) and whether its bytes
    // came from an instrument or a file.
    std::vector<quint32> m_sourceAt;
    std::vector<bool> m_known;
    std::vector<Provenance> m_sources;
    bool m_wholeSnapshot = false;
    // What instruments hold, shared by the sessions beside each other.
    std::shared_ptr<FreshReads> m_freshReads;

    AddressRange m_range;
    AddressRange m_stepRange;
    int m_bytes = 0;
    bool m_readRunning = false;
    // Set while a further step of a read in steps is being started.
    bool m_continuing = false;
    bool m_automatic = false;
    std::function<void()> m_afterAutomatic;
};

} // namespace tamers2
