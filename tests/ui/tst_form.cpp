// SPDX-License-Identifier: GPL-3.0-or-later
// The window on its own: texts, the enabling rule, file commands, the clock
// display and the receipt editor's picker.

#include <QClipboard>
#include <QFile>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QSettings>
#include <QSignalSpy>
#include <QStyle>
#include <QTemporaryDir>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/MemoryMap.h"

#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"
#include "ui/PortComboBox.h"
#include "ui/ScanDialog.h"
#include "ui/SnapshotName.h"
#include "ui/StoredSettings.h"

#include "CompletedSnapshot.h"
#include "FormFixture.h"
#include "ScratchFolder.h"

#ifndef Q_OS_WIN
#include <sys/stat.h>
#endif

using namespace tamers2;

namespace {

// Drives the main window and the device search dialog through Qt Test, with simulated instruments
// and queued dialog answers in place of real hardware and real file dialogs. A test typically
// builds a FormFixture, brings a page to the front, acts on named controls and then compares
// texts, files, errors or focus. Transfers are imitated by setting a tag on EEP1 and emitting its
// start and completion signals, or run in earnest against a simulated serial port. The two helpers
// here flatten what a window shows into string lists, so that two windows, or one window before
// and after an action, can be compared in one step.
QStringList gridCells(const QTableWidget *grid)
{
    // The row and column counts lead the list, so grids of different shape with the same texts
    // still compare unequal. copyOfChosenMeasurementRows skips exactly these two entries when it
    // picks out cells, so its offset of 2 must change with them.
    QStringList cells{QString::number(grid->rowCount()), QString::number(grid->columnCount())};
    for (int row = 0; row < grid->rowCount(); ++row) {
        for (int col = 0; col < grid->columnCount(); ++col)
            cells << (grid->item(row, col) ? grid->item(row, col)->text() : QString());
    }
    return cells;
}

// Everything the four pages show, and whether the snapshot can be saved.
QStringList shownOnEveryPage(const FormFixture &f)
{
    QStringList shown{f.control<QLineEdit>("versProg")->text()};
    shown << gridCells(f.gridPrint()) << gridCells(f.gridLastMeas());
    for (const char *spin : {"SpinEdit1", "SpinEdit2", "SpinEdit3"})
        shown << QString::number(f.control<QSpinBox>(spin)->value());
    // An indicator with nothing chosen adds an empty text, so a window that left its indicators
    // unset differs from one that filled them.
    for (int i = 1; i <= 4; ++i)
        shown << f.indicator(i)->currentText();
    // The button's state goes into the same list because it depends on whether there is a snapshot
    // to save, which none of the page texts tell.
    shown << (f.button("btnSaveFull")->isEnabled() ? "save enabled" : "save disabled");
    return shown;
}

} // namespace

// Private slots are the tests. Where a slot with the same name plus _data exists, it runs first
// and its rows are fed to the test one by one through QFETCH. The class holds no members, and the
// tests build their own windows, so no test depends on what another left behind.
class TstForm : public QObject
{
    Q_OBJECT

private slots:
    // Runs once before the tests. The default locale applies to QLocale objects made afterwards,
    // so it has to be set before the first window is built for locale-dependent texts not to
    // follow the machine's own language.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia)); }

