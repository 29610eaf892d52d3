// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A history as an earlier version (schema version 2) left it after the
// demonstration instrument had been met on a second port: one instrument
// split in two holding the same records, written with that version's
// tables, so opening it runs the migration a user's file would.

#include <QDateTime>
#include <QLocale>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QVariant>

#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/MemoryMap.h"

#include "history/core/HistoryExport.h"
#include "history/core/MeasurementText.h"
#include "history/sql/HistorySchema.h"

#include "sim/Measurements.h"
#include "sim/SimInstrument.h"

#include <optional>

struct OldInstrument
{
    QString name;
    quint16 number = 0;
    QString port;
    QString versionText;
    qint64 lastSeen = 0;
    QVector<tamers2::ArchiveRecord> records; // oldest first
};

// Makes version 2's tables in `db` and stores the instruments, their records
// and each record's fields as that version did. An error text, or empty.
inline QString WriteVersion2History(QSqlDatabase db, tamers2::SqlDialect dialect,
                                    const QVector<OldInstrument> &instruments)
{
    using namespace tamers2;
    QSqlQuery query(db);
    for (int version = 1; version <= 2; ++version) {
        for (const QString &statement : MigrationStatements(version, dialect)) {
            if (!query.exec(statement))
                return query.lastError().text();
        }
    }
    qint64 read = 1700000000;
    for (const OldInstrument &one : instruments) {
        const auto descriptor = ReadArchiveDescriptor(sim::MakeDemoImage(), kArchiveAddress);
        query.prepare(QStringLiteral("INSERT INTO instrument (name, number, version_text, host, last_port, "
                                     "archive_codes, archive_slots, first_seen, last_seen) "
                                     "VALUES (?, ?, ?, 'lab-pc', ?, ?, ?, ?, ?) RETURNING id"));
        for (const QVariant &value :
             {QVariant(one.name), QVariant(int(one.number)), QVariant(one.versionText), QVariant(one.port),
              QVariant(descriptor->fieldCodes), QVariant(descriptor->recordCount), QVariant(one.lastSeen - 100),
              QVariant(one.lastSeen)})
            query.addBindValue(value);
        if (!query.exec() || !query.next())
            return query.lastError().text();
        const qint64 instrument = query.value(0).toLongLong();
        for (const ArchiveRecord &record : one.records) {
            const auto moment = RecordMoment(record);
            query.prepare(QStringLiteral("INSERT INTO record (instrument_id, field_codes, bytes, measured_at, "
                                         "first_read) VALUES (?, ?, ?, ?, ?) RETURNING id"));
            for (const QVariant &value :
                 {QVariant(instrument), QVariant(record.fieldCodes), QVariant(record.bytes),
                  moment ? QVariant(moment->toSecsSinceEpoch()) : QVariant(QMetaType(QMetaType::LongLong)),
                  QVariant(++read)})
                query.addBindValue(value);
            if (!query.exec() || !query.next())
                return query.lastError().text();
            const qint64 id = query.value(0).toLongLong();
            const QVector<RecordField> fields = DecodeRecord(record);
            for (int position = 0; position < fields.size(); ++position) {
                const RecordField &field = fields.at(position);
                query.prepare(QStringLiteral("INSERT INTO field (record_id, position, code, bytes, number, moment) "
                                             "VALUES (?, ?, ?, ?, ?, ?)"));
                for (const QVariant &value :
                     {QVariant(id), QVariant(position + 1), QVariant(int(quint8(field.code))), QVariant(field.bytes),
                      field.number ? QVariant(*field.number) : QVariant(QMetaType(QMetaType::Double)),
                      field.moment ? QVariant(field.moment->toSecsSinceEpoch())
                                   : QVariant(QMetaType(QMetaType::LongLong))})
                    query.addBindValue(value);
                if (!query.exec())
                    return query.lastError().text();
            }
        }
    }
    return QString();
}

// What that version made of it: "Цех 1" (the operator's name) on ttyUSB0
// with the 50 records of the demonstration archive; after 3 measurements,
// met on ttyUSB1, a second instrument with those 3 and, by a later archive
// read there, the 47 older ones the ring still held; the page's text of all instruments imported
// into the first, adding the 3 newer ones a second time as text. Beside
// them two that stay apart: another instrument numbered 0 with records of
// its own, and one numbered 5 holding the very same 50 records (a second
// demonstration instrument).
inline QVector<OldInstrument> SplitDemoInstrument()
{
    using namespace tamers2;
    tamers2::MemoryImage image = sim::MakeDemoImage();
    const QVector<ArchiveRecord> fifty = ReadArchiveRecords(image, kArchiveAddress);
    sim::TakeMeasurements(image, 3);
    const QVector<ArchiveRecord> now = ReadArchiveRecords(image, kArchiveAddress); // 47 of them, 3 new
    QVector<HistoryRow> newer;
    for (const ArchiveRecord &record : now.mid(47))
        newer << HistoryRow{0, QString(), 0, record, RecordMoment(record), QDateTime()};
    const QByteArray text = HistoryExportBytes(newer, HistoryFormat::Text, QLocale(QLocale::Russian));
    const auto asText = ReadMeasurementText(text, QStringLiteral("all.txt"));
    const QVector<ArchiveRecord> newerAsText = asText.table ? asText.table->records : QVector<ArchiveRecord>();
    tamers2::MemoryImage other = sim::MakeDemoImage();
    sim::TakeMeasurements(other, 200);
    return {
        {QStringLiteral("Цех 1"), 0, QStringLiteral("ttyUSB0"), QStringLiteral("M4.21"), 1700000100,
         fifty + newerAsText},
        {QStringLiteral("Прибор № 0 (ttyUSB1)"), 0, QStringLiteral("ttyUSB1"), QStringLiteral("M4.22"), 1700000300,
         now.mid(47) + now.mid(0, 47)},
        {QStringLiteral("Прибор № 0 (ttyUSB2)"), 0, QStringLiteral("ttyUSB2"), QStringLiteral("M4.21"), 1700000200,
         ReadArchiveRecords(other, kArchiveAddress)},
        {QStringLiteral("Прибор № 5 (ttyUSB0)"), 5, QStringLiteral("ttyUSB0"), QStringLiteral("M4.21"), 1700000200,
         fifty},
    };
}
