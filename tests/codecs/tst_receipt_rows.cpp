// SPDX-License-Identifier: GPL-3.0-or-later
// Whole-row commands of the receipt grid: the end mark moves with the lines
// above it, the rows below it make the room, and a command that cannot act
// whole changes nothing.
#include <QtTest>

#include "texts/Texts.h"

#include "model/Pages.h"
#include "model/ReceiptRowEdits.h"

using namespace tamers2;

namespace {

// Runs the insert, delete and move functions on small grids, along with the queries that tell
// beforehand whether an insert or a move is possible, and then the conversion of rows to and from
// plain text. A command case is a list of strings that GridOf turns into a grid and RowsOf reads
// back after the command, so input and expectation share one notation. An empty expected list
// stands for a refusal in both tables. Each case builds its own grid or text, so none depends on
// another.
const QString kEnd = Text(TextId::PrintEndMark);

enum class Command { Insert, Delete, Up, Down };

// Rows from row 1 on as "text|parameter"; "|E" stands for the end mark.
TableGrid GridOf(const QStringList &rows)
{
    // Rows not given stay empty, and list index i goes to grid row i + 1. "B|<Жир>" as the second
    // string puts "B" and "<Жир>" on row 2.
    TableGrid grid(kReceiptGridColumns, kReceiptGridRows);
    for (int i = 0; i < rows.size(); ++i) {
        // A string without a bar is all text with an empty parameter, so plain lines such as "A"
        // can be written bare.
        const qsizetype bar = rows.at(i).indexOf(QLatin1Char('|'));
        const QString param = bar < 0 ? QString() : rows.at(i).mid(bar + 1);
        grid.setCell(ReceiptCodec::kTextColumn, i + 1, bar < 0 ? rows.at(i) : rows.at(i).left(bar));
        grid.setCell(ReceiptCodec::kParamColumn, i + 1, param == QLatin1String("E") ? kEnd : param);
    }
    return grid;
}

// The grid's rows as GridOf takes them, empty rows at the bottom left out.
QStringList RowsOf(const StringGrid &grid)
{
    QStringList rows;
    for (int row = 1; row <= ReceiptCodec::kRowCount; ++row) {
        const QString param = grid.cell(ReceiptCodec::kParamColumn, row);
        const QString text = grid.cell(ReceiptCodec::kTextColumn, row);
        // A row without a parameter comes back without a bar. Case data must therefore say "A" and
        // not "A|", or the comparison fails although the grid is right.
        rows << (param.isEmpty() ? text : text + '|' + (param == kEnd ? QStringLiteral("E") : param));
    }
    // Only the tail is trimmed; an empty row between filled ones stays, since it holds a position.
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows;
}

// Counts from 1, so each text names the row it starts on: "L48" is on row 48.
QStringList Numbered(const QString &prefix, int count)
{
    QStringList rows;
    for (int i = 1; i <= count; ++i)
        rows << prefix + QString::number(i);
    return rows;
}

} // namespace

// Lets the enum be a column type for addColumn and QFETCH. It specialises a Qt template and so has
// to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Command)

