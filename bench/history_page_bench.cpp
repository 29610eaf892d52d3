// SPDX-License-Identifier: GPL-3.0-or-later
// The history page showing a month out of a large history: the window's own
// page, offscreen, from the choice of the period to a table and a chart
// ready to be drawn (the store's query, the table's model, the chart's
// series), then the first drawing of the page with the chart shown.
//
//   history_page_bench [RECORDS]   (default 1 000 000, one every 2 minutes)

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>

#include "history/sql/SqlHistoryStore.h"

#include "ui/TForm1.h"
#include "ui/pages/HistoryPage.h"

#include "ManyRecords.h"

#include <cstdio>
#include <cstdlib>

using namespace tamers2;

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000000;
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("history.sqlite"));

    QElapsedTimer clock;
    clock.start();
    {
        HistoryFailure failure = HistoryFailure::None;
        auto store = SqlHistoryStore::OpenSqlite(file, &failure);
        if (!store
            || !store
                    ->merge({0, QStringLiteral("SIM"), {}, {}},
                            ManyRecords(count, QDateTime(QDate(2022, 1, 1), QTime(0, 0), Qt::UTC), 2), std::nullopt)
                    .ok()) {
            std::fprintf(stderr, "history_page_bench: the history could not be filled\n");
            return 1;
        }
    }
    const qint64 fillMs = clock.elapsed();

    TForm1 form;
    static_cast<HistoryPage &>(form.PageOf(Page::History)).setHistoryFile(file);
    form.resize(1000, 600);
    form.show();
    auto *pages = form.findChild<QTabWidget *>(QStringLiteral("PageControl1"));
    pages->setCurrentWidget(form.findChild<QWidget *>(QStringLiteral("TabHistory")));
    auto *period = form.findChild<QComboBox *>(QStringLiteral("cmbHistoryPeriod"));
    auto *from = form.findChild<QDateEdit *>(QStringLiteral("dateHistoryFrom"));
    auto *to = form.findChild<QDateEdit *>(QStringLiteral("dateHistoryTo"));
    form.findChild<QAbstractButton *>(QStringLiteral("btnShowChart"))->click();
    // From–to with the month's end first: the page then shows nothing.
    period->setCurrentIndex(4);
    emit period->activated(4);
    from->setDate(QDate(2023, 4, 1));
    to->setDate(QDate(2023, 3, 31));
    QApplication::processEvents();

    clock.restart();
    from->setDate(QDate(2023, 3, 1));
    const qint64 shownMs = clock.elapsed();
    clock.restart();
    form.grab();
    const qint64 drawnMs = clock.elapsed();

    const int rows = form.findChild<QTableView *>(QStringLiteral("GridHistory"))->model()->rowCount();
    std::printf("history of %d records filled in %lld ms\n", count, qint64(fillMs));
    std::printf("a month (%d records): query, table and chart series in %lld ms (goal under 500 ms), "
                "first drawing with the chart %lld ms\n",
                rows, qint64(shownMs), qint64(drawnMs));
    std::printf("%s\n", qPrintable(form.findChild<QLabel *>(QStringLiteral("lblHistorySpan"))->text()));
    std::printf("page_month_ms=%lld page_draw_ms=%lld rows=%d\n", qint64(shownMs), qint64(drawnMs), rows);
    return rows > 0 ? 0 : 1;
}
