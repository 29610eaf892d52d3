// SPDX-License-Identifier: GPL-3.0-or-later
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTemporaryDir>
#include <QTest>

#include "model/DeviceGates.h"

#include "history/HistoryMerge.h"
#include "history/HistoryReport.h"
#include "history/SqlHistoryStore.h"

#include "sim/SimInstrument.h"
#include "ui/ReportDialog.h"

#include "ScriptedDialogs.h"

using namespace tamers2;

namespace {

ReportDialog::Maker fromFile(const QString &file)
{
    return [file](ReportGrouping grouping, QString *why) {
        HistoryFailure failure = HistoryFailure::None;
        auto made = ReportOfHistoryFile(file, {}, grouping, &failure);
        if (!made)
            *why = HistoryFailureDetail(failure, file);
        return made;
    };
}

QString pdfText(const QString &file)
{
    QProcess reader;
    reader.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), file, QStringLiteral("-")});
    if (!reader.waitForFinished(30000) || reader.exitCode() != 0)
        return QStringLiteral("pdftotext failed (scripts/install-deps installs poppler-utils)");
    return QString::fromUtf8(reader.readAllStandardOutput());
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
            HistoryFailure failure = HistoryFailure::None;
            auto store = SqlHistoryStore::OpenSqlite(file, &failure);
            QVERIFY(store);
            const InstrumentSeen seen{0, QStringLiteral("ttyUSB0"), QStringLiteral("M4.21"), QStringLiteral("pc")};
            QVERIFY(MergeArchiveImage(*store, sim::MakeDemoImage(), PlanRead(4, Page::LastMeas).range, seen).ok());
            QVERIFY(store->setGroup(1, QStringLiteral("Ферма Заря"), false));
        }
        ScriptedDialogs dialogs;
        ReportDialog dialog(fromFile(file), QStringLiteral("вся история"), &dialogs, nullptr);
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
        dialog.showGrouping(ReportGrouping::Group);

        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        dialogs.fileAnswers << pdf;
        dialog.findChild<QPushButton *>(QStringLiteral("btnReportPdf"))->click();
        QVERIFY(dialogs.errors.isEmpty());
        const QString text = pdfText(pdf);
        QVERIFY2(text.contains(QStringLiteral("Отчёт за период")) && text.contains(QStringLiteral("Ферма Заря"))
                     && text.contains(QStringLiteral("Период: вся история")),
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
        ReportDialog dialog(fromFile(file), QStringLiteral("вся история"), &dialogs, nullptr);
        QVERIFY(!dialog.report());
        QCOMPARE(dialog.table()->rowCount(), 0);
        HistoryFailure failure = HistoryFailure::None;
        QVERIFY(!ReportOfHistoryFile(file, {}, ReportGrouping::Group, &failure));
        QVERIFY(failure != HistoryFailure::None);
        const auto labels = dialog.findChildren<QLabel *>();
        QVERIFY(std::any_of(labels.cbegin(), labels.cend(), [&file, failure](const QLabel *label) {
            return label->text() == HistoryFailureDetail(failure, file);
        }));
        dialog.findChild<QPushButton *>(QStringLiteral("btnReportPdf"))->click();
        QVERIFY(dialogs.filtersAsked.isEmpty());
    }
};

QTEST_MAIN(ReportDialogTest)
#include "tst_report_dialog.moc"
