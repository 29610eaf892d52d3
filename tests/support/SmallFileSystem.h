// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#ifndef _WIN32
#include <sys/mount.h>
#endif

// A real small file system for one test: a tmpfs of a few KiB mounted on a
// fresh folder, so that a save meets a full disk exactly as a user's would.
// Mounting needs root (CAP_SYS_ADMIN); without it, and on Windows, the test
// skips itself.
class SmallFileSystem
{
public:
    explicit SmallFileSystem(int kibibytes)
    {
        if (!m_folder.isValid())
            return;
#ifdef _WIN32
        Q_UNUSED(kibibytes);
        m_reason = QStringLiteral("no tmpfs on this system");
#else
        const QByteArray options = "size=" + QByteArray::number(kibibytes) + "k,mode=0777";
        if (::mount("tmpfs", QFile::encodeName(m_folder.path()).constData(), "tmpfs", MS_NOSUID | MS_NODEV,
                    options.constData())
            == 0)
            m_mounted = true;
        else
            m_reason = QString::fromLocal8Bit(std::strerror(errno));
#endif
    }
    ~SmallFileSystem()
    {
#ifndef _WIN32
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder.path()).constData(), MNT_DETACH);
#endif
    }
    SmallFileSystem(const SmallFileSystem &) = delete;
    SmallFileSystem &operator=(const SmallFileSystem &) = delete;

    bool mounted() const { return m_mounted; }
    // Why it could not be mounted.
    QString reason() const { return m_reason; }
    QString path(const QString &name) const { return m_folder.filePath(name); }
    QStringList entries() const
    {
        return QDir(m_folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }

    // Fills every free byte with a file of the given name; true when the file
    // system then refuses one byte more.
    bool fill(const QString &name) const
    {
        QFile filler(path(name));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
            return false;
        const QByteArray block(512, 'f');
        while (filler.write(block) == block.size()) {
        }
        while (filler.write("f", 1) == 1) {
        }
        return filler.error() != QFileDevice::NoError;
    }

private:
    QTemporaryDir m_folder;
    bool m_mounted = false;
    QString m_reason;
};
