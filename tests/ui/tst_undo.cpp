// SPDX-License-Identifier: GPL-3.0-or-later
// Undo and redo on the receipt and indicator pages, as an operator edits:
// cells typed, a parameter chosen, a count stepped, a row inserted; what
// the instrument or a file gives starts afresh, and the title's `*` follows
// the edits back to what was last saved.

#include <QApplication>
#include <QSpinBox>
#include <QToolButton>

#include "texts/Texts.h"

#include "model/PageEdits.h"
#include "model/Pages.h"

#include "ScratchFolder.h"
#include "SimFormFixture.h"

using namespace tamers2;

namespace {

void ReadPage(SimFixture &f, const char *tab)
{
    f.showPage(tab);
    f.button("btnRead")->click();
    QVERIFY(f.waitIdle());
    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
}

// Everything the receipt page holds: rows 1..49 and the three counts.
QStringList ReceiptShown(const SimFixture &f)
{
    QStringList shown;
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row)
        shown << f.printCell(ReceiptCodec::kTextColumn, row) << f.printCell(ReceiptCodec::kParamColumn, row);
    for (const char *spin : {"SpinEdit1", "SpinEdit2", "SpinEdit3"})
        shown << QString::number(f.control<QSpinBox>(spin)->value());
    return shown;
}

int EndMarkRow(const SimFixture &f)
{
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row) {
        if (f.printCell(ReceiptCodec::kParamColumn, row) == Text(TextId::PrintEndMark))
            return row;
    }
    return 0;
}

bool Marked(const SimFixture &f) { return f.form->windowTitle().endsWith(QLatin1Char('*')); }

QToolButton *UndoButton(const SimFixture &f, const char *tab, const char *name)
{
    return f.control(tab)->findChild<QToolButton *>(QLatin1String(name));
}

// Types into a text cell of the grid and commits it with Enter.
void TypeIntoCell(SimFixture &f, int row, const QString &text)
{
    QTableWidget *grid = f.gridPrint();
    grid->setFocus();
    grid->setCurrentCell(row - 1, ReceiptCodec::kTextColumn);
    QTest::keyClick(grid, Qt::Key_F2);
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(QApplication::focusWidget(), grid);
}

void SelectFirstRow(SimFixture &f)
{
    f.gridPrint()->setFocus();
    f.gridPrint()->setCurrentCell(0, ReceiptCodec::kTextColumn);
}

void PressOnGrid(SimFixture &f, const QKeySequence &key, int times = 1)
{
    f.gridPrint()->setFocus();
    for (int i = 0; i < times; ++i)
        QTest::keySequence(f.gridPrint(), key);
}

} // namespace

