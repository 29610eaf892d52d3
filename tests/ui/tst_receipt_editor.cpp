// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt grid as an operator edits it: typing a row as long as they
// like, rows below the end mark, whole-row commands, the paper ruler.

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTimer>

#include "texts/Texts.h"

#include "model/MemoryMap.h"
#include "model/Pages.h"

#include "ui/ReceiptPreviewView.h"
#include "ui/ReceiptTextDelegate.h"
#include "ui/StoredSettings.h"

#include "FormFixture.h"
#include "ScratchFolder.h"
#include "print/ReceiptPages.h"

using namespace tamers2;

namespace {

// The grid's cell editor, opened on a cell as F2 opens it.
QLineEdit *OpenEditor(FormFixture &f, int col, int row)
{
    QTableWidget *grid = f.gridPrint();
    grid->setFocus();
    grid->setCurrentCell(row - 1, col);
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    return editor && editor->parentWidget() == grid->viewport() ? editor : nullptr;
}

// Key by key, as a person types; QTest::keyClicks knows Latin-1 only.
void TypeKeys(QWidget *widget, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

void ChoosePaperWidth(FormFixture &f, int width)
{
    auto *widths = f.control<QComboBox>("cmbPaperWidth");
    const int index = widths->findData(width);
    widths->setCurrentIndex(index);
    emit widths->activated(index);
}

// The rows a saved template file holds, as a window that opens it shows them.
QStringList SavedRows(FormFixture &f, const QString &path, int rows)
{
    f.dialogs.fileAnswers << path;
    f.button("btnSave")->click();
    if (!f.dialogs.errors.isEmpty())
        return {f.dialogs.errors.join('|')};
    MemoryImage image{};
    const QByteArray bytes = fileBytes(path);
    std::copy(bytes.begin(), bytes.end(), image.begin() + kReceiptFirst);
    ReceiptPage page;
    ShowReceipt(image, page);
    QStringList shown;
    for (int row = 1; row <= rows; ++row)
        shown << page.grid.cell(ReceiptCodec::kTextColumn, row) + '|' + page.grid.cell(ReceiptCodec::kParamColumn, row);
    return shown;
}

// The grid's rows 1..n as "text|parameter", "|E" for the end mark.
QStringList GridRows(const FormFixture &f, int rows)
{
    QStringList shown;
    for (int row = 1; row <= rows; ++row) {
        const QString param = f.printCell(ReceiptCodec::kParamColumn, row);
        shown << f.printCell(ReceiptCodec::kTextColumn, row) + '|'
                     + (param == Text(TextId::PrintEndMark) ? QStringLiteral("E") : param);
    }
    return shown;
}

void SetGridRows(const FormFixture &f, const QStringList &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const QStringList parts = rows.at(i).split('|');
        f.setPrintCell(ReceiptCodec::kTextColumn, i + 1, parts.at(0));
        f.setPrintCell(ReceiptCodec::kParamColumn, i + 1,
                       parts.value(1) == QLatin1String("E") ? Text(TextId::PrintEndMark) : parts.value(1));
    }
}

// Rows first..last selected as a click and a shift-click on their text cells select them.
void SelectRows(const FormFixture &f, int first, int last)
{
    QTableWidget *grid = f.gridPrint();
    grid->setFocus();
    grid->setCurrentCell(first - 1, ReceiptCodec::kTextColumn);
    grid->setRangeSelected(QTableWidgetSelectionRange(first - 1, 1, last - 1, 2), true);
}

} // namespace

class TstReceiptEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseTestSettings(); }
    // Every case starts on the narrowest paper, whatever the last one chose.
    void init() { StoredSettings().setPaperWidth(kPaperWidths[0]); }

    // A row typed key by key past the paper's width keeps every key, is
    // marked as too wide while it is typed, and is saved whole.
    void typingPastThePaperWidthKeepsEveryKey_data()
    {
        QTest::addColumn<int>("paperWidth");
        QTest::addColumn<QString>("typed");
        QTest::newRow("32, 40 typed") << 32 << QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmn");
        QTest::newRow("48, 60 typed, Cyrillic")
            << 48 << QStringLiteral("Проба молока на жир и белок, партия 17, ферма Заречная, утро");
    }
    void typingPastThePaperWidthKeepsEveryKey()
    {
        QFETCH(int, paperWidth);
        QFETCH(QString, typed);
        FormFixture f;
        f.showPage("TabPrint");
        ChoosePaperWidth(f, paperWidth);
        f.setPrintCell(2, 2, Text(TextId::PrintEndMark));
        QLineEdit *editor = OpenEditor(f, ReceiptCodec::kTextColumn, 1);
        QVERIFY(editor);
        TypeKeys(editor, typed);
        QCOMPARE(QApplication::focusWidget(), editor);
        QCOMPARE(editor->text(), typed);
        const QTableWidgetItem *number = f.gridPrint()->item(0, 0);
        QVERIFY(number && !number->icon().isNull());
        QVERIFY(number->toolTip().contains(QString::number(typed.size())));
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(f.printCell(ReceiptCodec::kTextColumn, 1), typed);
        QVERIFY(!f.gridPrint()->item(0, 0)->icon().isNull());

        ScratchFolder folder;
        QCOMPARE(SavedRows(f, folder.path("long.prn"), 2),
                 QStringList({typed + '|', '|' + Text(TextId::PrintEndMark)}));
    }

    // Rows below the end mark, and the text beside it, are never written or
    // saved: they take no typing and no parameter, and the status line says
    // how the receipt grows instead.
    void rowsBelowTheEndMarkTakeNoEdit()
    {
        FormFixture f;
        f.showPage("TabPrint");
        SetGridRows(f, {"A|", "B|<Жир>", "|E", "old|"});
        QTableWidget *grid = f.gridPrint();
        const QString title = f.form->windowTitle();
        for (const auto &[col, row] : {std::pair{1, 3}, std::pair{1, 4}, std::pair{1, 9}}) {
            grid->setFocus();
            grid->setCurrentCell(row - 1, col);
            QTest::keyClick(grid, 'x');
            QTest::keyClick(grid, Qt::Key_F2);
            QCOMPARE(QApplication::focusWidget(), grid);
            QCOMPARE(f.printCell(col, row), row == 4 ? QStringLiteral("old") : QString());
            QCOMPARE(f.status(), Text(TextId::RowBelowEndMark));
        }
        f.clickPrintCell(ReceiptCodec::kParamColumn, 5);
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.form->windowTitle(), title);

        // The end mark's own parameter cell still opens the picker: choosing
        // no parameter there makes every row a line again.
        f.clickPrintCell(ReceiptCodec::kParamColumn, 3);
        QVERIFY(f.picker()->isVisible());
        f.picker()->setCurrentIndex(0);
        emit f.picker()->activated(0);
        grid->setCurrentCell(3, ReceiptCodec::kTextColumn);
        QTest::keyClick(grid, Qt::Key_F2);
        QVERIFY(qobject_cast<QLineEdit *>(QApplication::focusWidget()));
    }

    // Whole rows by key; the end mark moves with them, and a command that
    // cannot act changes nothing and says why.
    void rowCommandsByKey_data()
    {
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");
        QTest::addColumn<QKeySequence>("key");
        QTest::addColumn<QStringList>("after");
        QTest::addColumn<QString>("hint");
        const QKeySequence ctrlUp(Qt::CTRL | Qt::Key_Up);
        const QKeySequence ctrlDown(Qt::CTRL | Qt::Key_Down);
        // From the rows "A", "B|<Жир>", "C", end mark, "old".
        QTest::newRow("Insert") << 2 << 2 << QKeySequence(Qt::Key_Insert)
                                << QStringList{"A|", "|", "B|<Жир>", "C|", "|E", "old|"} << QString();
        QTest::newRow("Insert on the end mark") << 4 << 4 << QKeySequence(Qt::Key_Insert)
                                                << QStringList{"A|", "B|<Жир>", "C|", "|", "|E", "old|"} << QString();
        QTest::newRow("Insert below it") << 5 << 5 << QKeySequence(Qt::Key_Insert) << QStringList{}
                                         << Text(TextId::RowBelowEndMark);
        QTest::newRow("Ctrl+Delete two") << 1 << 2 << QKeySequence(Qt::CTRL | Qt::Key_Delete)
                                         << QStringList{"C|", "|E", "old|", "|", "|", "|"} << QString();
        QTest::newRow("Ctrl+Delete the end mark")
            << 3 << 4 << QKeySequence(Qt::CTRL | Qt::Key_Delete) << QStringList{} << Text(TextId::RowBelowEndMark);
        QTest::newRow("Ctrl+Up two") << 2 << 3 << ctrlUp << QStringList{"B|<Жир>", "C|", "A|", "|E", "old|", "|"}
                                     << QString();
        QTest::newRow("Ctrl+Down") << 1 << 1 << ctrlDown << QStringList{"B|<Жир>", "A|", "C|", "|E", "old|", "|"}
                                   << QString();
        QTest::newRow("Ctrl+Down onto the end mark") << 3 << 3 << ctrlDown << QStringList{} << QString();
        QTest::newRow("Ctrl+C, Ctrl+V") << 1 << 2 << QKeySequence(QKeySequence::Copy)
                                        << QStringList{"A|", "B|<Жир>", "A|", "B|<Жир>", "C|", "|E"} << QString();
    }
    void rowCommandsByKey()
    {
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QKeySequence, key);
        QFETCH(QStringList, after);
        QFETCH(QString, hint);
        FormFixture f;
        f.showPage("TabPrint");
        const QStringList rows{"A|", "B|<Жир>", "C|", "|E", "old|", "|"};
        SetGridRows(f, rows);
        WindowPage &page = f.form->PageOf(Page::Print);
        page.taken(); // as from the instrument
        SelectRows(f, first, last);
        QTest::keySequence(f.gridPrint(), key);
        if (key == QKeySequence::Copy) {
            // Pasted above the current row.
            SelectRows(f, 3, 3);
            QTest::keySequence(f.gridPrint(), QKeySequence::Paste);
        }
        QCOMPARE(GridRows(f, 6), after.isEmpty() ? rows : after);
        QCOMPARE(f.status(), hint);
        QCOMPARE(page.isDirty(), !after.isEmpty());
    }

    // The keys of an open cell editor edit its text: no row command runs.
    void keysInAnOpenEditorStayInIt()
    {
        FormFixture f;
        f.showPage("TabPrint");
        SetGridRows(f, {"A|", "B|", "|E"});
        QLineEdit *editor = OpenEditor(f, ReceiptCodec::kTextColumn, 1);
        QVERIFY(editor);
        QTest::keyClick(editor, Qt::Key_Insert);
        QTest::keyClick(editor, Qt::Key_Up, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Down, Qt::ControlModifier);
        QTest::keyClick(editor, Qt::Key_Return);
        QTRY_COMPARE(QApplication::focusWidget(), f.gridPrint());
        QCOMPARE(GridRows(f, 3), (QStringList{"A|", "B|", "|E"}));
    }

    // The context menu holds every row command, off where it cannot act.
    void contextMenuHoldsTheRowCommands()
    {
        FormFixture f;
        f.showPage("TabPrint");
        SetGridRows(f, {"A|", "|E"});
        QGuiApplication::clipboard()->clear();
        QTableWidget *grid = f.gridPrint();
        QStringList shown;
        QTimer::singleShot(0, [&] {
            auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction *action : menu->actions()) {
                if (!action->isSeparator())
                    shown << action->text() + (action->isEnabled() ? "" : " (off)");
            }
            menu->close();
        });
        const QRect cell = grid->visualRect(grid->model()->index(0, ReceiptCodec::kTextColumn));
        emit grid->customContextMenuRequested(cell.center());
        QCOMPARE(shown, (QStringList{Text(TextId::InsertRow), Text(TextId::DeleteRows),
                                     Text(TextId::MoveRowsUp) + " (off)", Text(TextId::MoveRowsDown) + " (off)",
                                     Text(TextId::CopyRows), Text(TextId::PasteRows) + " (off)"}));
    }

    // Choosing the widest paper leaves the window as wide as it was, at its
    // narrowest too; the editor's ruler follows the choice.
    void widerPaperDoesNotWidenTheWindow()
    {
        FormFixture f;
        f.showPage("TabPrint");
        f.form->resize(f.form->minimumSizeHint().width(), f.form->height());
        QCoreApplication::processEvents();
        const int narrowest = f.form->minimumSizeHint().width();
        const int width = f.form->width();
        ChoosePaperWidth(f, 48);
        QCoreApplication::processEvents();
        QCOMPARE(f.form->minimumSizeHint().width(), narrowest);
        QCOMPARE(f.form->width(), width);
        QCOMPARE(f.form->findChild<ReceiptTextDelegate *>()->paperWidth(), 48);
    }

    // "Печать пробного чека…" opens Qt's print preview of the receipt the
    // page shows, on the roll of the paper chosen: one page 80 mm wide for
    // 42 characters, as long as the preview's lines.
    void testReceiptPrintedAtItsPaperWidth()
    {
        FormFixture f;
        f.showPage("TabPrint");
        SetGridRows(f, {"Проба|", "Жир |<Жир>", "|E"});
        ChoosePaperWidth(f, 42);
        const ReceiptPreview preview = f.form->findChild<ReceiptPreviewView *>()->preview();
        QSizeF paper;
        int pages = -1;
        QTimer::singleShot(0, [&] {
            for (QWidget *top : QApplication::topLevelWidgets()) {
                if (auto *dialog = qobject_cast<QPrintPreviewDialog *>(top)) {
                    paper = dialog->printer()->pageLayout().pageSize().size(QPageSize::Millimeter);
                    if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                        pages = view->pageCount();
                    dialog->reject();
                }
            }
        });
        auto *print = f.control<QPushButton>("btnPrintTestReceipt");
        QCOMPARE(print->text(), Text(TextId::PrintTestReceipt));
        print->click();
        QCOMPARE(pages, 1);
        QCOMPARE(qRound(paper.width()), 80);
        QCOMPARE(qRound(paper.height() * 100), qRound((preview.lines.size() + 1 + 2) * kReceiptLineMm * 100));
    }
};

QTEST_MAIN(TstReceiptEditor)
#include "tst_receipt_editor.moc"
