// SPDX-License-Identifier: GPL-3.0-or-later
// The period report: a month's report by group and by day over a history of
// 1 000 000 records, through the program (HistoryReport on the store, Qt
// Sql) beside the very same aggregate statements and values run through
// SQLite's C interface on the same file in the same run.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include "history/core/PeriodReport.h"
#include "history/server/HistoryFailureText.h"
#include "history/sql/HistoryReport.h"
#include "history/sql/SqlHistoryStore.h"

#include "ManyRecords.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <sqlite3.h>

using namespace tamers2;

namespace {

constexpr int kMinutesApart = 2; // about 3.8 years of measurements for a million
constexpr int kRounds = 7;       // the best of them is taken, after one round to warm the cache

[[noreturn]] void die(const QString &what)
{
    std::fprintf(stderr, "report_bench: %s\n", qPrintable(what));
    std::exit(1);
}

// The statements through SQLite's C interface: prepared, bound, every row
// stepped through and its columns read, as a plain program would.
class RawReport
{
public:
    explicit RawReport(const QString &file)
    {
        if (sqlite3_open_v2(QFile::encodeName(file).constData(), &m_db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
            die(QStringLiteral("sqlite3_open_v2 failed"));
    }
    ~RawReport() { sqlite3_close(m_db); }

    // Rows of the statement, each column read as the program reads it.
    int run(const QString &sql, const QVariantList &values)
    {
        sqlite3_stmt *statement = nullptr;
        if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK)
            die(QString::fromUtf8(sqlite3_errmsg(m_db)));
        for (int k = 0; k < values.size(); ++k)
            sqlite3_bind_int64(statement, k + 1, values.at(k).toLongLong());
        int rows = 0;
        double sink = 0;
        while (sqlite3_step(statement) == SQLITE_ROW) {
            ++rows;
            for (int column = 0; column < sqlite3_column_count(statement); ++column)
                sink += sqlite3_column_double(statement, column);
        }
        m_sink += sink;
        sqlite3_finalize(statement);
        return rows;
    }
    double sink() const { return m_sink; }

private:
    sqlite3 *m_db = nullptr;
    double m_sink = 0;
};

double bestMs(const std::function<void()> &job)
{
    job();
    double best = 1e300;
    for (int round = 0; round < kRounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        job();
        best = std::min(best, timer.nsecsElapsed() / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int records = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 1000000;
    QTemporaryDir dir;
    if (!dir.isValid() || records <= 0)
        die(QStringLiteral("no temporary folder, or no records to make"));
    const QString file = dir.filePath(QStringLiteral("history.sqlite"));
    const QDateTime start(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC);
    HistoryFailure failure = HistoryFailure::None;
    auto store = SqlHistoryStore::OpenSqlite(file, &failure);
    if (!store)
        die(HistoryFailureSentence(failure, HistoryLocation::File(file)));
    QElapsedTimer fill;
    fill.start();
    if (!store
             ->merge({0, QStringLiteral("SIM"), QStringLiteral("M4.21"), QStringLiteral("host")},
                     ManyRecords(records, start, kMinutesApart), ArchiveShape{"BDTFFFFFF", 50})
             .ok())
        die(QStringLiteral("the store's merge failed"));
    std::printf("history of %d records made in %.1f s\n", records, fill.nsecsElapsed() / 1e9);

    // The month before the last: inside the history whatever its size.
    const QDateTime last = start.addSecs(qint64(records - 1) * kMinutesApart * 60);
    const QDate month = last.date().addMonths(-1);
    HistoryFilter filter;
    filter.from = QDateTime(QDate(month.year(), month.month(), 1), QTime(0, 0), Qt::UTC);
    filter.to = filter.from->addMonths(1);
    RawReport raw(file);
    HistoryReport report(*store);
    QString figures;
    for (const auto &[name, grouping] :
         {std::pair<const char *, ReportGrouping>{"group", ReportGrouping::Group}, {"day", ReportGrouping::Day}}) {
        std::optional<PeriodReport> made;
        const double programMs = bestMs([&]() {
            made = report.report(filter, grouping);
            if (!made)
                die(HistoryFailureSentence(report.lastFailure(), HistoryLocation::File(file)));
        });
        int rawRows = 0;
        const double rawMs = bestMs([&]() {
            QVariantList values;
            const QString counts = HistoryReportCountSql(grouping, filter, values);
            rawRows = raw.run(counts, values);
            values.clear();
            const QString sums = HistoryReportValuesSql(grouping, filter, values);
            rawRows += raw.run(sums, values);
        });
        if (made->totals.count == 0 || made->groups.size() > rawRows)
            die(QStringLiteral("the report found no records"));
        std::printf("a month's report by %s (%lld records, %lld groups): program %.1f ms, C interface %.1f ms, "
                    "ratio %.2f\n",
                    name, static_cast<long long>(made->totals.count), static_cast<long long>(made->groups.size()),
                    programMs, rawMs, programMs / rawMs);
        figures += QStringLiteral("%1_ratio=%2 ").arg(QLatin1String(name)).arg(programMs / rawMs, 0, 'f', 2);
        figures += QStringLiteral("%1_ms=%2 ").arg(QLatin1String(name)).arg(programMs, 0, 'f', 1);
    }
    std::printf("%s\n", qPrintable(figures.trimmed()));
    return raw.sink() == -1 ? 1 : 0; // keeps the C side's reads from being optimised away
}
