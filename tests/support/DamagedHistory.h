// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QFile>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>

#include "model/DeviceGates.h"

#include "history/core/HistoryMerge.h"
#include "history/sql/SqlHistoryStore.h"

#include "sim/SimInstrument.h"

// Real SQLite files as an operator's disk may hold them: a history of this
// program, the same one with damaged pages, and another program's database.

// The demonstration archive's 50 records, read on port SIM of the computer
// "lab-pc", in a closed history (its log written back into the file).
inline bool MakeHistory(const QString &file)
{
    using namespace tamers2;
    HistoryFailure failure = HistoryFailure::None;
    auto store = SqlHistoryStore::OpenSqlite(file, &failure);
    if (!store)
        return false;
    const MemoryImage image = sim::MakeDemoImage();
    const AddressRange archive = PlanRead(4, Page::LastMeas).range;
    InstrumentSeen seen = SeenIn(image, archive, 0, QStringLiteral("SIM"));
    seen.host = QStringLiteral("lab-pc");
    return MergeArchiveImage(*store, image, archive, seen).added == 50;
}

// 40 runs of 8 random bytes, from a fixed seed, written at random places of
// the pages after the first (the file's header and its table of tables), as
// a failing disk or a stray write leaves them: SQLite still opens the file,
// and its own count of records may still be right.
inline bool DamagePages(const QString &file, quint32 seed)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadWrite))
        return false;
    QByteArray bytes = f.readAll();
    const int pageSize = (quint8(bytes.at(16)) << 8) | quint8(bytes.at(17));
    QRandomGenerator random(seed);
    for (int run = 0; run < 40; ++run) {
        const int at = random.bounded(pageSize, int(bytes.size()) - 8);
        for (int k = 0; k < 8; ++k)
            bytes[at + k] = char(random.bounded(256));
    }
    return f.seek(0) && f.write(bytes) == bytes.size();
}

// A database of another program: a table "notes" with a row, in SQLite's
// default rollback journal.
inline bool MakeForeignDatabase(const QString &file)
{
    bool made = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("foreign"));
        db.setDatabaseName(file);
        QSqlQuery query(db);
        made = db.open() && query.exec(QStringLiteral("CREATE TABLE notes (id INTEGER PRIMARY KEY, text TEXT)"))
               && query.exec(QStringLiteral("INSERT INTO notes (text) VALUES ('buy milk')"));
    }
    QSqlDatabase::removeDatabase(QStringLiteral("foreign"));
    return made;
}
