// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

#include "model/ArchiveChart.h"
#include "model/ArchiveRecords.h"
#include "model/DeviceGates.h"

#include "history/core/HistoryMerge.h"
#include "history/server/HistoryFailureText.h"
#include "history/sql/HistoryReport.h"
#include "history/sql/SqlHistoryStore.h"

#include "sim/SimInstrument.h"
#include "ui/GridTableModel.h"
#include "ui/GroupsDialog.h"
#include "ui/HistoryGrid.h"
#include "ui/LimitsDialog.h"
#include "ui/ReportDialog.h"

#include "PdfText.h"
#include "ScriptedDialogs.h"

#include <cmath>
#include <limits>
#include <map>
#include <memory>

using namespace tamers2;

namespace {

ReportDialog::Maker fromFile(const QString &file)
{
    return [file](ReportGrouping grouping, QString *why) {
        HistoryFailure failure = HistoryFailure::None;
        auto made = ReportOfHistoryFile(file, {}, grouping, &failure);
        if (!made)
            *why = HistoryFailureDetail(failure, HistoryLocation::File(file));
        return made;
    };
}

// The demo history of one instrument in `file`, open; null when it failed.
std::unique_ptr<SqlHistoryStore> demoHistory(const QString &file)
{
    HistoryFailure failure = HistoryFailure::None;
    auto store = SqlHistoryStore::OpenSqlite(file, &failure);
    const InstrumentSeen seen{0, QStringLiteral("ttyUSB0"), QStringLiteral("M4.21"), QStringLiteral("pc")};
    if (store && !MergeArchiveImage(*store, sim::MakeDemoImage(), PlanRead(4, Page::LastMeas).range, seen).ok())
        store.reset();
    return store;
}

} // namespace

