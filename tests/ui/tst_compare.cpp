// SPDX-License-Identifier: GPL-3.0-or-later
// "Сравнить…" in the window: the window's document against a snapshot or a
// page file, the differences marked, and a page taken into the editor.

#include <QApplication>
#include <QScopeGuard>
#include <QDir>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/Pages.h"

#include "sim/SimInstrument.h"
#include "ui/CompareDialog.h"

#include "CompletedSnapshot.h"
#include "FormFixture.h"
#include "ScratchFolder.h"
#include "SimFormFixture.h"

#include <functional>

using namespace tamers2;

namespace {

// The demo memory with receipt row 2 reading `row2` and indicator 2
// showing another parameter, saved as a whole snapshot.
void saveEditedDemo(const QString &file, const QString &row2)
{
    MemoryImage edited = sim::MakeDemoImage();
    ReceiptPage receipt;
    receipt.codec.ShowPrintTemplate(edited, receipt.grid, receipt.counts);
    QVERIFY(receipt.grid.cell(ReceiptCodec::kTextColumn, 2) != row2);
    receipt.grid.setCell(ReceiptCodec::kTextColumn, 2, row2);
    QVERIFY(receipt.codec.StorePrintTemplate(edited, receipt.grid, receipt.counts, kVersionRefusingNothing));
    const int slot = kIndicatorSlotsFirst + 2;
    edited[slot] = edited[slot] == 84 ? 96 : 84;
    edited[slot + 1] = 0;
    QVERIFY(SaveSnapshotFile(edited, file, kImageSize));
}

QString receiptText(const MemoryImage &image, int row)
{
    ReceiptPage receipt;
    receipt.codec.ShowPrintTemplate(image, receipt.grid, receipt.counts);
    return receipt.grid.cell(ReceiptCodec::kTextColumn, row);
}

// Runs `inside` on the comparison dialog once it is open, then clicks
// "Сравнить…", which returns when the dialog has closed. False when no
// dialog opened.
bool compareWith(FormFixture &f, const QString &file, const std::function<void(CompareDialog &)> &inside)
{
    f.dialogs.fileAnswers << file;
    bool opened = false;
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto *dialog = qobject_cast<CompareDialog *>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        poll.stop();
        opened = true;
        inside(*dialog);
        if (dialog->isVisible())
            dialog->reject();
    });
    poll.start();
    f.button("btnCompare")->click();
    return opened;
}

QTreeWidgetItem *pageItem(const CompareDialog &dialog, TextId page)
{
    const QList<QTreeWidgetItem *> found = dialog.tree()->findItems(Text(page), Qt::MatchExactly);
    return found.size() == 1 ? found.first() : nullptr;
}

// A page's rows: what, the window's side and the other's, and the mark.
QStringList rowsOf(const QTreeWidgetItem *page)
{
    QStringList rows;
    for (int i = 0; i < page->childCount(); ++i) {
        const QTreeWidgetItem *row = page->child(i);
        QString mark = QStringLiteral("unmarked");
        for (const auto kind :
             {ReceiptRowChange::Kind::Added, ReceiptRowChange::Kind::Removed, ReceiptRowChange::Kind::Changed}) {
            if (row->background(0).color() == CompareDialog::markOf(kind))
                mark = QString::number(int(kind));
        }
        rows << QStringLiteral("%1 | %2 | %3 | %4").arg(row->text(0), row->text(1), row->text(2), mark);
    }
    return rows;
}

QString sides(const QTreeWidgetItem *page) { return page->text(1) + QStringLiteral(" | ") + page->text(2); }

const QString kChanged = QString::number(int(ReceiptRowChange::Kind::Changed));

} // namespace

