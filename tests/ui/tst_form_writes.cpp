// SPDX-License-Identifier: GPL-3.0-or-later
// The window never writes by accident and never loses an edit without
// asking: the write question, the double-click guard, writes only of what a
// page holds, unsaved edits, verification, the stop and the command states.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTimer>

#include "texts/CodePages.h"
#include "texts/Texts.h"

#include "model/Backups.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/PageSpecs.h"
#include "model/WriteConfirmation.h"

#include "ui/RestoreDialog.h"
#include "ui/StoredSettings.h"
#include "ui/TransferTexts.h"

#include "DataFolderIn.h"
#include "ScratchFolder.h"
#include "SimFormFixture.h"

using namespace tamers2;

namespace {

sim::SimFaults Slow()
{
    sim::SimFaults faults;
    faults.replyDelayMs = 3;
    return faults;
}

QByteArray Slice(const MemoryImage &image, const AddressRange &range)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + range.first, range.length());
}

// Reads the receipt page from the instrument, as the operator would first.
void ReadReceipt(SimFixture &f)
{
    f.showPage("TabPrint");
    f.button("btnRead")->click();
    QVERIFY(f.waitIdle());
    QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
}

enum class Action { Close, Read, Load, OpenSnapshot, FullSnapshot };

} // namespace

Q_DECLARE_METATYPE(Action)
Q_DECLARE_METATYPE(tamers2::SaveChoice)

