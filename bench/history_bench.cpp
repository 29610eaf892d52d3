// SPDX-License-Identifier: GPL-3.0-or-later
// The measurement history: merging 1 000 000 records into a fresh history and
// reading a month of them back, through the program's store (Qt Sql), beside
// the same statements through SQLite's C interface in the same run. Then what
// the incremental read moves after one new measurement, against a whole
// archive read, in bytes and in time at 9600 bit/s.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include "model/ArchiveRecords.h"
#include "model/ArchiveSync.h"
#include "model/DeviceGates.h"

#include "history/server/HistoryFailureText.h"
#include "history/sql/HistorySchema.h"
#include "history/sql/SqlHistoryStore.h"

#include "sim/Measurements.h"
#include "sim/SimInstrument.h"

#include "ManyRecords.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <sqlite3.h>

using namespace tamers2;

namespace {

// Both merges have to report this many new rows, or the program stops before it prints any figure,
// so every generated record must be distinct to the schema.
constexpr int kRecords = 1000000;
// The span must reach past June 2023, the month read back below.
constexpr int kMinutesApart = 2; // about 3.8 years of measurements
// One byte read costs 11 characters of 11 bits: 121 bits, or about 12.6 ms at 9600 bit/s. A read
// of 100 bytes thus counts as about 1.26 s.
constexpr double kReadStepMs = (9 + 2) * 11 * 1000.0 / 9600.0;

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "history_bench: %s\n", qPrintable(what));
    std::exit(1);
}

QVector<ArchiveRecord> makeRecords()
{
    return ManyRecords(kRecords, QDateTime(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC), kMinutesApart);
}

