// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt preview beside the receipt grid and the measurement chart:
// both follow the window's edits and reads.

#include <QChartView>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScatterSeries>
#include <QSettings>
#include <QStandardPaths>
#include <QToolTip>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Archive.h"
#include "model/MeasuredValue.h"
#include "model/MemoryMap.h"

#include "sim/SimInstrument.h"
#include "ui/ArchiveChartView.h"
#include "ui/ReceiptPreviewView.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"

#include "FormFixture.h"
#include "ScratchFolder.h"

using namespace tamers2;

namespace {

// Builds the main window's form in each test through FormFixture, acts on its widgets and reads
// back what the receipt preview and the archive chart hold. Edits in the print grid reach the
// preview at once, while archive data is first put into EEP1.Memory and shows only after
// ShowMeasurementTable() is called. Expected chart counts and parameter values come from the
// model's own functions, run over a table filled from the same demo image. The tests hand no form
// or file on to each other.
const QString kEnd = Text(TextId::PrintEndMark);

ReceiptPreviewView *previewOf(const FormFixture &f) { return f.control<ReceiptPreviewView>("PrintPreview"); }
ArchiveChartView *chartOf(const FormFixture &f) { return f.control<ArchiveChartView>("ChartLastMeas"); }

// The paper lines between the blank lines at the start and at the end.
QStringList printedLines(const ReceiptPreview &preview, int blankStart, int blankEnd)
{
    // The length is what remains after both margins: 6 lines with 3 blank at the start and 2 at
    // the end give mid(3, 1), one line. The lines cut off are not checked to be blank, so the
    // counts passed must match the window's settings.
    return preview.lines.mid(blankStart, preview.lines.size() - blankStart - blankEnd);
}

// The measurement table as the window shows the demo instrument's archive.
TableGrid DemoArchive()
{
    TableGrid archive(6, 5);
    ShowMeasurements(archive, sim::MakeDemoImage(), kArchiveAddress);
    return archive;
}

// A move of the mouse without a button, as the window system delivers it.
void moveMouse(QWidget *widget, const QPoint &at)
{
    // The position goes in twice, local to the widget and on the screen. sendEvent() delivers
    // before it returns and takes no ownership, so the event can live on the stack.
    QMouseEvent move(QEvent::MouseMove, at, widget->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

QString ValueOf(const ReceiptValues &values, TextId param)
{
    // The values stand in the same order as PrintParams(), so the name's index finds the value.
    // The parameter must be in that list: indexOf() gives -1 otherwise, which at() doesn't accept.
    return values.texts.at(int(PrintParams().indexOf(Text(param))));
}

} // namespace

// Qt Test calls the private slots one by one in the order they are declared, with initTestCase()
// before the others.
class TstPictures : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseTestSettings(); }

    void previewFollowsTheGridAndTheCounts()
    {
        FormFixture f;
        ReceiptPreviewView *view = previewOf(f);
        // The arguments are column, then row, both counted from 1: column 1 holds the text and
        // column 2 the parameter or the end mark. The space after the word is part of the text and
        // separates it from the value.
        f.setPrintCell(1, 1, QStringLiteral("Жир "));
        f.setPrintCell(2, 1, Text(TextId::PrintFat));
        f.setPrintCell(2, 2, kEnd);
        QCOMPARE(printedLines(view->preview(), 1, 1), QStringList{QStringLiteral("Жир 3,45")});
        QVERIFY(!f.control<QLabel>("lblPreviewExample")->isHidden());

        f.control<QSpinBox>("SpinEdit1")->setValue(3);
        f.control<QSpinBox>("SpinEdit2")->setValue(2);
        f.control<QSpinBox>("SpinEdit3")->setValue(2);
        // 3 blank lines, 1 printed and 2 blank make 6. Two copies don't repeat the lines; their
        // number appears only in the label.
        QCOMPARE(view->preview().lines, (QStringList{"", "", "", "Жир 3,45", "", ""}));
        QCOMPARE(f.control<QLabel>("lblPreviewCopies")->text(), QString::fromUtf8("× 2 копии"));

        // A row below the end mark prints nothing.
        f.setPrintCell(1, 3, QStringLiteral("не печатается"));
        QCOMPARE(printedLines(view->preview(), 3, 2), QStringList{QStringLiteral("Жир 3,45")});
    }