class TstFormWrites : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    // A double-click on "Записать в прибор": the question, then the whole
    // template in the instrument; the second click stops nothing.
    void doubleClickOnWriteWritesTheWholeTemplate()
    {
        SimFixture f(Slow());
        ReadReceipt(f);
        f.setPrintCell(1, 1, QStringLiteral("Двойной щелчок"));
        f.dialogs.questions.clear();
        const QString question = WriteQuestion(Page::Print, 5, sim::kSimPortName);

        // As a real double-click arrives: a click, then the second press as a
        // double-click event, and its release.
        QPushButton *write = f.button("btnWrite");
        QTest::mouseClick(write, Qt::LeftButton);
        QTest::mouseDClick(write, Qt::LeftButton);
        QTest::mouseRelease(write, Qt::LeftButton);
        QVERIFY2(f.form->EEP1.Busy(), qPrintable(f.dialogs.questions.join('|') + f.dialogs.errors.join('|')));
        // Still within the double-click interval: the button is not the stop button yet.
        QCOMPARE(f.button("btnWrite")->text(), Text(TextId::WriteToDevice));
        f.waitArmed();
        QCOMPARE(f.button("btnWrite")->text(), Text(TextId::Stop));
        QVERIFY(f.waitIdle());

        QCOMPARE(f.dialogs.questions, QStringList{question});
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QCOMPARE(Slice(f.device->memory(), kReceiptRange), Slice(f.form->EEP1.Memory, kReceiptRange));
        QVERIFY(Slice(f.device->memory(), kReceiptRange).contains(QByteArray("\x84\xa2\xae\xa9\xad\xae\xa9")));
        QVERIFY2(f.status().endsWith(Text(TextId::WrittenAndVerified)), qPrintable(f.status()));
        QCOMPARE(f.button("btnWrite")->text(), Text(TextId::WriteToDevice));
    }

    // "Нет" writes nothing; with the setting off, only the first write of
    // the session asks.
    void theWriteQuestion()
    {
        SimFixture f;
        ReadReceipt(f);
        const int steps = f.device->stepCount();
        f.dialogs.questionAnswers << false;
        f.button("btnWrite")->click();
        QVERIFY(!f.form->EEP1.Busy());
        QCOMPARE(f.device->stepCount(), steps);
        QCOMPARE(f.dialogs.questions.size(), 1);

        f.control<QCheckBox>("chkAskEveryWrite")->setChecked(false);
        f.button("btnWrite")->click(); // the first write of the session still asks
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.questions.size(), 2);
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.questions.size(), 2);
        f.control<QCheckBox>("chkAskEveryWrite")->setChecked(true);
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.questions.size(), 3);
    }

    // Nothing is written that nobody gave: the placeholders of a fresh
    // window are no template and no settings.
    void writeNeedsSomethingOnThePage_data()
    {
        QTest::addColumn<QString>("page");
        QTest::newRow("receipt") << "TabPrint";
        QTest::newRow("indicators") << "TabExtInd";
    }
    void writeNeedsSomethingOnThePage()
    {
        QFETCH(QString, page);
        ScratchFolder folder;
        const bool receipt = page == QLatin1String("TabPrint");
        const QString file = folder.path(receipt ? "p.prn" : "p.ind");
        const AddressRange range = receipt ? kReceiptRange : kIndicatorRange;
        QVERIFY(SaveImagePart(sim::MakeDemoImage(), file, range.first, range.length(), nullptr));

        SimFixture f;
        f.showPage(qPrintable(page));
        QVERIFY(!f.button("btnWrite")->isEnabled());
        // The operator's own edit, and the edit undone by hand.
        if (receipt)
            f.setPrintCell(1, 1, QStringLiteral("x"));
        else
            f.indicator(2)->setCurrentIndex(3);
        QVERIFY(f.button("btnWrite")->isEnabled());
        if (receipt)
            f.setPrintCell(1, 1, QString());
        else
            f.indicator(2)->setCurrentIndex(-1); // as before any read: no choice
        QVERIFY(!f.button("btnWrite")->isEnabled());
        // A file.
        f.dialogs.fileAnswers << file;
        f.button("btnOpen")->click();
        QVERIFY(f.button("btnWrite")->isEnabled());
        // The instrument, on another window.
        SimFixture g;
        g.showPage(qPrintable(page));
        g.button("btnRead")->click();
        QVERIFY(g.waitIdle());
        QVERIFY(g.button("btnWrite")->isEnabled());
    }

    // Closing, reading, loading, opening a snapshot and taking one over
    // unsaved edits ask "Сохранить изменения?"; each answer does what it says.
    void unsavedEditsAsk_data()
    {
        QTest::addColumn<Action>("action");
        QTest::addColumn<SaveChoice>("answer");
        const std::pair<const char *, Action> actions[] = {{"close", Action::Close},
                                                           {"read", Action::Read},
                                                           {"load", Action::Load},
                                                           {"open snapshot", Action::OpenSnapshot},
                                                           {"full snapshot", Action::FullSnapshot}};
        const std::pair<const char *, SaveChoice> answers[] = {
            {"save", SaveChoice::Save}, {"discard", SaveChoice::Discard}, {"cancel", SaveChoice::Cancel}};
        for (const auto &[actionName, action] : actions) {
            for (const auto &[answerName, answer] : answers)
                QTest::addRow("%s, %s", actionName, answerName) << action << answer;
        }
    }
    void unsavedEditsAsk()
    {
        QFETCH(Action, action);
        QFETCH(SaveChoice, answer);
        ScratchFolder folder;
        const QString loaded = folder.path("loaded.prn");
        const QString snapshot = folder.path("snapshot.bin");
        const QString saved = folder.path("saved.prn");
        QVERIFY(SaveImagePart(sim::MakeDemoImage(), loaded, kReceiptFirst, kReceiptLength, nullptr));
        QVERIFY(SaveSnapshotFile(sim::MakeDemoImage(), snapshot, kImageSize));

        SimFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(1, 1, QStringLiteral("Правка"));
        QVERIFY(f.form->windowTitle().endsWith(QLatin1Char('*')));
        f.dialogs.saveAnswers << answer;
        if (answer == SaveChoice::Save)
            f.dialogs.fileAnswers << saved;
        if (action == Action::Load)
            f.dialogs.fileAnswers << loaded;
        if (action == Action::OpenSnapshot)
            f.dialogs.fileAnswers << snapshot;

        bool closed = false;
        switch (action) {
        case Action::Close:
            closed = f.form->close();
            break;
        case Action::Read:
            f.button("btnRead")->click();
            break;
        case Action::Load:
            f.button("btnOpen")->click();
            break;
        case Action::OpenSnapshot:
            f.showPage("TabMain");
            f.button("btnOpenSnapshot")->click();
            break;
        case Action::FullSnapshot:
            f.showPage("TabMain");
            f.button("btnReadFull")->click();
            break;
        }
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.saveQuestions,
                 QStringList{Text(TextId::ReceiptChanged) + QLatin1Char('\n') + Text(TextId::SaveChangesQuestion)});
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        const bool goesOn = answer != SaveChoice::Cancel;
        QCOMPARE(QFile::exists(saved), answer == SaveChoice::Save);
        if (action == Action::Close) {
            QCOMPARE(closed, goesOn);
            return;
        }
        // Отмена keeps the edits and leaves the instrument untouched.
        QCOMPARE(f.printCell(1, 1) == QStringLiteral("Правка"), !goesOn);
        QCOMPARE(f.form->windowTitle().endsWith(QLatin1Char('*')), !goesOn);
        if (!goesOn)
            QCOMPARE(f.device->requestCount(), 0);
    }

    // Unchanged pages ask nothing; a saved page is unchanged again.
    void savedEditsAskNothing()
    {
        ScratchFolder folder;
        SimFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(1, 1, QStringLiteral("Правка"));
        f.dialogs.fileAnswers << folder.path("s.prn");
        f.button("btnSave")->click();
        QVERIFY(!f.form->windowTitle().endsWith(QLatin1Char('*')));
        QVERIFY(f.form->close());
        QVERIFY(f.dialogs.saveQuestions.isEmpty());
    }

    // After a write the read-back compares: a cell that does not keep what
    // was written is a failure naming its address, with an offer to write
    // again; without the setting nothing is read back.
    void verifyAfterWrite()
    {
        sim::SimFaults faults;
        faults.badCell = 250;
        SimFixture f(faults);
        ReadReceipt(f);
        f.setPrintCell(1, 1, QStringLiteral("Проверка"));
        f.dialogs.questionAnswers << true << false; // write; then do not write again
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.questions.size(), 2);
        QVERIFY2(f.dialogs.questions.last().endsWith(Text(TextId::WriteAgainQuestion)),
                 qPrintable(f.dialogs.questions.last()));
        QVERIFY2(f.dialogs.questions.last().contains(QStringLiteral("по адресу 250")),
                 qPrintable(f.dialogs.questions.last()));
        QVERIFY2(f.status().startsWith(Text(TextId::ActionNotCompleted)), qPrintable(f.status()));
        QVERIFY(f.form->windowTitle().endsWith(QLatin1Char('*'))); // the edit is not in the instrument

        f.control<QCheckBox>("chkVerifyWrites")->setChecked(false);
        const int steps = f.device->stepCount();
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        // Written since the read: the range is read for the backup first.
        QCOMPARE(f.device->stepCount() - steps, 2 * kReceiptLength);
        QVERIFY(!f.status().contains(Text(TextId::WrittenAndVerified)));
        QVERIFY(!f.form->windowTitle().endsWith(QLatin1Char('*')));
    }

    // Before a write, what the instrument held there is kept as a backup: the
    // page's own read when nothing was written since, with no read more;
    // otherwise the question says the range is read first, and it is.
    void backupBeforeEveryWrite()
    {
        const DataFolderIn home;
        const BackupFolder backups;
        QVERIFY(backups.list().isEmpty());
        const auto newestBackup = [&] {
            const QList<Backup> kept = backups.list(5);
            QFile file(kept.isEmpty() ? QString() : kept.first().file);
            return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
        };

        SimFixture f;
        ReadReceipt(f);
        const QByteArray held = Slice(f.device->memory(), kReceiptRange);
        f.setPrintCell(1, 1, QStringLiteral("Первая запись"));
        f.dialogs.questions.clear();
        int steps = f.device->stepCount();
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.questions, QStringList{WriteQuestion(Page::Print, 5, sim::kSimPortName)});
        QCOMPARE(f.device->stepCount() - steps, 2 * kReceiptLength); // written and read back, nothing more
        QCOMPARE(backups.list().size(), 1);
        QCOMPARE(backups.list().first().place, (InstrumentPlace{5, sim::kSimPortName}));
        QCOMPARE(newestBackup(), held);

        const QByteArray firstWrite = Slice(f.device->memory(), kReceiptRange);
        f.setPrintCell(1, 1, QStringLiteral("Вторая запись"));
        steps = f.device->stepCount();
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.questions.last(), WriteQuestion(Page::Print, 5, sim::kSimPortName) + ' '
                                                 + Text(TextId::BackupReadFirst).arg(RangeReadSeconds(kReceiptRange)));
        QCOMPARE(f.device->stepCount() - steps, 3 * kReceiptLength);
        QCOMPARE(backups.list().size(), 2);
        QCOMPARE(newestBackup(), firstWrite);
        QVERIFY(Slice(f.device->memory(), kReceiptRange).contains(ToOem(QStringLiteral("Вторая запись"))));
        QVERIFY2(f.status().endsWith(Text(TextId::WrittenAndVerified)), qPrintable(f.status()));
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
    }

    // The window's setting of how many backups each instrument keeps: the
    // default, one remembered, one out of range read as none; the oldest go
    // beyond it, the newest stay.
    void backupsKeptFollowTheSetting()
    {
        const DataFolderIn home;
        ScratchFolder folder;
        const QString file = folder.path("tamers2.conf");
        {
            FormFixture fresh;
            QCOMPARE(fresh.control<QSpinBox>("spinBackupsKept")->value(), kDefaultBackupsKept);
            StoredSettings settings(file);
            settings.setBackupsKept(0);
            fresh.form->RestoreSettings(settings);
            QCOMPARE(fresh.control<QSpinBox>("spinBackupsKept")->value(), kDefaultBackupsKept);
            settings.setBackupsKept(2);
        }
        SimFixture f;
        f.form->RestoreSettings(StoredSettings(file));
        QCOMPARE(f.control<QSpinBox>("spinBackupsKept")->value(), 2);
        // Nothing else was remembered: the simulated instrument's port again.
        f.control<QComboBox>("ComboBox1")->setCurrentText(sim::kSimPortName);
        f.control<QCheckBox>("chkAskEveryWrite")->setChecked(false);
        ReadReceipt(f);
        QList<QByteArray> held;
        for (const QString &text : {QStringLiteral("Раз"), QStringLiteral("Два"), QStringLiteral("Три")}) {
            held << Slice(f.device->memory(), kReceiptRange);
            f.setPrintCell(1, 1, text);
            f.button("btnWrite")->click();
            QVERIFY(f.waitIdle());
            QVERIFY2(f.status().endsWith(Text(TextId::WrittenAndVerified)), qPrintable(f.status()));
        }
        const QList<Backup> kept = BackupFolder().list(5);
        QCOMPARE(kept.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QFile backup(kept.at(i).file);
            QVERIFY(backup.open(QIODevice::ReadOnly));
            QCOMPARE(backup.readAll(), held.at(2 - i));
        }
    }

    // "Восстановить…": the backup a write kept goes back as every write goes,
    // with its question; a snapshot offers the pages it holds, and a file
    // that cannot be loaded chooses nothing.
    void restoreFromTheBackupList()
    {
        const DataFolderIn home;

        SimFixture f;
        ReadReceipt(f);
        const QByteArray held = Slice(f.device->memory(), kReceiptRange);
        f.setPrintCell(1, 1, QStringLiteral("Заменит шаблон"));
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QVERIFY(Slice(f.device->memory(), kReceiptRange) != held);

        const QString snapshot = home.filePath("demo.bin");
        QVERIFY(SaveBytesToFile(Slice(sim::MakeDemoImage(), {0, kImageSize - 1}), snapshot));
        QVERIFY(SaveBytesToFile("short", home.filePath("short.bin")));
        bool checked = false;
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<RestoreDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            // A check that fails must not leave the dialog open over the test.
            const auto closeOnFailure = qScopeGuard([&] {
                if (!checked)
                    dialog->reject();
            });
            QVERIFY(!dialog->restoreButton()->isEnabled());
            f.dialogs.fileAnswers = QStringList{home.filePath("short.bin"), snapshot};
            dialog->snapshotButton()->click();
            QVERIFY(!dialog->source());
            QVERIFY(!dialog->restoreButton()->isEnabled());
            QVERIFY(dialog->sourceLabel()->text().startsWith(Text(TextId::FileReadError)));
            dialog->snapshotButton()->click();
            QVERIFY(dialog->pageBox(Page::Print)->isChecked() && dialog->pageBox(Page::ExtInd)->isChecked());
            QVERIFY(dialog->restoreButton()->isEnabled());

            QCOMPARE(dialog->backupTable()->rowCount(), 1);
            dialog->backupTable()->setCurrentCell(0, 0);
            QCOMPARE(dialog->source()->pages, std::vector<Page>{Page::Print});
            QVERIFY(dialog->pageBox(Page::Print)->isChecked());
            QVERIFY(!dialog->pageBox(Page::ExtInd)->isEnabled());
            checked = true;
            dialog->restoreButton()->click();
        });
        f.dialogs.questions.clear();
        f.button("btnRestore")->click();
        QVERIFY(checked);
        QVERIFY(f.waitIdle());
        // Written since the write's own read: the range is read for a backup of its own first.
        QCOMPARE(f.dialogs.questions,
                 QStringList{WriteQuestion(Page::Print, 5, sim::kSimPortName) + ' '
                             + Text(TextId::BackupReadFirst).arg(RangeReadSeconds(kReceiptRange))});
        QCOMPARE(Slice(f.device->memory(), kReceiptRange), held);
        QVERIFY2(f.status().endsWith(Text(TextId::WrittenAndVerified)), qPrintable(f.status()));
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QCOMPARE(BackupFolder().list(5).size(), 2);
    }

    // A restore of the receipt alone asks about the receipt's unsaved edits,
    // as a file opened there would, and leaves the indicators' edits alone
    // without a question about them.
    void restoreAsksOnlyAboutThePagesItWrites()
    {
        const DataFolderIn home;
        const QString snapshot = home.filePath("demo.bin");
        QVERIFY(SaveBytesToFile(Slice(sim::MakeDemoImage(), {0, kImageSize - 1}), snapshot));
        SimFixture f;
        f.dialogs.fileAnswers << snapshot;
        f.button("btnOpenSnapshot")->click();
        f.showPage("TabExtInd");
        f.holdSomething();
        const QString indicatorEdit = f.indicator(1)->currentText();
        f.showPage("TabPrint");
        f.holdSomething();
        f.showPage("TabMain");
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<RestoreDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            f.dialogs.fileAnswers << snapshot;
            dialog->snapshotButton()->click();
            dialog->pageBox(Page::ExtInd)->setChecked(false);
            dialog->restoreButton()->click();
        });
        f.dialogs.saveQuestions.clear();
        f.button("btnRestore")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.saveQuestions.size(), 1);
        QVERIFY2(f.dialogs.saveQuestions.first().startsWith(Text(SpecOf(Page::Print).write->unsavedText)),
                 qPrintable(f.dialogs.saveQuestions.first()));
        QCOMPARE(Slice(f.device->memory(), kReceiptRange), Slice(sim::MakeDemoImage(), kReceiptRange));
        QVERIFY2(f.status().endsWith(Text(TextId::WrittenAndVerified)), qPrintable(f.status()));
        QCOMPARE(f.indicator(1)->currentText(), indicatorEdit);
        QVERIFY(f.form->windowTitle().endsWith('*'));
    }

    // In "Восстановить…" only a row the operator picks chooses a backup: the
    // focus coming into the list (at opening, by Tab) leaves the snapshot
    // chosen and its pages as ticked.
    void restoreChoiceSurvivesTabIntoTheList()
    {
        const DataFolderIn home;
        const BackupFolder backups;
        const MemoryImage demo = sim::MakeDemoImage();
        QVERIFY(backups.save({5, sim::kSimPortName}, 4, Page::Print, Slice(demo, kReceiptRange),
                             QDateTime::currentDateTime()));
        const QString snapshot = home.filePath("demo.bin");
        QVERIFY(SaveBytesToFile(Slice(demo, {0, kImageSize - 1}), snapshot));
        ScriptedDialogs dialogs;
        dialogs.fileAnswers << snapshot;
        RestoreDialog dialog(backups.list(), dialogs);
        dialog.show();
        QVERIFY(QTest::qWaitForWindowActive(&dialog));
        QCOMPARE(QApplication::focusWidget(), dialog.backupTable());
        QVERIFY(!dialog.source());

        dialog.snapshotButton()->click();
        QVERIFY(dialog.source() && dialog.source()->file == snapshot);
        dialog.pageBox(Page::ExtInd)->setChecked(false);
        QTest::keyClick(dialog.backupTable(), Qt::Key_Tab);
        for (int i = 0; i < 10 && QApplication::focusWidget() != dialog.backupTable(); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), dialog.backupTable());
        QCOMPARE(dialog.source()->file, snapshot);
        QCOMPARE(dialog.pages(), std::vector<Page>{Page::Print});

        // Space picks the row the focus stands on: the backup.
        QTest::keyClick(dialog.backupTable(), Qt::Key_Space);
        QCOMPARE(dialog.source()->file, backups.list().first().file);
        QCOMPARE(dialog.source()->pages, std::vector<Page>{Page::Print});
    }

    // "Записать снова?" answered Yes writes again.
    void mismatchOffersToWriteAgain()
    {
        sim::SimFaults faults;
        faults.badCell = 250;
        SimFixture f(faults);
        ReadReceipt(f);
        // Write; write again; the question before it; then leave it.
        f.dialogs.questionAnswers << true << true << true << false;
        f.button("btnWrite")->click();
        QVERIFY(f.waitIdle());
        QTRY_VERIFY(f.form->EEP1.Busy() || f.dialogs.questions.size() == 4);
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.questions.size(), 4);
        // Asked again, now with the read of the backup that the failed write made necessary.
        QCOMPARE(f.dialogs.questions.at(2),
                 f.dialogs.questions.at(0) + ' ' + Text(TextId::BackupReadFirst).arg(RangeReadSeconds(kReceiptRange)));
        QCOMPARE(f.dialogs.questions.at(3), f.dialogs.questions.at(1));
    }

    // The operator's stop is information, asked first when it would leave
    // a partly written page; a new transfer clears the old status.
    void stopIsReportedAsInformation()
    {
        SimFixture f(Slow());
        ReadReceipt(f);
        f.button("btnWrite")->click();
        f.waitArmed();
        f.dialogs.questionAnswers << false; // do not stop after all
        f.button("btnWrite")->click();
        QVERIFY(f.form->EEP1.Busy());
        QCOMPARE(f.dialogs.questions.last(), StopWriteQuestion(TransferKind::WriteOf(Page::Print)));
        f.button("btnWrite")->click(); // Yes
        QVERIFY(f.waitIdle());
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QVERIFY2(f.status().startsWith(Text(TextId::StoppedByOperator)), qPrintable(f.status()));
        QVERIFY2(f.status().contains(QStringLiteral("Передано ")), qPrintable(f.status()));
        QVERIFY2(f.status().contains(Text(TextId::PartlyWrittenReceipt)), qPrintable(f.status()));
        QVERIFY(f.status().contains(QStringLiteral("из 1038")));

        f.button("btnRead")->click();
        QVERIFY(f.form->EEP1.Busy());
        QCOMPARE(f.status(), QString());
        QVERIFY(f.waitIdle());
    }

    // While the operator is asked whether to stop a write (or to close the
    // window over it), nothing more goes to the instrument; it goes on only
    // when they say No.
    void writeWaitsWhileTheStopQuestionIsOpen_data()
    {
        QTest::addColumn<bool>("byClosing");
        QTest::addColumn<bool>("stop");
        QTest::newRow("stop button, No") << false << false;
        QTest::newRow("stop button, Yes") << false << true;
        QTest::newRow("closing, No") << true << false;
    }
    void writeWaitsWhileTheStopQuestionIsOpen()
    {
        QFETCH(bool, byClosing);
        QFETCH(bool, stop);
        SimFixture f(Slow());
        ReadReceipt(f);
        f.holdSomething();
        f.button("btnWrite")->click();
        QVERIFY(f.form->EEP1.Busy());
        f.waitArmed();
        int stepsAsked = -1;
        int stepsAnswered = -1;
        f.dialogs.whileAsking = [&](const QString &) {
            QTest::qWait(100); // the byte in progress
            stepsAsked = f.device->stepCount();
            QTest::qWait(500);
            stepsAnswered = f.device->stepCount();
        };
        f.dialogs.questionAnswers << stop;
        if (byClosing)
            QVERIFY(!f.form->close());
        else
            f.button("btnWrite")->click();
        QCOMPARE(f.dialogs.questions.last(),
                 byClosing ? Text(TextId::CloseDuringWrite) : StopWriteQuestion(TransferKind::WriteOf(Page::Print)));
        QVERIFY(stepsAsked > 0);
        QCOMPARE(stepsAnswered, stepsAsked);
        QVERIFY(f.waitIdle());
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        if (stop) {
            QCOMPARE(f.device->stepCount(), stepsAsked);
            QVERIFY2(f.status().startsWith(Text(TextId::StoppedByOperator)), qPrintable(f.status()));
        } else {
            QVERIFY(f.device->stepCount() > stepsAsked);
            QCOMPARE(Slice(f.device->memory(), kReceiptRange), Slice(f.form->EEP1.Memory, kReceiptRange));
            QVERIFY2(!f.status().startsWith(Text(TextId::StoppedByOperator)), qPrintable(f.status()));
        }
    }

    // While a transfer reads or writes a page, an edit of it is refused and
    // the status line says why; the `*` follows what the page holds, and the
    // read that follows asks nothing. A page the transfer does not touch
    // takes edits as always.
    void pagesTakeNoEditDuringTheirTransfer_data()
    {
        QTest::addColumn<QString>("startPage");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("editPage");
        QTest::addColumn<bool>("locked");
        QTest::newRow("receipt read") << "TabPrint"
                                      << "btnRead"
                                      << "TabPrint" << true;
        QTest::newRow("receipt write") << "TabPrint"
                                       << "btnWrite"
                                       << "TabPrint" << true;
        QTest::newRow("indicators read") << "TabExtInd"
                                         << "btnRead"
                                         << "TabExtInd" << true;
        QTest::newRow("indicators write") << "TabExtInd"
                                          << "btnWrite"
                                          << "TabExtInd" << true;
        QTest::newRow("full snapshot, receipt") << "TabMain"
                                                << "btnReadFull"
                                                << "TabPrint" << true;
        QTest::newRow("indicators read, receipt") << "TabExtInd"
                                                  << "btnRead"
                                                  << "TabPrint" << false;
    }
    void pagesTakeNoEditDuringTheirTransfer()
    {
        QFETCH(QString, startPage);
        QFETCH(QString, start);
        QFETCH(QString, editPage);
        QFETCH(bool, locked);
        SimFixture f(Slow());
        f.showPage(qPrintable(startPage));
        if (start == QLatin1String("btnWrite")) {
            f.button("btnRead")->click();
            QVERIFY(f.waitIdle());
        }
        f.button(qPrintable(start))->click();
        QVERIFY(f.form->EEP1.Busy());
        QVERIFY(!f.form->windowTitle().endsWith(QLatin1Char('*')));

        f.showPage(qPrintable(editPage));
        const bool receipt = editPage == QLatin1String("TabPrint");
        if (receipt) {
            QTableWidget *grid = f.gridPrint();
            grid->setFocus();
            grid->setCurrentCell(1, ReceiptCodec::kTextColumn);
            // The first key opens the cell editor, which takes the others.
            QTest::keyClick(grid, 'E');
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("dit"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::qWait(20); // the editor commits after the key
            QCOMPARE(f.printCell(ReceiptCodec::kTextColumn, 2) == QStringLiteral("Edit"), !locked);
            f.clickPrintCell(ReceiptCodec::kParamColumn, 3);
            QCOMPARE(f.picker()->isVisible(), !locked);
            QCOMPARE(f.control<QSpinBox>("SpinEdit3")->isEnabled(), !locked);
        } else {
            for (int i = 1; i <= 4; ++i)
                QVERIFY(!f.indicator(i)->isEnabled());
        }
        QCOMPARE(f.form->windowTitle().endsWith(QLatin1Char('*')), !locked);
        if (locked && receipt)
            QCOMPARE(f.status(), Text(TextId::PageInTransfer));
        if (start == QLatin1String("btnReadFull")) {
            // Minutes long: stopped.
            f.waitArmed();
            f.button("btnReadFull")->click();
        }
        QVERIFY(f.waitIdle());
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QCOMPARE(f.form->windowTitle().endsWith(QLatin1Char('*')), !locked);
        if (!locked)
            return;
        // Editable again, and nothing was left unsaved.
        if (receipt)
            QVERIFY(f.control<QSpinBox>("SpinEdit3")->isEnabled());
        else
            QVERIFY(f.indicator(1)->isEnabled());
        f.showPage(qPrintable(editPage));
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.saveQuestions, QStringList{});
    }

    // A failed transfer says how far it got.
    void failedTransferSaysHowFar()
    {
        sim::SimFaults faults;
        faults.muteAfterSteps = 30;
        SimFixture f(faults);
        f.showPage("TabPrint");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY2(f.dialogs.errors.first().contains(TransferExtent(30, 1038, kReceiptFirst + 30)),
                 qPrintable(f.dialogs.errors.first()));
    }

    // During a transfer the scan, the snapshot opening, the number and the
    // port are off; saving the page stays live, loading it does not.
    void commandsDuringATransfer()
    {
        SimFixture f(Slow());
        f.showPage("TabPrint");
        // An edit to save; the read then lets it go.
        f.holdSomething();
        f.button("btnRead")->click();
        QVERIFY(f.form->EEP1.Busy());
        QVERIFY(!f.button("btnFindDevice")->isEnabled());
        QVERIFY(!f.button("btnOpenSnapshot")->isEnabled());
        QVERIFY(!f.control<QLineEdit>("NumberEdit1")->isEnabled());
        QVERIFY(!f.control<QComboBox>("ComboBox1")->isEnabled());
        QVERIFY(f.button("btnSave")->isEnabled());
        QVERIFY(!f.button("btnOpen")->isEnabled());
        f.waitArmed();
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QVERIFY(f.button("btnFindDevice")->isEnabled());
        QVERIFY(f.button("btnOpenSnapshot")->isEnabled());
        QVERIFY(f.control<QLineEdit>("NumberEdit1")->isEnabled());
    }

    // The snapshot save stays live once a whole snapshot was read or
    // opened, whatever page is shown and whatever pages read, load or save
    // since, and writes the snapshot as it came in: an edited receipt or
    // indicator page saved to a file (which encodes into the image), a page
    // file opened and a page read leave the snapshot file as opened or read.
    void snapshotSaveWritesTheSnapshotAsItCameIn()
    {
        ScratchFolder folder;
        MemoryImage opened = sim::MakeDemoImage();
        opened[kIndicatorSlotsFirst] ^= 1; // the instrument's indicators differ from the file's
        const QString snapshot = folder.path("s.bin");
        QVERIFY(SaveSnapshotFile(opened, snapshot, kImageSize));
        const QByteArray openedBytes = fileBytes(snapshot);
        SimFixture f;
        QVERIFY(!f.button("btnSaveFull")->isEnabled());
        f.dialogs.fileAnswers << snapshot;
        f.button("btnOpenSnapshot")->click();
        for (const char *page : {"TabPrint", "TabExtInd", "TabLastMeas", "TabMain"}) {
            f.showPage(page);
            QVERIFY2(f.button("btnSaveFull")->isEnabled(), page);
        }
        auto savedSnapshot = [&f, &folder](const char *name) {
            f.showPage("TabMain");
            f.dialogs.fileAnswers << folder.path(name);
            f.button("btnSaveFull")->click();
            return fileBytes(folder.path(name));
        };

        f.showPage("TabPrint");
        f.setPrintCell(1, 1, QStringLiteral("Правка"));
        f.dialogs.fileAnswers << folder.path("r.prn");
        f.button("btnSave")->click();
        QVERIFY(QFile::exists(folder.path("r.prn")));
        QVERIFY(f.form->EEP1.Memory[kReceiptLinesFirst] != quint8(openedBytes.at(kReceiptLinesFirst)));
        f.showPage("TabExtInd");
        f.holdSomething();
        f.dialogs.fileAnswers << folder.path("i.ind");
        f.button("btnSave")->click();
        QCOMPARE(savedSnapshot("after-saves.bin"), openedBytes);

        f.showPage("TabPrint");
        f.dialogs.fileAnswers << folder.path("r.prn");
        f.button("btnOpen")->click();
        f.showPage("TabExtInd");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.form->EEP1.Memory[kIndicatorSlotsFirst], sim::MakeDemoImage()[kIndicatorSlotsFirst]);
        QVERIFY(f.button("btnSaveFull")->isEnabled());
        QCOMPARE(savedSnapshot("after-reads.bin"), openedBytes);
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
    }

    // Tab and Shift+Tab leave the receipt grid from any cell, the picker's
    // and an open editor's included; Ctrl+Tab changes the page.
    void tabLeavesTheReceiptGrid_data()
    {
        QTest::addColumn<int>("col");
        QTest::addColumn<bool>("editing");
        QTest::addColumn<bool>("back");
        QTest::newRow("text cell") << 1 << false << false;
        QTest::newRow("text cell, Shift+Tab") << 1 << false << true;
        QTest::newRow("open editor") << 1 << true << false;
        QTest::newRow("picker") << 2 << false << false;
        QTest::newRow("picker, Shift+Tab") << 2 << false << true;
    }
    void tabLeavesTheReceiptGrid()
    {
        QFETCH(int, col);
        QFETCH(bool, editing);
        QFETCH(bool, back);
        FormFixture f;
        f.showPage("TabPrint");
        QTableWidget *grid = f.gridPrint();
        grid->setFocus();
        f.clickPrintCell(col, 3);
        if (editing) {
            QTest::keyClick(grid, Qt::Key_A); // opens the editor with it
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_B);
        }
        QWidget *inside = QApplication::focusWidget();
        QVERIFY(inside);
        QTest::keyClick(QApplication::focusWidget(), back ? Qt::Key_Backtab : Qt::Key_Tab,
                        back ? Qt::ShiftModifier : Qt::NoModifier);
        QWidget *now = QApplication::focusWidget();
        QVERIFY(now);
        QVERIFY2(now != grid && !grid->isAncestorOf(now) && now != f.picker(), now->metaObject()->className());
        if (editing)
            QCOMPARE(f.printCell(1, 3), QStringLiteral("ab"));

        auto *pages = f.control<QTabWidget>("PageControl1");
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(pages->currentWidget(), f.control("TabExtInd"));
    }
};

QTEST_MAIN(TstFormWrites)
#include "tst_form_writes.moc"
