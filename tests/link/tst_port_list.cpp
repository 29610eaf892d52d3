#include "ComPortList.h"

#include <QtTest>

using namespace tamers2;

class PortListTest : public QObject
{
    Q_OBJECT

private slots:
    void commaText_data()
    {
        QTest::addColumn<QStringList>("names");
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << QStringList{} << QString();
        QTest::newRow("COM10 before COM2") << QStringList{"COM2", "COM10", "COM1"} << "COM1,COM10,COM2";
        QTest::newRow("case ignored in order") << QStringList{"ttyUSB0", "TTYS0", "ttyACM0"}
                                               << "ttyACM0,TTYS0,ttyUSB0";
        QTest::newRow("duplicates once") << QStringList{"COM3", "COM1", "COM3"} << "COM1,COM3";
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
};

QTEST_GUILESS_MAIN(PortListTest)
#include "tst_port_list.moc"