    // What the cell editor holds shows while it is typed, and goes when the
    // edit is cancelled.
    void previewFollowsTyping()
    {
        FormFixture f;
        ReceiptPreviewView *view = previewOf(f);
        f.setPrintCell(1, 1, QStringLiteral("Проба"));
        f.setPrintCell(2, 2, kEnd);
        QTableWidget *grid = f.gridPrint();
        grid->setCurrentCell(0, ReceiptCodec::kTextColumn);
        grid->edit(grid->currentIndex());
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        // The editor is found through the keyboard focus, so this stops the test before a null
        // pointer is used if the edit didn't open.
        QVERIFY(editor);
        // Qt opens a cell's line editor with its text selected, and typing would replace it. End
        // drops the selection and puts the cursor after the word.
        QTest::keyClick(editor, Qt::Key_End);
        QTest::keyClicks(editor, QStringLiteral(" 7"));
        QCOMPARE(printedLines(view->preview(), 1, 1), QStringList{QStringLiteral("Проба 7")});
        // The cell still holds the old text, so the preview's new line can only have come from the
        // open editor.
        QCOMPARE(f.printCell(1, 1), QStringLiteral("Проба"));

        QTest::keyClick(editor, Qt::Key_Escape);
        QTRY_COMPARE(printedLines(view->preview(), 1, 1), QStringList{QStringLiteral("Проба")});
    }

    // Rows printed wider than the paper carry a marker and a tooltip with
    // the line's length in the row-number cell; the width is remembered.
    void wideRowsAreMarkedAndTheWidthKept()
    {
        ScratchFolder folder;
        const QString settingsFile = folder.path("tamers2.conf");
        {
            // The block destroys the first form and its StoredSettings before the file is read
            // again below; the folder is declared outside and outlives both.
            FormFixture f;
            ReceiptPreviewView *view = previewOf(f);
            QCOMPARE(view->paperWidth(), 32);
            f.setPrintCell(1, 1, QString(40, QLatin1Char('w')));
            f.setPrintCell(1, 2, QString(30, QLatin1Char('n')));
            f.setPrintCell(2, 3, kEnd);
            // This pointer is used again after the width changes, so the window has to update the
            // item in place; a replaced item would leave it dangling.
            const QTableWidgetItem *number = f.gridPrint()->item(0, 0);
            QCOMPARE(number->text(), QStringLiteral("1"));
            QVERIFY(number->toolTip().contains(QLatin1String("40")));
            QVERIFY(!number->icon().isNull());
            QCOMPARE(f.gridPrint()->item(0, ReceiptCodec::kTextColumn)->toolTip(), number->toolTip());
            QVERIFY(f.gridPrint()->item(1, 0)->toolTip().isEmpty());
            // At 32 characters the row of 40 breaks into 32 and 8, while the row of 30 fits. At 48
            // the same 40 stay on one line.
            QCOMPARE(printedLines(view->preview(), 1, 1),
                     (QStringList{QString(32, QLatin1Char('w')), QString(8, QLatin1Char('w')),
                                  QString(30, QLatin1Char('n'))}));

            auto *widths = f.control<QComboBox>("cmbPaperWidth");
            const int wide = widths->findData(48);
            widths->setCurrentIndex(wide);
            // Qt emits activated() only when a user picks an entry, not for setCurrentIndex(), so
            // the test emits it itself.
            emit widths->activated(wide);
            QCOMPARE(view->paperWidth(), 48);
            QVERIFY(number->toolTip().isEmpty());
            QVERIFY(number->icon().isNull());
            QCOMPARE(printedLines(view->preview(), 1, 1).first(), QString(40, QLatin1Char('w')));
            StoredSettings settings(settingsFile);
            f.form->StoreSettings(settings);
        }
        FormFixture again;
        // A new form starts at 32, which proves that the 48 below comes from RestoreSettings().
        QCOMPARE(previewOf(again)->paperWidth(), 32);
        again.form->RestoreSettings(StoredSettings(settingsFile));
        QCOMPARE(previewOf(again)->paperWidth(), 48);
    }