class TstReceiptRows : public QObject
{
    Q_OBJECT

private slots:
    void commands_data()
    {
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<Command>("command");
        // Grid rows, counted from 1 and with both ends included. For Insert, the new rows go in
        // above `first`.
        QTest::addColumn<int>("first");
        QTest::addColumn<int>("last");          // for Insert: how many rows
        QTest::addColumn<QStringList>("after"); // empty: refused, nothing changed

        const QStringList receipt{"A", "B|<Жир>", "|E", "grey"};
        QTest::newRow("insert between lines")
            << receipt << Command::Insert << 2 << 1 << QStringList{"A", "new", "B|<Жир>", "|E", "grey"};
        // The new rows take the place of the end mark and push it down from row 3 to row 5, so
        // they are above it and print.
        QTest::newRow("insert at the end mark")
            << receipt << Command::Insert << 3 << 2 << QStringList{"A", "B|<Жир>", "new", "new", "|E", "grey"};
        QTest::newRow("insert below the end mark") << receipt << Command::Insert << 4 << 1 << QStringList{};
        // The parentheses keep "|E" in the list of rows; without them it would be passed on as the
        // next column of the test data. Refused because the end mark has no row below it to move
        // into.
        QTest::newRow("insert with the end mark on row 49")
            << (Numbered("L", 48) << "|E") << Command::Insert << 1 << 1 << QStringList{};
        // The end mark moves from row 48 to row 49 and "grey" is dropped: a row below the mark may
        // be lost to make room.
        QTest::newRow("a row below the end mark makes room")
            << (Numbered("L", 47) << "|E"
                                  << "grey")
            << Command::Insert << 1 << 1 << (QStringList{"new"} + Numbered("L", 47) << "|E");
        // Without an end mark only an empty last row gives room: "L48" moves to row 49. In the
        // next case "L49" is on that row and would be lost, so the insert is refused.
        QTest::newRow("no end mark, last row empty") << Numbered("L", 48) << Command::Insert << 48 << 1
                                                     << (Numbered("L", 47) << "new"
                                                                           << "L48");
        QTest::newRow("no end mark, last row taken") << Numbered("L", 49) << Command::Insert << 1 << 1 << QStringList{};
        QTest::newRow("delete a line") << receipt << Command::Delete << 1 << 1 << QStringList{"B|<Жир>", "|E", "grey"};
        QTest::newRow("delete two lines") << receipt << Command::Delete << 1 << 2 << QStringList{"|E", "grey"};
        // A range that merely includes the end mark is refused whole; row 2 is not deleted on its
        // own.
        QTest::newRow("delete the end mark") << receipt << Command::Delete << 2 << 3 << QStringList{};
        QTest::newRow("delete below the end mark") << receipt << Command::Delete << 4 << 4 << QStringList{};
        QTest::newRow("move up") << receipt << Command::Up << 2 << 2 << QStringList{"B|<Жир>", "A", "|E", "grey"};
        QTest::newRow("move the first row up") << receipt << Command::Up << 1 << 1 << QStringList{};
        QTest::newRow("move down") << receipt << Command::Down << 1 << 1 << QStringList{"B|<Жир>", "A", "|E", "grey"};
        QTest::newRow("move down past the end mark") << receipt << Command::Down << 2 << 2 << QStringList{};
        // Moving a block by one means that its neighbour jumps over it: "C" goes from row 3 to row
        // 1, and "A", "B" keep their order.
        QTest::newRow("move a block down") << QStringList{"A", "B", "C", "D", "|E"} << Command::Down << 1 << 2
                                           << QStringList{"C", "A", "B", "D", "|E"};
        QTest::newRow("move a block up") << QStringList{"A", "B", "C", "D", "|E"} << Command::Up << 3 << 4
                                         << QStringList{"A", "C", "D", "B", "|E"};
        QTest::newRow("move the last row down, no end mark")
            << Numbered("L", 49) << Command::Down << 49 << 49 << QStringList{};
    }
    void commands()
    {
        QFETCH(QStringList, rows);
        QFETCH(Command, command);
        QFETCH(int, first);
        QFETCH(int, last);
        QFETCH(QStringList, after);
        TableGrid grid = GridOf(rows);
        bool done = false;
        switch (command) {
        case Command::Insert:
            // The query has to come before the command, as it must judge the grid the command will
            // find. Here `last` is the number of rows to insert.
            QCOMPARE(CanInsertReceiptRows(grid, first, last), !after.isEmpty());
            done = InsertReceiptRows(grid, first, QVector<ReceiptRow>(last, ReceiptRow{QStringLiteral("new"), {}}));
            break;
        case Command::Delete:
            done = DeleteReceiptRows(grid, {first, last});
            break;
        case Command::Up:
        case Command::Down:
            QCOMPARE(CanMoveReceiptRows(grid, {first, last}, command == Command::Up ? -1 : 1), !after.isEmpty());
            done = MoveReceiptRows(grid, {first, last}, command == Command::Up ? -1 : 1);
            break;
        }
        QCOMPARE(done, !after.isEmpty());
        // After a refusal the grid must equal the input, which catches a command that returns
        // false after changing part of it.
        QCOMPARE(RowsOf(grid), after.isEmpty() ? rows : after);
    }

    // Rows copied as text come back as they were; text from elsewhere is
    // taken where a receipt can carry it.
    void rowsAsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("rows"); // "text|parameter"; empty: refused
        QTest::addColumn<QString>("refused");
        // A tab parts text from parameter. The empty line in the middle is kept as an empty row,
        // while the final line end adds none.
        QTest::newRow("copied rows") << QStringLiteral("Жир\t<Жир>\n\nИтог\n") << QStringList{"Жир|<Жир>", "|", "Итог|"}
                                     << QString();
        // The parameter is found in any case and comes back in the program's own spelling,
        // "<Белок>".
        QTest::newRow("CR LF, other case, no last line end")
            << QStringLiteral("a\t<белок>\r\nb") << QStringList{"a|<Белок>", "b|"} << QString();
        // Only the parameter is dropped, the row's text stays. "жир" without its angle brackets is
        // not a known name, and whatever follows a second tab is ignored.
        QTest::newRow("end mark and unknown names dropped")
            << QStringLiteral("a\t<Конец чека>\nb\tжир\nc\t<Жир>\textra") << QStringList{"a|", "b|", "c|"} << QString();
        QTest::newRow("a character code page 866 lacks")
            << QStringLiteral("ok\nгалочка ✓\n") << QStringList{} << QStringLiteral("✓");
        // The literal is split because \x takes all hex digits that follow: joined, the "b" would
        // become part of the escape.
        QTest::newRow("ESC inside a line") << QStringLiteral("a\x1b"
                                                             "b")
                                           << QStringList{} << QStringLiteral("\x1b");
        // 50 lines against 49 rows: refused as a whole, not cut short, and with no character to
        // name.
        QTest::newRow("more lines than rows") << Numbered("L", 50).join('\n') << QStringList{} << QString();
    }
    void rowsAsText()
    {
        QFETCH(QString, text);
        QFETCH(QStringList, rows);
        QFETCH(QString, refused);
        QString named;
        const auto taken = ReceiptRowsFromText(text, &named);
        QCOMPARE(taken.has_value(), !rows.isEmpty());
        QCOMPARE(named, refused);
        // A refusal leaves the optional empty, so the dereferences below must not be reached.
        if (!taken)
            return;
        QStringList shown;
        for (const ReceiptRow &row : *taken)
            shown << row.text + '|' + row.param;
        QCOMPARE(shown, rows);
        // Compares text with text after a second pass, so whatever the first reading dropped or
        // respelled must be stable from then on.
        const auto again = ReceiptRowsFromText(ReceiptRowsText(*taken), nullptr);
        QVERIFY(again);
        QCOMPARE(ReceiptRowsText(*again), ReceiptRowsText(*taken));
    }
};

QTEST_APPLESS_MAIN(TstReceiptRows)
#include "tst_receipt_rows.moc"
