// SPDX-License-Identifier: GPL-3.0-or-later
// One job for many instruments from the window: five simulated instruments
// on one line, as on RS-485, one of them mute and one of version code 3,
// which knows no lactose indicator. The instruments are ticked in "Найти
// прибор"; the job's dialog asks once, shows each row, stops on its button
// and saves its table.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>

#include "texts/CodePages.h"
#include "texts/Texts.h"

#include "model/Backups.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/PageFiles.h"
#include "model/WriteConfirmation.h"

#include "sim/SimDevice.h"
#include "sim/SimSerialPort.h"
#include "ui/FleetDialog.h"
#include "ui/ScanDialog.h"

#include "DataFolderIn.h"
#include "FormFixture.h"
#include "ScratchFolder.h"
#include "app/FleetJob.h"

#include <atomic>
#include <functional>

using namespace tamers2;

namespace {

constexpr int kJobTimeoutMs = 120000;

QByteArray Slice(const MemoryImage &image, const AddressRange &range)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + range.first, range.length());
}

// Indicator slots with the lactose on the second: version code 3 refuses it.
const QByteArray kLactoseIndicators = QByteArray::fromHex("5000680050005000");

// 1, 3, 5 (mute), 7 (version code 3) and 9 on one line, each with the demo image.
std::shared_ptr<sim::SimDevice> FiveOnOneLine(sim::SimFaults faults = {})
{
    std::vector<sim::SimOptions> five;
    for (const quint16 number : {1, 3, 5, 7, 9}) {
        sim::SimOptions options;
        options.deviceNumber = number;
        options.faults = faults;
        options.faults.mute = number == 5;
        options.versionCode = number == 7 ? 3 : 4;
        five.push_back(options);
    }
    auto line = std::make_shared<sim::SimDevice>(five);
    line->setMemory(sim::MakeDemoImage());
    return line;
}

FleetDialogContext ContextFor(const std::shared_ptr<sim::SimDevice> &line, ScriptedDialogs &dialogs)
{
    FleetDialogContext context;
    for (const quint16 number : line->numbers())
        context.targets.push_back({sim::kSimPortName, number});
    context.ports = sim::SimSerialPort::Factory(line);
    context.dialogs = &dialogs;
    return context;
}

// Runs `act` on the dialog of type T once it is the modal one.
template <typename T> void WhenModal(std::function<void(T *)> act)
{
    auto *timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto *dialog = qobject_cast<T *>(QApplication::activeModalWidget())) {
            timer->deleteLater();
            timer->stop();
            act(dialog);
        }
    });
    timer->start();
}

bool WaitForJob(const FleetDialog &dialog)
{
    return QTest::qWaitFor([&] { return dialog.job() && !dialog.job()->running(); }, kJobTimeoutMs);
}

QByteArray ReadWhole(const QString &name)
{
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString Cell(const FleetDialog &dialog, int row, int column) { return dialog.table()->item(row, column)->text(); }

} // namespace

