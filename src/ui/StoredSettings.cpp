// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/StoredSettings.h"

#include <QDir>
#include <QFileInfo>

namespace tamers2 {

namespace {

const QString kPortKey = QStringLiteral("port");
const QString kDeviceKey = QStringLiteral("device");
const QString kGeometryKey = QStringLiteral("window/geometry");
const QString kPageKey = QStringLiteral("window/page");
const QString kFolderGroup = QStringLiteral("folders/");
const QString kAskEveryWriteKey = QStringLiteral("write/ask");
const QString kVerifyWritesKey = QStringLiteral("write/verify");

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
    : m_settings(std::make_unique<QSettings>())
{
    m_readable = m_settings->status() == QSettings::NoError;
}

StoredSettings::StoredSettings(const QString &iniFile)
    : m_settings(std::make_unique<QSettings>(iniFile, QSettings::IniFormat))
{
    m_readable = m_settings->status() == QSettings::NoError;
}

StoredSettings::~StoredSettings() = default;

QVariant StoredSettings::value(const QString &key) const { return m_readable ? m_settings->value(key) : QVariant(); }

QString StoredSettings::port() const
{
    const QVariant stored = value(kPortKey);
    return stored.typeId() == QMetaType::QString ? stored.toString() : QString();
}

void StoredSettings::setPort(const QString &name) { m_settings->setValue(kPortKey, name); }

std::optional<quint16> StoredSettings::deviceNumber() const
{
    const auto number = WholeNumber(value(kDeviceKey));
    if (!number || *number < 0 || *number > 65535)
        return std::nullopt;
    return quint16(*number);
}

void StoredSettings::setDeviceNumber(quint16 number) { m_settings->setValue(kDeviceKey, int(number)); }

QByteArray StoredSettings::windowGeometry() const
{
    const QVariant stored = value(kGeometryKey);
    return stored.typeId() == QMetaType::QByteArray ? stored.toByteArray() : QByteArray();
}

void StoredSettings::setWindowGeometry(const QByteArray &geometry) { m_settings->setValue(kGeometryKey, geometry); }

std::optional<int> StoredSettings::page(int pageCount) const
{
    const auto index = WholeNumber(value(kPageKey));
    if (!index || *index < 0 || *index >= pageCount)
        return std::nullopt;
    return int(*index);
}

void StoredSettings::setPage(int index) { m_settings->setValue(kPageKey, index); }

std::optional<bool> StoredSettings::askEveryWrite() const { return Flag(value(kAskEveryWriteKey)); }

void StoredSettings::setAskEveryWrite(bool ask) { m_settings->setValue(kAskEveryWriteKey, ask); }

std::optional<bool> StoredSettings::verifyWrites() const { return Flag(value(kVerifyWritesKey)); }

void StoredSettings::setVerifyWrites(bool verify) { m_settings->setValue(kVerifyWritesKey, verify); }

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
        m_settings->setValue(kFolderGroup + suffix, QDir::cleanPath(folder));
}

QString StoredSettings::StartPort(const QStringList &listed, const QString &remembered)
{
    if (!remembered.isEmpty() && listed.contains(remembered))
        return remembered;
    return listed.value(0);
}

} // namespace tamers2