class ReportDialogTest : public QObject
{
    Q_OBJECT

private slots:
    // The demo history's 50 records in groups 1 to 5, group 1 named: the
    // table shows each group with its name and the totals last, a grouping
    // chosen makes it anew, and "Сохранить PDF…" writes the pages of what
    // is shown to the file chosen.
    void showsAndSavesTheReport()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        {
            const auto store = demoHistory(file);
            QVERIFY(store && store->setGroup(1, QStringLiteral("Ферма Заря"), false));
        }
        ScriptedDialogs dialogs;
        ReportDialog dialog(fromFile(file), QStringLiteral("вся история"), {}, &dialogs, nullptr);
        QVERIFY(dialog.report());
        const QStandardItemModel *table = dialog.table();
        QCOMPARE(table->rowCount(), 6);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Группа"));
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("1"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("Ферма Заря"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("10"));
        QCOMPARE(table->item(5, 0)->text(), QStringLiteral("Итого"));
        QCOMPARE(table->item(5, 2)->text(), QStringLiteral("50"));
        QCOMPARE(table->columnCount(), 3 + 4 * int(dialog.report()->quantities.size()));

        dialog.showGrouping(ReportGrouping::Instrument);
        QCOMPARE(table->rowCount(), 2);
        QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("Прибор"));
        // Numbers as the history table beside it writes them: in the
        // window's language (the files keep '.').
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        dialog.showGrouping(ReportGrouping::Group);
        const QString mean = table->item(5, 3)->text();
        QLocale::setDefault(before);
        QVERIFY2(mean.contains(QLatin1Char(',')) && !mean.contains(QLatin1Char('.')), qPrintable(mean));
        dialog.showGrouping(ReportGrouping::Group);

        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        dialogs.fileAnswers << pdf;
        dialog.findChild<QPushButton *>(QStringLiteral("btnReportPdf"))->click();
        QVERIFY(dialogs.errors.isEmpty());
#ifdef Q_OS_WIN
        // No PDF reader here: a PDF it is; the smoke run reads the tool's PDF with poppler.
        QFile written(pdf);
        QVERIFY(written.open(QIODevice::ReadOnly) && written.read(5) == "%PDF-");
        return;
#endif
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Отчёт за период")) && text.contains(QStringLiteral("Ферма Заря"))
                     && text.contains(QStringLiteral("Период: вся история")),
                 qPrintable(text));
    }

    void limitMarksAtTheirBounds_data()
    {
        QTest::addColumn<double>("lower"); // from the value shown; NaN: open
        QTest::addColumn<double>("upper");
        QTest::addColumn<QString>("note"); // empty: not marked
        const double open = std::numeric_limits<double>::quiet_NaN();
        QTest::newRow("on the lower bound") << 0.0 << open << QString();
        QTest::newRow("a hundredth below the lower bound") << 0.01 << open << QStringLiteral("не менее %1");
        QTest::newRow("shows the lower bound") << 0.004 << open << QString();
        QTest::newRow("on the upper bound") << open << 0.0 << QString();
        QTest::newRow("a hundredth above the upper bound") << open << -0.01 << QStringLiteral("не более %2");
        QTest::newRow("between both") << -1.0 << 1.0 << QString();
        QTest::newRow("above, both set") << -1.0 << -0.01 << QStringLiteral("не менее %1, не более %2");
    }
    // The history table marks a value outside a limit the lab set (colour
    // and tooltip) as the table shows the value: one on a bound, or that
    // shows the bound, is inside. Other columns and rows stay unmarked.
    void limitMarksAtTheirBounds()
    {
        QFETCH(double, lower);
        QFETCH(double, upper);
        QFETCH(QString, note);
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        const auto store = demoHistory(file);
        QVERIFY(store);
        HistoryFailure failure = HistoryFailure::None;
        HistoryGrid grid;
        grid.setRows(*store->rows({}), QLocale::c());
        GridTableModel model(grid);
        int column = 0;
        while (column < grid.colCount() && grid.cell(column, 0) != QStringLiteral("Плотность"))
            ++column;
        QVERIFY(column < grid.colCount());
        const int position = column - 1;
        const double value = grid.cell(column, 1).toDouble();
        QualityLimit limit{position, std::nullopt, std::nullopt};
        if (!std::isnan(lower))
            limit.lower = value + lower;
        if (!std::isnan(upper))
            limit.upper = value + upper;
        QVERIFY(store->setQualityLimits({limit}));
        grid.setLimits(*QualityLimitsOfHistoryFile(file, &failure));
        const QModelIndex cell = model.index(0, column);
        const QString fixed = QStringLiteral("%1");
        const QString expected =
            note.isEmpty()
                ? QString()
                : QStringLiteral("Вне предела: ")
                      + QString(note)
                            .replace(QStringLiteral("%1"), limit.lower ? QString::number(*limit.lower, 'f', 2) : fixed)
                            .replace(QStringLiteral("%2"), limit.upper ? QString::number(*limit.upper, 'f', 2) : fixed);
        QCOMPARE(model.data(cell, Qt::ToolTipRole).toString(), expected);
        QCOMPARE(model.data(cell, Qt::BackgroundRole).isValid(), !note.isEmpty());
        QVERIFY(!model.data(model.index(0, column - 1), Qt::BackgroundRole).isValid());
        QCOMPARE(model.data(cell, Qt::DisplayRole).toString(), grid.cell(column, 1));
    }

    // "Группы…": a row renamed, one emptied, one typed into the empty row
    // (a new empty row follows), one with no valid number, which keeps the
    // dialog open with OK; what the dialog gives becomes the groups in force, and only the changed ones are
    // written: a second time writes nothing.
    void groupsEditedAndKept()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        const auto store = demoHistory(file);
        QVERIFY(store);
        QVERIFY(store->setGroup(1, QStringLiteral("Ферма"), false));
        QVERIFY(store->setGroup(9, QStringLiteral("Контроль"), true));
        QVERIFY(store->setGroup(4, QStringLiteral("Маршрут 4"), false));
        GroupsDialog dialog(*store->groups(), nullptr);
        QTableWidget *table = dialog.table();
        QCOMPARE(table->rowCount(), 4);
        QCOMPARE(table->item(2, 0)->text(), QStringLiteral("9"));
        QCOMPARE(table->item(2, 2)->checkState(), Qt::Checked);
        table->item(0, 1)->setText(QStringLiteral("Ферма «Заря»"));
        table->item(2, 1)->setText(QString());
        table->item(2, 2)->setCheckState(Qt::Unchecked);
        table->item(3, 0)->setText(QStringLiteral("3"));
        QCOMPARE(table->rowCount(), 5);
        table->item(3, 1)->setText(QStringLiteral("Маршрут 3"));
        table->item(4, 0)->setText(QStringLiteral("300"));
        table->item(4, 1)->setText(QStringLiteral("никакой"));
        // OK with the named row numbered 300 keeps the dialog open, naming
        // the row, instead of dropping the name typed into it.
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.problem(), QStringLiteral("Строка 5: «300» — не номер группы (0–255)"));
        // The columns of the number and the tick are as wide as their titles.
        for (const int column : {0, 2})
            QVERIFY(table->horizontalHeader()->sectionSize(column)
                    >= table->horizontalHeader()->sectionSizeHint(column));
        const QVector<RecordGroup> wanted = dialog.groups();
        QCOMPARE(wanted.size(), 3);
        const qsizetype before = store->groupSettings()->size();
        QVERIFY(store->setGroups(wanted));
        const auto groups = store->groups();
        QCOMPARE(groups->size(), 3);
        QCOMPARE(groups->at(0).name, QStringLiteral("Ферма «Заря»"));
        QCOMPARE(groups->at(1).number, 3);
        QCOMPARE(groups->at(2).name, QStringLiteral("Маршрут 4"));
        QCOMPARE(store->groupSettings()->size(), before + 3); // 1 renamed, 3 added, 9 cleared
        QVERIFY(store->setGroups(wanted));
        QCOMPARE(store->groupSettings()->size(), before + 3);
    }

    // "Пределы…": one row per quantity of the table, the limits set shown
    // with the table's decimal sign; bounds typed with ',' or '.', a cell
    // emptied opens that side; a cell that is no number or a lower bound
    // above the upper keeps the dialog open, saying which quantity.
    void limitsEditedInTheDialog()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        const auto store = demoHistory(file);
        QVERIFY(store);
        HistoryGrid grid;
        grid.setRows(*store->rows({}), QLocale::c());
        QVector<ReportQuantity> shown;
        for (const ChartColumn &column : ChartableColumns(grid))
            shown << ReportQuantity{column.column - 1, column.title};
        const int density = *ReportQuantityColumn(QStringLiteral("Плотность"));
        const int fat = *ReportQuantityColumn(QStringLiteral("Жир"));
        QVERIFY(store->setQualityLimits({{fat, 2.8, std::nullopt}, {40, std::nullopt, 9.5}}));
        const auto limits = *store->qualityLimits();
        const QVector<ReportQuantity> quantities = LimitQuantities(shown, limits);
        // Under Russian regional settings, as the lab's computer has them.
        const QLocale before;
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        const auto restore = qScopeGuard([&before] { QLocale::setDefault(before); });
        // The table's columns and the limit of a column it does not show.
        QCOMPARE(quantities.size(), shown.size() + 1);
        QCOMPARE(quantities.constLast().column, 40);
        LimitsDialog dialog(quantities, limits, nullptr);
        QTableWidget *table = dialog.table();
        const auto rowOf = [&quantities](int column) {
            for (int row = 0; row < quantities.size(); ++row) {
                if (quantities.at(row).column == column)
                    return row;
            }
            return -1;
        };
        QCOMPARE(table->item(rowOf(fat), 0)->text(), QStringLiteral("Жир"));
        QCOMPARE(table->item(rowOf(fat), 1)->text(), QStringLiteral("2,8"));
        QCOMPARE(table->item(rowOf(40), 2)->text(), QStringLiteral("9,5"));

        const struct
        {
            const char *lower;
            const char *upper;
            const char *problem; // empty: accepted
        } cases[] = {
            {"1027,5", "", ""},
            {" 1027.5 ", "1033,0", ""},
            {"1\u00a0027,5", "", ""}, // as the regional settings write it
            {"1027,5", "много", "Плотность: «много» — не число"},
            {"1033", "1027", "Плотность: нижний предел больше верхнего"},
        };
        for (const auto &one : cases) {
            table->item(rowOf(density), 1)->setText(QString::fromUtf8(one.lower));
            table->item(rowOf(density), 2)->setText(QString::fromUtf8(one.upper));
            dialog.setResult(QDialog::Rejected);
            dialog.accept();
            QCOMPARE(dialog.problem(), QString::fromUtf8(one.problem));
            QCOMPARE(dialog.result(), *one.problem ? int(QDialog::Rejected) : int(QDialog::Accepted));
        }
        table->item(rowOf(density), 1)->setText(QStringLiteral("1027,5"));
        table->item(rowOf(density), 2)->setText(QString());
        table->item(rowOf(40), 2)->setText(QString());
        QString why;
        const auto given = dialog.limits(&why);
        QVERIFY(given);
        QCOMPARE(given->size(), 2);
        QCOMPARE(given->at(0).column, fat);
        QCOMPARE(given->at(1).column, density);
        QCOMPARE(given->at(1).lower, std::optional<double>(1027.5));
        QVERIFY(!given->at(1).upper);
    }

    // With a density limit the report counts each group's records below
    // it, as the test counts them in the records, and the PDF of what is
    // shown carries the page's chart with its gap.
    void reportCountsTheRecordsOutside()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("history.sqlite"));
        const auto store = demoHistory(file);
        QVERIFY(store);
        const int density = *ReportQuantityColumn(QStringLiteral("Плотность"));
        QVERIFY(store->setQualityLimits({{density, 1028.5, std::nullopt}}));
        const auto rows = *store->rows({});
        std::map<int, int> below; // by group
        for (const HistoryRow &row : rows) {
            const double value = DecodeRecord(row.record).at(density - 1).number.value_or(2000);
            if (QString::number(value, 'f', 2).toDouble() < 1028.5)
                ++below[*RecordGroupNumber(row.record)];
        }
        QVERIFY(!below.empty());
        HistoryGrid grid;
        grid.setRows(rows, QLocale::c());
        ReportChart chart;
        chart.lines.append({QStringLiteral("Плотность"), ChartSeries(grid, density + 1, QLocale::c())});
        chart.gaps.append({chart.lines.at(0).points.at(10).time, chart.lines.at(0).points.at(20).time});
        ScriptedDialogs dialogs;
        ReportDialog dialog(fromFile(file), QStringLiteral("вся история"), chart, &dialogs, nullptr);
        const QStandardItemModel *table = dialog.table();
        int column = 0;
        while (column < table->columnCount()
               && table->horizontalHeaderItem(column)->text() != QStringLiteral("Плотность\nВне пред."))
            ++column;
        QVERIFY(column < table->columnCount());
        int total = 0;
        for (int group = 1; group <= 5; ++group) {
            QCOMPARE(table->item(group - 1, column)->text(), QString::number(below[group]));
            total += below[group];
        }
        QCOMPARE(table->item(5, column)->text(), QString::number(total));
        // One such column: the other quantities have no limit.
        QCOMPARE(table->columnCount(), 3 + 4 * int(dialog.report()->quantities.size()) + 1);

        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        dialogs.fileAnswers << pdf;
        dialog.findChild<QPushButton *>(QStringLiteral("btnReportPdf"))->click();
        const QString text = PdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Пропуск в измерениях"))
                     && text.contains(QStringLiteral("Значения вне пределов качества")),
                 qPrintable(text));
    }

    // A file that is no history: the dialog says why, shows no table, and
    // offers no file to save.
    void saysWhyThereIsNoReport()
    {
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("notes.sqlite"));
        QFile notes(file);
        QVERIFY(notes.open(QIODevice::WriteOnly));
        notes.write(QByteArray(4096, 'x'));
        notes.close();
        ScriptedDialogs dialogs;
        ReportDialog dialog(fromFile(file), QStringLiteral("вся история"), {}, &dialogs, nullptr);
        QVERIFY(!dialog.report());
        QCOMPARE(dialog.table()->rowCount(), 0);
        HistoryFailure failure = HistoryFailure::None;
        QVERIFY(!ReportOfHistoryFile(file, {}, ReportGrouping::Group, &failure));
        QVERIFY(failure != HistoryFailure::None);
        const auto labels = dialog.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&file, failure](const QLabel *label) {
            return label->text() == HistoryFailureDetail(failure, HistoryLocation::File(file));
        }));
        dialog.findChild<QPushButton *>(QStringLiteral("btnReportPdf"))->click();
        QVERIFY(dialogs.filtersAsked.isEmpty());
    }
};

QTEST_MAIN(ReportDialogTest)
#include "tst_report_dialog.moc"
