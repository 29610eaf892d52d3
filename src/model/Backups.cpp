// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Backups.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QUrl>

#include "model/DataFolder.h"
#include "model/ImageFiles.h"
#include "model/PageSpecs.h"

#include <algorithm>
#include <cmath>

namespace tamers2 {

namespace {

// Keeps bytes read from an instrument as page files, finds them again by name and loads them for a
// restore. save() writes one file and then prunes that instrument's folder, while list() rebuilds
// each Backup from its folder and file name alone, so fileNameOf, the pattern in parseName and
// this time format must change together. FreshReads is separate, in-memory state: read() adds
// bytes, written() drops what a write may have changed, and bytesOf() answers from what is left.
// Loading picks the page by file suffix.
constexpr char kTimeFormat[] = "yyyyMMdd-HHmmss-zzz";

bool covers(const AddressRange &outer, const AddressRange &inner)
{
    return outer.first <= inner.first && inner.last <= outer.last;
}

// Both ends are inclusive: 0..9 and 9..12 overlap in byte 9, 0..9 and 10..12 do not.
bool overlaps(const AddressRange &a, const AddressRange &b) { return a.first <= b.last && b.first <= a.last; }

QString fileNameOf(const QDateTime &time, const InstrumentPlace &place, quint8 versionCode, Page page)
{
    // The page must have a file format, since spec.file is dereferenced unchecked.
    const PageSpec &spec = SpecOf(page);
    return QStringLiteral("%1_n%2_v%3_%4.%5")
        .arg(time.toString(QLatin1String(kTimeFormat)))
        .arg(place.device)
        .arg(versionCode)
        .arg(QLatin1String(spec.toolName), QLatin1String(spec.file->suffix));
}

// The backup a file name of ours describes; none for any other name.
std::optional<Backup> parseName(const QString &folder, const QString &port, const QString &name)
{
    static const QRegularExpression pattern(
        QStringLiteral("^(\\d{8}-\\d{6}-\\d{3})_n(\\d{1,5})_v(\\d{1,3})_([a-z]+)\\.([a-z]+)$"));
    const QRegularExpressionMatch match = pattern.match(name);
    if (!match.hasMatch())
        return std::nullopt;
    const auto page = PageOfBackupSuffix(match.captured(5));
    // The suffix picks the page, and the page name in the file name must then agree with it.
    if (!page || match.captured(4) != QLatin1String(SpecOf(*page).toolName))
        return std::nullopt;
    const uint device = match.captured(2).toUInt();
    const uint code = match.captured(3).toUInt();
    const QDateTime time = QDateTime::fromString(match.captured(1), QLatin1String(kTimeFormat));
    // Five digits reach 99999 and three reach 999, so both are checked before narrowing; otherwise
    // 65541 would turn into device 5.
    if (device > 0xFFFF || code > 0xFF || !time.isValid())
        return std::nullopt;
    return Backup{time, {quint16(device), port}, quint8(code), *page, QDir(folder).filePath(name)};
}

// The port a folder of ours names; none for any other folder.
std::optional<QString> portOfFolder(const QString &folderName, quint16 &device)
{
    // The first underscore ends the number. Later ones belong to the port, since percent-encoding
    // leaves underscores as they are.
    const qsizetype cut = folderName.indexOf(QLatin1Char('_'));
    if (cut <= 0)
        return std::nullopt;
    bool ok = false;
    const uint number = folderName.left(cut).toUInt(&ok);
    if (!ok || number > 0xFFFF)
        return std::nullopt;
    device = quint16(number);
    return QUrl::fromPercentEncoding(folderName.mid(cut + 1).toLatin1());
}

} // namespace

void FreshReads::read(const InstrumentPlace &place, const AddressRange &range, const MemoryImage &image)
{
    // A read that covers an older one takes its place.
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(),
                       [&](const Entry &entry) { return entry.place == place && covers(range, entry.range); }),
        m_entries.end());
    // This QByteArray constructor copies the bytes, so later changes to the image do not reach the
    // entry.
    m_entries.push_back(
        {place, range, QByteArray(reinterpret_cast<const char *>(image.data()) + range.first, range.length())});
}

void FreshReads::written(const InstrumentPlace &place, const AddressRange &range)
{
    // One shared byte drops the whole entry: after a write into 50..59, a read of 0..99 no longer
    // counts at all.
    m_entries.erase(
        std::remove_if(m_entries.begin(), m_entries.end(),
                       [&](const Entry &entry) { return entry.place == place && overlaps(range, entry.range); }),
        m_entries.end());
}

std::optional<QByteArray> FreshReads::bytesOf(const InstrumentPlace &place, const AddressRange &range) const
{
    // Searched from the newest back, because an older read that only partly overlaps a later one
    // stays in the list.
    for (auto entry = m_entries.rbegin(); entry != m_entries.rend(); ++entry) {
        // One entry must cover the whole range; neighbouring entries are not joined. For an entry
        // starting at 100 and a range starting at 120, the copy begins at offset 20.
        if (entry->place == place && covers(entry->range, range))
            return entry->bytes.mid(range.first - entry->range.first, range.length());
    }
    return std::nullopt;
}

// For example, 1000 bytes take 12.6 s, given as 13.
int RangeReadSeconds(const AddressRange &range)
{
    // One byte per exchange: an 11-character request and its reply, 12.6 ms at 9600 bit/s.
    return int(std::ceil(range.length() * 0.0126));
}