class TstCompare : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseTestSettings(); }

    // The demo instrument's memory against a snapshot with one receipt row
    // and one indicator changed: both listed and marked, everything else
    // agreeing; the file's receipt taken into the editor is an edit of the
    // window's receipt page alone.
    void snapshotWithAChangedRowAndIndicator()
    {
        const MemoryImage demo = sim::MakeDemoImage();
        ScratchFolder folder;
        const QString file = folder.path("last-month.bin");
        const QString oldText = receiptText(demo, 2);
        const QString newText = QStringLiteral("Жирность");
        saveEditedDemo(file, newText);

        FormFixture f;
        completeSnapshot(f, demo);
        const QString indicatorsBefore = f.indicator(2)->currentText();
        QString indicatorAfter;
        QVERIFY(compareWith(f, file, [&](CompareDialog &dialog) {
            QCOMPARE(sides(pageItem(dialog, TextId::CompareVersionText)), "совпадает | совпадает");
            QCOMPARE(sides(pageItem(dialog, TextId::CompareArchive)), "совпадает | совпадает");
            QCOMPARE(sides(pageItem(dialog, TextId::CompareMemory)), "совпадает | совпадает");
            const QStringList rows = rowsOf(pageItem(dialog, TextId::CompareReceipt));
            QCOMPARE(rows.size(), 1);
            QVERIFY2(rows.first().startsWith(Text(TextId::CompareRowChanged).arg(2) + " | «" + oldText),
                     qPrintable(rows.first()));
            QVERIFY2(rows.first().contains(" | «" + newText + "»") && rows.first().endsWith(kChanged),
                     qPrintable(rows.first()));
            const QStringList indicators = rowsOf(pageItem(dialog, TextId::CompareIndicators));
            QCOMPARE(indicators.size(), 1);
            QVERIFY2(indicators.first().startsWith(Text(TextId::CompareIndicator).arg(2) + " | " + indicatorsBefore),
                     qPrintable(indicators.first()));
            QVERIFY(indicators.first().endsWith(kChanged));
            indicatorAfter = indicators.first().split(" | ").at(2);
            QVERIFY(indicatorAfter != indicatorsBefore);
            dialog.takeButton(Page::Print)->click();
        }));
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
        QVERIFY(f.status().startsWith(
            Text(TextId::CompareTakenStatus).arg(Text(TextId::TabPrintCaption), QDir::toNativeSeparators(file))));

        // The receipt page shows the file's receipt as an edit; the window's
        // image and other pages are as they were.
        QCOMPARE(f.control<QTabWidget>("PageControl1")->currentWidget(), f.control("TabPrint"));
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 2), newText);
        QVERIFY(f.form->windowTitle().endsWith('*'));
        QCOMPARE(f.indicator(2)->currentText(), indicatorsBefore);
        QVERIFY(f.form->EEP1.Memory == demo);
        // One edit: undone, the page is what was read again.
        f.control("TabPrint")->findChild<QToolButton *>("btnUndoEdit")->click();
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 2), oldText);
        QVERIFY(!f.form->windowTitle().endsWith('*'));

        // Taking the indicators over edits that the receipt page holds asks
        // first, as a file load does: cancelled, nothing changes.
        f.control("TabPrint")->findChild<QToolButton *>("btnRedoEdit")->click();
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 2), newText);
        f.showPage("TabExtInd");
        f.holdSomething();
        f.dialogs.saveAnswers << SaveChoice::Cancel;
        const QString edit = f.indicator(1)->currentText();
        QVERIFY(compareWith(f, file, [](CompareDialog &dialog) { dialog.takeButton(Page::ExtInd)->click(); }));
        QCOMPARE(f.dialogs.saveQuestions.size(), 1);
        QCOMPARE(f.indicator(2)->currentText(), indicatorsBefore);
        QCOMPARE(f.indicator(1)->currentText(), edit);
        // Let go: the file's indicators, the receipt's edit untouched.
        QVERIFY(compareWith(f, file, [](CompareDialog &dialog) { dialog.takeButton(Page::ExtInd)->click(); }));
        QCOMPARE(f.dialogs.saveQuestions.size(), 2);
        QCOMPARE(f.indicator(2)->currentText(), indicatorAfter);
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 2), newText);
    }

    // From the keyboard: "Сравнить…" pressed with Space, the receipt taken
    // with Space on its button, and Ctrl+Z where the focus then stands takes
    // it back.
    void takeAndUndoFromTheKeyboard()
    {
        const MemoryImage demo = sim::MakeDemoImage();
        ScratchFolder folder;
        const QString file = folder.path("last-month.bin");
        saveEditedDemo(file, QStringLiteral("Жирность"));
        FormFixture f;
        completeSnapshot(f, demo);
        const QString oldText = f.printCell(ReceiptCodec::kTextColumn, 2);
        f.showPage("TabMain");
        f.button("btnCompare")->setFocus();
        f.dialogs.fileAnswers << file;
        bool opened = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<CompareDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            const auto closeOnFailure = qScopeGuard([&] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            opened = true;
            QTRY_COMPARE(QApplication::activeWindow(), dialog);
            for (int i = 0; i < 5 && QApplication::focusWidget() != dialog->takeButton(Page::Print); ++i)
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), dialog->takeButton(Page::Print));
            QTest::keyClick(dialog->takeButton(Page::Print), Qt::Key_Space);
        });
        QTest::keyClick(f.button("btnCompare"), Qt::Key_Space);
        QVERIFY(opened);
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 2), QStringLiteral("Жирность"));
        // The window manager gives the window back its activation (offscreen
        // it must be asked for).
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QVERIFY(QApplication::focusWidget());
        QTest::keySequence(QApplication::focusWidget(), QKeySequence::Undo);
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 2), oldText);
        QVERIFY(!f.form->windowTitle().endsWith('*'));
    }

    // What the window compares is what it read: after a read of the
    // indicator page alone, only the indicators are set beside the file.
    void onlyWhatWasReadIsCompared()
    {
        ScratchFolder folder;
        const QString file = folder.path("last-month.bin");
        saveEditedDemo(file, QStringLiteral("Жирность"));
        SimFixture f;
        f.showPage("TabExtInd");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
        QVERIFY(compareWith(f, file, [&](CompareDialog &dialog) {
            QCOMPARE(rowsOf(pageItem(dialog, TextId::CompareIndicators)).size(), 1);
            for (const TextId page : {TextId::CompareReceipt, TextId::CompareArchive})
                QCOMPARE(sides(pageItem(dialog, page)), Text(TextId::CompareNotHeld) + " | ");
            QCOMPARE(sides(pageItem(dialog, TextId::CompareVersionText)),
                     Text(TextId::CompareNotHeld) + " | " + VersionText(sim::MakeDemoImage()));
            QCOMPARE(pageItem(dialog, TextId::CompareClock)->text(1), Text(TextId::CompareNotHeld));
        }));
        QVERIFY(f.status().startsWith(
            Text(TextId::CompareDifferStatus).arg(QDir::toNativeSeparators(file), Text(TextId::CompareIndicators))));
    }

    // A receipt file against the window: only the receipt is compared, the
    // window's as edited, and every other page is said to be not in the file,
    // the window's version text still shown on its side.
    void receiptFileAgainstTheWindow()
    {
        FormFixture f;
        completeSnapshot(f, sim::MakeDemoImage());
        ScratchFolder folder;
        const QString file = folder.path("template.prn");
        f.showPage("TabPrint");
        f.dialogs.fileAnswers << file;
        f.button("btnSave")->click();
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('\n')));
        const QString saved = f.printCell(ReceiptCodec::kTextColumn, 1);
        f.setPrintCell(ReceiptCodec::kTextColumn, 1, QStringLiteral("Правка"));
        QVERIFY(f.form->windowTitle().endsWith('*'));
        f.showPage("TabMain");

        QVERIFY(compareWith(f, file, [&](CompareDialog &dialog) {
            const QStringList rows = rowsOf(pageItem(dialog, TextId::CompareReceipt));
            QCOMPARE(rows.size(), 1);
            QVERIFY2(rows.first().startsWith(Text(TextId::CompareRowChanged).arg(1) + " | «Правка»"),
                     qPrintable(rows.first()));
            QVERIFY(rows.first().contains("| «" + saved + "»"));
            for (const TextId page : {TextId::CompareVersionText, TextId::CompareIndicators, TextId::CompareArchive})
                QCOMPARE(pageItem(dialog, page)->text(2), Text(TextId::CompareNotHeld));
            QCOMPARE(pageItem(dialog, TextId::CompareVersionText)->text(1), VersionText(sim::MakeDemoImage()));
            // The window holds the rest of memory, the file none of it.
            QVERIFY(rowsOf(pageItem(dialog, TextId::CompareMemory))
                        .first()
                        .endsWith(Text(TextId::CompareNotHeld) + " | unmarked"));
            QVERIFY(dialog.takeButton(Page::Print));
            QVERIFY(!dialog.takeButton(Page::ExtInd));
        }));
        QVERIFY(f.status().startsWith(
            Text(TextId::CompareDifferStatus).arg(QDir::toNativeSeparators(file), Text(TextId::CompareReceipt))));
        // Closed without taking: the edit stays.
        QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 1), QStringLiteral("Правка"));
    }

    // Files that cannot be compared say why and open no dialog.
    void nothingToCompare_data()
    {
        QTest::addColumn<bool>("snapshotRead");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("error");
        QTest::newRow("fresh window, indicator file") << false << "ind.ind" << QByteArray() << "nothing";
        QTest::newRow("another suffix") << true << "table.txt" << QByteArray("1\t2\r\n") << "file";
        QTest::newRow("snapshot too short") << true << "short.bin" << QByteArray(100, '\x11') << "file";
    }
    void nothingToCompare()
    {
        QFETCH(bool, snapshotRead);
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        QFETCH(QString, error);
        ScratchFolder folder;
        const QString file = folder.path(name);
        if (bytes.isNull()) {
            // An indicator file as the window saves it.
            FormFixture saver;
            completeSnapshot(saver, sim::MakeDemoImage());
            saver.showPage("TabExtInd");
            saver.dialogs.fileAnswers << file;
            saver.button("btnSave")->click();
            QVERIFY(QFile::exists(file));
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly) && out.write(bytes) == bytes.size());
        }
        FormFixture f;
        if (snapshotRead)
            completeSnapshot(f, sim::MakeDemoImage());
        QVERIFY(!compareWith(f, file, [](CompareDialog &) {}));
        QCOMPARE(f.dialogs.errors.size(), 1);
        if (error == "nothing")
            QCOMPARE(f.dialogs.errors.first(),
                     Text(TextId::CompareNothingInCommon).arg(QDir::toNativeSeparators(file)));
        else
            QVERIFY2(f.dialogs.errors.first().startsWith(Text(TextId::FileReadError)),
                     qPrintable(f.dialogs.errors.first()));
    }
};

QTEST_MAIN(TstCompare)
#include "tst_compare.moc"
