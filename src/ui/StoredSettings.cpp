// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StoredSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "history/ServerAddress.h"
#include "link/NetworkAddress.h"

#include "ui/SettingsPlace.h"

namespace tamers2 {

namespace {

const QString kPortKey = QStringLiteral("port");
const QString kDeviceKey = QStringLiteral("device");
const QString kNetworkPortsKey = QStringLiteral("networkPorts");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kPageKey = QStringLiteral("window/page");
const QString kFolderGroup = QStringLiteral("folders/");
const QString kAskEveryWriteKey = QStringLiteral("write/ask");
const QString kVerifyWritesKey = QStringLiteral("write/verify");
const QString kMergeIntoHistoryKey = QStringLiteral("history/merge");
const QString kHistoryServerKey = QStringLiteral("history/server");
const QString kAutoReadKey = QStringLiteral("history/autoRead");
const QString kAutoReadMinutesKey = QStringLiteral("history/autoReadMinutes");

// The program writes a few hundred bytes; a file far larger is no file of its own.
constexpr qint64 kSettingsFileLimit = 64 * 1024;

// The keys (group/key) of the INI lines whose value is a serialised variant.
// Qt builds such a value when it is asked for, reserving whatever counts it
// holds, so they are found in the text first.
QSet<QString> VariantKeys(const QByteArray &content)
{
    QSet<QString> keys;
    QString group;
    for (QByteArray line : content.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[') && line.endsWith(']')) {
            group = QString::fromUtf8(QByteArray::fromPercentEncoding(line.mid(1, line.size() - 2)));
            if (group == QLatin1String("General"))
                group.clear();
            continue;
        }
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0)
            continue;
        QByteArray text = line.mid(equals + 1).trimmed();
        if (text.startsWith('"'))
            text = text.mid(1);
        if (!text.startsWith("@Variant("))
            continue;
        const QString key = QString::fromUtf8(QByteArray::fromPercentEncoding(line.left(equals).trimmed()));
        keys.insert(group.isEmpty() ? key : group + QLatin1Char('/') + key);
    }
    return keys;
}

bool KnownFileKind(const QString &suffix)
{
    static const QStringList kinds{QStringLiteral("prn"), QStringLiteral("ind"), QStringLiteral("txt"),
                                   QStringLiteral("bin")};
    return kinds.contains(suffix);
}

// A whole number written by us, not a list or a text with more in it.
std::optional<qlonglong> WholeNumber(const QVariant &stored)
{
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

// A flag written by us: true or false, nothing else.
std::optional<bool> Flag(const QVariant &stored)
{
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
    if (info.exists()) {
        if (!info.isFile() || info.size() > kSettingsFileLimit)
            return;
        QFile file(iniFile);
        if (file.open(QIODevice::ReadOnly))
            m_variantKeys = VariantKeys(file.read(kSettingsFileLimit));
    }
    m_settings = std::make_unique<QSettings>(iniFile, QSettings::IniFormat);
    m_readable = m_settings->status() == QSettings::NoError;
}

StoredSettings::~StoredSettings() = default;

QVariant StoredSettings::value(const QString &key) const
{
    if (!m_settings || !m_readable || m_variantKeys.contains(key))
        return {};
    return m_settings->value(key);
}

void StoredSettings::setValue(const QString &key, const QVariant &value)
{
    if (!m_settings)
        return;
    m_settings->setValue(key, value);
    m_variantKeys.remove(key);
}

QString StoredSettings::port() const
{
    const QVariant stored = value(kPortKey);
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
        if (ParseNetworkPort(name) && !ports.contains(name))
            ports << name;
    }
    return ports;
}

void StoredSettings::setNetworkPorts(const QStringList &names) { setValue(kNetworkPortsKey, names); }

std::optional<quint16> StoredSettings::deviceNumber() const
{
    const auto number = WholeNumber(value(kDeviceKey));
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
    if (!index || *index < 0 || *index >= pageCount)
        return std::nullopt;
    return int(*index);
}

void StoredSettings::setPage(int index) { setValue(kPageKey, index); }

std::optional<bool> StoredSettings::askEveryWrite() const { return Flag(value(kAskEveryWriteKey)); }

void StoredSettings::setAskEveryWrite(bool ask) { m_settings->setValue(kAskEveryWriteKey, ask); }

std::optional<bool> StoredSettings::verifyWrites() const { return Flag(value(kVerifyWritesKey)); }

void StoredSettings::setVerifyWrites(bool verify) { m_settings->setValue(kVerifyWritesKey, verify); }

std::optional<bool> StoredSettings::mergeIntoHistory() const { return Flag(value(kMergeIntoHistoryKey)); }

void StoredSettings::setMergeIntoHistory(bool merge) { m_settings->setValue(kMergeIntoHistoryKey, merge); }

std::optional<bool> StoredSettings::autoReadHistory() const { return Flag(value(kAutoReadKey)); }

void StoredSettings::setAutoReadHistory(bool on) { m_settings->setValue(kAutoReadKey, on); }

std::optional<int> StoredSettings::autoReadMinutes() const
{
    const auto minutes = WholeNumber(value(kAutoReadMinutesKey));
    if (!minutes || *minutes < kAutoReadMinutesRange.first || *minutes > kAutoReadMinutesRange.second)
        return std::nullopt;
    return int(*minutes);
}

void StoredSettings::setAutoReadMinutes(int minutes) { m_settings->setValue(kAutoReadMinutesKey, minutes); }

std::optional<ServerAddress> StoredSettings::historyServer() const
{
    const QVariant stored = value(kHistoryServerKey);
    if (stored.typeId() != QMetaType::QString || !IsServerAddressText(stored.toString()))
        return std::nullopt;
    QString error;
    return ParseServerAddress(stored.toString(), &error);
}

void StoredSettings::setHistoryServer(const std::optional<ServerAddress> &address)
{
    setValue(kHistoryServerKey, address ? ServerAddressText(*address) : QString());
}

QString StoredSettings::lastFolder(const QString &suffix) const
{
    if (!KnownFileKind(suffix))
        return {};
    const QVariant stored = value(kFolderGroup + suffix);
    if (stored.typeId() != QMetaType::QString)
        return {};
    const QString folder = stored.toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void StoredSettings::setLastFolder(const QString &suffix, const QString &folder)
{
    if (KnownFileKind(suffix))
        setValue(kFolderGroup + suffix, QDir::cleanPath(folder));
}

QString StoredSettings::StartPort(const QStringList &listed, const QString &remembered)
{
    if (!remembered.isEmpty() && listed.contains(remembered))
        return remembered;
    return listed.value(0);
}

} // namespace tamers2
