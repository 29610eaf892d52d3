// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include "model/FileFailure.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/Page.h"

#include <optional>
#include <vector>

namespace tamers2 {

// Before a page goes to an instrument, what the instrument held in that range
// is kept, so a write can be undone by writing the backup back.

// One instrument: its number on its port.
struct InstrumentPlace
{
    quint16 device = 0;
    QString port;
    friend bool operator==(const InstrumentPlace &a, const InstrumentPlace &b)
    {
        return a.device == b.device && a.port == b.port;
    }
};

// The ranges read from instruments since the program started, with their
// bytes as they came in. A range counts as the instrument's content only
// until something is written into it there; later reads replace it.
class FreshReads
{
public:
    // A read of `range` from `place` ended well; `image` holds what came in.
    void read(const InstrumentPlace &place, const AddressRange &range, const MemoryImage &image);
    // A write into `range` at `place` began (whatever became of it): the
    // instrument may hold other bytes there now.
    void written(const InstrumentPlace &place, const AddressRange &range);
    // What `place` holds in `range`, when one read since covers all of it.
    std::optional<QByteArray> bytesOf(const InstrumentPlace &place, const AddressRange &range) const;

private:
    struct Entry
    {
        InstrumentPlace place;
        AddressRange range;
        QByteArray bytes;
    };
    std::vector<Entry> m_entries;
};

// How long reading `range` takes at the line's 9600 bit/s, whole seconds rounded up.
int RangeReadSeconds(const AddressRange &range);

// A kept backup: when, from which instrument, what it holds and where.
struct Backup
{
    QDateTime time; // local time it was taken, to the millisecond
    InstrumentPlace place;
    quint8 versionCode = 0;
    Page page = Page::Print;
    QString file; // a page file of the page's range (.prn, .ind)
};

// The default number of backups kept per instrument.
inline constexpr int kDefaultBackupsKept = 20;

// The backups folder: one folder per instrument (number and port) under
// `root`, in it one page file per backup, named by its time, the instrument's
// number, its version code and the page, so a listing needs nothing else.
class BackupFolder
{
public:
    // `root` empty: "backups" in the program's data folder.
    explicit BackupFolder(QString root = QString(), int kept = kDefaultBackupsKept);

    QString root() const { return m_root; }
    int kept() const { return m_kept; }

    // Keeps `bytes` (what `place` held in the page's write range) as a
    // backup taken at `time`, then removes the instrument's oldest backups
    // beyond kept(). None, with *failure set, when it could not be written:
    // nothing is then kept and nothing removed.
    std::optional<Backup> save(const InstrumentPlace &place, quint8 versionCode, Page page, const QByteArray &bytes,
                               const QDateTime &time, FileFailure *failure = nullptr) const;

    // The backups kept, newest first; of one instrument number only when given.
    // Files whose names the folder did not give are left out.
    QList<Backup> list(std::optional<quint16> device = std::nullopt) const;

private:
    QString instrumentFolder(const InstrumentPlace &place) const;

    QString m_root;
    int m_kept;
};

// The page a backup or page file of `suffix` holds (receipt, indicators); none for another suffix.
std::optional<Page> PageOfBackupSuffix(const QString &suffix);

// Loads a backup into the page's range of the image: the instrument's own
// bytes, taken as they are. The image is untouched when it fails.
bool LoadBackup(MemoryImage &image, const Backup &backup, FileFailure *failure = nullptr);

// What a restore writes back: the pages a snapshot (.bin) holds whole, or
// the page of a backup (.prn, .ind), in the image as the file holds them.
struct RestoreSource
{
    QString file;
    MemoryImage image{};
    std::vector<Page> pages; // in the order of the tabs
};

// Reads a file to restore from; none, with *failure set, when it cannot be
// loaded (WrongSuffix naming "bin" for a suffix that is neither).
std::optional<RestoreSource> LoadRestoreSource(const QString &file, FileFailure *failure = nullptr);

} // namespace tamers2