    void captions_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("text");
        // The text id travels through the table as an int, and captions() casts it back to TextId
        // before looking the text up.
        const auto row = [](const char *name, TextId id) {
            QTest::newRow(name) << QString::fromLatin1(name) << int(id);
        };
        row("btnOpen", TextId::OpenFromFile);
        row("btnSave", TextId::SaveToFile);
        row("btnRead", TextId::ReadFromDevice);
        row("btnWrite", TextId::WriteToDevice);
        row("btnSetTime", TextId::SetTime);
        row("btnReadFull", TextId::TakeFullSnapshot);
        row("btnSaveFull", TextId::SaveFullSnapshot);
        row("Label1", TextId::BlankLinesStartLabel);
        row("Label2", TextId::BlankLinesEndLabel);
        row("Label3", TextId::CopiesLabel);
        row("Label4", TextId::PortLabel);
        row("Label5", TextId::DeviceLabel);
        row("Label6", TextId::ProgramVersionLabel);
        row("Label7", TextId::DeviceTimeLabel);
        row("GroupBox1", TextId::ExtIndGroup);
        row("GroupBox2", TextId::GeneralInfoGroup);
    }
    void captions()
    {
        QFETCH(QString, name);
        QFETCH(int, text);
        FormFixture f;
        // The widget comes back as a plain QWidget, and buttons, labels and group boxes have no
        // common caption accessor, so the class is found by casting. A widget of another class
        // would leave the shown text empty and fail the comparison.
        const QWidget *widget = f.control(qPrintable(name));
        QString shown;
        if (auto *button = qobject_cast<const QAbstractButton *>(widget))
            shown = button->text();
        else if (auto *label = qobject_cast<const QLabel *>(widget))
            shown = label->text();
        else if (auto *box = qobject_cast<const QGroupBox *>(widget))
            shown = box->title();
        QCOMPARE(shown, Text(TextId(text)));
    }

    // Each indicator box says which indicator it sets, on its own row.
    void indicatorBoxesAreLabelled()
    {
        FormFixture f;
        // The page is shown before geometry is read, because a page that has never been in front
        // need not have had its layout carried out.
        f.showPage("TabExtInd");
        for (int i = 1; i <= 4; ++i) {
            const auto *label = f.control<QLabel>(qPrintable(QStringLiteral("LabelExtInd%1").arg(i)));
            QCOMPARE(label->text(), QStringLiteral("Индикатор %1").arg(i));
            // The buddy link is what lets a label's shortcut move the focus to its box, so it is
            // checked apart from the visible position.
            QCOMPARE(label->buddy(), f.indicator(i));
            // Both rectangles are in parent coordinates, so these checks hold as long as label and
            // box sit in the same parent widget. The label's vertical centre has to fall within
            // the box's height, which allows the two to differ in height.
            const QRect box = f.indicator(i)->geometry();
            QVERIFY(label->geometry().right() < box.left());
            QVERIFY(box.top() <= label->geometry().center().y() && label->geometry().center().y() <= box.bottom());
        }
    }

    void startState()
    {
        FormFixture f;
        QCOMPARE(f.form->windowTitle(), Text(TextId::WindowCaption));
        auto *pages = f.control<QTabWidget>("PageControl1");
        QCOMPARE(pages->currentWidget(), f.control("TabMain"));
        const QStringList tabs{pages->tabText(0), pages->tabText(1), pages->tabText(2), pages->tabText(3)};
        QCOMPARE(tabs, (QStringList{Text(TextId::TabMainCaption), Text(TextId::TabPrintCaption),
                                    Text(TextId::TabExtIndCaption), Text(TextId::TabLastMeasCaption)}));

        QTableWidget *grid = f.gridPrint();
        QCOMPARE(grid->columnCount(), 3);
        // The row count is matched below by the number in the last row: the cells of column 0
        // count from 1 to 49.
        QCOMPARE(grid->rowCount(), 49);
        QCOMPARE(grid->horizontalHeaderItem(0)->text(), Text(TextId::RowNumberTitle));
        QCOMPARE(grid->horizontalHeaderItem(1)->text(), Text(TextId::TextColumnTitle));
        QCOMPARE(grid->horizontalHeaderItem(2)->text(), Text(TextId::Parameter));
        // The fixture's cell helpers take the column first and count rows from 1, whereas Qt's
        // item(row, column) counts from 0. printCell(0, 49) is therefore the item at row 48,
        // column 0.
        QCOMPARE(f.printCell(0, 1), QStringLiteral("1"));
        QCOMPARE(f.printCell(0, 49), QStringLiteral("49"));
        QCOMPARE(f.gridLastMeas()->horizontalHeaderItem(0)->text(), Text(TextId::RowNumberTitle));
        QCOMPARE(grid->columnWidth(2), 112);
        // The picker is laid over a parameter cell, so the rows have to be as tall as the picker
        // wants to be; shorter rows would let it cover the row below.
        QCOMPARE(grid->rowHeight(0), f.picker()->sizeHint().height());

        // isHidden() asks about the widget itself. Checking that it is not visible would prove
        // nothing here, since the receipt page is not the current one and its children are
        // invisible anyway.
        QVERIFY(f.picker()->isHidden());
        QCOMPARE(f.picker()->count(), PrintParams().size());
        // Entry 0 is the empty one: other tests show an empty cell selecting it and the Home key
        // writing an empty text.
        QCOMPARE(f.picker()->currentIndex(), 0);
        // Nothing read yet: no indicator shows a choice that would pass for the instrument's.
        for (int i = 1; i <= 4; ++i) {
            QCOMPARE(f.indicator(i)->count(), IndicatorParams().size());
            QCOMPARE(f.indicator(i)->currentIndex(), -1);
            QCOMPARE(f.indicator(i)->currentText(), QString());
            // QComboBox draws its placeholder while the index is -1, so the operator sees a hint
            // rather than a blank box.
            QVERIFY(!f.indicator(i)->placeholderText().isEmpty());
        }
        for (const char *spin : {"SpinEdit1", "SpinEdit2", "SpinEdit3"}) {
            QCOMPARE(f.control<QSpinBox>(spin)->minimum(), 1);
            QCOMPARE(f.control<QSpinBox>(spin)->maximum(), 15);
            QCOMPARE(f.control<QSpinBox>(spin)->value(), 1);
        }
        QVERIFY(f.control<QLineEdit>("versProg")->text().isEmpty());
        QVERIFY(f.control<QLineEdit>("IndTime")->text().isEmpty());
        QVERIFY(f.control<QLineEdit>("versProg")->isReadOnly());
        QVERIFY(f.control<QProgressBar>("Gauge1")->isHidden());
        QVERIFY(!f.button("btnSaveFull")->isEnabled());
        QCOMPARE(f.control<QLineEdit>("NumberEdit1")->text(), QStringLiteral("0"));
    }

    void rightPanelKeepsItsDesignedArrangement()
    {
        FormFixture f;
        // The size is fixed so that the measured widths do not depend on the platform's initial
        // window size. Qt still enforces a larger minimum if the layout has one.
        f.form->resize(685, 481);
        // Layout work is posted as events; without handling them the geometries read next could be
        // those from before the resize.
        QCoreApplication::processEvents();
        QWidget *panel = f.control("Panel1");
        const int panelWidth = panel->width();
        // The checks are kept in a lambda because they run twice, before and after the long port
        // name. A failing QCOMPARE in it returns from the lambda alone, not from the test.
        const auto checkArrangement = [&] {
            // Labels and buttons share one left edge, fields and buttons one right edge.
            for (const char *field : {"ComboBox1", "NumberEdit1"})
                QCOMPARE(f.control(field)->geometry().right(), f.button("btnOpen")->geometry().right());
            for (const char *label : {"Label4", "Label5"})
                QCOMPARE(f.control(label)->x(), f.button("btnOpen")->x());
            // A strict comparison, so that some margin is left between the buttons and the panel's
            // right side.
            QVERIFY(f.button("btnOpen")->geometry().right() < panel->contentsRect().right());
        };
        checkArrangement();
        // The test has to ask for itself whether the lambda failed; otherwise it would go on
        // measuring from an arrangement already known to be wrong.
        if (QTest::currentTestFailed())
            return;
        // As narrow as designed, or as the widest caption needs beside the margins.
        int widestButton = 0;
        for (const char *button : {"btnOpen", "btnSave", "btnRead", "btnWrite"})
            widestButton = qMax(widestButton, f.button(button)->sizeHint().width());
        // The button's x is the left margin and is counted twice. With a widest caption of 150 and
        // a margin of 10 the limit stays at 185; a caption of 170 raises it to 190, which leaves
        // room for wide fonts.
        QVERIFY(panelWidth <= qMax(185, widestButton + 2 * f.button("btnOpen")->x()));

        // A long device path neither widens the panel nor pushes the window wider.
        const QString longPort = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        f.form->AddPort(longPort);
        // The window is grown to whatever it now asks for. If the long name had raised the size
        // hint, the extra width would appear here and show up in the panel comparison.
        f.form->resize(f.form->size().expandedTo(f.form->sizeHint()));
        QCoreApplication::processEvents();
        QCOMPARE(panel->width(), panelWidth);
        checkArrangement();
        // The panel may not keep its width by shortening the port's name: the box still has to
        // give the full path as its text.
        QCOMPARE(f.control<QComboBox>("ComboBox1")->currentText(), longPort);
    }

    // The address field lies over the window's narrow port box, as wide as
    // an address; what it refuses and a removed address reach the status line.
    void networkPortFieldInTheWindow()
    {
        FormFixture f;
        auto *box = f.control<PortComboBox>("ComboBox1");
        box->setFocus();
        // The keys are sent to the port box, yet the whole text has to end up in the address field
        // that opens over it, the first character included. The number 70000 is above 65535, the
        // highest port there is.
        QTest::keyClicks(box, "tcp://gw:70000");
        QLineEdit *field = box->addressField();
        QVERIFY(field);
        QCOMPARE(field->text(), QStringLiteral("tcp://gw:70000"));
        QVERIFY(field->width() > 2 * box->width());
        // The field's corner is translated into window coordinates first, as its own position is
        // relative to its parent. A field reaching past the window's edge would be cut off.
        QVERIFY(f.form->rect().contains(QRect(field->mapTo(f.form.get(), QPoint()), field->size())));
        // The message is polled for, since it may arrive after the key events have returned.
        QTRY_COMPARE(f.status(), Text(TextId::NetworkPortNumberRange));
        QTest::keyClick(field, Qt::Key_Escape);
        // Closing may likewise be finished by the event loop, so the test waits until the box no
        // longer reports a field.
        QTRY_VERIFY(!box->addressField());
        // A remembered address is put in the list so that there is something to remove; the status
        // text and the list itself are then both checked.
        box->addRememberedPorts({QStringLiteral("tcp://gw:4001")});
        box->removeNetworkPort(QStringLiteral("tcp://gw:4001"));
        QCOMPARE(f.status(), Text(TextId::NetworkPortRemovedStatus).arg("tcp://gw:4001"));
        QVERIFY(!box->portNames().contains(QStringLiteral("tcp://gw:4001")));
    }

    void enablingRulePerPage_data()
    {
        // The three flags are the expected states of open, save and write. The other buttons do
        // not vary with the page and are checked in the test body.
        QTest::addColumn<QString>("page");
        QTest::addColumn<bool>("open");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("write");
        QTest::newRow("general") << "TabMain" << false << false << false;
        // A fresh window's pages hold nothing anybody gave: nothing to write or save.
        QTest::newRow("receipt") << "TabPrint" << true << false << false;
        QTest::newRow("indicators") << "TabExtInd" << true << false << false;
        // Saving is enabled here even while the table is empty.
        // emptyMeasurementTableSaysNothingToSave covers what the click then does.
        QTest::newRow("measurements") << "TabLastMeas" << false << true << false;
        // The history imports snapshots and exports what it shows; it writes nothing.
        QTest::newRow("history") << "TabHistory" << true << true << false;
    }
    void enablingRulePerPage()
    {
        QFETCH(QString, page);
        QFETCH(bool, open);
        QFETCH(bool, save);
        QFETCH(bool, write);
        FormFixture f;
        // Arrive from a page with the opposite state, so every button changes.
        f.showPage(page == QLatin1String("TabPrint") ? "TabMain" : "TabPrint");
        // The second page change is the one under test; the first merely sets a different starting
        // state.
        f.showPage(qPrintable(page));
        QCOMPARE(f.button("btnOpen")->isEnabled(), open);
        QCOMPARE(f.button("btnSave")->isEnabled(), save);
        QCOMPARE(f.button("btnWrite")->isEnabled(), write);
        // Reading, taking a snapshot and setting the time need nothing from the current page, so
        // they stay enabled on each page of the table. Saving a snapshot stays disabled because
        // this window has not taken one.
        QVERIFY(f.button("btnRead")->isEnabled());
        QVERIFY(f.button("btnReadFull")->isEnabled());
        QVERIFY(f.button("btnSetTime")->isEnabled());
        QVERIFY(!f.button("btnSaveFull")->isEnabled());
    }

    void receiptFileRoundTrip()
    {
        QTemporaryDir dir;
        // The suffix matters: failedReceiptOpenKeepsThePage shows that a receipt of the right
        // length under another suffix is refused.
        const QString path = dir.filePath(QStringLiteral("receipt.prn"));
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(1, 1, QStringLiteral("Проба"));
        f.setPrintCell(2, 1, QStringLiteral("<Измерение>"));
        f.setPrintCell(1, 2, QStringLiteral("Жир"));
        f.setPrintCell(2, 2, QStringLiteral("<лактоза>")); // other case, and a code-4 parameter: saving refuses nothing
        f.setPrintCell(2, 3, QStringLiteral("<Конец чека>"));
        // The value 2 differs from the start value 1, so a file that left the box out would be
        // noticed. The same 2 is looked for in byte 0 of the file and in the second window.
        f.control<QSpinBox>("SpinEdit3")->setValue(2);
        // The answer is queued before the click, and the next file dialog takes it. With an empty
        // queue a dialog counts as cancelled, which cancelledDialogsDoNothing relies on.
        f.dialogs.fileAnswers << path;
        f.button("btnSave")->click();
        QVERIFY2(f.dialogs.errors.isEmpty(), qPrintable(f.dialogs.errors.join('|')));
        QCOMPARE(f.dialogs.filtersAsked.last().mask, QStringLiteral("*.prn"));
        QCOMPARE(f.dialogs.filtersAsked.last().description, Text(TextId::PrintFilesFilter));
        QCOMPARE(f.dialogs.filtersAsked.last().defaultSuffix, QStringLiteral("prn"));
        // The length is checked exactly, because a file shorter by one byte is refused on opening.
        QCOMPARE(fileBytes(path).size(), kReceiptLength);
        QCOMPARE(quint8(fileBytes(path).at(0)), quint8(2));

        // A second window reads the file, so nothing found in it can be a leftover of what was
        // typed into the first.
        FormFixture g;
        g.showPage("TabPrint");
        g.dialogs.fileAnswers << path;
        g.button("btnOpen")->click();
        QVERIFY(g.dialogs.errors.isEmpty());
        QCOMPARE(g.printCell(1, 1), QStringLiteral("Проба"));
        QCOMPARE(g.printCell(2, 1), QStringLiteral("<Измерение>"));
        // The cell was typed in lower case and comes back as the parameter list spells it, so the
        // typed spelling does not survive the file.
        QCOMPARE(g.printCell(2, 2), QStringLiteral("<Лактоза>"));
        QCOMPARE(g.printCell(2, 3), QStringLiteral("<Конец чека>"));
        QCOMPARE(g.control<QSpinBox>("SpinEdit3")->value(), 2);
    }

    // A failed open changes nothing on the page: a write afterwards sends
    // what the operator sees, never an emptied template.
    void failedReceiptOpenKeepsThePage_data()
    {
        QTest::addColumn<QString>("fileName");
        QTest::addColumn<int>("size");
        // The content has the full length in the two suffix rows, so the name alone can be the
        // reason for the refusal.
        QTest::newRow("wrong extension") << "receipt.txt" << kReceiptLength;
        QTest::newRow("no extension") << "receipt" << kReceiptLength;
        // One byte less than a receipt, under the right suffix: the length check has to be exact
        // at its lower edge.
        QTest::newRow("short file") << "receipt.prn" << kReceiptLength - 1;
        // A size of -1 means that no file is written; 0 would have created an empty one instead.
        QTest::newRow("missing file") << "absent.prn" << -1;
    }
    void failedReceiptOpenKeepsThePage()
    {
        QFETCH(QString, fileName);
        QFETCH(int, size);
        QTemporaryDir dir;
        const QString path = dir.filePath(fileName);
        if (size >= 0)
            writeFile(path, QByteArray(size, '\x01'));
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(1, 4, QStringLiteral("Текст"));
        f.setPrintCell(2, 4, QStringLiteral("<Жир>"));
        // A copy of the memory is compared as well as the cells, because the page could look
        // unchanged while the image behind it had been overwritten, and a later transfer works
        // from that image.
        const MemoryImage before = f.form->EEP1.Memory;
        f.dialogs.fileAnswers << path;
        f.button("btnOpen")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        // Only the first line of the error is compared; what follows the line break is free to
        // carry details such as the path.
        QCOMPARE(f.dialogs.errors.first().section(QLatin1Char('\n'), 0, 0), Text(TextId::FileReadError));
        QCOMPARE(f.printCell(1, 4), QStringLiteral("Текст"));
        QCOMPARE(f.printCell(2, 4), QStringLiteral("<Жир>"));
        // The row number column is included because refilling the grid could damage it even if the
        // two edited cells were spared.
        QCOMPARE(f.printCell(0, 4), QStringLiteral("4"));
        QVERIFY(f.form->EEP1.Memory == before);
    }

    void cancelledDialogsDoNothing()
    {
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(1, 1, QStringLiteral("Текст"));
        f.button("btnOpen")->click();
        f.button("btnSave")->click();
        // The slot is called by name because its button is disabled in a window without a
        // snapshot, and click() does nothing on a disabled button.
        QVERIFY(QMetaObject::invokeMethod(f.form.get(), "btnSaveFullClick"));
        QVERIFY(f.dialogs.errors.isEmpty());
        // Three dialogs were asked for and none was answered: open, save and save snapshot. The
        // count proves that the commands ran and were cancelled, rather than never having started.
        QCOMPARE(f.dialogs.filtersAsked.size(), 3);
        QCOMPARE(f.printCell(1, 1), QStringLiteral("Текст"));
    }

    void indicatorFiles()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("slots.ind"));
        FormFixture f;
        f.showPage("TabExtInd");
        // The four boxes get indexes 6, 0, 0 and 11, so a swapped order or a lost box would change
        // the file.
        f.indicator(1)->setCurrentIndex(6); // Лактоза: refused by code 3, never by a file
        f.indicator(2)->setCurrentIndex(0);
        f.indicator(3)->setCurrentIndex(0);
        f.indicator(4)->setCurrentIndex(11);
        f.dialogs.fileAnswers << path;
        f.button("btnSave")->click();
        QVERIFY(f.dialogs.errors.isEmpty());
        QCOMPARE(f.dialogs.filtersAsked.last().mask, QStringLiteral("*.ind"));
        // Two bytes per box, in box order. The first of each pair rises by 4 per list index: index
        // 0 gives 0x50, index 6 gives 0x50 + 24 = 0x68, and index 11 gives 0x50 + 44 = 0x7c.
        QCOMPARE(fileBytes(path), QByteArray::fromHex("6800500050007c00"));

        FormFixture g;
        g.showPage("TabExtInd");
        // Answers are used in the order queued: the first click gets the .ind file, the second the
        // .prn name.
        g.dialogs.fileAnswers << path << dir.filePath(QStringLiteral("slots.prn"));
        g.button("btnOpen")->click();
        QCOMPARE(g.indicator(1)->currentIndex(), 6);
        QCOMPARE(g.indicator(4)->currentIndex(), 11);
        g.button("btnOpen")->click(); // wrong extension: the lists stay
        QCOMPARE(g.dialogs.errors.size(), 1);
        QVERIFY(g.dialogs.errors.first().startsWith(Text(TextId::FileReadError)));
        QCOMPARE(g.indicator(1)->currentIndex(), 6);
    }

    void measurementTableExport()
    {
        QTemporaryDir dir;
        FormFixture f;
        // The table needs rows to export. Without a completed snapshot, saving asks for no file
        // name at all.
        completeSnapshot(f, sim::MakeDemoImage());
        f.showPage("TabLastMeas");
        const QString good = dir.filePath(QStringLiteral("table.txt"));
        // The parent folders do not exist, so creating the file has to fail whatever rights the
        // user has.
        const QString bad = dir.filePath(QStringLiteral("no/such/folder/table.txt"));
        f.dialogs.fileAnswers << good << bad;
        f.button("btnSave")->click();
        QVERIFY(f.dialogs.errors.isEmpty());
        QCOMPARE(f.dialogs.filtersAsked.last().mask, QStringLiteral("*.txt"));
        // The export ends its last line with CR LF on all platforms, so the bytes are compared
        // rather than text read in text mode.
        QVERIFY(fileBytes(good).endsWith("\r\n"));
        f.button("btnSave")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(f.dialogs.errors.first().startsWith(Text(TextId::FileWriteError)));
        QVERIFY(!QFile::exists(bad));
    }

    void snapshotSaveProposesTheName()
    {
        QTemporaryDir dir;
        FormFixture f;
        // Number 7 is not the start value 0, so the proposed name must have been built from the
        // field.
        f.control<QLineEdit>("NumberEdit1")->setText(QStringLiteral("7"));
        // The proposed name contains the time, and the clock may move on during the call. Times
        // are taken on both sides, and a name built from either is accepted.
        const QDateTime before = QDateTime::currentDateTime();
        QVERIFY(QMetaObject::invokeMethod(f.form.get(), "btnSaveFullClick")); // cancelled: nothing written
        const QDateTime after = QDateTime::currentDateTime();
        QCOMPARE(f.dialogs.proposedNames.size(), 1);
        const QString proposed = f.dialogs.proposedNames.first();
        QVERIFY2(proposed == ProposedSnapshotName(7, before) || proposed == ProposedSnapshotName(7, after),
                 qPrintable(proposed));
        QCOMPARE(f.dialogs.filtersAsked.last().mask, QStringLiteral("*.bin"));
        QCOMPARE(f.dialogs.filtersAsked.last().defaultSuffix, QStringLiteral("bin"));
        QVERIFY(QDir(dir.path()).isEmpty());

        // Before any snapshot there is nothing read to save: no file of zeros.
        const QString path = dir.filePath(QStringLiteral("snap.bin"));
        f.dialogs.fileAnswers << path;
        // The queued path is used up although nothing is written, so the dialog comes before the
        // refusal. If the path stayed in the queue, the last save below would write to it again
        // instead of failing.
        QVERIFY(QMetaObject::invokeMethod(f.form.get(), "btnSaveFullClick"));
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(!QFile::exists(path));

        // After a snapshot of the low bank, exactly its bytes.
        ScratchFolder source;
        // The third argument limits how much of the image goes into the file. Here it is the low
        // bank alone, which lets the test tell whether a later save keeps that length or pads it
        // to the whole memory.
        QVERIFY(SaveSnapshotFile(MemoryImage{}, source.path("low.bin"), kLowBankSize));
        QVERIFY(f.form->EEP1.LoadFromFile(source.path("low.bin")));
        f.dialogs.fileAnswers << path << dir.filePath(QStringLiteral("missing/snap.bin"));
        QVERIFY(QMetaObject::invokeMethod(f.form.get(), "btnSaveFullClick"));
        QCOMPARE(fileBytes(path).size(), kLowBankSize);
        // This save takes the second queued answer, in a folder that does not exist. The error
        // count of 2 includes the earlier refusal.
        QVERIFY(QMetaObject::invokeMethod(f.form.get(), "btnSaveFullClick"));
        QCOMPARE(f.dialogs.errors.size(), 2);
        QVERIFY(f.dialogs.errors.last().startsWith(Text(TextId::FileWriteError)));
    }

    // The clock with its seconds, and how far it stands from the computer's
    // clock now (a second either way is the reading's own rounding). A
    // reading near the computer's clock is taken from it just before the
    // tick, the window already made: on a slow machine (Wine) making it takes
    // seconds.
    void clockDisplayAndTimer_data()
    {
        QTest::addColumn<QDateTime>("reading"); // null: the computer's clock and offsetS
        QTest::addColumn<int>("offsetS");
        QTest::addColumn<QString>("afterTick"); // a pattern; after the shown time where the reading is null
        // One second before midnight, the tick has to carry through minutes, hours, day and month.
        // The lag depends on the day the test runs, so the pattern leaves its numbers open.
        QTest::newRow("day rolls over") << QDateTime(QDate(2024, 3, 5), QTime(23, 59, 59)) << 0
                                        << "^06\\.03\\.2024  00:00:00, отстаёт на \\d+ сут\\. \\d+ ч$";
        QTest::newRow("year rolls over") << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59)) << 0
                                         << "^01\\.01\\.2024  00:00:00, отстаёт на \\d+ сут\\. \\d+ ч$";
        // The reading starts one second behind, and the tick adds that second, so the shown time
        // meets the computer's clock.
        QTest::newRow("on time") << QDateTime() << -1 << ", идёт точно$";
        // The offset is 3740 seconds, or 3741 after the tick: 1 h 2 min 21 s. The seconds are not
        // shown once there are hours, and those 21 give slow machines room before the minute
        // changes.
        QTest::newRow("ahead by hours") << QDateTime() << 3600 + 2 * 60 + 20 << ", спешит на 1 ч 2 мин$";
        // The tick brings -330 to -329 seconds, which reads as 5 min 29 s.
        QTest::newRow("behind by minutes") << QDateTime() << -(5 * 60 + 30) << ", отстаёт на 5 мин 2\\d с$";
        // 20 seconds ahead become 21 with the tick, and real time passing meanwhile takes some of
        // it back, so the last digit is left open.
        QTest::newRow("ahead by seconds") << QDateTime() << 20 << ", спешит на 2\\d с$";
        // A null reading with offset 0 stays null, which is the case of no time known: the field
        // must remain empty.
        QTest::newRow("no time") << QDateTime() << 0 << "^$";
    }
    void clockDisplayAndTimer()
    {
        QFETCH(QDateTime, reading);
        QFETCH(int, offsetS);
        QFETCH(QString, afterTick);
        FormFixture f;
        if (!reading.isValid() && offsetS != 0) {
            // The time shown after the tick is this reading plus one second, so the expected
            // pattern is built from it here. The text is escaped because its dots would otherwise
            // match any character.
            reading = QDateTime::currentDateTime().addSecs(offsetS);
            afterTick =
                "^" + QRegularExpression::escape(reading.addSecs(1).toString("dd.MM.yyyy  HH:mm:ss")) + afterTick;
        }
        f.form->DeviceTime = reading;
        // The timer's slot is called directly: exactly one tick happens, and the test does not
        // have to wait a second for it.
        QVERIFY(QMetaObject::invokeMethod(f.form.get(), "Timer1Timer"));
        const QString text = f.control<QLineEdit>("IndTime")->text();
        QVERIFY2(QRegularExpression(afterTick).match(text).hasMatch(), qPrintable(text));
        // The stored time has to advance along with the display, because the next tick starts from
        // it. A null time must stay null instead of starting to count from nothing.
        if (reading.isValid())
            QCOMPARE(f.form->DeviceTime, reading.addSecs(1));
        else
            QVERIFY(!f.form->DeviceTime.isValid());
    }

    // ---- the parameter picker --------------------------------------------------

    void pickerOpensOverParameterCells_data()
    {
        QTest::addColumn<QString>("cellText");
        QTest::addColumn<int>("entry");
        // The angle brackets belong to the entry's text. The last row has the same word without
        // them and matches nothing, hence -1.
        QTest::newRow("entry") << "<Жир>" << 2;
        QTest::newRow("other letter case") << "<жИр>" << 2;
        QTest::newRow("empty cell") << "" << 0;
        QTest::newRow("no entry") << "Жир" << -1;
    }
    void pickerOpensOverParameterCells()
    {
        QFETCH(QString, cellText);
        QFETCH(int, entry);
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(2, 5, cellText);
        f.clickPrintCell(2, 5);
        QComboBox *picker = f.picker();
        QVERIFY(picker->isVisible());
        QVERIFY(picker->hasFocus());
        QCOMPARE(picker->currentIndex(), entry);
        QTableWidget *grid = f.gridPrint();
        // Row 5 in the helpers' counting is model row 4. visualRect answers in viewport
        // coordinates.
        const QRect cell = grid->visualRect(grid->model()->index(4, 2));
        // The picker's geometry is compared in the coordinates of the page, so the cell's corner
        // is mapped from the grid's viewport up to it. Leaving the mapping out would ignore the
        // header and the grid's own position.
        QCOMPARE(picker->geometry().topLeft(), grid->viewport()->mapTo(f.control("TabPrint"), cell.topLeft()));
        QCOMPARE(picker->width(), cell.width());
        QCOMPARE(f.printCell(2, 5), cellText); // opening commits nothing
    }

    void clickingTheCurrentParameterCellReopensThePicker()
    {
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(2, 4, Text(TextId::PrintFat));
        f.clickPrintCell(2, 4);
        // On a closed combo box the Down key changes the choice at once, without a list in
        // between.
        QTest::keyClick(f.picker(), Qt::Key_Down); // a choice closes the picker; the cell stays current
        QVERIFY(f.picker()->isHidden());
        const QString chosen = f.printCell(2, 4);
        // Clicking a cell that is already current causes no change of the current cell, so the
        // picker has to react to the click itself to open again.
        f.clickPrintCell(2, 4);
        QVERIFY(f.picker()->isVisible());
        QVERIFY(f.picker()->hasFocus());
        QCOMPARE(f.picker()->currentText(), chosen);
    }

    void textCellsNeverShowThePicker()
    {
        FormFixture f;
        f.showPage("TabPrint");
        // Column 1 holds free text and column 0 the row number; the picker belongs to column 2
        // alone.
        f.clickPrintCell(1, 3);
        f.clickPrintCell(0, 4);
        QVERIFY(f.picker()->isHidden());
    }

    void choosingAnEntryWritesItAndCloses_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("written");
        // Home, End and Down act on the closed box. Home reaches entry 0, which is empty, and End
        // the last entry, the end mark.
        QTest::newRow("empty entry clears") << int(Qt::Key_Home) << QString();
        QTest::newRow("end mark") << int(Qt::Key_End) << Text(TextId::PrintEndMark);
        QTest::newRow("next entry") << int(Qt::Key_Down) << Text(TextId::PrintSomo);
    }
    void choosingAnEntryWritesItAndCloses()
    {
        QFETCH(int, key);
        QFETCH(QString, written);
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(2, 2, Text(TextId::PrintDensity)); // entry 4; the next is СОМО
        f.clickPrintCell(2, 2);
        QTest::keyClick(f.picker(), Qt::Key(key));
        QCOMPARE(f.printCell(2, 2), written);
        QVERIFY(f.picker()->isHidden());
        // With the picker gone, the focus has to return to the grid, or the keyboard could not
        // continue from the same cell.
        QVERIFY(f.gridPrint()->hasFocus());
    }

    void movingToAnotherRowCommitsTheFirst()
    {
        FormFixture f;
        f.showPage("TabPrint");
        // The text is in lower case on purpose: if leaving wrote nothing, the cell would keep this
        // spelling and the comparison below would fail.
        f.setPrintCell(2, 3, QStringLiteral("<белок>"));
        f.setPrintCell(2, 7, Text(TextId::PrintSalts));
        f.clickPrintCell(2, 3);
        f.clickPrintCell(2, 7);
        QCOMPARE(f.printCell(2, 3), Text(TextId::PrintProtein)); // the shown entry, in its own spelling
        QVERIFY(f.picker()->isVisible());
        QCOMPARE(f.picker()->currentText(), Text(TextId::PrintSalts));
        // The click must still land on the new row, even though closing the old picker writes to
        // the previous one in between.
        QCOMPARE(f.gridPrint()->currentRow(), 6);
    }

    void leavingWithoutEntryEmptiesTheCell()
    {
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(2, 6, QStringLiteral("typed by hand"));
        f.clickPrintCell(2, 6);
        // No entry matches, so the picker has no current text. Leaving writes what the picker
        // shows, which is nothing, and the cell ends up empty.
        QCOMPARE(f.picker()->currentIndex(), -1);
        f.clickPrintCell(1, 6);
        QVERIFY(f.printCell(2, 6).isEmpty());
        QVERIFY(f.picker()->isHidden());
    }

    void readTemplateIsNotOverwrittenByAnOpenPicker()
    {
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(2, 5, Text(TextId::PrintFat));
        f.clickPrintCell(2, 5);
        QVERIFY(f.picker()->isVisible());
        // A receipt read completes while the picker stands open over row 5.
        f.form->EEP1.setTag(TransferKind::ReadOf(Page::Print));
        emit f.form->EEP1.OnCompleteReadWrite(&f.form->EEP1, false);
        // The decoded text must differ from what the picker was opened on, otherwise the check
        // after leaving could not tell the two apart.
        const QString decoded = f.printCell(2, 5);
        QVERIFY(decoded != Text(TextId::PrintFat));
        // Moving to another cell is the moment at which an open picker would write its old choice
        // over the text just read.
        f.clickPrintCell(1, 2);
        QCOMPARE(f.printCell(2, 5), decoded);
        QVERIFY(f.picker()->isHidden());
    }

    void switchingToAnotherWindowLeavesThePickerOpen()
    {
        FormFixture f;
        f.showPage("TabPrint");
        // The text matches no entry, so if losing the focus to another window counted as leaving
        // the cell, the cell would be emptied and the next check would catch it.
        f.setPrintCell(2, 6, QStringLiteral("typed by hand"));
        f.clickPrintCell(2, 6);
        QWidget other;
        other.show();
        other.activateWindow();
        // The focus moves when the window system has activated the other window, so the test waits
        // for that before it looks at the cell.
        QVERIFY(QTest::qWaitForWindowActive(&other));
        QCOMPARE(f.printCell(2, 6), QStringLiteral("typed by hand"));
        QVERIFY(f.picker()->isVisible());
    }

    void wheelOverThePickerGoesToTheGrid()
    {
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(2, 2, Text(TextId::PrintFat));
        f.clickPrintCell(2, 2);
        QComboBox *picker = f.picker();
        const int entry = picker->currentIndex();
        QScrollBar *scroll = f.gridPrint()->verticalScrollBar();
        // The grid starts at the top, so a value above 0 at the end can come only from the wheel
        // event.
        QCOMPARE(scroll->value(), 0);
        const QPoint at = picker->rect().center();
        // An angle delta of -120 is one notch downwards. QComboBox would normally answer it by
        // stepping to the next entry and so change the receipt unnoticed.
        QWheelEvent wheel(at, picker->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(picker, &wheel);
        QCOMPARE(picker->currentIndex(), entry);
        // The grid scrolls away under the picker, which would then float over a different row, so
        // it closes and leaves the cell's text as it was.
        QVERIFY(picker->isHidden());
        QCOMPARE(f.printCell(2, 2), Text(TextId::PrintFat));
        QVERIFY(scroll->value() > 0);
    }

    // From the keyboard: F2 or Alt+Down drops the list down over the
    // parameter cell, whether the picker stands closed over it or the grid
    // holds the focus after a choice; never the grid's free-text editor.
    void keysDropThePickerDown_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("afterAChoice");
        QTest::newRow("F2 on the picker") << int(Qt::Key_F2) << int(Qt::NoModifier) << false;
        QTest::newRow("Alt+Down on the picker") << int(Qt::Key_Down) << int(Qt::AltModifier) << false;
        QTest::newRow("F2 in the grid") << int(Qt::Key_F2) << int(Qt::NoModifier) << true;
        QTest::newRow("Alt+Down in the grid") << int(Qt::Key_Down) << int(Qt::AltModifier) << true;
    }
    void keysDropThePickerDown()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, afterAChoice);
        FormFixture f;
        f.showPage("TabPrint");
        QTableWidget *grid = f.gridPrint();
        QComboBox *picker = f.picker();
        f.setPrintCell(2, 3, Text(TextId::PrintDensity));
        f.clickPrintCell(1, 3);
        QTest::keyClick(grid, Qt::Key_Right); // the picker opens closed over the cell
        QVERIFY(picker->hasFocus());
        if (afterAChoice) {
            // Choosing the next entry closes the picker and hands the focus to the grid, which is
            // the second starting point under test.
            QTest::keyClick(picker, Qt::Key_Down);
            QVERIFY(picker->isHidden());
            QVERIFY(grid->hasFocus());
        }
        // Taken after the optional choice, so in those rows it is the newly chosen entry and not
        // the one set at the start.
        const QString before = f.printCell(2, 3);

        // The cast gives both branches of the conditional a common type; QTableWidget and
        // QComboBox pointers do not convert to each other.
        QTest::keyClick(afterAChoice ? static_cast<QWidget *>(grid) : picker, Qt::Key(key),
                        Qt::KeyboardModifiers(modifiers));
        QVERIFY(picker->isVisible());
        QVERIFY(picker->view()->isVisible());
        // An item view creates its text editor as a child of the viewport, so that is where an
        // unwanted one would be found.
        const auto editors = grid->viewport()->findChildren<QLineEdit *>();
        for (const QLineEdit *editor : editors)
            QVERIFY(!editor->isVisible()); // no free-text editor over the cell
        // Plain Down moves the grid to the next row. With Alt it must drop the list and stay on
        // row 2, which is row 3 in the helpers' counting.
        QCOMPARE(grid->currentRow(), 2);
        QCOMPARE(picker->currentText(), before);
        QCOMPARE(f.printCell(2, 3), before); // dropping down writes nothing

        // Density is entry 4, so without a prior choice Down and Return pick entry 5; after a
        // prior choice they start from 5 and pick 6.
        const int shown = picker->currentIndex();
        QTest::keyClick(picker->view(), Qt::Key_Down);
        QTest::keyClick(picker->view(), Qt::Key_Return);
        QCOMPARE(f.printCell(2, 3), PrintParams().at(shown + 1));
        QVERIFY(picker->isHidden());
        QVERIFY(grid->hasFocus());
    }

    // The list's own drop-down moves the focus into it: that is no leaving.
    void clickOnThePickerDropsItsListDown()
    {
        FormFixture f;
        f.showPage("TabPrint");
        f.setPrintCell(2, 3, Text(TextId::PrintFat));
        f.clickPrintCell(2, 3);
        QTest::mouseClick(f.picker(), Qt::LeftButton, {}, f.picker()->rect().center());
        QVERIFY(f.picker()->isVisible());
        QVERIFY(f.picker()->view()->isVisible());
        // Fat is entry 2, so one step up reaches entry 1, the measurement entry. The keys go to
        // the list's view because it has the focus while dropped down.
        QTest::keyClick(f.picker()->view(), Qt::Key_Up);
        QTest::keyClick(f.picker()->view(), Qt::Key_Return);
        QCOMPARE(f.printCell(2, 3), Text(TextId::PrintMeasurement));
        QVERIFY(f.picker()->isHidden());
    }

    void escapeLeavesTheCellAsItWas_data()
    {
        QTest::addColumn<bool>("droppedDown");
        QTest::newRow("list dropped down") << true;
        QTest::newRow("list closed") << false;
    }
    void escapeLeavesTheCellAsItWas()
    {
        QFETCH(bool, droppedDown);
        FormFixture f;
        f.showPage("TabPrint");
        QComboBox *picker = f.picker();
        f.setPrintCell(2, 4, QStringLiteral("typed by hand")); // no entry: leaving would empty it
        f.clickPrintCell(2, 4);
        // Escape has to be sent to whichever widget has the focus: the box itself while closed,
        // its list once dropped down.
        QWidget *focused = picker;
        if (droppedDown) {
            QTest::keyClick(picker, Qt::Key_F2);
            QVERIFY(picker->view()->isVisible());
            QTest::keyClick(picker->view(), Qt::Key_Down); // moved to an entry, not chosen
            focused = picker->view();
        }
        QTest::keyClick(focused, Qt::Key_Escape);
        // One Escape closes both the list and the picker; stopping at the closed list would leave
        // a picker that empties the cell on leaving.
        QVERIFY(picker->isHidden());
        QVERIFY(!picker->view()->isVisible());
        QVERIFY(f.gridPrint()->hasFocus());
        QCOMPARE(f.printCell(2, 4), QStringLiteral("typed by hand"));
        f.clickPrintCell(1, 4); // leaving the grid's cell afterwards writes nothing either
        QCOMPARE(f.printCell(2, 4), QStringLiteral("typed by hand"));
    }

    void gateRefusalOpensThePickerOnTheRow()
    {
        FormFixture f;
        f.showPage("TabPrint");
        // Fat in row 2 passes the check, so the refusal has to name the parameter in row 5 and not
        // simply the first one found.
        f.setPrintCell(2, 2, Text(TextId::PrintFat));
        f.setPrintCell(2, 5, Text(TextId::PrintLactose));
        // The current cell is placed elsewhere first, so that the jump to the refused row can be
        // seen.
        f.gridPrint()->setCurrentCell(0, 1);
        // Unlike saving to a file, storing the template for code 3 refuses lactose. It returns
        // false, reports one error and moves the operator to the cell concerned.
        QVERIFY(!f.form->StorePrintTemplate(3));
        QCOMPARE(f.dialogs.errors, QStringList{ParamMissingMessage(Text(TextId::PrintLactose))});
        QCOMPARE(f.gridPrint()->currentRow(), 4);
        QCOMPARE(f.gridPrint()->currentColumn(), 2);
        QVERIFY(f.picker()->isVisible());
        QCOMPARE(f.picker()->currentText(), Text(TextId::PrintLactose));
    }

    void receiptTextRefusesUnprintableCharacters()
    {
        FormFixture f;
        f.showPage("TabPrint");
        QTableWidget *grid = f.gridPrint();
        // The cell is emptied first, so the editor opens without text and holds just what is typed
        // below.
        f.setPrintCell(1, 1, QString());
        grid->setCurrentCell(0, 1);
        grid->editItem(grid->item(0, 1));
        auto *editor = grid->viewport()->findChild<QLineEdit *>();
        QVERIFY(editor);
        for (const QChar c : QStringLiteral("Жир€ ok")) {
            // Key code 0 with the character as text delivers Cyrillic and the euro sign
            // independently of the keyboard layout. The characters go in one at a time, so
            // refusing one leaves its neighbours in place; the euro sign is the one that drops
            // out.
            QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(editor, &key);
        }
        QCOMPARE(editor->text(), QStringLiteral("Жир ok"));
    }

    void openedSnapshotShowsWhatACompletedSnapshotShows_data()
    {
        QTest::addColumn<bool>("withArchive");
        QTest::newRow("whole memory, with the archive") << true;
        QTest::newRow("low banks only") << false;
    }
    void openedSnapshotShowsWhatACompletedSnapshotShows()
    {
        QFETCH(bool, withArchive);
        MemoryImage image = sim::MakeDemoImage();
        // One byte decides whether the image counts as having an archive. With '2' at that address
        // the version reads M2.21 instead of M4.21.
        if (!withArchive)
            image[kFullImageMarkerAddress] = '2';
        ScratchFolder folder;
        const QString file = folder.path("customer.bin");
        // The whole image is written in both cases, so the file's size cannot be what tells them
        // apart.
        QVERIFY(SaveSnapshotFile(image, file, kImageSize));
        // The snapshot's time is the file's.
        const QDateTime taken(QDate(2026, 11, 7), QTime(14, 5, 9));
        {
            // The file has to be open for its time to be set, and the inner scope closes it again
            // before the window opens it.
            QFile stamp(file);
            QVERIFY(stamp.open(QIODevice::ReadWrite) && stamp.setFileTime(taken, QFileDevice::FileModificationTime));
        }

        // Two windows get the same image, one through a completed transfer and one through the
        // file. Whatever either shows differently appears in the list comparison.
        FormFixture read;
        completeSnapshot(read, image);
        FormFixture opened;
        opened.dialogs.fileAnswers << file;
        opened.button("btnOpenSnapshot")->click();
        QVERIFY2(opened.dialogs.errors.isEmpty(), qPrintable(opened.dialogs.errors.join('\n')));
        QCOMPARE(opened.dialogs.filtersAsked.last().defaultSuffix, QStringLiteral("bin"));
        QCOMPARE(shownOnEveryPage(opened), shownOnEveryPage(read));
        QVERIFY(opened.form->windowTitle().endsWith(QStringLiteral("customer.bin")));
        QVERIFY(opened.form->windowTitle().startsWith(Text(TextId::WindowCaption)));
        // The general page and the status line say which snapshot, of when, and its version.
        const QString version = withArchive ? QStringLiteral("M4.21") : QStringLiteral("M2.21");
        QCOMPARE(opened.control<QLineEdit>("versProg")->text(), version);
        QVERIFY(opened.control("SnapshotFile")->isVisible());
        QCOMPARE(opened.control<QLineEdit>("SnapshotFile")->text(),
                 Text(TextId::SnapshotTakenValue).arg("customer.bin", "07.11.2026 14:05:09"));
        QCOMPARE(
            opened.status(),
            Text(TextId::SnapshotOpenedStatus).arg(QDir::toNativeSeparators(file), "07.11.2026 14:05:09", version));
        // The snapshot line belongs to opened files; the window that got its data from a transfer
        // keeps it hidden.
        QVERIFY(read.control("SnapshotFile")->isHidden());

        // The next read from the instrument shows the instrument again.
        opened.form->EEP1.setTag(TransferKind::ReadOf(Page::Main));
        emit opened.form->EEP1.OnStartReadWrite(&opened.form->EEP1, true);
        emit opened.form->EEP1.OnCompleteReadWrite(&opened.form->EEP1, false);
        QCOMPARE(opened.form->windowTitle(), Text(TextId::WindowCaption));
        QVERIFY(opened.control("SnapshotFile")->isHidden());
    }

    void snapshotThatCannotBeOpenedChangesNothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("bytes"); // written unless null
        QTest::newRow("missing") << "missing.bin" << QByteArray();
        QTest::newRow("other suffix") << "snapshot.prn" << QByteArray(kImageSize, '\x11');
        QTest::newRow("shorter than the low bank") << "short.bin" << QByteArray(2047, '\x11');
        // An array built from an empty literal is empty but not null, so this row does create a
        // file of 0 bytes, whereas the null array in the first row creates none.
        QTest::newRow("empty") << "empty.bin" << QByteArray("");
    }
    void snapshotThatCannotBeOpenedChangesNothing()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, bytes);
        ScratchFolder folder;
        if (!bytes.isNull()) {
            QFile out(folder.path(name));
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(bytes);
        }
        FormFixture f;
        // The window is filled beforehand, so that a failed open has something to lose on each
        // page and in memory.
        completeSnapshot(f, sim::MakeDemoImage());
        const QStringList before = shownOnEveryPage(f);
        f.dialogs.fileAnswers << folder.path(name);
        f.button("btnOpenSnapshot")->click();
        QCOMPARE(f.dialogs.errors.size(), 1);
        QVERIFY(f.dialogs.errors.first().startsWith(Text(TextId::FileReadError)));
        QVERIFY(f.form->EEP1.Memory == sim::MakeDemoImage());
        QCOMPARE(shownOnEveryPage(f), before);
        QCOMPARE(f.form->windowTitle(), Text(TextId::WindowCaption));
    }

    // The dialog behind "Найти прибор" against the simulated instrument inside
    // the program, numbered 25.
    void findDeviceListsTheNumberAndFillsTheField()
    {
        sim::SimOptions options;
        options.deviceNumber = 25;
        // The instrument is shared, because the port factory handed to the dialog uses the same
        // device that the test has set up.
        auto instrument = std::make_shared<sim::SimDevice>(options);
        instrument->setMemory(sim::MakeDemoImage());
        ScanDialog dialog(sim::kSimPortName, sim::SimSerialPort::Factory(instrument));
        QCOMPARE(dialog.fromBox()->value(), 0);
        QCOMPARE(dialog.toBox()->value(), 255);
        QCOMPARE(dialog.toBox()->maximum(), 65535);
        dialog.fromBox()->setValue(27);
        dialog.toBox()->setValue(20); // backwards: asked the right way round
        // The spy is connected before the search starts, so the end of the scan cannot slip past
        // it.
        QSignalSpy finished(&dialog.scan(), &InstrumentScan::finished);
        dialog.searchButton()->click();
        // The same button starts and stops the scan; its caption tells the operator which of the
        // two a click will do.
        QCOMPARE(dialog.searchButton()->text(), Text(TextId::Stop));
        QVERIFY(finished.wait(30000));
        QCOMPARE(dialog.searchButton()->text(), Text(TextId::ScanStart));
        // From 20 to 27, both ends included, makes 8 numbers. A range left backwards would have
        // asked none.
        QCOMPARE(dialog.scan().asked(), 8);
        QTableWidget *table = dialog.answerTable();
        QCOMPARE(table->rowCount(), 1);
        QCOMPARE(table->item(0, 0)->text(), QStringLiteral("25"));
        QCOMPARE(table->item(0, 1)->text(), QStringLiteral("4"));
        QCOMPARE(table->item(0, 2)->text(), QStringLiteral("M4.21"));
        // The scan ends with how many answered.
        QCOMPARE(dialog.statusLabel()->text(),
                 Text(TextId::ScanAnsweredOne).arg(QStringLiteral("1 прибор")) + ". " + Text(TextId::ScanChooseHint));
        // The signal stands for a double click on the row, which accepts the dialog with that
        // row's number.
        emit table->cellDoubleClicked(0, 0);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.chosenNumber(), std::optional<quint16>(25));
    }

    void findDeviceStopsOnTheSameButtonAndSaysWhenNothingAnswered()
    {
        auto instrument = std::make_shared<sim::SimDevice>();
        ScanDialog dialog(sim::kSimPortName, sim::SimSerialPort::Factory(instrument));
        // The simulated instrument keeps its default number, which lies outside 100 to 110, so the
        // first scan runs to its end without an answer.
        dialog.fromBox()->setValue(100);
        dialog.toBox()->setValue(110);
        QSignalSpy finished(&dialog.scan(), &InstrumentScan::finished);
        dialog.searchButton()->click();
        QVERIFY(finished.wait(30000));
        QCOMPARE(dialog.answerTable()->rowCount(), 0);
        QCOMPARE(dialog.statusLabel()->text(), Text(TextId::ScanNothingFound));

        // The click comes from inside the scan's own progress signal, so stopping has to work
        // while the scan is in the middle of reporting.
        connect(&dialog.scan(), &InstrumentScan::progress, &dialog, [&](int asked) {
            if (asked == 2)
                dialog.searchButton()->click();
        });
        dialog.searchButton()->click();
        // The spy has already recorded the first scan; wait() returns true only for a further
        // signal, so this is the end of the second.
        QVERIFY(finished.wait(30000));
        // The count stays at 2: after the stop no third number is asked.
        QCOMPARE(dialog.scan().asked(), 2);
        QVERIFY(dialog.scan().stopped());
        QVERIFY(!dialog.chosenNumber());
    }

    // ---- the measurement table and the gauge ----------------------------------

    // At the size the window starts with, every title and value reads in
    // full (the table scrolls instead); on a wide window the columns share
    // the room. A column the operator narrows shows its title as a tooltip.
    void measurementColumnsFitTitlesAndValues()
    {
        FormFixture f;
        // The window is brought to at least its size hint, the size at which the titles have to
        // fit.
        f.form->resize(f.form->size().expandedTo(f.form->sizeHint()));
        f.showPage("TabLastMeas");
        completeSnapshot(f, sim::MakeDemoImage());
        QCoreApplication::processEvents();
        QTableWidget *table = f.gridLastMeas();
        QHeaderView *header = table->horizontalHeader();
        QVERIFY(table->columnCount() > 6);
        QCOMPARE(table->horizontalHeaderItem(8)->text(), Text(TextId::DateTitle));

        // The item views cut a text that does not fit between their margins.
        const int cellMargin = table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1;
        // The text has to fit between a margin on either side. A title 60 wide with margins of 4
        // needs a column of at least 68.
        const int titleMargin = table->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        for (int col = 0; col < table->columnCount(); ++col) {
            const QString title = table->horizontalHeaderItem(col)->text();
            QVERIFY2(header->fontMetrics().horizontalAdvance(title) + 2 * titleMargin <= table->columnWidth(col),
                     qPrintable(title));
            // A title that is shown in full needs no tooltip, so the role has to be empty until a
            // column is made too narrow.
            QVERIFY(table->model()->headerData(col, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
            for (int row = 0; row < table->rowCount(); ++row) {
                const QString value = table->item(row, col) ? table->item(row, col)->text() : QString();
                QVERIFY2(table->fontMetrics().horizontalAdvance(value) + 2 * cellMargin < table->columnWidth(col),
                         qPrintable(title + QLatin1Char(' ') + value));
            }
        }
        int total = 0;
        for (int col = 0; col < table->columnCount(); ++col)
            total += table->columnWidth(col);
        // If the columns together are wider than the view, the rest has to be reachable by
        // scrolling, since squeezing the columns would cut the texts.
        if (total > table->viewport()->width())
            QVERIFY(table->horizontalScrollBar()->maximum() > 0);

        f.form->resize(2000, f.form->height());
        QCoreApplication::processEvents();
        total = 0;
        for (int col = 0; col < table->columnCount(); ++col)
            total += table->columnWidth(col);
        QVERIFY(total <= table->viewport()->width());
        // Sharing the room in whole pixels leaves a remainder smaller than the number of columns.
        // For example, 1000 pixels over 9 columns give 111 each, 999 together, and 1 is left.
        QVERIFY(total > table->viewport()->width() - table->columnCount());

        // Narrowed by hand as far as the header lets it (how far is the
        // style's choice): a title cut short shows whole in its tooltip.
        int cut = -1;
        for (int col = 0; col < table->columnCount() && cut < 0; ++col) {
            // A column can be narrowed enough to cut its title only if the title needs more than
            // the header's minimum, so the first such column is looked for.
            if (header->sectionSizeHint(col) > header->minimumSectionSize())
                cut = col;
        }
        QVERIFY(cut >= 0);
        header->resizeSection(cut, header->minimumSectionSize());
        QCOMPARE(table->model()->headerData(cut, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 table->horizontalHeaderItem(cut)->text());
        // The next column is checked too, wrapping round to the first after the last, to show that
        // narrowing one column gives no tooltip to another.
        const int other = (cut + 1) % table->columnCount();
        QVERIFY(table->model()->headerData(other, Qt::Horizontal, Qt::ToolTipRole).toString().isEmpty());
    }

    // Whole rows are chosen; Ctrl+C gives the titles and the chosen rows in
    // table order, tab-separated, as the table shows them.
    void copyOfChosenMeasurementRows()
    {
        FormFixture f;
        f.showPage("TabLastMeas");
        completeSnapshot(f, sim::MakeDemoImage());
        QTableWidget *table = f.gridLastMeas();
        const auto click = [table](int row, Qt::KeyboardModifiers modifiers) {
            // visualRect is in viewport coordinates, and the viewport is also the widget that
            // receives the mouse in an item view.
            const QRect cell = table->visualRect(table->model()->index(row, 3));
            QTest::mouseClick(table->viewport(), Qt::LeftButton, modifiers, cell.center());
        };
        // The lower row is clicked first and the upper one added with Ctrl, so that an order of
        // selection in the copied text would differ from the table's order.
        click(3, Qt::NoModifier);
        click(1, Qt::ControlModifier);
        for (int col = 1; col < table->columnCount(); ++col) {
            QVERIFY(table->item(1, col)->isSelected());
            QVERIFY(table->item(3, col)->isSelected());
            QVERIFY(!table->item(2, col)->isSelected());
        }

        // The clipboard is emptied so that text left from elsewhere cannot be taken for the copy.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(table, Qt::Key_C, Qt::ControlModifier);
        const QString copied = QGuiApplication::clipboard()->text();
        // Row -1 stands for the titles. gridCells puts its two counts first, so with 10 columns
        // the cell at row 1, column 3 is entry 2 + 10 + 3 = 15.
        const auto shownRow = [table](int row) {
            QStringList cells;
            for (int col = 0; col < table->columnCount(); ++col)
                cells << (row < 0 ? table->horizontalHeaderItem(col)->text()
                                  : gridCells(table).at(2 + row * table->columnCount() + col));
            return cells.join(QLatin1Char('\t'));
        };
        // Titles first, then rows 1 and 3, with a line break after the last row as well.
        QCOMPARE(copied,
                 shownRow(-1) + QLatin1Char('\n') + shownRow(1) + QLatin1Char('\n') + shownRow(3) + QLatin1Char('\n'));
        QVERIFY(copied.startsWith(QStringLiteral("№ ст\t№ гр.\tТемпература\tЖир\t")));
        QVERIFY(copied.contains(QStringLiteral("\tДата\tВремя\n")));
        // Rows 1 and 3 counted from 0 carry the numbers 2 and 4 in their first column.
        QVERIFY(copied.contains(QStringLiteral("\n2\t")));
        QVERIFY(copied.contains(QStringLiteral("\n4\t")));
    }

    void gaugeLeavesTheLayoutWhereItWas()
    {
        FormFixture f;
        f.showPage("TabPrint");
        QCoreApplication::processEvents();
        // The positions of the main parts are taken together, so a shift in one of them shows in a
        // single comparison.
        const auto places = [&f] {
            return QList<QRect>{f.control("PageControl1")->geometry(), f.control("Panel1")->geometry(),
                                f.control("StatusLine")->geometry(), f.gridPrint()->geometry()};
        };
        const QList<QRect> before = places();
        auto *gauge = f.control<QProgressBar>("Gauge1");
        // The start and completion signals are emitted by hand, which shows and hides the gauge
        // without a transfer.
        f.form->EEP1.setTag(TransferKind::WriteOf(Page::Print));
        emit f.form->EEP1.OnStartReadWrite(&f.form->EEP1, false);
        // Showing a widget may set off a new layout through posted events. They are handled first,
        // or a shift could go unseen.
        QCoreApplication::processEvents();
        QVERIFY(gauge->isVisible());
        QCOMPARE(places(), before);
        emit f.form->EEP1.OnCompleteReadWrite(&f.form->EEP1, false);
        QCoreApplication::processEvents();
        QVERIFY(gauge->isHidden());
        QCOMPARE(places(), before);
    }

    // Tab leaves a table for the next control; the arrows move inside it.
    void tabLeavesTheTables_data()
    {
        QTest::addColumn<QString>("page");
        QTest::addColumn<QString>("grid");
        QTest::newRow("receipt") << "TabPrint"
                                 << "GridPrint";
        QTest::newRow("measurements") << "TabLastMeas"
                                      << "GridLastMeas";
    }
    void tabLeavesTheTables()
    {
        QFETCH(QString, page);
        QFETCH(QString, grid);
        FormFixture f;
        f.showPage(qPrintable(page));
        auto *table = f.control<QTableWidget>(qPrintable(grid));
        table->setFocus();
        table->setCurrentCell(0, 1);
        // The Down key is tried first, so that switching off Tab inside the table is not achieved
        // by switching off its keys altogether.
        QTest::keyClick(table, Qt::Key_Down);
        QCOMPARE(table->currentRow(), 1);
        // By default a QTableWidget uses Tab to go from cell to cell, which would hold the
        // keyboard user inside the table.
        QTest::keyClick(table, Qt::Key_Tab);
        QVERIFY(!table->hasFocus());
    }

    void restartKeepsPortNumberAndPage()
    {
        ScratchFolder folder;
        const QString file = folder.path("tamers2.conf");
        {
            // The inner scope destroys both the window and the settings object before the file is
            // read again, as closing the program would.
            FormFixture before;
            before.form->AddPort(QStringLiteral("/dev/tamers2-a"));
            before.form->AddPort(QStringLiteral("/dev/tamers2-b"));
            before.form->AddPort(QStringLiteral("rfc2217://127.0.0.1:2001"));
            // The chosen port is not the last one added, so the next window cannot arrive at it by
            // default.
            before.control<QComboBox>("ComboBox1")->setCurrentText(QStringLiteral("/dev/tamers2-a"));
            before.control<QLineEdit>("NumberEdit1")->setText(QStringLiteral("25"));
            before.showPage("TabExtInd");
            StoredSettings settings(file);
            before.form->StoreSettings(settings);
        }
        FormFixture after;
        // Only the two serial ports are listed again by hand. The network port has to come out of
        // the settings file.
        after.form->AddPort(QStringLiteral("/dev/tamers2-a"));
        after.form->AddPort(QStringLiteral("/dev/tamers2-b"));
        after.form->RestoreSettings(StoredSettings(file));
        QCOMPARE(after.control<QComboBox>("ComboBox1")->currentText(), QStringLiteral("/dev/tamers2-a"));
        // The network port used is listed again, and is no less a network port.
        auto *remembered = after.control<QComboBox>("ComboBox1");
        const int network = remembered->findText(QStringLiteral("rfc2217://127.0.0.1:2001"));
        QVERIFY(network >= 0);
        // The tooltip marks an entry as a network port, so the restored address must have been
        // added as one and not as a plain name.
        QVERIFY(remembered->itemData(network, Qt::ToolTipRole).toString().contains(QStringLiteral("Сетевой порт")));
        QCOMPARE(after.control<QLineEdit>("NumberEdit1")->text(), QStringLiteral("25"));
        QCOMPARE(after.control<QTabWidget>("PageControl1")->currentWidget(), after.control("TabExtInd"));

        // The remembered port is gone: the first one listed is chosen.
        FormFixture elsewhere;
        // This machine lacks the port that was stored, so the stored name must not be chosen or
        // invented; the box falls back to its first entry.
        elsewhere.form->AddPort(QStringLiteral("/dev/tamers2-b"));
        elsewhere.form->RestoreSettings(StoredSettings(file));
        auto *ports = elsewhere.control<QComboBox>("ComboBox1");
        QCOMPARE(ports->currentIndex(), 0);
        QCOMPARE(ports->currentText(), ports->itemText(0));
    }

    // A damaged settings file never stops or stalls the start or the close:
    // each damaged value is ignored, the good ones still count, and the
    // window keeps a size within the screens. Closing writes the settings
    // back without the damage; a FIFO is left as it is.
    void damagedSettingsStartWithDefaults_data()
    {
        QTest::addColumn<QString>("damage");
        QTest::newRow("geometry of a window of gigabytes") << "geometry";
        QTest::newRow("list of 2^31 texts") << "variant list";
        QTest::newRow("list of 2^31 texts in a group") << "variant in group";
        QTest::newRow("a FIFO in the file's place") << "fifo";
    }
    void damagedSettingsStartWithDefaults()
    {
        QFETCH(QString, damage);
        ScratchFolder folder;
        const QString file = folder.path("tamers2.conf");
        // The text form in which an INI file of QSettings holds a serialized value. The doubled
        // backslashes put the escapes themselves into the file, and the INI reader resolves them
        // when it loads the value.
        const QByteArray absurdList = "@Variant(\\0\\0\\0\\xb\\0\\x7f\\xff\\xff\\xff)";
        if (damage == "geometry") {
            // The widget is never shown; it merely lets Qt produce a well-formed geometry record
            // with an absurd size. So the size itself has to be caught, not the format.
            QWidget huge;
            huge.setGeometry(0, 0, 200000, 150000);
            QSettings writer(file, QSettings::IniFormat);
            writer.setValue("window/geometry", huge.saveGeometry());
            // A good value is stored beside the damaged one, to show that it survives.
            writer.setValue("device", 21);
        } else if (damage == "fifo") {
#ifdef Q_OS_WIN
            QSKIP("no FIFOs on this system");
#else
            // Opening a FIFO for reading can block until somebody writes to it, so a start that
            // simply opened the file would hang.
            QVERIFY(::mkfifo(QFile::encodeName(file).constData(), 0600) == 0);
#endif
        } else {
            QFile out(file);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(damage == "variant list" ? "[General]\nport=" + absurdList + "\ndevice=21\n"
                                               : "[General]\ndevice=21\n[window]\ngeometry=" + absurdList + "\n");
        }
        const StoredSettings settings(file);
        QCOMPARE(settings.port(), QString());
        // The FIFO holds no values to read, so there is no number; the other files still give
        // their 21.
        QCOMPARE(settings.deviceNumber(), damage == "fifo" ? std::nullopt : std::optional<quint16>(21));

        FormFixture f;
        // The size before restoring is kept, because the limit below also allows it.
        const QSize before = f.form->size();
        f.form->RestoreSettings(settings);
        QRect screens;
        for (const QScreen *screen : QGuiApplication::screens())
            screens |= screen->availableGeometry();
        // Either the screens or the window's own start size sets the bound, whichever is larger.
        // On a small test screen the window may already exceed it before anything is restored, and
        // that is no effect of the file.
        QVERIFY2(f.form->width() <= qMax(screens.width(), before.width())
                     && f.form->height() <= qMax(screens.height(), before.height()),
                 qPrintable(QStringLiteral("%1x%2").arg(f.form->width()).arg(f.form->height())));
        QVERIFY(!f.form->isMaximized() && !f.form->isFullScreen());

        {
            // The settings object is destroyed at the end of this scope, before the file is opened
            // again to see what was written.
            StoredSettings closing(file);
            f.form->StoreSettings(closing);
        }
        if (damage == "fifo") {
            // The entry still exists and is still no regular file, so closing has not replaced the
            // FIFO. The test ends here because reading from it could block.
            QVERIFY(!QFileInfo(file).isFile() && QFileInfo::exists(file));
            return;
        }
        QFile written(file);
        QVERIFY(written.open(QIODevice::ReadOnly));
        const QByteArray text = written.readAll();
        QVERIFY2(!text.contains("@Variant"), text.constData());
        const StoredSettings after(file);
        // The number written on closing is the one in the window's field, which ties the saved
        // file to what the operator saw.
        QCOMPARE(after.deviceNumber(), std::optional<quint16>(f.control<QLineEdit>("NumberEdit1")->text().toUShort()));
    }

    void enterInTheNumberFieldReads()
    {
        FormFixture f;
        auto instrument = std::make_shared<sim::SimDevice>();
        instrument->setMemory(sim::MakeDemoImage());
        // The factory has to be in place before the read starts, as the port is made through it.
        f.form->EEP1.setPortFactory(sim::SimSerialPort::Factory(instrument));
        f.form->AddPort(sim::kSimPortName);
        // Both spies are connected before the key press. The start is expected by the time
        // keyClick returns, while the completion arrives through the event loop and is waited for.
        QSignalSpy started(&f.form->EEP1, &TEEP::OnStartReadWrite);
        QSignalSpy completed(&f.form->EEP1, &TEEP::OnCompleteReadWrite);
        auto *number = f.control<QLineEdit>("NumberEdit1");
        number->setFocus();
        QTest::keyClick(number, Qt::Key_Return);
        // Exactly one read may start: Return could otherwise reach both the field and a button of
        // the window.
        QCOMPARE(started.size(), 1);
        QVERIFY(completed.wait(10000));
        QCOMPARE(f.control<QLineEdit>("versProg")->text(), QStringLiteral("M4.21"));
        QVERIFY(f.dialogs.errors.isEmpty());
    }

    // Before any read the measurement table shows no numbers of the view's
    // own as titles; saving it asks for no file, writes none and says there
    // is nothing to save.
    void emptyMeasurementTableSaysNothingToSave()
    {
        FormFixture f;
        f.showPage("TabLastMeas");
        auto *table = f.control<QTableWidget>("GridLastMeas");
        for (int col = 0; col < table->columnCount(); ++col) {
            const QTableWidgetItem *title = table->horizontalHeaderItem(col);
            QVERIFY2(title, qPrintable(QString::number(col)));
            // A table without header items shows the section numbers instead, so a title made of
            // digits alone would mean that none was set.
            QVERIFY2(!title->text().contains(QRegularExpression("^\\d+$")), qPrintable(title->text()));
        }
        ScratchFolder folder;
        // A file name is queued all the same. If a dialog did appear, the save would go through
        // and leave a file, which the checks below would notice.
        f.dialogs.fileAnswers << folder.path("empty.txt");
        QVERIFY(f.button("btnSave")->isEnabled());
        f.button("btnSave")->click();
        QVERIFY(f.dialogs.errors.isEmpty());
        QVERIFY(f.dialogs.filtersAsked.isEmpty());
        QVERIFY(!QFile::exists(folder.path("empty.txt")));
        // Having nothing to save is told in the status line and not as an error, since the
        // operator did nothing wrong.
        QCOMPARE(f.status(), Text(TextId::NothingToSave));
    }
};

// Creates the application object and runs the tests. The class with Q_OBJECT is declared in this
// source file and not in a header, so the code that moc makes for it is included right after.
QTEST_MAIN(TstForm)
#include "tst_form.moc"
