// SPDX-License-Identifier: GPL-3.0-or-later
// The receipt grid as an operator edits it: typing a row as long as they
// like, rows below the end mark, whole-row commands, the paper ruler.

#include <QApplication>
#include <QSettings>
#include <QStandardPaths>

#include "texts/Texts.h"

#include "model/MemoryMap.h"
#include "model/Pages.h"

#include "ui/ReceiptPreviewView.h"

#include "FormFixture.h"
#include "ScratchFolder.h"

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

} // namespace

class TstReceiptEditor : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { UseTestSettings(); }
    void init() { QSettings().remove(QLatin1String(ReceiptPreviewView::kPaperWidthKey)); }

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
};

QTEST_MAIN(TstReceiptEditor)
#include "tst_receipt_editor.moc"
