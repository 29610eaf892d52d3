// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/HistoryFile.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include "model/DataFolder.h"

#include "history/sql/SqlHistoryStore.h"

namespace tamers2 {

// Names the history file, replaces a damaged one and stamps the file so that a change can be
// noticed. StartNewHistory checks the file first and calls MoveHistoryAside only when it is
// Damaged; OpenSqlite then runs on the path this has freed.
QString DefaultHistoryFile() { return QDir(ProgramDataFolder()).filePath(QStringLiteral("history.sqlite")); }

bool MoveHistoryAside(const QString &file, QString *movedTo)
{
    movedTo->clear();
    const QString stamp = QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = file + QStringLiteral(".damaged-") + stamp;
    // The stamp counts whole seconds, so a second move within one second meets a name already
    // taken and becomes "<stamp>-2", then "-3".
    for (int n = 2; QFile::exists(target); ++n)
        target = file + QStringLiteral(".damaged-%1-%2").arg(stamp).arg(n);
    if (!QFile::rename(file, target))
        return false;
    // The log and the shared memory belong to the old file: they go with it.
    for (const QString &suffix : {QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        if (QFile::exists(file + suffix))
            QFile::rename(file + suffix, target + suffix);
    }
    *movedTo = target;
    return true;
}

NewHistory StartNewHistory(const QString &file)
{
    NewHistory result;
    result.found = SqlHistoryStore::CheckSqlite(file);
    // Any finding but Damaged, or a failed move, ends here with movedTo empty, so ok() is false.
    if (result.found != HistoryFailure::Damaged || !MoveHistoryAside(file, &result.movedTo))
        return result;
    SqlHistoryStore::OpenSqlite(file, &result.started);
    return result;
}

QString HistoryFileStamp(const QString &file)
{
    QString stamp;
    for (const QString &name : {file, file + QStringLiteral("-wal")}) {
        const QFileInfo info(name);
        // A missing file adds "-;", so a log that appears or goes also changes the stamp.
        stamp += info.exists() ? QStringLiteral("%1@%2;").arg(info.size()).arg(info.lastModified().toMSecsSinceEpoch())
                               : QStringLiteral("-;");
    }
    return stamp;
}

} // namespace tamers2