    // Every read of the archive (and every opened snapshot) passes through
    // ShowMeasurementTable: the chart and the preview's values follow it.
    void chartAndValuesFollowARead()
    {
        FormFixture f;
        f.setPrintCell(2, 1, Text(TextId::PrintSomo));
        f.setPrintCell(2, 2, kEnd);
        ArchiveChartView *chart = chartOf(f);
        // A chart without data has no counts at all, not a single count of 0.
        QCOMPARE(chart->pointCounts(), QVector<int>{});

        f.form->EEP1.Memory = sim::MakeDemoImage();
        f.form->ShowMeasurementTable();
        const TableGrid archive = DemoArchive();
        const QString somo = ValueOf(ReceiptValuesFromArchive(archive), TextId::PrintSomo);
        QCOMPARE(printedLines(previewOf(f)->preview(), 1, 1), QStringList{somo});
        QVERIFY(f.control<QLabel>("lblPreviewExample")->isHidden());

        const QVector<ChartColumn> columns = ChartableColumns(archive);
        QVERIFY(columns.size() >= 2);
        QCOMPARE(chart->firstColumn(), columns.at(0).column);
        const int records = int(ChartSeries(archive, columns.at(0).column).size());
        QVERIFY(records > 1);
        QCOMPARE(chart->pointCounts(), QVector<int>{records});
        chart->chooseColumns(columns.at(0).column, columns.at(1).column);
        QCOMPARE(chart->pointCounts(), (QVector<int>{records, int(ChartSeries(archive, columns.at(1).column).size())}));

        // A second read with fewer records: the chart keeps the chosen columns.
        MemoryImage fewer = sim::MakeDemoImage();
        // The byte at kArchiveAddress says how many field codes follow it. With 5 codes, the
        // record count would be at kArchiveAddress + 6 and the newest one's index at + 7.
        const int counts = kArchiveAddress + 1 + fewer[kArchiveAddress]; // after the field codes
        fewer[counts] = 2;                                               // records
        fewer[counts + 1] = 1;                                           // the newest one's index
        f.form->EEP1.Memory = fewer;
        f.form->ShowMeasurementTable();
        QCOMPARE(chart->firstColumn(), columns.at(0).column);
        QCOMPARE(chart->secondColumn(), columns.at(1).column);
        QCOMPARE(chart->pointCounts(), (QVector<int>{2, 2}));

        // An empty archive: nothing to chart, and the example values again.
        f.form->EEP1.Memory = MemoryImage{};
        f.form->ShowMeasurementTable();
        QCOMPARE(chart->pointCounts(), QVector<int>{});
        QVERIFY(!f.control<QLabel>("lblPreviewExample")->isHidden());
    }

