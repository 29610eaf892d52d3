// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/HistoryFailure.h"

#include <QDir>

#include "texts/Quoting.h"
#include "texts/Texts.h"

namespace tamers2 {

// Turns a history failure into words in three forms: a short fixed name, a text looked up by its
// TextId, and a full English sentence for the command line. The functions are independent of each
// other and keep no state; the latter two also put the file's path into their result. A new
// failure value needs a case in all three. Without one it falls through to the general database
// error after the switch, which also answers for values outside the enumeration.
const char *HistoryFailureName(HistoryFailure failure)
{
    switch (failure) {
    case HistoryFailure::None:
        return "none";
    case HistoryFailure::DriverMissing:
        return "database driver missing";
    case HistoryFailure::CannotCreate:
        return "cannot open or create";
    case HistoryFailure::Damaged:
        return "damaged";
    case HistoryFailure::Locked:
        return "locked";
    case HistoryFailure::DiskFull:
        return "disk full";
    case HistoryFailure::ReadOnly:
        return "read-only";
    case HistoryFailure::TooNew:
        return "written by a newer program";
    case HistoryFailure::Failed:
        return "database error";
    }
    return "database error";
}

QString HistoryFailureDetail(HistoryFailure failure, const QString &file)
{
    // The path is shown with the platform's separators: on Windows C:/data/h.db becomes
    // C:\data\h.db, elsewhere it stays as it is. Unlike in HistoryFailureSentence it is not quoted
    // here.
    const QString shown = QDir::toNativeSeparators(file);
    switch (failure) {
    // No failure gives an empty string, whereas HistoryFailureName answers "none".
    case HistoryFailure::None:
        return QString();
    // A missing driver concerns no particular file, so this text takes no path. The others need a
    // %1 marker in their text, or the path would not appear.
    case HistoryFailure::DriverMissing:
        return Text(TextId::HistoryDriverMissing);
    case HistoryFailure::CannotCreate:
        return Text(TextId::HistoryCannotCreate).arg(shown);
    case HistoryFailure::Damaged:
        return Text(TextId::HistoryDamaged).arg(shown);
    case HistoryFailure::Locked:
        return Text(TextId::HistoryLocked).arg(shown);
    case HistoryFailure::DiskFull:
        return Text(TextId::HistoryDiskFull).arg(shown);
    case HistoryFailure::ReadOnly:
        return Text(TextId::HistoryReadOnly).arg(shown);
    case HistoryFailure::TooNew:
        return Text(TextId::HistoryTooNew).arg(shown);
    case HistoryFailure::Failed:
        return Text(TextId::HistoryFailed).arg(shown);
    }
    return Text(TextId::HistoryFailed).arg(shown);
}

QString HistoryFailureSentence(HistoryFailure failure, const QString &file)
{
    // Separators are converted before quoting, so the quoted text holds the path as the platform
    // writes it. The path is filled in by a single arg call, so a %1 within a file name is not
    // replaced again.
    const QString shown = QuoteInput(QDir::toNativeSeparators(file));
    switch (failure) {
    case HistoryFailure::None:
        return QString();
    case HistoryFailure::DriverMissing:
        return QStringLiteral("the measurement history needs Qt's SQLite driver (Debian: libqt6sql6-sqlite)");
    case HistoryFailure::CannotCreate:
        return QStringLiteral("cannot open or create the history file %1: its folder is missing or not writable")
            .arg(shown);
    case HistoryFailure::Damaged:
        return QStringLiteral("the history file %1 is damaged; it was left as it is (history new starts a new "
                              "one and keeps the old one beside it)")
            .arg(shown);
    case HistoryFailure::Locked:
        return QStringLiteral("the history file %1 is held by another program; try again later").arg(shown);
    case HistoryFailure::DiskFull:
        return QStringLiteral("no room on the disk for the history file %1").arg(shown);
    case HistoryFailure::ReadOnly:
        return QStringLiteral("the history file %1 may only be read").arg(shown);
    case HistoryFailure::TooNew:
        return QStringLiteral("the history file %1 was written by a newer version of the program").arg(shown);
    case HistoryFailure::Failed:
        return QStringLiteral("the history file %1 failed").arg(shown);
    }
    return QStringLiteral("the history file %1 failed").arg(shown);
}

} // namespace tamers2