// The same work through SQLite's C interface: schema, pragmas, one
// transaction, the same statements and values.
class RawHistory
{
public:
    // Leaves a fresh database with its tables made and no transaction open, ready for merge(). A
    // failure at any step ends the program, so a constructed object has a usable connection.
    explicit RawHistory(const QString &file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE,
                            nullptr)
            != SQLITE_OK)
            die(QStringLiteral("sqlite3_open_v2 failed"));
        sqlite3_busy_timeout(m_db, 5000);
        exec("PRAGMA journal_mode=WAL");
        exec("PRAGMA foreign_keys=ON");
        exec("PRAGMA synchronous=NORMAL");
        exec("BEGIN IMMEDIATE");
        // The tables come from the program's own migration, so the SQL written out in merge() and
        // month() must follow any change of its column names.
        for (const QString &statement : MigrationStatements(1, SqlDialect::Sqlite))
            exec(statement.toUtf8());
        exec("COMMIT");
    }
    // sqlite3_close refuses while prepared statements are left, which is why merge() and month()
    // finalize theirs.
    ~RawHistory() { sqlite3_close(m_db); }

    void exec(const QByteArray &sql)
    {
        char *error = nullptr;
        if (sqlite3_exec(m_db, sql.constData(), nullptr, nullptr, &error) != SQLITE_OK)
            die(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(error)));
    }
    // The caller owns the statement and has to finalize it.
    sqlite3_stmt *prepare(const char *sql)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(m_db)));
        return statement;
    }

    // Returns how many records were new. It inserts its instrument row unconditionally, so it is
    // meant for one call on a fresh file; all the rows go in under a single transaction, which
    // spares a commit for each record.
    int merge(const QVector<ArchiveRecord> &records)
    {
        exec("BEGIN IMMEDIATE");
        exec("INSERT INTO instrument (name, number, version_text, host, last_port, first_seen, last_seen) "
             "VALUES ('bench', 0, 'M4.21', 'host', 'SIM', 0, 0)");
        // Read before the record inserts, since each of them moves the last rowid on.
        const sqlite3_int64 instrument = sqlite3_last_insert_rowid(m_db);
        // RETURNING gives a row only when the insert happened; a duplicate gives none. The last
        // rowid could not tell the two apart, as a skipped insert leaves it unchanged.
        sqlite3_stmt *record =
            prepare("INSERT INTO record (instrument_id, field_codes, bytes, measured_at, first_read) "
                    "VALUES (?, ?, ?, ?, ?) ON CONFLICT DO NOTHING RETURNING id");
        sqlite3_stmt *field = prepare("INSERT INTO field (record_id, position, code, bytes, number, moment) "
                                      "VALUES (?, ?, ?, ?, ?, ?)");
        const sqlite3_int64 now = QDateTime::currentSecsSinceEpoch();
        int added = 0;
        for (const ArchiveRecord &one : records) {
            sqlite3_bind_int64(record, 1, instrument);
            sqlite3_bind_blob(record, 2, one.fieldCodes.constData(), int(one.fieldCodes.size()), SQLITE_TRANSIENT);
            sqlite3_bind_blob(record, 3, one.bytes.constData(), int(one.bytes.size()), SQLITE_TRANSIENT);
            // A record without a readable moment is still kept, with NULL as its time; month()
            // then never returns it, because NULL meets neither bound.
            const auto moment = RecordMoment(one);
            if (moment)
                sqlite3_bind_int64(record, 4, moment->toSecsSinceEpoch());
            else
                sqlite3_bind_null(record, 4);
            sqlite3_bind_int64(record, 5, now);
            const int step = sqlite3_step(record);
            // No row means nothing was inserted: the record gets no fields and is not counted, and
            // the total checked in main comes out short.
            if (step != SQLITE_ROW) {
                sqlite3_reset(record);
                continue;
            }
            // The column can be read only while the statement stands on its row, so the id is
            // taken before the next step and the reset.
            const sqlite3_int64 id = sqlite3_column_int64(record, 0);
            sqlite3_step(record);
            sqlite3_reset(record);
            ++added;
            const QVector<RecordField> fields = DecodeRecord(one);
            for (int position = 0; position < fields.size(); ++position) {
                const RecordField &decoded = fields.at(position);
                sqlite3_bind_int64(field, 1, id);
                // Positions are stored from 1, though the vector counts from 0.
                sqlite3_bind_int(field, 2, position + 1);
                // Stored as an unsigned number: the code 'F' becomes 70.
                sqlite3_bind_int(field, 3, quint8(decoded.code));
                sqlite3_bind_blob(field, 4, decoded.bytes.constData(), int(decoded.bytes.size()), SQLITE_TRANSIENT);
                // Bindings outlast sqlite3_reset, so a missing number or moment must be bound as
                // NULL; otherwise the field would carry the value of an earlier one.
                if (decoded.number)
                    sqlite3_bind_double(field, 5, *decoded.number);
                else
                    sqlite3_bind_null(field, 5);
                if (decoded.moment)
                    sqlite3_bind_int64(field, 6, decoded.moment->toSecsSinceEpoch());
                else
                    sqlite3_bind_null(field, 6);
                if (sqlite3_step(field) != SQLITE_DONE)
                    die(QString::fromUtf8(sqlite3_errmsg(m_db)));
                sqlite3_reset(field);
            }
        }
        sqlite3_finalize(record);
        sqlite3_finalize(field);
        exec("COMMIT");
        return added;
    }

    // The range is half open: a record at exactly `from` is included, one at exactly `to` belongs
    // to the next month. Rows come in the order of their ids.
    QVector<HistoryRow> month(const QDateTime &from, const QDateTime &to)
    {
        sqlite3_stmt *query =
            prepare("SELECT r.instrument_id, i.name, i.number, r.field_codes, r.bytes, r.measured_at, r.first_read "
                    "FROM record r JOIN instrument i ON i.id = r.instrument_id WHERE 1 = 1 AND r.measured_at >= ? "
                    "AND r.measured_at < ? ORDER BY r.id");
        sqlite3_bind_int64(query, 1, from.toSecsSinceEpoch());
        sqlite3_bind_int64(query, 2, to.toSecsSinceEpoch());
        QVector<HistoryRow> rows;
        while (sqlite3_step(query) == SQLITE_ROW) {
            HistoryRow row;
            row.instrumentId = sqlite3_column_int64(query, 0);
            row.instrumentName = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(query, 1)));
            row.instrumentNumber = quint16(sqlite3_column_int(query, 2));
            // The blob's memory lasts only until the next step, so QByteArray copies it; the
            // explicit length keeps zero bytes inside the record.
            row.record.fieldCodes =
                QByteArray(static_cast<const char *>(sqlite3_column_blob(query, 3)), sqlite3_column_bytes(query, 3));
            row.record.bytes =
                QByteArray(static_cast<const char *>(sqlite3_column_blob(query, 4)), sqlite3_column_bytes(query, 4));
            // Without this test a NULL would be read as 0 and show up as 1970-01-01.
            if (sqlite3_column_type(query, 5) != SQLITE_NULL)
                row.measuredAt = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(query, 5), Qt::UTC);
            row.firstRead = QDateTime::fromSecsSinceEpoch(sqlite3_column_int64(query, 6), Qt::UTC);
            rows << row;
        }
        sqlite3_finalize(query);
        return rows;
    }

