// The window's small parts: number field, snapshot name,
// receipt text check, gauge text, grid adapter, port selector, port error.

#include "GaugeText.h"
#include "NumberEdit.h"
#include "OemTextValidator.h"
#include "PortComboBox.h"
#include "PortOpenError.h"
#include "SnapshotName.h"
#include "TableStringGrid.h"
#include "Texts.h"

#include <QHeaderView>
#include <QTableWidget>
#include <QTest>

using namespace tamers2;

class TstUiParts : public QObject
{
    Q_OBJECT

private slots:
    void numberFieldTakesDigitsUpTo65535()
    {
        NumberEdit edit;
        edit.clear();
        QTest::keyClicks(&edit, "6a5-5.3 5");
        QCOMPARE(edit.text(), QStringLiteral("65535"));
        QCOMPARE(edit.value(), 65535);

        edit.setValue(6553);
        edit.end(false);
        QTest::keyClick(&edit, Qt::Key_6); // 65536 would pass the maximum
        QCOMPARE(edit.text(), QStringLiteral("6553"));
        QTest::keyClick(&edit, Qt::Key_5);
        QCOMPARE(edit.value(), 65535);
    }

    void numberFieldEscapeRestoresAndLeavingReformats()
    {
        NumberEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setValue(12);
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&edit, &in);
        edit.setText(QStringLiteral("999"));
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(edit.value(), 12);

        edit.setText(QStringLiteral("007"));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&edit, &out);
        QCOMPARE(edit.text(), QStringLiteral("7"));
        edit.clear();
        QCoreApplication::sendEvent(&edit, &out);
        QCOMPARE(edit.text(), QStringLiteral("0"));
    }

    void snapshotName_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        QTest::newRow("no leading zeros") << 7 << QDateTime(QDate(2024, 3, 5), QTime(9, 4)) << "7_2024-3-5_9-4";
        QTest::newRow("two digits") << 65535 << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << "65535_2023-12-31_23-59";
        QTest::newRow("midnight") << 0 << QDateTime(QDate(2025, 1, 1), QTime(0, 0)) << "0_2025-1-1_0-0";
    }
    void snapshotName()
    {
        QFETCH(int, number);
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        QCOMPARE(ProposedSnapshotName(number, now), name);
    }

    void receiptTextKeepsToPrintableCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("Cyrillic and Latin") << QStringLiteral("Жир, %  Fat") << true;
        QTest::newRow("box drawing of 866") << QStringLiteral("╔═╗") << true;
        QTest::newRow("euro sign") << QStringLiteral("цена 5 €") << false;
        QTest::newRow("Ukrainian і") << QStringLiteral("білок") << false;
        QTest::newRow("emoji") << QStringLiteral("ок 🙂") << false;
        QTest::newRow("empty") << QString() << true;
    }
    void receiptTextKeepsToPrintableCharacters()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        OemTextValidator validator;
        int position = 0;
        QCOMPARE(validator.validate(text, position) == QValidator::Acceptable, accepted);
        QCOMPARE(validator.validate(text, position) == QValidator::Invalid, !accepted);
    }

    void gaugeText_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        const QString left = Text(TextId::TimeLeft);
        QTest::newRow("start") << 0 << qint64(0) << "0%";
        QTest::newRow("quarter") << 25 << qint64(20000) << "25%  " + left + " 1:00";
        QTest::newRow("half, rounded up") << 50 << qint64(1500) << "50%  " + left + " 0:02";
        QTest::newRow("full") << 100 << qint64(90000) << "100%";
    }
    void gaugeText()
    {
        QFETCH(int, percent);
        QFETCH(qint64, elapsedMs);
        QFETCH(QString, text);
        QCOMPARE(GaugeText(percent, elapsedMs), text);
    }

    void gridKeepsTitlesAndCellsBeyondItsCounts()
    {
        QTableWidget table(2, 3);
        TableStringGrid grid(&table);
        QCOMPARE(grid.rowCount(), 3);
        grid.setCell(5, 0, QStringLiteral("Жир"));          // title beyond the columns
        grid.setCell(4, 7, QStringLiteral("12"));           // cell beyond both counts
        grid.setCell(1, 2, QStringLiteral("x"));
        QCOMPARE(grid.cell(5, 0), QStringLiteral("Жир"));
        QCOMPARE(grid.cell(4, 7), QStringLiteral("12"));
        QCOMPARE(table.item(1, 1)->text(), QStringLiteral("x"));

        grid.setColCount(6);
        grid.setRowCount(8);
        QCOMPARE(table.horizontalHeaderItem(5)->text(), QStringLiteral("Жир"));
        QCOMPARE(table.item(6, 4)->text(), QStringLiteral("12"));
        QCOMPARE(grid.cell(4, 7), QStringLiteral("12"));

        grid.setCell(0, 3, QStringLiteral("3"));
        QVERIFY(!(table.item(2, 0)->flags() & Qt::ItemIsEditable)); // the row-number column is fixed

        grid.setDefaultColWidth(40);
        QCOMPARE(grid.defaultColWidth(), 40);
        QCOMPARE(table.columnWidth(5), 40);
    }

    void portSelectorRefillKeepsTheChoice()
    {
        QString system = QStringLiteral("COM1,COM3");
        PortComboBox box;
        box.setPortSource([&system] { return system; });
        box.refill();
        QCOMPARE(box.currentText(), QStringLiteral("COM1"));
        box.setCurrentIndex(1);

        system = QStringLiteral("COM2,COM3");
        box.refill();
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.currentText(), QStringLiteral("COM3"));

        system = QStringLiteral("COM2");
        box.refill();
        QCOMPARE(box.currentText(), QStringLiteral("COM2")); // the chosen one left: the first entry

        box.addExtraPort(QStringLiteral("/dev/pts/9"), QStringLiteral("Имитатор"));
        QCOMPARE(box.currentText(), QStringLiteral("/dev/pts/9"));
        QCOMPARE(box.itemData(box.currentIndex(), Qt::ToolTipRole).toString(), QStringLiteral("Имитатор"));
        QCOMPARE(box.toolTip(), QStringLiteral("Имитатор"));
        system.clear();
        box.refill();
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.currentText(), QStringLiteral("/dev/pts/9"));
    }

    void portSelectorWithoutPortsSelectsNothing()
    {
        PortComboBox box;
        box.setPortSource([] { return QString(); });
        box.refill();
        QCOMPARE(box.count(), 0);
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.currentText(), QString());
    }

    void portErrorText_data()
    {
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("denied");
        QTest::addColumn<QStringList>("lines");
        const QString head = Text(TextId::PortOpenError);
        const QString hint = Text(TextId::PortPermissionHint);
        QTest::newRow("no reason") << QString() << false << QStringList{head};
        QTest::newRow("busy") << "Device or resource busy" << false << QStringList{head, "Device or resource busy"};
        QTest::newRow("denied") << "Permission denied" << true << QStringList{head, "Permission denied", hint};
    }
    void portErrorText()
    {
        QFETCH(QString, reason);
        QFETCH(bool, denied);
        QFETCH(QStringList, lines);
        QCOMPARE(PortOpenErrorText(reason, denied).split(QLatin1Char('\n')), lines);
        QVERIFY(Text(TextId::PortPermissionHint).contains(QStringLiteral("dialout")));
    }
};

QTEST_MAIN(TstUiParts)
#include "tst_ui_parts.moc"
