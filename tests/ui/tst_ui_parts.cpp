// SPDX-License-Identifier: GPL-3.0-or-later
// The window's small parts: number field, snapshot name,
// receipt text check, gauge text, grid adapter, port selector, failure texts,
// remembered settings, the window's locale, the icon.

#include <QAbstractItemView>
#include <QFileIconProvider>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>

#include "texts/Texts.h"

#include "model/DeviceGates.h"

#include "ui/AboutBox.h"
#include "ui/CommandStates.h"
#include "ui/FolderMemoryDialogs.h"
#include "ui/GaugeText.h"
#include "ui/NumberEdit.h"
#include "ui/OemTextValidator.h"
#include "ui/PortComboBox.h"
#include "ui/QtTextsFallback.h"
#include "ui/SnapshotName.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/TableStringGrid.h"
#include "ui/TransferGauge.h"
#include "ui/TransferTexts.h"
#include "ui/WindowGeometry.h"
#include "ui/WindowLocale.h"

#include "ScratchFolder.h"
#include "ScriptedDialogs.h"

using namespace tamers2;

// The command table stores values of these two types in its columns, and QTest keeps such cells by
// meta type, so both must be declared before the addColumn and QFETCH lines that name them. The
// macro has to stand at global scope, hence the full names.
Q_DECLARE_METATYPE(tamers2::Page)
Q_DECLARE_METATYPE(tamers2::TransferKind)

// A port box as narrow as the window's, at the right of a wider window, as
// the panel beside the pages has it; the system lists `ports`.
static PortComboBox *NarrowPortBoxAtTheRight(QWidget &window, const QString &ports)
{
    window.resize(600, 80);
    auto *box = new PortComboBox(&window);
    box->setGeometry(480, 10, 110, box->sizeHint().height());
    box->setPortSource([ports] { return ports; });
    box->refill();
    return box;
}

class TstUiParts : public QObject
{
    Q_OBJECT

private slots:
    // Typing is simulated key by key, so the field judges each half-finished text and not just the
    // final one. A refused key must leave the digits before it in place and let later ones in.
    void numberFieldTakesDigitsUpTo65535()
    {
        NumberEdit edit;
        edit.clear();
        // The letter, minus, point and blank drop out one at a time, leaving 6, 5, 5, 3 and 5.
        QTest::keyClicks(&edit, "6a5-5.3 5");
        QCOMPARE(edit.text(), QStringLiteral("65535"));
        QCOMPARE(edit.value(), 65535);

        edit.setValue(6553);
        // The cursor goes to the end with nothing selected, so the next key appends. With a
        // selection the 6 would replace the text, and the maximum would not be tested.
        edit.end(false);
        QTest::keyClick(&edit, Qt::Key_6); // 65536 would pass the maximum
        QCOMPARE(edit.text(), QStringLiteral("6553"));
        // The refused 6 must not lock the field: at the same place a 5 gives 65535, the largest
        // value accepted.
        QTest::keyClick(&edit, Qt::Key_5);
        QCOMPARE(edit.value(), 65535);
    }

    // The lines of a box become sentences of one line, each after a full
    // stop with its capital; a line longer than the room is cut after a
    // whole word with "…", and the tooltip and the log keep it whole.
    void statusLineShowsWholeSentences_data()
    {
        QTest::addColumn<QString>("said");
        QTest::addColumn<QString>("line");
        QTest::newRow("lines become sentences") << "Ошибка чтения файла\nфайл /tmp/a.ind не найден"
                                                << "Ошибка чтения файла. Файл /tmp/a.ind не найден";
        QTest::newRow("a line that ends its sentence") << "Шаблон чека изменён и не сохранён.\nсохранить изменения?"
                                                       << "Шаблон чека изменён и не сохранён. Сохранить изменения?";
        QTest::newRow("a colon leads on") << "Измерения не переданы:\nсервер недоступен"
                                          << "Измерения не переданы: сервер недоступен";
        QTest::newRow("blank lines and spaces") << "Прибор не отвечает \n\n  проверьте кабель"
                                                << "Прибор не отвечает. Проверьте кабель";
    }
    void statusLineShowsWholeSentences()
    {
        QFETCH(QString, said);
        QFETCH(QString, line);
        StatusLine status;
        status.resize(2000, 30);
        status.show();
        status.say(said);
        QCOMPARE(status.current(), line);
        QCOMPARE(status.findChild<QLabel *>("StatusText")->text(), line);
    }
    void statusLineCutsAfterAWord()
    {
        StatusLine status;
        status.resize(320, 30);
        status.show();
        QVERIFY(QTest::qWaitForWindowExposed(&status));
        const QString said =
            QStringLiteral("Шаблон чека прочитан из прибора № 12 (rfc2217://lab-gateway.example:4001): "
                           "1038 байт за 13,2 с; история: новых записей: 3");
        status.say(said);
        auto *label = status.findChild<QLabel *>("StatusText");
        const QString shown = label->text();
        QVERIFY2(shown.endsWith(QChar(0x2026)), qPrintable(shown));
        const QString kept = shown.chopped(1);
        QVERIFY2(!kept.isEmpty() && said.startsWith(kept), qPrintable(shown));
        // Cut where a word ends, never inside one.
        QCOMPARE(said.at(kept.size() + (said.at(kept.size()) == QLatin1Char(':') ? 1 : 0)), QLatin1Char(' '));
        QVERIFY(label->fontMetrics().horizontalAdvance(shown) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), said);
        QCOMPARE(status.current(), said);
        QVERIFY(status.log().last().endsWith(said));
        // Wide enough again: the whole line.
        status.resize(2000, 30);
        QTRY_COMPARE(label->text(), said);

