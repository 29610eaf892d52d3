// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTest>

#include "sim/DeviceNumbers.h"

using namespace tamers2::sim;

// Checks how a typed list of instrument numbers becomes a vector, and which complaint a bad list
// earns. Each test runs once per row of its _data function: accepted texts are compared with the
// exact numbers, refused ones with a part of the error message. The vector type is declared to Qt
// here because the rows carry it through QFETCH.
Q_DECLARE_METATYPE(std::vector<quint16>)

namespace {

// Both ends are included, and `first` above `last` gives an empty vector.
std::vector<quint16> Range(int first, int last)
{
    std::vector<quint16> numbers;
    // The counter is an int because a quint16 would wrap from 65535 to 0 and the loop up to 65535
    // would not end.
    for (int n = first; n <= last; ++n)
        numbers.push_back(quint16(n));
    return numbers;
}

} // namespace

// The lists of --device and --sim-device, as typed.
class TestDeviceNumbers : public QObject
{
    Q_OBJECT

private slots:
    void takesListsAndRanges_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::vector<quint16>>("numbers");
        QTest::newRow("one number") << "25" << std::vector<quint16>{25};
        QTest::newRow("the highest") << "65535" << std::vector<quint16>{65535};
        QTest::newRow("a list, in its order") << "5,1,3" << std::vector<quint16>{5, 1, 3};
        // Ranges are spread out where they stand, without sorting, and 0 is a valid number.
        QTest::newRow("ranges and numbers") << "5-7,12,0-1" << std::vector<quint16>{5, 6, 7, 12, 0, 1};
        QTest::newRow("a range of one") << "9-9" << std::vector<quint16>{9};
        // Exactly 256 numbers, the most allowed, ending at the highest 16-bit number.
        QTest::newRow("as many as a line takes") << "65280-65535" << Range(65280, 65535);
    }
    void takesListsAndRanges()
    {
        QFETCH(QString, text);
        QFETCH(std::vector<quint16>, numbers);
        QString error;
        const auto parsed = ParseDeviceNumbers(text, &error);
        // Must come before the dereference below: on a refusal it ends the test and prints the
        // parser's message.
        QVERIFY2(parsed, qPrintable(error));
        QCOMPARE(*parsed, numbers);
    }

    void refusesWhatIsNoList_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("complaint");
        QTest::newRow("empty") << ""
                               << "\"\" is no instrument number";
        QTest::newRow("empty item") << "1,,3"
                                    << "\"\" is no instrument number";
        QTest::newRow("trailing comma") << "1,3,"
                                        << "\"\" is no instrument number";
        QTest::newRow("too high") << "65536"
                                  << "\"65536\" is no";
        // The leading dash does not make an open range up to 1; the whole item is quoted in the
        // complaint.
        QTest::newRow("negative") << "-1"
                                  << "\"-1\" is no";
        QTest::newRow("with a sign") << "+5"
                                     << "\"+5\" is no";
        // Spaces are not trimmed, so the complaint quotes the item with its space.
        QTest::newRow("with a space") << "1, 3"
                                      << "\" 3\" is no";
        QTest::newRow("range backwards") << "9-5"
                                         << "\"9-5\" is no";
        QTest::newRow("open range") << "5-"
                                    << "\"5-\" is no";
        QTest::newRow("range to a range") << "1-2-3"
                                          << "\"1-2-3\" is no";
        QTest::newRow("a word") << "all"
                                << "\"all\" is no";
        // The message must show a backslash and an n in place of the line break itself.
        QTest::newRow("a line break, escaped") << "1\n2"
                                               << "\"1\\n2\" is no";
        QTest::newRow("a number twice") << "1,3,1"
                                        << "instrument 1 is listed twice";
        // The second range repeats 4 and 5; the complaint names 4, the first repeat.
        QTest::newRow("ranges that overlap") << "1-5,4-8"
                                             << "instrument 4 is listed twice";
        QTest::newRow("more than a line takes") << "0-256"
                                                << "at most 256 instruments";
        // 201 and 101 numbers: each range fits alone, but the limit applies to their sum, 302.
        QTest::newRow("more, in pieces") << "0-200,300-400"
                                         << "at most 256 instruments";
        // 65536 numbers, a count that would wrap to 0 in 16 bits and pass as small.
        QTest::newRow("a whole range of numbers") << "0-65535"
                                                  << "at most 256 instruments";
    }
    void refusesWhatIsNoList()
    {
        QFETCH(QString, text);
        QFETCH(QString, complaint);
        QString error;
        QVERIFY(!ParseDeviceNumbers(text, &error));
        // Only a part has to match, so the wording around it may change without breaking the rows.
        QVERIFY2(error.contains(complaint), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestDeviceNumbers)
#include "tst_device_numbers.moc"