class TstUndo : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseTestSettings(); }

    // Five edits of every kind, undone one by one back to what was read,
    // then redone; the end mark moves back with the row command undone.
    void fiveReceiptEditsUndoneAndRedone()
    {
        SimFixture f;
        ReadPage(f, "TabPrint");
        const QStringList read = ReceiptShown(f);
        const int endRow = EndMarkRow(f);
        QVERIFY(endRow > 2);
        QVERIFY(!UndoButton(f, "TabPrint", "btnUndoEdit")->isEnabled());

        QList<QStringList> after; // the page after each edit
        TypeIntoCell(f, 1, QStringLiteral("Probe 17"));
        after << ReceiptShown(f);
        TypeIntoCell(f, 2, QStringLiteral("Farm"));
        after << ReceiptShown(f);
        f.clickPrintCell(ReceiptCodec::kParamColumn, 1);
        QVERIFY(f.picker()->isVisible());
        QTest::keyClick(f.picker(), Qt::Key_Down);
        QVERIFY(f.picker()->isHidden());
        after << ReceiptShown(f);
        // Two steps of one count are one edit.
        auto *copies = f.control<QSpinBox>("SpinEdit3");
        copies->setFocus();
        QTest::keyClick(copies, Qt::Key_Up);
        QTest::keyClick(copies, Qt::Key_Up);
        QCOMPARE(copies->value(), read.last().toInt() + 2);
        after << ReceiptShown(f);
        SelectFirstRow(f);
        PressOnGrid(f, QKeySequence(Qt::Key_Insert));
        QCOMPARE(EndMarkRow(f), endRow + 1);
        after << ReceiptShown(f);
        for (int i = 0; i < 4; ++i)
            QVERIFY(after[i] != after[i + 1]);
        QVERIFY(Marked(f));

        // Ctrl+Z from the open picker: the list goes without writing its entry.
        f.clickPrintCell(ReceiptCodec::kParamColumn, 2);
        QVERIFY(f.picker()->isVisible());
        QTest::keySequence(f.picker(), QKeySequence::Undo);
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(EndMarkRow(f), endRow);
        QCOMPARE(ReceiptShown(f), after[3]);
        f.clickPrintCell(ReceiptCodec::kTextColumn, 5);
        QCOMPARE(ReceiptShown(f), after[3]);
        // Ctrl+Z in the count's own line undoes the page's edits too.
        copies->setFocus();
        QTest::keySequence(copies, QKeySequence::Undo);
        QCOMPARE(ReceiptShown(f), after[2]);
        PressOnGrid(f, QKeySequence::Undo, 2);
        QCOMPARE(ReceiptShown(f), after[0]);
        UndoButton(f, "TabPrint", "btnUndoEdit")->click();
        QCOMPARE(ReceiptShown(f), read);
        QVERIFY(!Marked(f));
        QVERIFY(!f.form->PageOf(Page::Print).isDirty());
        QVERIFY(!UndoButton(f, "TabPrint", "btnUndoEdit")->isEnabled());
        PressOnGrid(f, QKeySequence::Undo); // nothing left: nothing changes
        QCOMPARE(ReceiptShown(f), read);

        PressOnGrid(f, QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z), 2);
        QCOMPARE(ReceiptShown(f), after[1]);
        PressOnGrid(f, QKeySequence(Qt::CTRL | Qt::Key_Y), 2);
        QCOMPARE(ReceiptShown(f), after[3]);
        UndoButton(f, "TabPrint", "btnRedoEdit")->click();
        QCOMPARE(ReceiptShown(f), after[4]);
        QCOMPARE(EndMarkRow(f), endRow + 1);
        QVERIFY(Marked(f));
        QVERIFY(!UndoButton(f, "TabPrint", "btnRedoEdit")->isEnabled());

        // A new edit after an undo drops what could be redone.
        PressOnGrid(f, QKeySequence::Undo);
        TypeIntoCell(f, 3, QStringLiteral("New"));
        QVERIFY(!UndoButton(f, "TabPrint", "btnRedoEdit")->isEnabled());
        PressOnGrid(f, QKeySequence::Undo);
        QCOMPARE(ReceiptShown(f), after[3]);
    }

    // Undone and redone past a save, the `*` comes and goes with the saved
    // content; steps of a count before and after the save stay apart.
    void markFollowsTheSavedState()
    {
        SimFixture f;
        ReadPage(f, "TabPrint");
        ScratchFolder folder;
        TypeIntoCell(f, 1, QStringLiteral("A"));
        auto *copies = f.control<QSpinBox>("SpinEdit3");
        const int read = copies->value();
        copies->setFocus();
        QTest::keyClick(copies, Qt::Key_Up);
        f.dialogs.fileAnswers << folder.path(QStringLiteral("receipt.prn"));
        f.button("btnSave")->click();
        QVERIFY(!Marked(f));
        copies->setFocus();
        QTest::keyClick(copies, Qt::Key_Up);
        QVERIFY(Marked(f));
        PressOnGrid(f, QKeySequence::Undo);
        QCOMPARE(copies->value(), read + 1);
        QVERIFY(!Marked(f));
        PressOnGrid(f, QKeySequence::Undo);
        QCOMPARE(copies->value(), read);
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 1), QStringLiteral("A"));
        QVERIFY(Marked(f));
        PressOnGrid(f, QKeySequence::Redo);
        QVERIFY(!Marked(f));
    }

    // What the instrument or a file gives is no edit to undo; while a read
    // runs the page takes no undo either.
    void readOrLoadStartsAfresh_data()
    {
        QTest::addColumn<bool>("load");
        QTest::newRow("read") << false;
        QTest::newRow("file") << true;
    }
    void readOrLoadStartsAfresh()
    {
        QFETCH(bool, load);
        SimFixture f;
        ReadPage(f, "TabPrint");
        ScratchFolder folder;
        const QString file = folder.path(QStringLiteral("receipt.prn"));
        f.dialogs.fileAnswers << file;
        f.button("btnSave")->click();
        TypeIntoCell(f, 1, QStringLiteral("Edited"));
        const QStringList edited = ReceiptShown(f);
        f.dialogs.saveAnswers << SaveChoice::Discard;
        if (load) {
            f.dialogs.fileAnswers << file;
            f.button("btnOpen")->click();
        } else {
            f.button("btnRead")->click();
            QVERIFY(f.form->EEP1.Busy());
            QVERIFY(!UndoButton(f, "TabPrint", "btnUndoEdit")->isEnabled());
            PressOnGrid(f, QKeySequence::Undo);
            QCOMPARE(ReceiptShown(f), edited);
            QVERIFY(f.waitIdle());
        }
        const QStringList taken = ReceiptShown(f);
        QVERIFY(taken != edited);
        QVERIFY(!UndoButton(f, "TabPrint", "btnUndoEdit")->isEnabled());
        PressOnGrid(f, QKeySequence::Undo);
        QCOMPARE(ReceiptShown(f), taken);
        QVERIFY(!Marked(f));
    }

    // The indicator page: two choices undone and one redone.
    void indicatorChoicesUndone()
    {
        SimFixture f;
        ReadPage(f, "TabExtInd");
        const QStringList read = f.indicatorTexts();
        for (int i : {1, 3}) {
            f.indicator(i)->setFocus();
            QTest::keyClick(f.indicator(i), Qt::Key_Down);
        }
        const QStringList edited = f.indicatorTexts();
        QVERIFY(edited[0] != read[0] && edited[2] != read[2]);
        QVERIFY(Marked(f));
        QTest::keySequence(f.indicator(3), QKeySequence::Undo);
        QTest::keySequence(f.indicator(3), QKeySequence::Undo);
        QCOMPARE(f.indicatorTexts(), read);
        QVERIFY(!Marked(f));
        UndoButton(f, "TabExtInd", "btnRedoEdit")->click();
        QCOMPARE(f.indicatorTexts()[0], edited[0]);
        QCOMPARE(f.indicatorTexts()[2], read[2]);
        QVERIFY(Marked(f));
    }
};

QTEST_MAIN(TstUndo)
#include "tst_undo.moc"
