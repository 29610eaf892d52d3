// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/PasswordFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace tamers2 {

namespace {

// Finds the files libpq reads for passwords and root certificates, checks the password file's mode
// and rewrites its lines. Both paths are settled by libpqFile: the environment variable when it is
// not empty, else the platform's usual place. WritePassword builds an escaped key from the
// address, compares it with the lineKey of each existing line, and replaces or appends its own
// line before the whole file is written anew.
QString libpqFile(const char *variable, const QString &windowsName, const QString &homeName)
{
    const QString named = qEnvironmentVariable(variable);
    if (!named.isEmpty())
        return QDir::toNativeSeparators(named);
#ifdef Q_OS_WIN
    Q_UNUSED(homeName)
    return QDir::toNativeSeparators(qEnvironmentVariable("APPDATA") + QStringLiteral("/postgresql/") + windowsName);
#else
    Q_UNUSED(windowsName)
    return QDir::homePath() + QLatin1Char('/') + homeName;
#endif
}

// A field of a password-file line as libpq reads it back.
QByteArray escaped(const QString &field)
{
    // Backslashes are doubled first; in the other order the one put before a colon would be
    // doubled too. The field a:b\c becomes a\:b\\c.
    QByteArray text = field.toUtf8();
    text.replace('\\', "\\\\");
    text.replace(':', "\\:");
    return text;
}

// The first four fields of a line, escapes kept: what tells whose line it is.
QByteArray lineKey(const QByteArray &line)
{
    int fields = 0;
    for (int k = 0; k < line.size(); ++k) {
        if (line.at(k) == '\\') {
            // Steps over the escaped character, so the colon in a\:b does not count as a
            // separator.
            ++k;
        } else if (line.at(k) == ':' && ++fields == 4) {
            return line.left(k);
        }
    }
    // Fewer than four separators: the empty key matches no address, whose key always holds three
    // colons.
    return QByteArray();
}

} // namespace

QString PasswordFilePath() { return libpqFile("PGPASSFILE", QStringLiteral("pgpass.conf"), QStringLiteral(".pgpass")); }

QString RootCertificatePath()
{
    return libpqFile("PGSSLROOTCERT", QStringLiteral("root.crt"), QStringLiteral(".postgresql/root.crt"));
}

bool PasswordFileIgnored()
{
#ifdef Q_OS_WIN
    return false;
#else
    const QFileInfo info(PasswordFilePath());
    if (!info.exists())
        return false;
    // One of these bits is enough: mode 0640 has ReadGroup set and counts as ignored.
    const QFile::Permissions others =
        QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther;
    return (info.permissions() & others) != 0;
#endif
}

bool WritePassword(const ServerAddress &address, const QString &password)
{
    if (password.contains(QLatin1Char('\n')) || password.contains(QLatin1Char('\r')))
        return false;
    auto field = [](const QString &value) { return value.isEmpty() ? QByteArray("*") : escaped(value); };
    const QByteArray key = (address.host.isEmpty() ? QByteArray("localhost") : escaped(address.host)) + ':'
                           + QByteArray::number(address.port) + ':' + field(address.database) + ':'
                           + field(address.user);
    const QString path = PasswordFilePath();
    QByteArray text;
    QFile old(path);
    if (old.exists()) {
        // A file that exists but cannot be read stops the write, since going on would drop its
        // other lines.
        if (!old.open(QIODevice::ReadOnly))
            return false;
        text = old.readAll();
        old.close();
    }
    QByteArrayList lines = text.split('\n');
    // The final line break leaves an empty last piece; kept, it would become a blank line before
    // an appended entry.
    if (!lines.isEmpty() && lines.constLast().isEmpty())
        lines.removeLast();
    const QByteArray ours = key + ':' + escaped(password);
    bool replaced = false;
    for (QByteArray &line : lines) {
        // The carriage return is dropped for the comparison only; lines that are kept still carry
        // theirs.
        const QByteArray bare = line.endsWith('\r') ? line.chopped(1) : line;
        if (!replaced && lineKey(bare) == key) {
            line = ours;
            replaced = true;
        }
    }
    if (!replaced)
        lines << ours;
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
        return false;
    file.write(lines.join('\n') + '\n');
    return file.commit();
}

} // namespace tamers2