    void chartOrTableAndSavingTheChart()
    {
        ScratchFolder folder;
        FormFixture f;
        f.form->EEP1.Memory = sim::MakeDemoImage();
        f.form->ShowMeasurementTable();
        // isVisible() is true only when every parent is shown too, so the page must be in front
        // before the checks below.
        f.showPage("TabLastMeas");
        QWidget *table = f.gridLastMeas();
        // The measurements page's chart (the history page has one of its own).
        const auto part = [&f](const char *name) {
            return f.control("ChartLastMeas")->findChild<QWidget *>(QLatin1String(name));
        };
        QWidget *view = part("ChartView");
        QVERIFY(table->isVisible() && !view->isVisible());
        qobject_cast<QAbstractButton *>(part("btnShowChart"))->click();
        QVERIFY(!table->isVisible() && view->isVisible());

        // A point's date, time and value on hover.
        auto *chartView = qobject_cast<QChartView *>(view);
        // Mapping a point to a position needs a laid out chart, and the layout may come only once
        // events are processed.
        QTRY_VERIFY(chartView->chart()->plotArea().width() > 0);
        // The dots must be the chart's second series; with another order the cast gives null and
        // the next check fails.
        auto *dots = qobject_cast<QScatterSeries *>(chartView->chart()->series().at(1));
        QVERIFY(dots);
        const QPointF point = dots->points().at(dots->count() / 2);
        // The point goes from values to chart, then to scene, then to viewport coordinates, which
        // is why the move is sent to the viewport and not to the view.
        const QPoint at =
            chartView->mapFromScene(chartView->chart()->mapToScene(chartView->chart()->mapToPosition(point, dots)));
        moveMouse(chartView->viewport(), at);
        QTRY_VERIFY(QToolTip::isVisible());
        QVERIFY(QToolTip::text().endsWith(dots->name() + QStringLiteral(": ") + FormatMeasuredValue(point.y())));
        // It names the measurement by its number in the table.
        const QRegularExpressionMatch number =
            QRegularExpression(QStringLiteral("^") + Text(TextId::ChartMeasurementNumber).arg("(\\d+)") + "\n")
                .match(QToolTip::text());
        QVERIFY2(number.hasMatch(), qPrintable(QToolTip::text()));
        const int row = number.captured(1).toInt();
        QVERIFY(row >= 1 && row <= f.gridLastMeas()->rowCount());
        // Measurement numbers start at 1 and grid rows at 0, so number 7 is looked up in row 6.
        QCOMPARE(f.gridLastMeas()->item(row - 1, 0)->text(), number.captured(1));
        moveMouse(chartView->viewport(), QPoint(1, 1));
        // Qt hides a tooltip after a short delay, so this has to wait.
        QTRY_VERIFY(!QToolTip::isVisible());

        // One answer for each of the three clicks below. The last names a folder that doesn't
        // exist, so that save must fail.
        f.dialogs.fileAnswers << folder.path("chart.png") << folder.path("chart.svg")
                              << folder.path("absent/chart.png");
        for (int i = 0; i < 3; ++i)
            qobject_cast<QAbstractButton *>(part("btnSaveChart"))->click();
        // PNG files begin with these four bytes. The hex escape ends before P, which is not a hex
        // digit.
        QVERIFY(fileBytes(folder.path("chart.png")).startsWith("\x89PNG"));
        QVERIFY(fileBytes(folder.path("chart.svg")).contains("<svg"));
        // A saved chart says what, whose and when; the window's chart keeps its own title.
        const QString caption = chartOf(f)->caption();
        QVERIFY2(caption.startsWith(dots->name() + QStringLiteral(" — ")) && caption.contains(QStringLiteral("с "))
                     && caption.contains(QStringLiteral(" по ")),
                 qPrintable(caption));
        QVERIFY(fileBytes(folder.path("chart.svg")).contains(caption.toUtf8()));
        QCOMPARE(chartView->chart()->title(), QString());
        // The failed save came last, so the status line shows its error; the SVG's success is
        // looked up in the log.
        QVERIFY2(f.status().startsWith(Text(TextId::FileWriteError)), qPrintable(f.status()));
        QVERIFY(f.form->findChild<StatusLine *>()->log().join('\n').contains(
            Text(TextId::ChartSavedStatus).arg(QDir::toNativeSeparators(folder.path("chart.svg")))));
        // The exact list also proves that the failed save created neither a file nor the absent
        // folder.
        QCOMPARE(folder.entries(), (QStringList{"chart.png", "chart.svg"}));
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(f.dialogs.errors.first().startsWith(Text(TextId::FileWriteError)));
        QVERIFY(f.dialogs.errors.first().contains(QDir::toNativeSeparators(QStringLiteral("absent/chart.png"))));

        qobject_cast<QAbstractButton *>(part("btnShowTable"))->click();
        QVERIFY(table->isVisible() && !view->isVisible());
    }
};

// Supplies main() with a QApplication, which widgets need. The moc include after it is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TstPictures)
#include "tst_pictures.moc"