        // A long path is cut in its middle, not dropped whole after the word before it.
        const QString path = QStringLiteral("/home/operator/измерения-лаборатории-молочного-завода/"
                                            "отчёты-за-март-2024-года-по-всем-приборам-цеха/история.csv");
        status.resize(640, 30);
        status.say(QStringLiteral("Ошибка записи файла\nПапка для файла %1 не найдена").arg(path));
        QTRY_VERIFY(label->text() != said);
        const QString cut = label->text();
        QVERIFY2(cut.startsWith(QStringLiteral("Ошибка записи файла. Папка для файла /home/"))
                     && cut.contains(QChar(0x2026)) && cut.contains(QStringLiteral("csv")),
                 qPrintable(cut));
        QVERIFY(label->fontMetrics().horizontalAdvance(cut) <= label->contentsRect().width());
    }

    // A first start's window, however large its content would like it, fits
    // its screen with room for the title bar, and lies in the middle of it.
    void firstStartPlacesTheWindowOnTheScreen_data()
    {
        QTest::addColumn<QSize>("wanted");
        QTest::newRow("larger than the screen") << QSize(5000, 4000);
        QTest::newRow("small") << QSize(300, 200);
    }
    void firstStartPlacesTheWindowOnTheScreen()
    {
        QFETCH(QSize, wanted);
        QWidget window;
        window.resize(wanted);
        PlaceOnScreen(window);
        const QRect room = window.screen()->availableGeometry();
        QVERIFY(window.width() <= room.width() && window.height() <= room.height() - 40);
        // Room for a title bar above the client area.
        QVERIFY(window.y() >= room.top() + 40);
        QVERIFY(room.contains(window.pos()));
        QVERIFY(room.contains(window.geometry().bottomRight()));
        if (wanted.width() < room.width())
            QCOMPARE(window.size(), wanted.expandedTo(window.sizeHint()));
    }

    void numberFieldEscapeRestoresAndLeavingReformats()
    {
        NumberEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        edit.setValue(12);
        // Showing the window may already have given the field focus while it held something else.
        // Sending FocusIn after setValue(12) makes 12 the content that Escape has to bring back.
        QFocusEvent in(QEvent::FocusIn);
        QCoreApplication::sendEvent(&edit, &in);
        edit.setText(QStringLiteral("999"));
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(edit.value(), 12);

        // Leading zeros may stand while the field is being edited; losing focus rewrites the text
        // from its number, so 007 becomes 7.
        edit.setText(QStringLiteral("007"));
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(&edit, &out);
        QCOMPARE(edit.text(), QStringLiteral("7"));
        // An empty field is no number: it is not silently 0.
        edit.clear();
        QCoreApplication::sendEvent(&edit, &out);
        QCOMPARE(edit.text(), QString());
        QVERIFY(!edit.hasValue());

        // Escape in a field that was empty leaves it empty, not 0.
        QCoreApplication::sendEvent(&edit, &in);
        // The FocusIn just sent starts a new edit from an empty field. Escape must return to that
        // emptiness, not to the 12 or the 7 of the earlier edits.
        QTest::keyClicks(&edit, "5");
        QTest::keyClick(&edit, Qt::Key_Escape);
        QCOMPARE(edit.text(), QString());
        QVERIFY(!edit.hasValue());
    }

    // What the field cannot hold is refused visibly: each refusal is
    // announced so the window can say why.
    void numberFieldAnnouncesWhatItRefuses_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<int>("refusals");
        // The fifth key would make 70000, above 65535, so it is dropped and 7000 stays: one key
        // refused, one signal.
        QTest::newRow("70000") << "70000"
                               << "7000" << 1;
        QTest::newRow("-5") << "-5"
                            << "5" << 1;
        // Signals are counted for each refused key, not for each run of bad input, so two letters
        // give two.
        QTest::newRow("letters") << "ab"
                                 << "" << 2;
        QTest::newRow("65535 fits") << "65535"
                                    << "65535" << 0;
    }
    void numberFieldAnnouncesWhatItRefuses()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(int, refusals);
        NumberEdit edit;
        edit.clear();
        // The spy is attached after clear(), so it counts signals from the typing alone.
        QSignalSpy refused(&edit, &NumberEdit::inputRefused);
        QTest::keyClicks(&edit, typed);
        QCOMPARE(edit.text(), shown);
        QCOMPARE(int(refused.count()), refusals);
    }

    void receiptTextNamesTheCharacterItRefuses()
    {
        OemTextValidator validator;
        QSignalSpy refused(&validator, &OemTextValidator::refused);
        // The emoji lies outside the 16-bit range and takes two QChars, at indexes 4 and 5. The
        // signal has to carry the pair, since half of it would be no character. The euro sign
        // behind it is refused too, but one validate() call reports the first offender and stops
        // there.
        QString text = QStringLiteral("Жир \U0001F600 €");
        int position = 0;
        QCOMPARE(validator.validate(text, position), QValidator::Invalid);
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.first().first().toString(), QStringLiteral("\U0001F600"));
    }

    void snapshotName_data()
    {
        QTest::addColumn<int>("number");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        // Month, day, hour and minute are written without padding, so 5 March 2024, 09:04 gives
        // 2024-3-5_9-4. Names therefore do not sort by time as plain text.
        QTest::newRow("no leading zeros") << 7 << QDateTime(QDate(2024, 3, 5), QTime(9, 4)) << "7_2024-3-5_9-4";
        // The 59 seconds are dropped, not rounded up: rounding would move this moment into the
        // next year.
        QTest::newRow("two digits") << 65535 << QDateTime(QDate(2023, 12, 31), QTime(23, 59, 59))
                                    << "65535_2023-12-31_23-59";
        // Zero is a number like any other here, and a zero hour or minute still prints one digit.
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
        // Code page 866, whose box drawing the row above accepts, has no euro sign.
        QTest::newRow("euro sign") << QStringLiteral("цена 5 €") << false;
        // The first vowel is the Cyrillic і, U+0456, which looks like a Latin i but has no place
        // in code page 866. One such letter refuses the whole text.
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
        // The second comparison rules out Intermediate. A line edit lets intermediate text in, so
        // an unprintable character has to give Invalid to be kept out.
        QCOMPARE(validator.validate(text, position) == QValidator::Invalid, !accepted);
    }

    void gaugeText_data()
    {
        QTest::addColumn<int>("percent");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("text");
        // The label comes from the text table, so rewording it there does not break these rows.
        const QString left = Text(TextId::TimeLeft);
        // At 0 percent there is no rate to work from, and a division by the percentage would fail,
        // so the time left is omitted.
        QTest::newRow("start") << 0 << qint64(0) << "0%";
        // Time left is the elapsed time times the share still to do over the share done: 20 s * 75
        // / 25 = 60 s, shown as 1:00.
        QTest::newRow("quarter") << 25 << qint64(20000) << "25%  " + left + " 1:00";
        // 1500 ms * 50 / 50 leaves 1.5 s, which goes up to 2 s, so the gauge does not promise less
        // time than it worked out.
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

    // The time a transfer held while the operator was asked is not counted
    // as its own, in the gauge's estimate or in the report of its end.
    void gaugeLeavesOutTheTimeHeld()
    {
        QProgressBar bar;
        TransferGauge gauge(&bar);
        gauge.start(true);
        QElapsedTimer held;
        gauge.hold();
        held.start();
        QTest::qWait(300);
        gauge.goOn();
        const qint64 heldMs = held.elapsed();
        QVERIFY(heldMs >= 300);
        QVERIFY2(gauge.elapsed() < 250, qPrintable(QString::number(gauge.elapsed())));
    }

    // The system's locale, unless it is none at all: then Russian formats,
    // never English month names.
    void windowLocale_data()
    {
        QTest::addColumn<QString>("system");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("C") << "C"
                           << "ru_RU";
        QTest::newRow("POSIX") << "POSIX"
                               << "ru_RU";
        QTest::newRow("unset") << ""
                               << "ru_RU";
        // QLocale::name() gives language and country without the encoding, so the suffix .UTF-8 is
        // gone from the expected name. A real locale passes through unchanged, even though it is
        // not Russian.
        QTest::newRow("English") << "en_US.UTF-8"
                                 << "en_US";
        QTest::newRow("Russian") << "ru_RU.UTF-8"
                                 << "ru_RU";
        QTest::newRow("German") << "de_DE"
                                << "de_DE";
    }
    void windowLocale()
    {
        QFETCH(QString, system);
        QFETCH(QString, chosen);
        const QLocale locale = WindowLocale(QLocale(system));
        QCOMPARE(locale.name(), chosen);
        // The right name alone does not show how dates come out, so the ru_RU rows also format
        // one: day, month and four-digit year, parted by points.
        if (chosen == QLatin1String("ru_RU"))
            QCOMPARE(locale.toString(QDate(2026, 12, 16), QLocale::ShortFormat), QStringLiteral("16.12.2026"));
    }

    // Qt's file dialogs name a folder's type, and show dates, through texts
    // and a locale the program supplies where Debian's catalogue and the
    // system have none.
    void fileDialogTypesAreRussian()
    {
        QtTextsFallback fallback;
        QCoreApplication::installTranslator(&fallback);
        QTemporaryDir folder;
        const QString type = QFileIconProvider().type(QFileInfo(folder.path()));
        const QString otherText = QCoreApplication::translate("QAbstractFileIconProvider", "no such text");
        QCoreApplication::removeTranslator(&fallback);
#ifdef Q_OS_WIN
        // Windows names the type itself, in its own language.
        QVERIFY2(!type.isEmpty() && type != QLatin1String("Folder"), qPrintable(type));
#else
        QCOMPARE(type, QStringLiteral("Папка"));
#endif
        QCOMPARE(otherText, QStringLiteral("no such text"));
    }

    // The first three columns are the environment before the call and the last is LC_TIME after
    // it. An empty value stands for a variable that is not set.
    void russianTimeWhereNoLocaleIsNamed_data()
    {
        QTest::addColumn<QByteArray>("all");
        QTest::addColumn<QByteArray>("time");
        QTest::addColumn<QByteArray>("lang");
        QTest::addColumn<QByteArray>("timeAfter");
        QTest::newRow("nothing set") << QByteArray() << QByteArray() << QByteArray() << QByteArray("ru_RU.UTF-8");
        QTest::newRow("LANG=C") << QByteArray() << QByteArray() << QByteArray("C") << QByteArray("ru_RU.UTF-8");
        QTest::newRow("LANG=C.UTF-8") << QByteArray() << QByteArray() << QByteArray("C.UTF-8")
                                      << QByteArray("ru_RU.UTF-8");
        // LANG names a real locale, so LC_TIME stays unset and the user's own formats remain in
        // force.
        QTest::newRow("LANG English") << QByteArray() << QByteArray() << QByteArray("en_GB.UTF-8") << QByteArray();
        QTest::newRow("LC_TIME German") << QByteArray() << QByteArray("de_DE") << QByteArray() << QByteArray("de_DE");
        // LC_ALL overrides LC_TIME and LANG, so setting LC_TIME would change nothing. A C given
        // here is respected, while a C that comes only from LANG is replaced for times.
        QTest::newRow("LC_ALL=C is the user's") << QByteArray("C") << QByteArray() << QByteArray() << QByteArray();
    }
    void russianTimeWhereNoLocaleIsNamed()
    {
        QFETCH(QByteArray, all);
        QFETCH(QByteArray, time);
        QFETCH(QByteArray, lang);
        QFETCH(QByteArray, timeAfter);
        // The order here must match that of values[] below, since one index serves the names, the
        // kept values and the new ones.
        const char *names[] = {"LC_ALL", "LC_TIME", "LANG"};
        QByteArray kept[3];
        // The environment belongs to the whole process, so the old values are saved to keep this
        // test from leaking into later ones.
        for (int i = 0; i < 3; ++i)
            kept[i] = qgetenv(names[i]);
        const QByteArray values[] = {all, time, lang};
        for (int i = 0; i < 3; ++i) {
            // An empty value is turned into a removed variable, because on Unix qputenv would
            // leave one that exists but is empty.
            if (values[i].isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], values[i]);
        }
        PreferRussianTimeWhereUnset();
        // The result is read before the loop below puts the old LC_TIME back, and it is compared
        // only after that loop, so a failed row still leaves the environment restored.
        const QByteArray after = qgetenv("LC_TIME");
        for (int i = 0; i < 3; ++i) {
            if (kept[i].isEmpty())
                qunsetenv(names[i]);
            else
                qputenv(names[i], kept[i]);
        }
        QCOMPARE(after, timeAfter);
    }

    // The adapter addresses cells as column, row, and its row 0 is the table's header. Grid row r
    // is therefore table row r - 1, and the grid counts one row more than the widget.
    void gridKeepsTitlesAndCellsBeyondItsCounts()
    {
        QTableWidget table(2, 3);
        TableStringGrid grid(&table);
        QCOMPARE(grid.rowCount(), 3);
        grid.setCell(5, 0, QStringLiteral("Жир")); // title beyond the columns
        grid.setCell(4, 7, QStringLiteral("12"));  // cell beyond both counts
        grid.setCell(1, 2, QStringLiteral("x"));
        QCOMPARE(grid.cell(5, 0), QStringLiteral("Жир"));
        QCOMPARE(grid.cell(4, 7), QStringLiteral("12"));
        // Grid column 1, row 2 is table row 1, column 1. QTableWidget takes the row first, the
        // adapter the column.
        QCOMPARE(table.item(1, 1)->text(), QStringLiteral("x"));

        // Six columns make index 5 exist, and eight grid rows are the title row plus table rows 0
        // to 6. The title and the cell stored earlier must now reach the widget: grid cell (4, 7)
        // shows up as item(6, 4).
        grid.setColCount(6);
        grid.setRowCount(8);
        QCOMPARE(table.horizontalHeaderItem(5)->text(), QStringLiteral("Жир"));
        QCOMPARE(table.item(6, 4)->text(), QStringLiteral("12"));
        QCOMPARE(grid.cell(4, 7), QStringLiteral("12"));

        grid.setCell(0, 3, QStringLiteral("3"));
        QVERIFY(!(table.item(2, 0)->flags() & Qt::ItemIsEditable)); // the row-number column is fixed

        grid.setDefaultColWidth(40);
        QCOMPARE(grid.defaultColWidth(), 40);
        // Column 5 did not exist when the table was made, so the default width has to reach
        // columns added later as well.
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
        QCOMPARE(box.portNames(), (QStringList{"COM2", "COM3"}));
        QCOMPARE(box.currentText(), QStringLiteral("COM3"));

        system = QStringLiteral("COM2");
        box.refill();
        QCOMPARE(box.currentText(), QStringLiteral("COM2")); // the chosen one left: the first entry

        box.addExtraPort(QStringLiteral("/dev/pts/9"), QStringLiteral("Имитатор"));
        QCOMPARE(box.currentText(), QStringLiteral("/dev/pts/9"));
        QCOMPARE(box.itemData(box.currentIndex(), Qt::ToolTipRole).toString(), QStringLiteral("/dev/pts/9\nИмитатор"));
        QCOMPARE(box.toolTip(), QStringLiteral("/dev/pts/9\nИмитатор"));
        system.clear();
        box.refill();
        QCOMPARE(box.portNames(), QStringList{"/dev/pts/9"});
        QCOMPARE(box.currentText(), QStringLiteral("/dev/pts/9"));
    }

    // A long device path loses its folders first and its device name last,
    // and only when the box is too narrow; the tooltip gives it whole, with
    // the description, and the dropped-down list is wide enough for it.
    void portSelectorShowsTheWholeName()
    {
        const QString path = QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
        PortComboBox box;
        box.setPortSource([] { return QStringLiteral("ttyTAMERS9"); });
        box.addExtraPort(path, QStringLiteral("Адаптер USB"));
        // At 120 pixels even the last part of the path does not fit. The folders go completely,
        // then the device name is cut in the middle: it keeps its usb- start and port0 end around
        // an ellipsis.
        box.resize(120, box.sizeHint().height());
        const QString shown = box.shownText();
        QVERIFY2(shown.startsWith(QStringLiteral("usb-")) && shown.endsWith(QStringLiteral("port0"))
                     && shown.contains(QChar(0x2026)),
                 qPrintable(shown));
        QCOMPARE(box.toolTip(), path + QStringLiteral("\nАдаптер USB"));

        // The 80 pixels beyond the text's own width leave room for the frame and the arrow, so
        // nothing has to be shortened.
        box.resize(box.fontMetrics().horizontalAdvance(path) + 80, box.height());
        QCOMPARE(box.shownText(), path);

        // A pseudo-terminal in a box a little too narrow: the folder goes, the
        // device's name stays whole.
        box.addExtraPort(QStringLiteral("/dev/pts/12"));
        QStringList seen;
        // Fonts differ between machines, so no single width can be relied on to give the shortened
        // form. The loop tries widths from 20 to 399 and keeps each different text once.
        for (int width = 20; width < 400; ++width) {
            box.resize(width, box.height());
            if (!seen.contains(box.shownText()))
                seen << box.shownText();
        }
        QVERIFY2(seen.contains(QStringLiteral("…/pts/12")) && seen.contains(QStringLiteral("/dev/pts/12")),
                 qPrintable(seen.join(' ')));
        // Three forms are allowed: the full path, an ellipsis in place of leading folders with /12
        // whole at the end, or, in very narrow boxes, a text with no slash at all. A slash
        // followed by a cut device name fails.
        for (const QString &shown : seen)
            QVERIFY2(shown == QStringLiteral("/dev/pts/12")
                         || (shown.startsWith(QStringLiteral("…/")) && shown.endsWith("/12")) || !shown.contains('/'),
                     qPrintable(shown));

        box.resize(box.fontMetrics().horizontalAdvance(path) + 80, box.height());
        // This test never calls refill() itself, yet the source's port has to be in the list by
        // now, or findText() would give -1 and nothing would be chosen.
        box.setCurrentIndex(box.findText(QStringLiteral("ttyTAMERS9")));
        QCOMPARE(box.shownText(), QStringLiteral("ttyTAMERS9"));
        QCOMPARE(box.toolTip(), QStringLiteral("ttyTAMERS9")); // no system has it: nothing known beyond its name

        box.resize(120, box.height());
        box.showPopup();
        // The list is measured with its own font, and against the longest entry rather than the
        // chosen one, while the box itself is only 120 pixels wide.
        QVERIFY(box.view()->width() >= box.view()->fontMetrics().horizontalAdvance(path));
        box.hidePopup();
    }

    // A network port is typed into an address field over the box, as wide
    // as an address needs: only what can still become an address gets in,
    // and a port number beyond 65535 stays there refused, never cut; Enter
    // adds it, marked as such, and chooses it; Escape and an unfinished
    // address leave the choice as it was.
    void portSelectorTakesATypedNetworkPort()
    {
        QWidget window;
        PortComboBox *box = NarrowPortBoxAtTheRight(window, QStringLiteral("ttyS0,ttyS1"));
        QSignalSpy refused(box, &PortComboBox::inputRefused);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        QTest::keyClicks(box, "rfc2217://lab box:65536");
        QLineEdit *field = box->addressField();
        QVERIFY(field && field->isVisible());
        QVERIFY(field->width() >= field->fontMetrics().horizontalAdvance("rfc2217://lab-gateway.example:4001"));
        QCOMPARE(field->geometry().right(), box->geometry().right());
        QVERIFY(!field->toolTip().isEmpty());
        // The blank is refused; the port number too large stays, and is said to be.
        QCOMPARE(field->text(), QStringLiteral("rfc2217://labbox:65536"));
        QTRY_VERIFY(!refused.isEmpty());
        QCOMPARE(refused.last().first().toString(), Text(TextId::NetworkPortNumberRange));
        QTest::keyClick(box, Qt::Key_Return);
        QVERIFY(box->addressField()); // Enter takes no address that is wrong
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!box->addressField());
        QCOMPARE(box->currentText(), QStringLiteral("rfc2217://labbox:6553"));
        QCOMPARE(box->toolTip(),
                 QStringLiteral("rfc2217://labbox:6553\nСетевой порт (RFC 2217): сервер labbox, порт 6553"));
        QCOMPARE(box->networkPorts(), QStringList{QStringLiteral("rfc2217://labbox:6553")});

        // Kept when the list is read again; the last one typed comes first.
        box->setCurrentIndex(0);
        QTest::keyClicks(box, "tcp://10.0.0.5:4001");
        QTest::keyClick(box, Qt::Key_Return);
        QTRY_VERIFY(!box->addressField());
        box->refill();
        QCOMPARE(box->currentText(), QStringLiteral("tcp://10.0.0.5:4001"));
        QCOMPARE(box->portNames().size(), 4);
        QCOMPARE(box->networkPorts(),
                 (QStringList{QStringLiteral("tcp://10.0.0.5:4001"), QStringLiteral("rfc2217://labbox:6553")}));

        for (const auto key : {Qt::Key_Escape, Qt::Key_Return}) {
            box->setCurrentIndex(1);
            QTest::keyClicks(box, "tcp://unfinished");
            QTest::keyClick(box, key);
            if (key == Qt::Key_Return) {
                QVERIFY(box->addressField()); // Enter takes no unfinished address; leaving the field ends it
                box->addressField()->clearFocus();
            }
            QTRY_VERIFY(!box->addressField());
            QCOMPARE(box->currentText(), QStringLiteral("ttyS1"));
            QCOMPARE(box->portNames().size(), 4);
        }
        // A key that begins no network port keeps the box's search through the list.
        QTest::keyClick(box, Qt::Key_Y);
        QVERIFY(!box->addressField());
    }

    // The list's last entry opens the address field, and so does typing into
    // the open list; the entry is never the choice. A remembered address is
    // removed from the open list with Delete.
    void portSelectorEntryOpensTheFieldAndAddressesAreRemoved()
    {
        QWidget window;
        PortComboBox *box = NarrowPortBoxAtTheRight(window, QStringLiteral("ttyS0"));
        box->addRememberedPorts({QStringLiteral("tcp://gw:4001"), QStringLiteral("tcp://old:4002")});
        QSignalSpy removed(box, &PortComboBox::networkPortRemoved);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QCOMPARE(box->itemText(box->count() - 1), Text(TextId::NetworkPortEntry));
        QCOMPARE(box->portNames(), (QStringList{"ttyS0", "tcp://gw:4001", "tcp://old:4002"}));

        box->setCurrentIndex(1);
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Down);
        QTest::keyClick(box, Qt::Key_Down); // onto the entry
        QCOMPARE(box->currentText(), QStringLiteral("tcp://old:4002"));
        QTRY_VERIFY(box->addressField() && box->addressField()->hasFocus());
        QVERIFY(box->addressField()->text().isEmpty());
        QTest::keyClick(box->addressField(), Qt::Key_Escape);
        QTRY_VERIFY(!box->addressField());
        QCOMPARE(box->currentText(), QStringLiteral("tcp://old:4002"));

        box->showPopup();
        QTest::keyClick(box->view(), Qt::Key_T);
        QTRY_VERIFY(box->addressField());
        QCOMPARE(box->addressField()->text(), QStringLiteral("t"));
        QTest::keyClick(box->addressField(), Qt::Key_Escape);
        QTRY_VERIFY(!box->addressField());

        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(2, 0));
        QTest::keyClick(box->view(), Qt::Key_Delete);
        QCOMPARE(removed.size(), 1);
        QCOMPARE(removed.first().first().toString(), QStringLiteral("tcp://old:4002"));
        QCOMPARE(box->networkPorts(), QStringList{"tcp://gw:4001"});
        QCOMPARE(box->portNames(), (QStringList{"ttyS0", "tcp://gw:4001"}));
        QCOMPARE(box->currentText(), QStringLiteral("ttyS0")); // the chosen one went: the first port
        // A port of the system is no address to remove.
        box->showPopup();
        box->view()->setCurrentIndex(box->model()->index(0, 0));
        QTest::keyClick(box->view(), Qt::Key_Delete);
        QCOMPARE(removed.size(), 1);
        box->hidePopup();
    }

    void portSelectorWithoutPortsSelectsNothing()
    {
        PortComboBox box;
        box.setPortSource([] { return QString(); });
        box.refill();
        QCOMPARE(box.portNames(), QStringList());
        QCOMPARE(box.currentIndex(), -1);
        QCOMPARE(box.currentText(), QString());
    }

    // Each kind of failure tells the operator what to check, in Russian,
    // naming the port and the instrument number; the first line stays the
    // box's own text.
    void failureMessageNamesWhatToCheck_data()
    {
        // The text id and the failure travel as int because no meta type is declared here for
        // their enums; the test casts them back.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("failure");
        // Rows list fragments and not whole sentences, so the wording can change as long as the
        // port, the number and the hint are still named.
        QTest::addColumn<QStringList>("mustName");
        const int open = int(TextId::PortOpenError);
        const int mute = int(TextId::DeviceNoAnswer);
        QTest::newRow("port missing") << open << int(LinkFailure::PortMissing) << QStringList{"ttyUSB7", "не найден"};
        QTest::newRow("port busy") << open << int(LinkFailure::PortBusy) << QStringList{"ttyUSB7", "занят"};
        QTest::newRow("no permission") << open << int(LinkFailure::PortDenied) << QStringList{"ttyUSB7", "dialout"};
        QTest::newRow("not opened") << open << int(LinkFailure::PortNotOpened) << QStringList{"ttyUSB7"};
        QTest::newRow("no answer") << mute << int(LinkFailure::NoAnswer) << QStringList{"ttyUSB7", "№ 12", "кабель"};
        // Only this failure involves two instruments, so both numbers must appear: 34 as well as
        // the 12 that the other rows ask for.
        QTest::newRow("other instrument")
            << mute << int(LinkFailure::WrongDevice) << QStringList{"ttyUSB7", "№ 34", "№ 12"};
        QTest::newRow("line broken") << int(TextId::ActionNotCompleted) << int(LinkFailure::LineBroken)
                                     << QStringList{"ttyUSB7", "№ 12", "прервалась"};
    }
    void failureMessageNamesWhatToCheck()
    {
        QFETCH(int, first);
        QFETCH(int, failure);
        QFETCH(QStringList, mustName);
        // All rows share one place, which always carries the 34. A row that does not ask for it
        // shows what must be there, not that the 34 is absent.
        const QString text = FailureMessage(TextId(first), LinkFailure(failure), FailurePlace{"ttyUSB7", 12, 34, {}});
        const QStringList lines = text.split(QLatin1Char('\n'));
        QCOMPARE(lines.first(), Text(TextId(first)));
        // A box with its own text alone would pass the check on the first line, so at least one
        // line of advice is required after it.
        QVERIFY2(lines.size() >= 2, qPrintable(text));
        for (const QString &part : mustName)
            QVERIFY2(text.contains(part), qPrintable(part + " missing in: " + text));
        // Russian throughout: no word of the system's English reason.
        QString russian = text;
        // The permission hint and the port name may contain Latin letters, such as the group name
        // dialout, so they are taken out first. Any Latin letter still left counts as untranslated
        // text.
        russian.remove(Text(TextId::PortPermissionHint)).remove("ttyUSB7");
        QVERIFY2(!russian.contains(QRegularExpression("[A-Za-z]")), qPrintable(text));
    }

    void transferEndSaysStopOrFailureAndWhatWasLeft()
    {
        const FailurePlace place{"SIM", 5, 0, {}};
        const QString partly = Text(TextId::PartlyWrittenReceipt);
        const QString extent = TransferExtent(120, 1038, 312);
        QCOMPARE(extent, QStringLiteral("Передано байт: 120 из 1038, остановка на адресе 312"));
        // An address of -1 means that no step was made, and the extent is then an empty text, not
        // a line about 0 bytes.
        QCOMPARE(TransferExtent(0, 1038, -1), QString()); // the port did not open: no step was made
        // The order of lines is fixed: who or what ended the transfer, then the details, then how
        // far it got, and last what was left in the instrument.
        const QStringList stopped = TransferFailureMessage(LinkFailure::Stopped, place, extent, partly).split('\n');
        QCOMPARE(stopped.first(), Text(TextId::StoppedByOperator));
        QCOMPARE(stopped.at(stopped.size() - 2), extent);
        QCOMPARE(stopped.last(), partly);
        QVERIFY(stopped.join(' ').contains("№ 5"));
        // An empty extent and an empty closing note add no blank lines, so only the title and one
        // line of detail remain.
        const QStringList failed = TransferFailureMessage(LinkFailure::NoAnswer, place, {}, {}).split('\n');
        QCOMPARE(failed.first(), Text(TextId::ActionNotCompleted));
        QCOMPARE(failed.size(), 2);
        // 15400 ms is shown as 15.4 s with one decimal. The expected text uses the default locale
        // too, so the test holds whether that writes a comma or a point.
        const QString done =
            QLocale().toString(15.4, 'f', 1).prepend("Шаблон чека записан в прибор № 12 (ttyUSB0): 1038 байт за ")
            + " с";
        QCOMPARE(
            TransferDoneMessage(TransferKind::WriteOf(Page::Print), FailurePlace{"ttyUSB0", 12, 0, {}}, 1038, 15400),
            done);
        // The final true marks a write that was read back, and only the ending of the sentence
        // changes.
        QCOMPARE(TransferDoneMessage(TransferKind::WriteOf(Page::Print), FailurePlace{"ttyUSB0", 12, 0, {}}, 1038,
                                     15400, 0, true),
                 done + "; записано и проверено");
        // A mismatch names the address, the instrument and both bytes.
        const FailurePlace mismatch{"ttyUSB0", 12, 0, {300, 0x41, 0x40}};
        // The last group of the place holds the address, the byte written and the byte found, in
        // that order: 300, 0x41, 0x40. Swapping the two bytes would blame the wrong side.
        QCOMPARE(FailureDetail(LinkFailure::VerifyMismatch, mismatch),
                 QStringLiteral("Проверка записи: по адресу 300 прибор № 12 (ttyUSB0) хранит 0x40, а записано 0x41"));
        // The same facts again as an English sentence, with no Russian text mixed in.
        QCOMPARE(FailureSentence(LinkFailure::VerifyMismatch, mismatch),
                 QStringLiteral("verification failed: instrument 12 on port ttyUSB0 holds 0x40 at address 300 where "
                                "0x41 was written"));
    }

    void settingsRoundTrip()
    {
        ScratchFolder folder;
        QVERIFY(folder.makeFolder("receipts"));
        const QString file = folder.path("tamers2.conf");
        {
            StoredSettings settings(file);
            QCOMPARE(settings.port(), QString());
            QVERIFY(!settings.deviceNumber());
            QVERIFY(!settings.page(4));
            settings.setPort(QStringLiteral("/dev/ttyUSB0"));
            settings.setNetworkPorts({QStringLiteral("tcp://10.0.0.5:4001"), QStringLiteral("rfc2217://gw:2001")});
            settings.setDeviceNumber(65535);
            settings.setPage(3);
            settings.setWindowGeometry(QByteArray("\x01\xd9\xd0\xcb\0geometry", 13));
            settings.setLastFolder(QStringLiteral("prn"), folder.path("receipts"));
            settings.setLastFolder(QStringLiteral("exe"), folder.path("receipts"));
            QVERIFY(!settings.paperWidth());
            settings.setPaperWidth(42);
            QVERIFY(!settings.historyServer());
            QString error;
            settings.setHistoryServer(ParseServerAddress(QStringLiteral("postgresql://lab@db.plant.local:5433/milk"
                                                                        "?sslmode=verify-full"),
                                                         &error));
        }
        const StoredSettings settings(file);
        QCOMPARE(settings.port(), QStringLiteral("/dev/ttyUSB0"));
        QCOMPARE(settings.networkPorts(),
                 (QStringList{QStringLiteral("tcp://10.0.0.5:4001"), QStringLiteral("rfc2217://gw:2001")}));
        QCOMPARE(settings.deviceNumber(), std::optional<quint16>(65535));
        QCOMPARE(settings.page(4), std::optional<int>(3));
        QVERIFY(!settings.page(3)); // a window with fewer pages
        QCOMPARE(settings.windowGeometry(), QByteArray("\x01\xd9\xd0\xcb\0geometry", 13));
        QCOMPARE(settings.lastFolder(QStringLiteral("prn")), folder.path("receipts"));
        QCOMPARE(settings.lastFolder(QStringLiteral("ind")), QString());
        QCOMPARE(settings.lastFolder(QStringLiteral("exe")), QString());
        QCOMPARE(settings.paperWidth(), std::optional<int>(42));
        const std::optional<ServerAddress> server = settings.historyServer();
        QVERIFY(server);
        QCOMPARE(ServerAddressText(*server),
                 QStringLiteral("postgresql://lab@db.plant.local:5433/milk?sslmode=verify-full"));
        // One with a password, written by hand, is none: the password file
        // holds it. A paper no printer has is none either.
        const QString edited = folder.path("edited.conf");
        {
            QFile out(edited);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("[history]\nserver=postgresql://lab:secret@db.plant.local/milk\n[receipt]\npaperWidth=33\n");
        }
        QVERIFY(!StoredSettings(edited).historyServer());
        QVERIFY(!StoredSettings(edited).paperWidth());
        // A folder removed since reads as not remembered.
        QVERIFY(QDir(folder.path("receipts")).removeRecursively());
        QCOMPARE(settings.lastFolder(QStringLiteral("prn")), QString());
    }

    // Values someone else wrote: each bad one reads as not remembered, the
    // good ones around it still count.
    void settingsIgnoreBadValues_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("device"); // -1: not remembered
        QTest::addColumn<int>("page");
        QTest::newRow("good") << QByteArray("[General]\ndevice=25\n[window]\npage=2\n") << 25 << 2;
        // 65536 is one above what quint16 holds, and a plain cast would turn it into 0, which is a
        // possible number. The page next to it still counts.
        QTest::newRow("number too big") << QByteArray("[General]\ndevice=65536\n[window]\npage=2\n") << -1 << 2;
        QTest::newRow("negative") << QByteArray("[General]\ndevice=-1\n[window]\npage=-1\n") << -1 << -1;
        // The 1x guards against a lenient parse that would stop at the letter and return page 1.
        QTest::newRow("words") << QByteArray("[General]\ndevice=twelve\n[window]\npage=1x\n") << -1 << -1;
        // QSettings reads a value with a comma as a list, so this is no single number. Page 9 is
        // well formed but beyond the four pages asked for.
        QTest::newRow("a list") << QByteArray("[General]\ndevice=1, 2\n[window]\npage=9\n") << -1 << -1;
        // @ByteArray(7) is how QSettings writes a byte array. It would convert to 7, but the wrong
        // type is refused. Page 0 is the lowest valid page and must not be taken for a missing
        // one.
        QTest::newRow("bytes") << QByteArray("[General]\ndevice=@ByteArray(7)\n[window]\npage=0\n") << -1 << 0;
        // The length is given because the content starts with a zero byte and would otherwise be
        // empty, the same as the next row.
        QTest::newRow("binary junk") << QByteArray("\0\xff\xfe[\x01=\n\n===\x80\n", 13) << -1 << -1;
        QTest::newRow("empty") << QByteArray() << -1 << -1;
        // Three addresses fail for different reasons: port 0, no network scheme, and a blank in
        // the host. The device number beside them is still read, and the page is simply absent.
        QTest::newRow("network ports that are none")
            << QByteArray("[General]\ndevice=25\nnetworkPorts=tcp://gw:0, ttyS0, rfc2217://a b:1\n") << 25 << -1;
    }
    void settingsIgnoreBadValues()
    {
        QFETCH(QByteArray, content);
        QFETCH(int, device);
        QFETCH(int, page);
        ScratchFolder folder;
        const QString file = folder.path("tamers2.conf");
        QFile out(file);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(content);
        // Closing flushes the bytes to disk before the settings object opens the file.
        out.close();

        StoredSettings settings(file);
        QCOMPARE(settings.deviceNumber(), device < 0 ? std::nullopt : std::optional<quint16>(quint16(device)));
        QCOMPARE(settings.page(4), page < 0 ? std::nullopt : std::optional<int>(page));
        QCOMPARE(settings.windowGeometry(), QByteArray());
        QCOMPARE(settings.networkPorts(), QStringList());
        // The next run writes good values over it.
        settings.setDeviceNumber(7);
        // A second object reads the file while the first is still alive, so a setter's value has
        // to be visible without waiting for the first one's destructor.
        QCOMPARE(StoredSettings(file).deviceNumber(), std::optional<quint16>(7));
    }

    void settingsFileThatCannotBeReadIsIgnored()
    {
        ScratchFolder folder;
        QVERIFY(folder.makeFolder("tamers2.conf")); // a folder where the file should be
        // A folder can be neither read nor written as a file, so loading and saving both fail
        // here. The getters must report nothing remembered, and the setter must return normally.
        StoredSettings settings(folder.path("tamers2.conf"));
        QVERIFY(!settings.deviceNumber());
        settings.setDeviceNumber(3); // written nowhere, and no harm done
        QCOMPARE(settings.port(), QString());
    }

    void startPortIsTheRememberedOneWhileListed_data()
    {
        QTest::addColumn<QStringList>("listed");
        QTest::addColumn<QString>("remembered");
        QTest::addColumn<QString>("chosen");
        QTest::newRow("still there") << QStringList{"COM1", "COM3"} << "COM3"
                                     << "COM3";
        QTest::newRow("gone") << QStringList{"COM1", "COM3"} << "COM7"
                              << "COM1";
        QTest::newRow("none remembered") << QStringList{"COM1", "COM3"} << ""
                                         << "COM1";
        // Names are compared exactly, so com3 is not the remembered COM3 and the first port is
        // taken.
        QTest::newRow("case differs") << QStringList{"COM1", "com3"} << "COM3"
                                      << "COM1";
        // A remembered port that is not listed is never returned, so an empty list gives an empty
        // name.
        QTest::newRow("no ports") << QStringList{} << "COM3"
                                  << "";
    }
    void startPortIsTheRememberedOneWhileListed()
    {
        QFETCH(QStringList, listed);
        QFETCH(QString, remembered);
        QFETCH(QString, chosen);
        QCOMPARE(StoredSettings::StartPort(listed, remembered), chosen);
    }

    void fileDialogsStartWhereTheirKindWasLastChosen()
    {
        // No folder named like a device of Windows (PRN), where it cannot be made.
        ScratchFolder folder;
        QVERIFY(folder.makeFolder("receipts") && folder.makeFolder("snapshots"));
        StoredSettings settings(folder.path("tamers2.conf"));
        ScriptedDialogs script;
        FolderMemoryDialogs dialogs(script, settings);
        // The third text is the kind under which the folder is remembered. The folder itself is
        // left empty, and the wrapper fills it in before passing the filter on.
        const FileFilter prn{QStringLiteral("p"), QStringLiteral("*.prn"), QStringLiteral("prn"), {}};
        const FileFilter bin{QStringLiteral("b"), QStringLiteral("*.bin"), QStringLiteral("bin"), {}};

        // One answer for each dialog below, in order: two files are chosen, and the three empty
        // names are cancelled dialogs.
        script.fileAnswers = {folder.path("receipts/a.prn"), folder.path("snapshots/b.bin"), QString(), QString(),
                              QString()};
        QCOMPARE(dialogs.openFileName(nullptr, prn), folder.path("receipts/a.prn"));
        QCOMPARE(dialogs.saveFileName(nullptr, bin, QStringLiteral("7_2024-3-5_9-4")), folder.path("snapshots/b.bin"));
        dialogs.openFileName(nullptr, prn);
        dialogs.saveFileName(nullptr, bin, {});
        // Open and save dialogs are logged together, so the index is the number of the call. The
        // first had nothing to go by; the third and fourth start where their own kind was last
        // chosen.
        QCOMPARE(script.filtersAsked.at(0).folder, QString());
        QCOMPARE(script.filtersAsked.at(2).folder, folder.path("receipts"));
        QCOMPARE(script.filtersAsked.at(3).folder, folder.path("snapshots"));
        // Names are logged for save dialogs only, so entry 0 belongs to the second call.
        QCOMPARE(script.proposedNames.at(0), QStringLiteral("7_2024-3-5_9-4"));
        // A cancelled dialog forgets nothing.
        dialogs.openFileName(nullptr, bin);
        QCOMPARE(settings.lastFolder(QStringLiteral("bin")), folder.path("snapshots"));
    }

    // The icon is built into the program as pictures: no image plugin or SVG
    // support is needed where the program runs.
    void iconCarriesEveryRenderedSize()
    {
        const QIcon icon = AppIcon();
        const QList<QSize> sizes = icon.availableSizes();
        for (int side : {16, 32, 48, 256})
            QVERIFY2(sizes.contains(QSize(side, side)), qPrintable(QString::number(side)));
        // A listed size does not prove that a picture can be drawn, so one is rendered, and its
        // middle pixel must not be fully transparent.
        const QImage picture = icon.pixmap(QSize(48, 48)).toImage();
        QCOMPARE(picture.size(), QSize(48, 48));
        QVERIFY(picture.pixelColor(24, 24).alpha() > 0);
    }

    // While a transfer runs only its stop button, page saves and the loads
    // of other pages stay live; the port, number, scan and snapshot opening
    // are fixed. Write needs a page that holds something; the snapshot save
    // a whole snapshot.
    void commandStates_data()
    {
        QTest::addColumn<Page>("shown");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<TransferKind>("running");
        QTest::addColumn<QString>("held"); // W the page shown holds something writable, S whole snapshot
        // o s r w t f c p n b: open save read write take saveSnap clock port scan openSnapshot
        QTest::addColumn<QString>("live");
        const TransferKind none;
        // Placeholders are neither written nor saved.
        QTest::newRow("idle receipt, nothing held") << Page::Print << false << none << ""
                                                    << "ortcpnb";
        QTest::newRow("idle receipt held") << Page::Print << false << none << "W"
                                           << "osrwtcpnb";
        QTest::newRow("idle indicators held") << Page::ExtInd << false << none << "W"
                                              << "osrwtcpnb";
        QTest::newRow("idle general, snapshot") << Page::Main << false << none << "WS"
                                                << "rtfcpnb";
        QTest::newRow("idle measurements") << Page::LastMeas << false << none << "WS"
                                           << "srtfcpnb";
        QTest::newRow("receipt read on receipt") << Page::Print << true << TransferKind::ReadOf(Page::Print) << "WS"
                                                 << "srf";
        QTest::newRow("receipt read on indicators") << Page::ExtInd << true << TransferKind::ReadOf(Page::Print) << "WS"
                                                    << "osrf";
        QTest::newRow("receipt write on receipt") << Page::Print << true << TransferKind::WriteOf(Page::Print) << "W"
                                                  << "sw";
        QTest::newRow("indicator write on general") << Page::Main << true << TransferKind::WriteOf(Page::ExtInd) << "S"
                                                    << "wf";
        QTest::newRow("snapshot on indicators") << Page::ExtInd << true << TransferKind::Snapshot() << "WS"
                                                << "st";
        QTest::newRow("archive read on receipt") << Page::Print << true << TransferKind::ReadOf(Page::LastMeas) << ""
                                                 << "or";
    }
    void commandStates()
    {
        QFETCH(Page, shown);
        QFETCH(bool, busy);
        QFETCH(TransferKind, running);
        QFETCH(QString, held);
        QFETCH(QString, live);
        const HeldFacts facts{held.contains('S'), held.contains('W')};
        const CommandStates s = CommandsFor(shown, busy, running, facts);
        QString got;
        const std::pair<bool, char> flags[] = {
            {s.open, 'o'},         {s.save, 's'},    {s.read, 'r'},          {s.write, 'w'}, {s.takeSnapshot, 't'},
            {s.saveSnapshot, 'f'}, {s.setTime, 'c'}, {s.portAndNumber, 'p'}, {s.scan, 'n'},  {s.openSnapshot, 'b'}};
        for (const auto &[on, letter] : flags) {
            if (on)
                got += QLatin1Char(letter);
        }
        QCOMPARE(got, live);
    }
};

// The macro supplies main() with an application object, which widgets need, and runs the private
// slots in turn, those with a _data partner once for each row. The moc output is included after it
// because the class is defined in a source file.
QTEST_MAIN(TstUiParts)
#include "tst_ui_parts.moc"