class TstFormFleet : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseTestSettings(); }

    // The receipt of the window's editor on the two instruments ticked in the
    // scan. The window's own read of instrument 1 is its backup (no read
    // more); instrument 3 is read first, and the question says so.
    void receiptFromTheEditorOnTheInstrumentsTicked()
    {
        const DataFolderIn home;
        auto line = FiveOnOneLine();
        FormFixture f;
        f.form->EEP1.setPortFactory(sim::SimSerialPort::Factory(line));
        f.form->AddPort(sim::kSimPortName);
        f.control<QLineEdit>("NumberEdit1")->setText(QStringLiteral("1"));
        f.showPage("TabPrint");
        f.button("btnRead")->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.form->EEP1.Busy(); }, kJobTimeoutMs));
        f.setPrintCell(1, 1, QStringLiteral("Для всех"));
        const QByteArray held = Slice(line->memory(1), kReceiptRange);
        f.dialogs.questions.clear();

        QStringList answered;
        WhenModal<ScanDialog>([&](ScanDialog *scan) {
            scan->toBox()->setValue(9);
            QSignalSpy finished(&scan->scan(), &InstrumentScan::finished);
            scan->searchButton()->click();
            if (!finished.wait(30000))
                return scan->reject();
            QTableWidget *table = scan->answerTable();
            for (int row = 0; row < table->rowCount(); ++row) {
                answered << table->item(row, 0)->text();
                if (row < 2)
                    table->item(row, 0)->setCheckState(Qt::Checked);
            }
            scan->jobButton()->click();
        });
        int steps = 0;
        QStringList results;
        QString status;
        WhenModal<FleetDialog>([&](FleetDialog *dialog) {
            dialog->choose(FleetDialog::Choice::ReceiptFromWindow);
            steps = line->stepCount();
            dialog->startButton()->click();
            if (WaitForJob(*dialog)) {
                steps = line->stepCount() - steps;
                for (int row = 0; row < dialog->table()->rowCount(); ++row)
                    results << Cell(*dialog, row, 0) + ' ' + Cell(*dialog, row, 5);
                status = dialog->statusLabel()->text();
            }
            dialog->reject();
        });
        f.button("btnFindDevice")->click();

        QCOMPARE(answered, QStringList({"1", "3", "7", "9"})); // the mute one is not listed
        QCOMPARE(f.dialogs.questions,
                 QStringList{Text(TextId::FleetReceiptQuestion).arg("2 прибора", "№ 1, 3 (SIM)") + ' '
                             + Text(TextId::FleetBackupReadFirst).arg(RangeReadSeconds(kReceiptRange))});
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        const QString verified = Text(TextId::WrittenAndVerified);
        QCOMPARE(results, QStringList({"1 " + verified, "3 " + verified}));
        QCOMPARE(status, Text(TextId::FleetFinished).arg(2).arg(2));
        // Instrument 1 (the line's first, whose steps the simulator counts):
        // written and read back, no read more.
        QCOMPARE(steps, 2 * kReceiptLength);
        for (const quint16 number : {1, 3})
            QVERIFY(Slice(line->memory(number), kReceiptRange).contains(ToOem(QStringLiteral("Для всех"))));
        QCOMPARE(Slice(line->memory(9), kReceiptRange), Slice(sim::MakeDemoImage(), kReceiptRange));
        // Instrument 3 was read for its backup first.
        for (const auto &[number, before] :
             {std::pair{quint16(1), held}, {quint16(3), Slice(sim::MakeDemoImage(), kReceiptRange)}}) {
            const QList<Backup> kept = BackupFolder().list(number);
            QCOMPARE(kept.size(), 1);
            QCOMPARE(ReadWhole(kept.first().file), before);
        }
    }

    // A job's write that sent nothing (the port gone as it began) leaves the
    // window's read of the instrument standing: the job run again takes it
    // as the backup, asks without a read first and makes no read more.
    void writeThatSentNothingLeavesTheWindowsReadStanding()
    {
        const DataFolderIn home;
        auto line = FiveOnOneLine();
        // The in-process port opens only under its own name: one named
        // otherwise stands for the adapter pulled out.
        auto gone = std::make_shared<std::atomic<bool>>(false);
        const SerialPortFactory sim = sim::SimSerialPort::Factory(line);
        FormFixture f;
        f.form->EEP1.setPortFactory([line, gone, sim]() -> std::unique_ptr<SerialPort> {
            if (*gone)
                return std::make_unique<sim::SimSerialPort>(line, QStringLiteral("GONE"));
            return sim();
        });
        f.form->AddPort(sim::kSimPortName);
        f.control<QLineEdit>("NumberEdit1")->setText(QStringLiteral("1"));
        f.showPage("TabPrint");
        f.button("btnRead")->click();
        QVERIFY(QTest::qWaitFor([&] { return !f.form->EEP1.Busy(); }, kJobTimeoutMs));
        f.dialogs.questions.clear();

        WhenModal<ScanDialog>([&](ScanDialog *scan) {
            scan->toBox()->setValue(1);
            QSignalSpy finished(&scan->scan(), &InstrumentScan::finished);
            scan->searchButton()->click();
            if (!finished.wait(30000) || scan->answerTable()->rowCount() != 1)
                return scan->reject();
            scan->answerTable()->item(0, 0)->setCheckState(Qt::Checked);
            scan->jobButton()->click();
        });
        QStringList results;
        int steps = -1;
        WhenModal<FleetDialog>([&](FleetDialog *dialog) {
            dialog->choose(FleetDialog::Choice::ReceiptFromWindow);
            dialog->startButton()->click();
            if (dialog->job())
                connect(dialog->job(), &FleetJob::rowChanged, dialog, [dialog, gone](int index) {
                    *gone = dialog->job()->rows().at(std::size_t(index)).stage == FleetStage::Writing;
                });
            if (!WaitForJob(*dialog))
                return dialog->reject();
            results << Cell(*dialog, 0, 4);
            *gone = false;
            const int before = line->stepCount();
            dialog->startButton()->click();
            if (WaitForJob(*dialog)) {
                steps = line->stepCount() - before;
                results << Cell(*dialog, 0, 5);
            }
            dialog->reject();
        });
        f.button("btnFindDevice")->click();

        const QString question =
            Text(TextId::FleetReceiptQuestion).arg(Counted(1, CountedNoun::Instrument), "№ 1 (SIM)");
        QCOMPARE(f.dialogs.questions, QStringList({question, question}));
        QCOMPARE(results, QStringList({Text(TextId::FleetStatusFailed), Text(TextId::WrittenAndVerified)}));
        // Written and read back, nothing read for the backup.
        QCOMPARE(steps, 2 * kReceiptLength);
        QCOMPARE(BackupFolder().list(1).size(), 2);
    }

    // Indicators from a file on all five: the mute one and the one that
    // refuses the lactose fail in their rows alone, the others are written
    // and verified; the table saves as CSV in the window's words.
    void eachRowSaysHowItsInstrumentEnded()
    {
        const DataFolderIn home;
        ScratchFolder folder;
        const QString file = folder.path("lactose.ind");
        QVERIFY(SaveBytesToFile(kLactoseIndicators, file));
        const QString csv = folder.path("job.csv");
        auto line = FiveOnOneLine();
        ScriptedDialogs dialogs;
        dialogs.fileAnswers << file << csv;
        FleetDialog dialog(ContextFor(line, dialogs));
        dialog.show();
        dialog.choose(FleetDialog::Choice::IndicatorsFromFile);
        dialog.startButton()->click();
        QVERIFY(WaitForJob(dialog));

        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY2(dialogs.questions.first().startsWith(
                     Text(TextId::FleetIndicatorsQuestion).arg("5 приборов", "№ 1, 3, 5, 7, 9 (SIM)")),
                 qPrintable(dialogs.questions.first()));
        for (const int row : {0, 1, 4}) {
            QCOMPARE(Cell(dialog, row, 2), QStringLiteral("4"));
            QCOMPARE(Cell(dialog, row, 4), Text(TextId::FleetStatusDone));
            QCOMPARE(Cell(dialog, row, 5), Text(TextId::WrittenAndVerified));
            QCOMPARE(Slice(line->memory(quint16(Cell(dialog, row, 0).toUInt())), kIndicatorRange), kLactoseIndicators);
        }
        QCOMPARE(Cell(dialog, 2, 2), QString()); // no version code came
        QCOMPARE(Cell(dialog, 2, 4), Text(TextId::FleetStatusFailed));
        QVERIFY2(Cell(dialog, 2, 5).contains(QStringLiteral("№ 5")), qPrintable(Cell(dialog, 2, 5)));
        QCOMPARE(Cell(dialog, 3, 2), QStringLiteral("3"));
        QCOMPARE(Cell(dialog, 3, 5), ParamMissingMessage(Text(TextId::Lactose)));
        QCOMPARE(Slice(line->memory(7), kIndicatorRange), Slice(sim::MakeDemoImage(), kIndicatorRange));
        QCOMPARE(dialog.statusLabel()->text(), Text(TextId::FleetFinished).arg(3).arg(5));
        QVERIFY(dialogs.errors.isEmpty());

        dialog.saveButton()->click();
        const QStringList lines = QString::fromUtf8(ReadWhole(csv)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        QCOMPARE(lines.size(), 6);
        QVERIFY2(lines.at(0).startsWith(Text(TextId::RestoreColumnDevice) + ','), qPrintable(lines.at(0)));
        QVERIFY2(lines.at(1).startsWith(QStringLiteral("1,SIM,4,")), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(1).contains(Text(TextId::WrittenAndVerified)), qPrintable(lines.at(1)));
        QVERIFY2(lines.at(4).contains(ParamMissingMessage(Text(TextId::Lactose))), qPrintable(lines.at(4)));
        QCOMPARE(dialog.statusLabel()->text(), Text(TextId::FleetTableSaved).arg("job.csv"));
    }

    // A snapshot's pages go back to each instrument; a file that is no
    // snapshot is said so, with nothing asked and nothing sent.
    void restoreTakesTheSnapshotsPages()
    {
        const DataFolderIn home;
        ScratchFolder folder;
        const QString snapshot = folder.path("demo.bin");
        QVERIFY(SaveSnapshotFile(sim::MakeDemoImage(), snapshot, kImageSize));
        const QString torn = folder.path("torn.bin");
        QVERIFY(SaveBytesToFile(QByteArray(100, '\0'), torn));
        auto line = FiveOnOneLine();
        MemoryImage changed = sim::MakeDemoImage();
        changed[kReceiptFirst + 300] = quint8(changed[kReceiptFirst + 300] ^ 0x01);
        changed[kIndicatorSlotsFirst] = quint8(changed[kIndicatorSlotsFirst] ^ 0x01);
        line->setMemory(3, changed);
        ScriptedDialogs dialogs;
        dialogs.fileAnswers << torn << snapshot;
        FleetDialog dialog(ContextFor(line, dialogs));
        dialog.show();
        dialog.choose(FleetDialog::Choice::Restore);
        const int requests = line->requestCount();

        dialog.startButton()->click();
        QCOMPARE(dialogs.errors.size(), 1);
        QVERIFY(dialogs.questions.isEmpty());
        QVERIFY(!dialog.job());
        QCOMPARE(line->requestCount(), requests);

        dialog.startButton()->click();
        QVERIFY(WaitForJob(dialog));
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY2(dialogs.questions.first().startsWith(
                     Text(TextId::FleetRestoreQuestion)
                         .arg("demo.bin", Text(TextId::RestoreReceipt) + ", " + Text(TextId::RestoreIndicators),
                              "5 приборов", "№ 1, 3, 5, 7, 9 (SIM)")),
                 qPrintable(dialogs.questions.first()));
        QCOMPARE(Cell(dialog, 1, 5), Text(TextId::WrittenAndVerified));
        for (const AddressRange &range : {kReceiptRange, kIndicatorRange})
            QCOMPARE(Slice(line->memory(3), range), Slice(sim::MakeDemoImage(), range));
        QCOMPARE(dialog.statusLabel()->text(), Text(TextId::FleetFinished).arg(4).arg(5));
    }

    // The start button stops the job only after the double-click interval;
    // a write under way asks first, then ends as a stopped write does, and
    // the instruments after it are not done and not touched.
    void stopMidJobLeavesTheRestNotDone()
    {
        const DataFolderIn home;
        ScratchFolder folder;
        const QString file = folder.path("demo.prn");
        QVERIFY(SaveBytesToFile(Slice(sim::MakeDemoImage(), kReceiptRange), file));
        sim::SimFaults slow;
        slow.replyDelayMs = 2;
        auto line = FiveOnOneLine(slow);
        MemoryImage changed = sim::MakeDemoImage();
        changed[kReceiptFirst + 300] = quint8(changed[kReceiptFirst + 300] ^ 0x01);
        for (const quint16 number : {1, 3, 9})
            line->setMemory(number, changed);
        ScriptedDialogs dialogs;
        dialogs.fileAnswers << file;
        FleetDialog dialog(ContextFor(line, dialogs));
        dialog.show();
        dialog.choose(FleetDialog::Choice::ReceiptFromFile);

        QTest::mouseClick(dialog.startButton(), Qt::LeftButton);
        QTest::mouseDClick(dialog.startButton(), Qt::LeftButton); // the second click of a double-click
        QVERIFY(dialog.job() && dialog.job()->running());
        QCOMPARE(dialogs.questions.size(), 1);
        QVERIFY(QTest::qWaitFor([&] { return dialog.startButton()->text() == Text(TextId::Stop); }, 5000));
        QVERIFY(
            QTest::qWaitFor([&] { return dialog.job()->rows().front().stage == FleetStage::Writing; }, kJobTimeoutMs));
        QTest::qWait(100);
        dialog.startButton()->click();
        QVERIFY(WaitForJob(dialog));

        QCOMPARE(dialogs.questions.size(), 2);
        QCOMPARE(dialogs.questions.last(), StopWriteQuestion(TransferKind::WriteOf(Page::Print)));
        const FleetRow &first = dialog.job()->rows().front();
        QVERIFY(!first.ok && first.stopped);
        QVERIFY2(Cell(dialog, 0, 5).startsWith(Text(TextId::StoppedByOperator)), qPrintable(Cell(dialog, 0, 5)));
        for (int row = 1; row < 5; ++row) {
            QCOMPARE(Cell(dialog, row, 5), Text(TextId::FleetNotDone));
            QCOMPARE(Cell(dialog, row, 4), Text(TextId::FleetStatusFailed));
        }
        for (const quint16 number : {3, 9})
            QCOMPARE(Slice(line->memory(number), kReceiptRange), Slice(changed, kReceiptRange));
        QCOMPARE(dialog.statusLabel()->text(), Text(TextId::FleetStoppedStatus).arg(0).arg(5));
        QCOMPARE(dialog.startButton()->text(), Text(TextId::FleetStart));
    }
};

QTEST_MAIN(TstFormFleet)
#include "tst_form_fleet.moc"