private:
    sqlite3 *m_db = nullptr;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    if (!dir.isValid())
        die(QStringLiteral("no temporary folder"));
    // Made before either clock starts and handed to both sides, so generating them counts in
    // neither figure.
    const QVector<ArchiveRecord> records = makeRecords();
    // June 2023, 30 days: at one record every 2 minutes that is 720 a day, 21600 in all.
    const QDateTime from(QDate(2023, 6, 1), QTime(0, 0), Qt::UTC);
    const QDateTime to(QDate(2023, 7, 1), QTime(0, 0), Qt::UTC);

    // Wall time, and the process's processor time beside it: on a machine
    // busy with other work the first moves with the load, the second less.
    QElapsedTimer timer;
    auto cpuMs = []() { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; };
    HistoryFailure failure = HistoryFailure::None;
    double cpu = cpuMs();
    timer.start();
    // Opening the file is within the merge time, just as the RawHistory constructor is within the
    // other side's.
    auto store = SqlHistoryStore::OpenSqlite(dir.filePath(QStringLiteral("qt.sqlite")), &failure);
    if (!store)
        die(HistoryFailureSentence(failure, HistoryLocation::File(dir.filePath(QStringLiteral("qt.sqlite")))));
    const MergeResult merged = store->merge({0, QStringLiteral("SIM"), QStringLiteral("M4.21"), QStringLiteral("host")},
                                            records, ArchiveShape{"BDTFFFFFF", 50});
    const double qtMergeMs = timer.nsecsElapsed() / 1e6;
    const double qtMergeCpu = cpuMs() - cpu;
    if (!merged.ok() || merged.added != kRecords)
        die(QStringLiteral("the store's merge failed"));
    HistoryFilter month;
    month.from = from;
    month.to = to;
    timer.restart();
    const auto qtRows = store->rows(month);
    const double qtQueryMs = timer.nsecsElapsed() / 1e6;

    cpu = cpuMs();
    timer.restart();
    RawHistory raw(dir.filePath(QStringLiteral("raw.sqlite")));
    const int rawAdded = raw.merge(records);
    const double rawMergeMs = timer.nsecsElapsed() / 1e6;
    const double rawMergeCpu = cpuMs() - cpu;
    timer.restart();
    const QVector<HistoryRow> rawRows = raw.month(from, to);
    const double rawQueryMs = timer.nsecsElapsed() / 1e6;
    // Compares the counts only, not the contents; qtRows is tested first because a failed query
    // leaves nothing to take a size from.
    if (rawAdded != kRecords || !qtRows || qtRows->size() != rawRows.size())
        die(QStringLiteral("the two histories differ"));

    std::printf("merge of %d records: store %.0f ms, C interface %.0f ms, ratio %.2f (processor time %.0f ms "
                "against %.0f ms, ratio %.2f)\n",
                kRecords, qtMergeMs, rawMergeMs, qtMergeMs / rawMergeMs, qtMergeCpu, rawMergeCpu,
                qtMergeCpu / rawMergeCpu);
    std::printf("a month (%lld records): store %.1f ms, C interface %.1f ms, ratio %.2f\n",
                static_cast<long long>(rawRows.size()), qtQueryMs, rawQueryMs, qtQueryMs / rawQueryMs);

    // The incremental read after one new measurement, against a whole archive read.
    const AddressRange archive = PlanRead(4, Page::LastMeas).range;
    MemoryImage instrument = sim::MakeDemoImage();
    const auto descriptor = ReadArchiveDescriptor(instrument, kArchiveAddress);
    // Taken before the new measurement, so `held` stands for a history that lacks just what
    // TakeMeasurements adds next.
    QVector<ArchiveRecord> held = ReadArchiveRecords(instrument, kArchiveAddress);
    sim::TakeMeasurements(instrument, 1);
    // The plan asks this function whether a record is already in the history.
    ArchiveSyncPlan plan(archive, ArchiveShape{descriptor->fieldCodes, descriptor->recordCount},
                         [&held](const ArchiveRecord &record) { return held.contains(record); });
    MemoryImage image{};
    // Each step names a range, the loop copies it in place of a line transfer, and received() lets
    // the plan look at it before next() is asked again. `image` starts as zeros and gains only the
    // planned ranges, so the plan cannot draw on bytes it did not ask for. `last` is inclusive,
    // hence the + 1: a range 10..12 copies 3 bytes.
    for (auto step = plan.next(); !step.done; step = plan.next()) {
        std::copy(instrument.begin() + step.range.first, instrument.begin() + step.range.last + 1,
                  image.begin() + step.range.first);
        plan.received(image);
    }
    const int syncBytes = plan.bytesPlanned();
    const int wholeBytes = archive.length();
    std::printf("sync after 1 new measurement: %d bytes (%.1f s at 9600 bit/s), %d new; whole archive %d bytes "
                "(%.1f s): %.1f %%\n",
                syncBytes, syncBytes * kReadStepMs / 1000, int(plan.newRecords().size()), wholeBytes,
                wholeBytes * kReadStepMs / 1000, 100.0 * syncBytes / wholeBytes);
    // The same ratios once more as key=value pairs on one line, easy for a script to pick out; a
    // ratio above 1 means the store took longer than the C interface.
    std::printf("merge_ratio=%.2f merge_cpu_ratio=%.2f query_ratio=%.2f sync_share_pct=%.1f\n", qtMergeMs / rawMergeMs,
                qtMergeCpu / rawMergeCpu, qtQueryMs / rawQueryMs, 100.0 * syncBytes / wholeBytes);
    return 0;
}
