// SPDX-License-Identifier: GPL-3.0-or-later
// What the tests of the history on real SQLite files share: opening a
// history, the ways the instrument's records reach it, and plain looks at its
// file through a connection of their own.
#pragma once

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "texts/CodePages.h"
#include "texts/Quoting.h"
#include "texts/Texts.h"

#include "model/ArchiveFields.h"
#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/DeviceGates.h"
#include "model/ImageFiles.h"

#include "history/core/HistoryExport.h"
#include "history/core/HistoryImport.h"
#include "history/core/HistoryMerge.h"
#include "history/core/MeasurementText.h"
#include "history/server/HistoryFailureText.h"
#include "history/core/ServerAddress.h"
#include "history/sql/HistoryFile.h"
#include "history/sql/SqlHistoryStore.h"

#include "sim/DeviceRealEncoder.h"
#include "sim/Measurements.h"
#include "sim/SimInstrument.h"

#include "ArchiveSyncRun.h"
#include "DamagedHistory.h"
#include "ManyRecords.h"
#include "SmallFileSystem.h"
#include "SplitHistory.h"
#include "ToolRun.h"

#include <functional>
#include <thread>

#ifndef _WIN32
#include <sys/mount.h>
#include <sys/stat.h>
#endif

using namespace tamers2;

namespace {

constexpr int kSlots = 50; // the demonstration archive's ring
const AddressRange kArchiveRead = PlanRead(4, Page::LastMeas).range;

inline std::unique_ptr<SqlHistoryStore> open(const QString &file, HistoryFailure *failure = nullptr, int busyMs = 5000)
{
    HistoryFailure ignored = HistoryFailure::None;
    return SqlHistoryStore::OpenSqlite(file, failure ? failure : &ignored, SqlHistoryStore::Options{busyMs});
}

inline InstrumentSeen seenOn(const QString &port, quint16 number = 0)
{
    return {number, port, QStringLiteral("M4.21"), {}};
}

inline int recordCount(HistoryStore &store)
{
    const auto rows = store.rows({});
    return rows ? int(rows->size()) : -1;
}

// A plain look at the file: counts and integrity, through a connection of its own.
struct FileCheck
{
    int records = -1;
    int fields = -1;
    int duplicates = -1;
    QString integrity;
};

inline FileCheck check(const QString &file)
{
    FileCheck result;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("check"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            if (query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next())
                result.integrity = query.value(0).toString();
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM record")) && query.next())
                result.records = query.value(0).toInt();
            if (query.exec(QStringLiteral("SELECT COUNT(*) FROM field")) && query.next())
                result.fields = query.value(0).toInt();
            if (query.exec(QStringLiteral(
                    "SELECT COUNT(*) - COUNT(DISTINCT instrument_id || '/' || hex(field_codes) || '/' || "
                    "hex(bytes)) FROM record"))
                && query.next())
                result.duplicates = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("check"));
    return result;
}

// The ways the instrument's archive reaches the history.
enum class Reading { Sync, Snapshot, ArchiveRead, ImportBin, ImportText };

inline const char *nameOf(Reading how)
{
    switch (how) {
    case Reading::Sync:
        return "sync";
    case Reading::Snapshot:
        return "snapshot";
    case Reading::ArchiveRead:
        return "archive read";
    case Reading::ImportBin:
        return "import .bin";
    case Reading::ImportText:
        return "import .txt";
    }
    return "";
}

// The instrument as met on `port` (or, for an import, through a file named
// after it in `folder`), read into the history the way `how` says.
inline MergeResult readInto(HistoryStore &store, Reading how, const MemoryImage &instrument, const QString &port,
                            const QString &folder)
{
    const AddressRange whole{0, quint16(kImageSize - 1)};
    switch (how) {
    case Reading::Sync:
        return MergeResult{store.lastFailure(), sync(store, instrument, seenOn(port)).added, 0};
    case Reading::Snapshot:
        return MergeArchiveImage(store, instrument, whole, SeenIn(instrument, whole, 0, port));
    case Reading::ArchiveRead:
        return MergeArchiveImage(store, instrument, kArchiveRead, seenOn(port));
    case Reading::ImportBin: {
        const QString file = QDir(folder).filePath(port + QStringLiteral(".bin"));
        if (!SaveSnapshotFile(instrument, file, kImageSize))
            return MergeResult{HistoryFailure::Failed, 0, 0};
        return MergeImportedFile(store, ReadImportedFile(file, 0));
    }
    case Reading::ImportText: {
        QVector<HistoryRow> rows;
        for (const ArchiveRecord &record : ReadArchiveRecords(instrument, kArchiveAddress))
            rows << HistoryRow{0, QString(), 0, record, RecordMoment(record), QDateTime()};
        const QString file = QDir(folder).filePath(port + QStringLiteral(".txt"));
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly))
            return MergeResult{HistoryFailure::Failed, 0, 0};
        out.write(HistoryExportBytes(rows, HistoryFormat::Text, QLocale(QLocale::Russian)));
        out.close();
        return MergeImportedFile(store, ReadImportedFile(file, 0));
    }
    }
    return {};
}

// The measurements the history shows, each by its cells, and how often.
inline QHash<QString, int> shownCells(HistoryStore &store)
{
    QHash<QString, int> shown;
    const auto rows = store.rows({});
    for (const HistoryRow &row : rows ? *rows : QVector<HistoryRow>())
        ++shown[HistoryCells(row).join(QLatin1Char('\t'))];
    return shown;
}

} // namespace

namespace {

// Runs `use` on a connection of its own to `file`, closed afterwards.
inline bool onOwnConnection(const QString &file, const std::function<bool(QSqlQuery &)> &use)
{
    bool done = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("own"));
        db.setDatabaseName(file);
        if (db.open()) {
            QSqlQuery query(db);
            done = use(query);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("own"));
    return done;
}

inline bool runStatements(const QString &file, const QStringList &statements)
{
    return onOwnConnection(file, [&statements](QSqlQuery &query) {
        return std::all_of(statements.cbegin(), statements.cend(),
                           [&query](const QString &statement) { return query.exec(statement); });
    });
}

// What a reader without checks gets of a history file: the records as the
// history joins them, and whether the rows ended on an error.
struct PlainRead
{
    QStringList rows;
    bool failed = false;
};

inline PlainRead plainRead(const QString &file)
{
    PlainRead result;
    onOwnConnection(file, [&result](QSqlQuery &query) {
        if (query.exec(QStringLiteral("SELECT i.name, hex(r.bytes), r.measured_at FROM record r "
                                      "JOIN instrument i ON i.id = r.instrument_id ORDER BY r.id"))) {
            while (query.next())
                result.rows << query.value(0).toString() + QLatin1Char('/') + query.value(1).toString()
                                   + QLatin1Char('/') + query.value(2).toString();
        }
        result.failed = query.lastError().type() != QSqlError::NoError;
        return true;
    });
    return result;
}

inline SqlHistoryStore::Options access(SqlHistoryStore::Access access)
{
    SqlHistoryStore::Options options;
    options.access = access;
    return options;
}

// Every file beside `file` in its folder, the file itself left out: a
// journal, a log or a shared-memory file a command left behind.
inline QStringList besides(const QString &file)
{
    QStringList names = QFileInfo(file).dir().entryList(QDir::Files);
    names.removeAll(QFileInfo(file).fileName());
    return names;
}

} // namespace
