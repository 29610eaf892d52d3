// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "link/ComPortList.h"

#include <algorithm>

using namespace tamers2;

// Checks the conversion between a list of port names and one line of comma-separated text, in both
// directions. ComPortListText sorts the names, drops empty and repeated ones and quotes those with
// special characters; SplitComPortList takes such text apart and also copes with text that is less
// tidy. The last test chains the two, so the quoting rules of one must match the reading rules of
// the other.
class PortListTest : public QObject
{
    Q_OBJECT

private slots:
    void commaText_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << QString();
        // Names are compared as text, not by number: '1' sorts before '2', so COM10 precedes COM2.
        QTest::newRow("COM10 before COM2") << QStringList{"COM2", "COM10", "COM1"} << "COM1,COM10,COM2";
        // By character code the capital T would put TTYS0 first; ignoring case it falls between A
        // and U.
        QTest::newRow("case ignored in order") << QStringList{"ttyUSB0", "TTYS0", "ttyACM0"} << "ttyACM0,TTYS0,ttyUSB0";
        QTest::newRow("duplicates once") << QStringList{"COM3", "COM1", "COM3"} << "COM1,COM3";
        // Names equal but for case count as one port, and here the spelling given first stays.
        QTest::newRow("duplicates differing in case") << QStringList{"com1", "COM1"} << "com1";
        QTest::newRow("empty names dropped") << QStringList{"", "COM1"} << "COM1";
        QTest::newRow("blank quoted") << QStringList{"My Port"} << "\"My Port\"";
        QTest::newRow("comma quoted") << QStringList{"a,b", "COM1"} << "\"a,b\",COM1";
        QTest::newRow("quote doubled") << QStringList{"x\"y"} << "\"x\"\"y\"";
        QTest::newRow("control character quoted") << QStringList{"p\tq"} << "\"p\tq\"";
    }
    void commaText()
    {
        QFETCH(QStringList, names);
        QTEST(ComPortListText(names), "text");
    }

    void splitsText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("none") << QString() << QStringList();
        QTest::newRow("one") << "ttyS0" << QStringList{"ttyS0"};
        QTest::newRow("sorted list") << "COM1,COM10,COM2" << QStringList{"COM1", "COM10", "COM2"};
        QTest::newRow("quoted blank and comma")
            << "\"my port\",\"a,b\",ttyUSB0" << QStringList{"my port", "a,b", "ttyUSB0"};
        // Unescaped, the text is "say ""hi""",x: a doubled quote inside quotes stands for one
        // quote, and the single one closes the name.
        QTest::newRow("doubled inner quote") << "\"say \"\"hi\"\"\",x" << QStringList{"say \"hi\"", "x"};
        QTest::newRow("blanks around unquoted") << " COM1 , COM2" << QStringList{"COM1", "COM2"};
        // A quoted empty name is dropped like an empty place between commas.
        QTest::newRow("empty entries dropped") << ",COM1,,\"\"," << QStringList{"COM1"};
        QTest::newRow("unclosed quote ends the text") << "COM1,\"a,b" << QStringList{"COM1", "a,b"};
    }
    void splitsText()
    {
        QFETCH(QString, text);
        QTEST(SplitComPortList(text), "names");
    }

    // Splitting the text gives the names back, sorted, whatever they hold.
    void textSplitsBack_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::newRow("plain") << QStringList{"COM1", "COM10", "COM2"};
        QTest::newRow("path") << QStringList{"/dev/pts/5", "ttyUSB0"};
        QTest::newRow("blank, comma, quote") << QStringList{"my port", "a,b", "say \"hi\""};
        // A name of one quote becomes four: the pair around it and the doubled quote itself.
        QTest::newRow("quotes only") << QStringList{"\"", "\"\","};
        QTest::newRow("control character") << QStringList{"p\tq"};
        QTest::newRow("none") << QStringList{};
    }
    void textSplitsBack()
    {
        QFETCH(QStringList, names);
        QStringList sorted = names;
        // The same order as the text's, ignoring case. The rows hold no empty or repeated names,
        // since those would not come back.
        std::sort(sorted.begin(), sorted.end(),
                  [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
        QCOMPARE(SplitComPortList(ComPortListText(names)), sorted);
    }
};

QTEST_GUILESS_MAIN(PortListTest)
#include "tst_port_list.moc"
