// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSettings>

#include "model/DataFolder.h"
#include "model/ReceiptPreview.h"

#include "history/core/ServerAddress.h"
#include "link/NetworkAddress.h"

#include "ui/SettingsPlace.h"
#include "ui/WindowLanguage.h"

#include <algorithm>

namespace tamers2 {

namespace {

// These strings are the names on disk, so changing one makes values stored under the old name read
// as not remembered. The part before a slash becomes the section of the INI file.
const QString kPortKey = QStringLiteral("port");
const QString kDeviceKey = QStringLiteral("device");
const QString kNetworkPortsKey = QStringLiteral("networkPorts");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kPageKey = QStringLiteral("window/page");
const QString kFolderGroup = QStringLiteral("folders/");
const QString kAskEveryWriteKey = QStringLiteral("write/ask");
const QString kVerifyWritesKey = QStringLiteral("write/verify");
const QString kBackupsKeptKey = QStringLiteral("write/backupsKept");
const QString kMergeIntoHistoryKey = QStringLiteral("history/merge");
const QString kHistoryServerKey = QStringLiteral("history/server");
const QString kPaperWidthKey = QStringLiteral("receipt/paperWidth");
const QString kLanguageKey = QStringLiteral("window/language");
const QString kAutoReadKey = QStringLiteral("history/autoRead");
const QString kAutoReadMinutesKey = QStringLiteral("history/autoReadMinutes");

// The program writes a few hundred bytes; a file far larger is no file of its own.
constexpr qint64 kSettingsFileLimit = 64 * 1024;

// A serialised variant, wherever in a line (a list's item is built as one
// too). Qt builds such a value, reserving whatever counts it holds, so it
// must never see one.
const QByteArray kVariantMark = QByteArrayLiteral("@Variant(");

// The INI text without its lines that hold a serialised variant.
QByteArray WithoutVariants(const QByteArray &content)
{
    // The whole line goes, so its key then reads as absent. Each kept line gets its newline back,
    // and the empty piece after a final newline gets one too: "a\nb\n" comes out as "a\nb\n\n", a
    // blank line that means nothing in an INI file.
    QByteArray kept;
    for (const QByteArray &line : content.split('\n')) {
        if (!line.contains(kVariantMark))
            kept += line + '\n';
    }
    return kept;
}

// The suffix becomes part of a settings key, so a fixed list bounds which keys can arise. The
// match is case-sensitive: "PRN" is not known.
bool KnownFileKind(const QString &suffix)
{
    static const QStringList kinds{QStringLiteral("prn"), QStringLiteral("ind"), QStringLiteral("txt"),
                                   QStringLiteral("bin")};
    return kinds.contains(suffix);
}

// A whole number written by us, not a list or a text with more in it.
std::optional<qlonglong> WholeNumber(const QVariant &stored)
{
    // An INI file hands a number back as text, while other storage, or a value set in this run,
    // may give an integer type. A list such as 12, 13 is turned away here, before toString(). Text
    // with more in it, such as "12x", fails in toLongLong, whereas " 12 " gives 12.
    switch (stored.typeId()) {
    case QMetaType::QString:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        break;
    default:
        return std::nullopt;
    }
    bool ok = false;
    const qlonglong number = stored.toString().trimmed().toLongLong(&ok, 10);
    return ok ? std::optional<qlonglong>(number) : std::nullopt;
}

// A whole number within `range` (both ends included).
std::optional<int> NumberWithin(const QVariant &stored, std::pair<int, int> range)
{
    const auto number = WholeNumber(stored);
    // The range is checked on the 64-bit number, before the cast to int. Cast first, 4294967297
    // would become 1 and pass for a valid 1 in a range of 1 to 240.
    if (!number || *number < range.first || *number > range.second)
        return std::nullopt;
    return int(*number);
}

// A flag written by us: true or false, nothing else.
std::optional<bool> Flag(const QVariant &stored)
{
    // A flag set in this run may still be a bool, but one parsed from an INI file is text. The
    // text must match exactly, so "1", "yes" and "True" read as not remembered.
    if (stored.typeId() == QMetaType::Bool)
        return stored.toBool();
    if (stored.typeId() != QMetaType::QString)
        return std::nullopt;
    const QString text = stored.toString().trimmed();
    if (text == QLatin1String("true"))
        return true;
    if (text == QLatin1String("false"))
        return false;
    return std::nullopt;
}

} // namespace

StoredSettings::StoredSettings()
    : StoredSettings(SettingsFilePath())
{
}

StoredSettings::StoredSettings(const QString &iniFile)
{
    if (iniFile.isEmpty()) {
        // The registry: no file to look at first.
        m_settings = std::make_unique<QSettings>();
        m_readable = m_settings->status() == QSettings::NoError;
        return;
    }
    const QFileInfo info(iniFile);
    QByteArray content;
    // A file that does not exist yet is no failure: content stays empty and QSettings is opened on
    // the name, so a first run can create it. The early returns below leave m_settings null, which
    // turns both value() and setValue() into no-ops.
    if (info.exists()) {
        if (!info.isFile() || info.size() > kSettingsFileLimit)
            return;
        QFile file(iniFile);
        if (file.open(QIODevice::ReadOnly))
            content = file.read(kSettingsFileLimit);
    }
    QString readFrom = iniFile;
    if (content.contains(kVariantMark)) {
        const QByteArray clean = WithoutVariants(content);
        m_copy = std::make_unique<QTemporaryFile>();
        // QSettings opens the copy by name, so the bytes must have left this object's buffer
        // first. A short write or failed flush gives up the settings for this run, since a partial
        // copy could later replace the real file.
        if (!m_copy->open() || m_copy->write(clean) != clean.size() || !m_copy->flush())
            return;
        // Closing keeps the temporary file and its name; it is deleted with m_copy, which is
        // therefore a member that lives as long as m_settings needs it.
        m_copy->close();
        m_copyOf = iniFile;
        readFrom = m_copy->fileName();
    }
    m_settings = std::make_unique<QSettings>(readFrom, QSettings::IniFormat);
    m_readable = m_settings->status() == QSettings::NoError;
}

void StoredSettings::KeepQtSettingsInPortableFolder()
{
#ifndef Q_OS_WIN
    // setPath() affects QSettings objects made afterwards, not those that already exist, hence the
    // need to call this before any dialog.
    if (PortableFolder().isEmpty())
        return;
    // The native format is INI here, so its user files can be moved.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, ProgramDataFolder());
#endif
}

namespace {

// Where QSettings(QSettings::UserScope, "QtProject"), which Qt's file
// dialog writes through, keeps its group "FileDialog" below Software.
const QStringList kQtDialogPath{QStringLiteral("QtProject"), QStringLiteral("OrganizationDefaults"),
                                QStringLiteral("FileDialog")};

} // namespace

// Walks the group's path from the top and stops at the first level that is absent. With QtProject
// present but no OrganizationDefaults in it, m_firstMissing becomes
// "QtProject/OrganizationDefaults" and m_values stays empty.
StoredSettings::QtDialogRegistryGuard::Kept::Kept(QSettings &software)
{
    QString path;
    for (const QString &part : kQtDialogPath) {
        if (!path.isEmpty())
            software.beginGroup(path);
        // childGroups() lists just the direct children of the current group, so each level is
        // looked up from inside its parent.
        const bool there = software.childGroups().contains(part);
        if (!path.isEmpty())
            software.endGroup();
        path += (path.isEmpty() ? QString() : QStringLiteral("/")) + part;
        if (!there) {
            m_firstMissing = path;
            return;
        }
    }
    software.beginGroup(path);
    // allKeys() also returns keys of nested groups, as "sub/key", so the whole subtree is kept.
    for (const QString &key : software.allKeys())
        m_values.insert(key, software.value(key));
    software.endGroup();
}

void StoredSettings::QtDialogRegistryGuard::Kept::putBack(QSettings &software) const
{
    if (!m_firstMissing.isEmpty()) {
        software.remove(m_firstMissing);
    } else {
        const QString group = kQtDialogPath.join(QLatin1Char('/'));
        // The group is emptied before the old values return; setting them alone would leave behind
        // any key the dialog had added.
        software.remove(group);
        software.beginGroup(group);
        for (auto value = m_values.cbegin(); value != m_values.cend(); ++value)
            software.setValue(value.key(), value.value());
        software.endGroup();
    }
    software.sync();
}

StoredSettings::QtDialogRegistryGuard::QtDialogRegistryGuard()
{
#ifdef Q_OS_WIN
    if (PortableFolder().isEmpty())
        return;
    // The path in kQtDialogPath is relative to this root. The state is taken here in the
    // constructor, so the guard must exist before the dialog opens. Where nothing is taken, m_kept
    // stays empty and the destructor does nothing.
    m_software = std::make_unique<QSettings>(QStringLiteral("HKEY_CURRENT_USER\\Software"), QSettings::NativeFormat);
    m_kept.emplace(*m_software);
#endif
}

StoredSettings::QtDialogRegistryGuard::~QtDialogRegistryGuard()
{
    if (m_kept)
        m_kept->putBack(*m_software);
}

StoredSettings::~StoredSettings()
{
    // Without a copy, QSettings writes its own file. With a copy but nothing set, the original
    // stays as it was, including the lines left out of the copy.
    if (!m_copy || !m_changed || !m_settings)
        return;
    // The order matters: pending values must reach the copy, and QSettings must let go of it,
    // before it is read back.
    m_settings->sync();
    m_settings.reset();
    QFile copy(m_copy->fileName());
    QSaveFile target(m_copyOf);
    if (!copy.open(QIODevice::ReadOnly) || !target.open(QIODevice::WriteOnly))
        return;
    target.write(copy.read(kSettingsFileLimit));
    // QSaveFile replaces the original on commit, so a failed write leaves the old file in place.
    target.commit();
}

QVariant StoredSettings::value(const QString &key) const
{
    // The invalid QVariant returned here has none of the types the getters accept, so each of them
    // reports its value as not remembered.
    if (!m_settings || !m_readable)
        return {};
    return m_settings->value(key);
}

void StoredSettings::setValue(const QString &key, const QVariant &value)
{
    if (!m_settings)
        return;
    m_settings->setValue(key, value);
    // Tells the destructor that the copy, if there is one, has to be carried back to the original.
    m_changed = true;
}

QString StoredSettings::port() const
{
    const QVariant stored = value(kPortKey);
    // Text with an unquoted comma comes out of an INI file as a list; it is refused here, not
    // joined.
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

void StoredSettings::setPort(const QString &name) { setValue(kPortKey, name); }

QStringList StoredSettings::networkPorts() const
{
    const QVariant stored = value(kNetworkPortsKey);
    QStringList names;
    if (stored.typeId() == QMetaType::QStringList)
        names = stored.toStringList();
    else if (stored.typeId() == QMetaType::QString)
        names = QStringList{stored.toString()}; // an INI file keeps a list of one as a plain text
    QStringList ports;
    for (const QString &name : names) {
        // The first of equal names stays, which keeps the last-used-first order: a, b, a gives a,
        // b.
        if (ParseNetworkPort(name) && !ports.contains(name))
            ports << name;
    }
    return ports;
}

void StoredSettings::setNetworkPorts(const QStringList &names) { setValue(kNetworkPortsKey, names); }

std::optional<quint16> StoredSettings::deviceNumber() const
{
    const auto number = WholeNumber(value(kDeviceKey));
    // Checked before narrowing: 65536 cast to quint16 would turn into device 0.
    if (!number || *number < 0 || *number > 65535)
        return std::nullopt;
    return quint16(*number);
}

void StoredSettings::setDeviceNumber(quint16 number) { setValue(kDeviceKey, int(number)); }

QByteArray StoredSettings::windowGeometry() const
{
    const QVariant stored = value(kGeometryKey);
    return stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : QByteArray();
}

void StoredSettings::setWindowGeometry(const QByteArray &geometry) { setValue(kGeometryKey, geometry); }

std::optional<int> StoredSettings::page(int pageCount) const
{
    const auto index = WholeNumber(value(kPageKey));
    // The upper bound is the caller's present page count, so a stored 5 is refused when there are
    // 5 pages (0 to 4).
    if (!index || *index < 0 || *index >= pageCount)
        return std::nullopt;
    return int(*index);
}

void StoredSettings::setPage(int index) { setValue(kPageKey, index); }

std::optional<bool> StoredSettings::askEveryWrite() const { return Flag(value(kAskEveryWriteKey)); }

void StoredSettings::setAskEveryWrite(bool ask) { setValue(kAskEveryWriteKey, ask); }

std::optional<bool> StoredSettings::verifyWrites() const { return Flag(value(kVerifyWritesKey)); }

void StoredSettings::setVerifyWrites(bool verify) { setValue(kVerifyWritesKey, verify); }

std::optional<int> StoredSettings::backupsKept() const
{
    return NumberWithin(value(kBackupsKeptKey), kBackupsKeptRange);
}

void StoredSettings::setBackupsKept(int kept) { setValue(kBackupsKeptKey, kept); }

std::optional<bool> StoredSettings::mergeIntoHistory() const { return Flag(value(kMergeIntoHistoryKey)); }

void StoredSettings::setMergeIntoHistory(bool merge) { setValue(kMergeIntoHistoryKey, merge); }

std::optional<bool> StoredSettings::autoReadHistory() const { return Flag(value(kAutoReadKey)); }

void StoredSettings::setAutoReadHistory(bool on) { setValue(kAutoReadKey, on); }

std::optional<int> StoredSettings::autoReadMinutes() const
{
    return NumberWithin(value(kAutoReadMinutesKey), kAutoReadMinutesRange);
}

void StoredSettings::setAutoReadMinutes(int minutes) { setValue(kAutoReadMinutesKey, minutes); }

std::optional<ServerAddress> StoredSettings::historyServer() const
{
    const QVariant stored = value(kHistoryServerKey);
    if (stored.typeId() != QMetaType::QString || !IsServerAddressText(stored.toString()))
        return std::nullopt;
    // The parser's message is dropped: an address that does not parse simply counts as none set.
    QString error;
    return ParseServerAddress(stored.toString(), &error);
}

void StoredSettings::setHistoryServer(const std::optional<ServerAddress> &address)
{
    setValue(kHistoryServerKey, address ? ServerAddressText(*address) : QString());
}

std::optional<int> StoredSettings::paperWidth() const
{
    const auto width = WholeNumber(value(kPaperWidthKey));
    // Membership in the list is required, so a number between two listed widths is refused too.
    if (!width || std::find(kPaperWidths.cbegin(), kPaperWidths.cend(), *width) == kPaperWidths.cend())
        return std::nullopt;
    return int(*width);
}

void StoredSettings::setPaperWidth(int width) { setValue(kPaperWidthKey, width); }

std::optional<TextLanguage> StoredSettings::language() const
{
    const QVariant code = value(kLanguageKey);
    return code.typeId() == QMetaType::QString ? LanguageNamed(code.toString()) : std::nullopt;
}

void StoredSettings::setLanguage(std::optional<TextLanguage> language)
{
    setValue(kLanguageKey, language ? QVariant(LanguageCode(*language)) : QVariant(QString()));
}

QString StoredSettings::lastFolder(const QString &suffix) const
{
    if (!KnownFileKind(suffix))
        return {};
    const QVariant stored = value(kFolderGroup + suffix);
    if (stored.typeId() != QMetaType::QString)
        return {};
    const QString folder = stored.toString();
    // The folder is checked at each read and the stored value is left alone, so a folder on a
    // drive that is away for now is offered again once it returns.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void StoredSettings::setLastFolder(const QString &suffix, const QString &folder)
{
    // An unknown suffix is ignored without a word. cleanPath() stores one spelling: "a/b/../c/"
    // becomes "a/c".
    if (KnownFileKind(suffix))
        setValue(kFolderGroup + suffix, QDir::cleanPath(folder));
}

QString StoredSettings::StartPort(const QStringList &listed, const QString &remembered)
{
    if (!remembered.isEmpty() && listed.contains(remembered))
        return remembered;
    // value(0) yields an empty string for an empty list, where indexing would be out of range.
    return listed.value(0);
}

} // namespace tamers2