// At least one backup is kept, even when `kept` is zero or negative, so pruning cannot empty the
// folder.
BackupFolder::BackupFolder(QString root, int kept)
    : m_root(root.isEmpty() ? QDir(ProgramDataFolder()).filePath(QStringLiteral("backups")) : std::move(root))
    , m_kept(std::max(kept, 1))
{
}

// The encoded port is inserted last: its own %2F would look like a place marker to a later arg().
QString BackupFolder::instrumentFolder(const InstrumentPlace &place) const
{
    // The port percent-encoded: a path or an address becomes one folder name
    // that every system takes, and the listing gets the port back whole.
    return QDir(m_root).filePath(
        QStringLiteral("%1_%2").arg(place.device).arg(QString::fromLatin1(QUrl::toPercentEncoding(place.port))));
}

std::optional<Backup> BackupFolder::save(const InstrumentPlace &place, quint8 versionCode, Page page,
                                         const QByteArray &bytes, const QDateTime &time, FileFailure *failure) const
{
    const QString folder = instrumentFolder(place);
    if (!QDir().mkpath(folder)) {
        if (failure) {
            *failure = FileFailure();
            failure->kind = FileFailureKind::NoPermission;
            failure->writing = true;
            failure->fileName = folder;
        }
        return std::nullopt;
    }
    // Two backups within one millisecond keep both.
    QDateTime at = time;
    // The time itself moves on, not just the name, so the Backup returned matches what list()
    // later parses from the file.
    QString file = QDir(folder).filePath(fileNameOf(at, place, versionCode, page));
    while (QFileInfo::exists(file)) {
        at = at.addMSecs(1);
        file = QDir(folder).filePath(fileNameOf(at, place, versionCode, page));
    }
    // Pruning comes after this, so a failed write costs no older backup.
    if (!SaveBytesToFile(bytes, file, failure))
        return std::nullopt;

    // The fixed-width time leads each name, so sorting by name puts the oldest first. Files with
    // other names are neither counted nor removed.
    QStringList names = QDir(folder).entryList(QDir::Files, QDir::Name);
    names.erase(std::remove_if(names.begin(), names.end(),
                               [&](const QString &name) { return !parseName(folder, place.port, name); }),
                names.end());
    // With 22 names and 20 kept, indexes 0 and 1 are removed.
    for (qsizetype i = 0; i + m_kept < names.size(); ++i)
        QFile::remove(QDir(folder).filePath(names.at(i)));
    return Backup{at, place, versionCode, page, file};
}

QList<Backup> BackupFolder::list(std::optional<quint16> device) const
{
    QList<Backup> backups;
    const QDir root(m_root);
    for (const QString &folderName : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        quint16 number = 0;
        const auto port = portOfFolder(folderName, number);
        if (!port || (device && number != *device))
            continue;
        const QString folder = root.filePath(folderName);
        for (const QString &name : QDir(folder).entryList(QDir::Files, QDir::Name)) {
            // A file whose name gives another instrument number than its folder is left out.
            if (auto backup = parseName(folder, *port, name); backup && backup->place.device == number)
                backups.append(*backup);
        }
    }
    // Folders are walked one by one, so the order by time across instruments is made here; equal
    // times keep the walking order.
    std::stable_sort(backups.begin(), backups.end(), [](const Backup &a, const Backup &b) { return a.time > b.time; });
    return backups;
}

std::optional<Page> PageOfBackupSuffix(const QString &suffix)
{
    for (const PageSpec &spec : PageSpecs()) {
        // Only a page that can be written and whose file is a slice of the image qualifies. The
        // comparison is case-sensitive.
        if (spec.writes() && spec.file && spec.file->imageSlice && suffix == QLatin1String(spec.file->suffix))
            return spec.page;
    }
    return std::nullopt;
}

bool LoadBackup(MemoryImage &image, const Backup &backup, FileFailure *failure)
{
    // The page must have a write range; the pages PageOfBackupSuffix returns do.
    const AddressRange range = SpecOf(backup.page).write->range;
    return LoadImagePart(image, backup.file, range.first, range.length(), failure);
}

std::optional<RestoreSource> LoadRestoreSource(const QString &file, FileFailure *failure)
{
    RestoreSource source;
    source.file = file;
    const QString suffix = QFileInfo(file).suffix();
    if (suffix == QLatin1String(kSnapshotSuffix)) {
        int loaded = 0;
        if (!LoadSnapshotFile(source.image, file, failure, &loaded))
            return std::nullopt;
        for (const PageSpec &spec : PageSpecs()) {
            // `last` is inclusive, so a page ending at address 499 needs at least 500 bytes
            // loaded; pages the snapshot holds only in part are not offered.
            if (spec.writes() && spec.write->range.last < loaded)
                source.pages.push_back(spec.page);
        }
        return source;
    }
    const auto page = PageOfBackupSuffix(suffix);
    if (!page) {
        if (failure)
            *failure = SuffixFailure(file, QLatin1String(kSnapshotSuffix));
        return std::nullopt;
    }
    // LoadBackup uses only the page and the file, so the other fields can stay blank.
    if (!LoadBackup(source.image, Backup{QDateTime(), {}, 0, *page, file}, failure))
        return std::nullopt;
    source.pages.push_back(*page);
    return source;
}

} // namespace tamers2
