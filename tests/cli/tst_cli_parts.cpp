// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "texts/ParamLists.h"
#include "texts/Quoting.h"

#include "cli/CollectConfig.h"
#include "cli/CommandLine.h"
#include "cli/DeviceCommands.h"
#include "cli/DeviceSession.h"
#include "cli/FleetOptions.h"
#include "cli/InterruptWatcher.h"
#include "cli/PlatformInterrupts.h"
#include "cli/ReceiptTemplateJson.h"
#include "cli/TransferProgress.h"
#include "sim/SimDevice.h"
#include "sim/SimInstrument.h"
#include "sim/SimSerialPort.h"

#include <csignal>

using namespace tamers2;
using namespace tamers2::cli;

namespace {

// Copies the indicator slots out of a full memory image, so the result outlives the image and can
// be compared byte for byte with a backup file. The image must reach at least kIndicatorSlotsFirst
// + kIndicatorSlotsLength bytes.
QByteArray IndicatorsOf(const MemoryImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + kIndicatorSlotsFirst, kIndicatorSlotsLength);
}

// A session on the demo instrument, a backups folder of its own, and the
// demo's indicators with the first slot showing another parameter.
struct BackupBench
{
    // Shared with the session's port factory below, so a test can read the memory and request
    // count of the very instrument the session talks to.
    std::shared_ptr<sim::SimDevice> instrument = std::make_shared<sim::SimDevice>(sim::SimOptions());
    MemoryImage held = sim::MakeDemoImage();
    // Starts as a copy of held, which therefore has to be declared first; the constructor then
    // changes a single byte of it.
    MemoryImage changed = held;
    InterruptWatcher interrupts;
    // Takes the address of interrupts and the shared instrument, so both stay declared above it.
    // Members are destroyed in reverse order, which ends the session before the watcher it points
    // to.
    DeviceSession session{sim::kSimPortName, 0, &interrupts, sim::SimSerialPort::Factory(instrument)};
    QTemporaryDir root;
    // The backup folder lies in root, which must be constructed first to have a path. Each bench
    // gets a new temporary directory, so the backup counts in the tests start from zero.
    WriteOptions options{true, BackupFolder(root.path())};

    BackupBench()
    {
        instrument->setMemory(held);
        // Picks a value that differs from the held one whatever the demo image contains: 80
        // becomes 92, anything else becomes 80. Without a real difference the tests could not tell
        // an old backup from a new one.
        changed[kIndicatorSlotsFirst] = quint8(changed[kIndicatorSlotsFirst] == 80 ? 92 : 80);
    }
    // Goes through WritePageFrom with the bench's options, the path that also keeps a backup.
    // Calling session.write() directly, as one test does on purpose, leaves the backup folder
    // alone.
    Outcome write(const MemoryImage &source) { return WritePageFrom(session, Page::ExtInd, source, "source", options); }
    // Reads entry 0 of the backup list, which the tests rely on being the latest. The list must
    // not be empty, so callers check its size first. A file that cannot be opened gives an empty
    // array, which then fails the comparison with the expected bytes.
    QByteArray newestBackup() const
    {
        QFile file(options.backups.list().at(0).file);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

} // namespace

// The pieces of the tool that hold logic of their own rather than the model's.
class CliPartsTest : public QObject
{
    Q_OBJECT

private slots:
    // The tool catches the requests to stop first thing in main().
    void initTestCase() { platform::CatchStopRequests(); }
    // Qt Test runs this before each test function and again before each data row, so a signal
    // raised in one row cannot leave the stop flag set for the next.
    void init() { platform::ForgetStopRequests(); }

    // The expected values fit a step of total / 100 in whole numbers, but at least 1. A total of
    // 1038 gives 10 bytes an event, so 50 events make 500; 34816 gives 348, so 100 events make
    // 34800 and not the full total; 5 gives 1.
    void progressBytes_data()
    {
        QTest::addColumn<int>("events");
        QTest::addColumn<int>("total");
        QTest::addColumn<int>("bytes");
        QTest::newRow("small: one event a byte") << 3 << 5 << 3;
        QTest::newRow("receipt: ten bytes an event") << 50 << 1038 << 500;
        QTest::newRow("receipt: extra events stop at the total") << 103 << 1038 << 1030;
        QTest::newRow("never past the total") << 199 << 199 << 199;
        QTest::newRow("snapshot end") << 100 << 34816 << 34800;
    }
    void progressBytes()
    {
        QFETCH(int, events);
        QFETCH(int, total);
        QTEST(TransferProgress::BytesAfterEvents(events, total), "bytes");
    }

    // Percentages and times are cut down, not rounded: 348 of 34816 is just under one percent and
    // shows 0%. The time left scales the elapsed time by the bytes to go: 60000 ms * 34468 / 348
    // is about 5942.8 s, shown as 1:39:02. With no bytes done there is no rate to scale, hence the
    // dashes. The elapsed values are wrapped in qint64 because a row's types must match its
    // columns exactly.
    void progressLine_data()
    {
        QTest::addColumn<int>("done");
        QTest::addColumn<int>("total");
        QTest::addColumn<qint64>("elapsedMs");
        QTest::addColumn<QString>("line");
        QTest::newRow("start: time left unknown")
            << 0 << 1038 << qint64(0) << "  0%  0/1038 bytes  0:00 elapsed  -:-- left";
        QTest::newRow("half way") << 519 << 1038 << qint64(6500) << " 50%  519/1038 bytes  0:06 elapsed  0:06 left";
        QTest::newRow("over an hour left")
            << 348 << 34816 << qint64(60000) << "  0%  348/34816 bytes  1:00 elapsed  1:39:02 left";
        QTest::newRow("done") << 5 << 5 << qint64(70000) << "100%  5/5 bytes  1:10 elapsed  0:00 left";
    }
    void progressLine()
    {
        QFETCH(int, done);
        QFETCH(int, total);
        QFETCH(qint64, elapsedMs);
        QTEST(TransferProgress::Line(done, total, elapsedMs), "line");
    }

    // Port names reach the port as typed, as QSerialPort takes them on each system.
    void portNamesPassUnchanged_data()
    {
        QTest::addColumn<QString>("port");
        QTest::newRow("COM name") << QStringLiteral("COM3");
        QTest::newRow("COM path") << QStringLiteral("\\\\.\\COM12");
        QTest::newRow("system name") << QStringLiteral("ttyUSB0");
        QTest::newRow("path") << QStringLiteral("/dev/pts/5");
    }
    // Parses a whole command line, program name first, because the port has to survive the option
    // parser and not merely a helper. The doubled backslashes in the rows are C++ escapes; the
    // device path itself starts with two.
    void portNamesPassUnchanged()
    {
        QFETCH(QString, port);
        const ParsedCommandLine parsed = ParseCommandLine({"tamers2ctl", "--port", port, "info"});
        QCOMPARE(parsed.status, ParsedCommandLine::Run);
        QCOMPARE(parsed.invocation.line.port, port);
    }

    // How every message shows input: one line, nothing for the terminal to
    // obey, and no longer than the limit.
    void quoteInput_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("limit");
        QTest::addColumn<QString>("quoted");
        QTest::newRow("plain") << "<Жир>" << 60 << "\"<Жир>\"";
        QTest::newRow("empty") << "" << 60 << "\"\"";
        QTest::newRow("line break and return") << "a\nb\rc" << 60 << "\"a\\nb\\rc\"";
        QTest::newRow("tab") << "a\tb" << 60 << "\"a\\tb\"";
        QTest::newRow("terminal escape") << "\x1b[2J" << 60 << "\"\\x1b[2J\"";
        // The explicit length of 4 is needed because the text holds a NUL, which would otherwise
        // end it after the first letter.
        QTest::newRow("NUL and DEL") << QString::fromLatin1("a\0b\x7f", 4) << 60 << "\"a\\x00b\\x7f\"";
        // Built from a QChar since a lone 0x9B byte in a literal is not valid UTF-8, and a hex
        // escape in front of the 2 would swallow that digit too.
        QTest::newRow("C1 control CSI") << QString(QChar(0x9B)) + "2J" << 60 << "\"\\x9b2J\"";
        QTest::newRow("line separator") << QString(QChar(0x2028)) << 60 << "\"\\u{2028}\"";
        QTest::newRow("bidi override and isolates")
            << QString(QChar(0x202E)) + "ab" + QChar(0x2066) + QChar(0x2069) + QChar(0x200F) + QChar(0x061C) << 60
            << "\"\\u{202e}ab\\u{2066}\\u{2069}\\u{200f}\\u{061c}\"";
        QTest::newRow("quote and backslash") << "a\"b\\c" << 60 << "\"a\\\"b\\\\c\"";
        QTest::newRow("exactly at the limit") << QString(60, 'x') << 60 << '"' + QString(60, 'x') + '"';
        QTest::newRow("past the limit") << QString(61, 'x') << 60 << '"' + QString(60, 'x') + QChar(0x2026) + '"';
        QTest::newRow("10 million characters")
            << QString(10000000, 'y') << 60 << '"' + QString(60, 'y') + QChar(0x2026) + '"';
        // Three letters and one emoji are five UTF-16 units. A plain cut at 4 would keep half of
        // the surrogate pair, so the whole emoji goes and three letters remain before the
        // ellipsis.
        QTest::newRow("a pair is not split")
            << QString(3, 'x') + QString::fromUcs4(U"\U0001F600") << 4 << "\"xxx" + QString(QChar(0x2026)) + '"';
        // A limit of -1 turns the cut off, so all 100 letters come back.
        QTest::newRow("no limit") << QString(100, 'z') << -1 << '"' + QString(100, 'z') + '"';
    }
    void quoteInput()
    {
        QFETCH(QString, value);
        QFETCH(int, limit);
        QTEST(QuoteInput(value, limit), "quoted");
    }

    // A name as it is stored and shown: controls escaped, at most the limit.
    void boundedName_data()
    {
        // Unlike QuoteInput, the limit here includes the ellipsis: kNameLimit + 1 letters shrink
        // to kNameLimit - 1 letters and the mark, exactly kNameLimit in all. Quotes and
        // backslashes stay as they are and no quotes are put around the name.
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("bounded");
        const QChar more(0x2026);
        QTest::newRow("plain, quote and backslash kept") << "Цех \"2\" \\ A"
                                                         << "Цех \"2\" \\ A";
        QTest::newRow("exactly at the limit") << QString(kNameLimit, 'x') << QString(kNameLimit, 'x');
        QTest::newRow("one past the limit") << QString(kNameLimit + 1, 'x') << QString(kNameLimit - 1, 'x') + more;
        QTest::newRow("title escape and bidi override") << QString("\x1b]0;owned\x07") + QChar(0x202E) + "ab"
                                                        << "\\x1b]0;owned\\x07\\u{202e}ab";
        // The input is exactly kNameLimit long, but its tab turns into two characters. The length
        // therefore has to be judged after escaping, and the cut leaves no half of an escape
        // behind.
        QTest::newRow("escapes push it past the limit")
            << QString(kNameLimit - 1, 'x') + "\t" << QString(kNameLimit - 1, 'x') + more;
        // Cutting to kNameLimit - 1 units would fall inside the surrogate pair, so one unit more
        // is dropped and the result ends up one short of the limit.
        QTest::newRow("a pair is not split") << QString(kNameLimit - 2, 'x') + QString::fromUcs4(U"\U0001F600") + "y"
                                             << QString(kNameLimit - 2, 'x') + more;
    }
    void boundedName()
    {
        QFETCH(QString, name);
        QTEST(BoundedName(name), "bounded");
        // Bounding a bounded name must change nothing, so a stored name can be passed through
        // again. This holds because backslashes are not escaped a second time and the ellipsis
        // already counts towards the limit.
        QCOMPARE(BoundedName(BoundedName(name)), BoundedName(name));
    }

    // Only the line break is escaped here. The quotes and the backslash survive, so a message that
    // already contains quoted input is not escaped twice.
    void escapeControls()
    {
        QCOMPARE(EscapeControls(QStringLiteral("cannot open /tmp/a\nb: \"x\\y\"")),
                 QStringLiteral("cannot open /tmp/a\\nb: \"x\\y\""));
    }

    // The keys a template may hold, at every level; any other is refused by name.
    void templateKeys_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("error"); // empty: accepted
        const QByteArray row = "{\"text\": \"a\", \"param\": \"\"}";
        QTest::newRow("template") << QByteArray("{\"blank_start\": 2, \"blank_end\": 3, \"copies\": 1, \"rows\": ["
                                                + row + "]}")
                                  << QString();
        // A template may also sit under "receipt", with the other keys of the decode output beside
        // it. Those neighbours are accepted, while "rows" next to "receipt" is refused in a later
        // row.
        QTest::newRow("decode output") << QByteArray(
            "{\"version_text\": \"\", \"indicators\": [], \"archive\": null, \"receipt\": {\"rows\": []}}")
                                       << QString();
        QTest::newRow("misspelt key") << QByteArray("{\"Rows\": []}") << "unknown key \"Rows\" in the template";
        // Rows are numbered from 1 in messages, so a fault in the first array element is reported
        // as row 1.
        QTest::newRow("key of a row") << QByteArray("{\"rows\": [{\"text\": \"a\", \"prm\": \"\"}]}")
                                      << "unknown key \"prm\" in row 1";
        QTest::newRow("beside the receipt")
            << QByteArray("{\"receipt\": {\"rows\": []}, \"rows\": []}") << "unknown key \"rows\" beside \"receipt\"";
        QTest::newRow("receipt a string")
            << QByteArray("{\"receipt\": \"oops\"}") << "\"receipt\" must be an object holding the template";
        QTest::newRow("receipt in the receipt")
            << QByteArray("{\"receipt\": {\"receipt\": {\"rows\": []}}}") << "unknown key \"receipt\" in the template";
        // A missing "rows" and one of the wrong type get different messages; null counts as
        // present but not an array.
        QTest::newRow("no rows") << QByteArray("{\"copies\": 3}") << "no \"rows\"";
        QTest::newRow("rows null") << QByteArray("{\"rows\": null}") << "\"rows\" must be an array";
    }
    void templateKeys()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, error);
        ReceiptPage page;
        QString message;
        const bool accepted = ReceiptFromJson(QJsonDocument::fromJson(json).object(), page, &message);
        QCOMPARE(accepted, error.isEmpty());
        // The error column is a part of the message, not all of it. For accepted rows it is empty,
        // and contains() is then true for whatever message holds, so the return value above
        // carries the check.
        QVERIFY2(message.contains(error), qPrintable(message));
    }

    // A stop asked for before a command reaches the instrument keeps every
    // query from being sent; a second request changes nothing.
    // An instrument for collect: the number after the port, a network
    // port's own port number kept apart from it.
    void collectTargets_data()
    {
        // The text after the last colon is the instrument's number, except where that colon
        // belongs to a network port. A target without a number gets 0. Refused rows also carry 0,
        // but the test returns before comparing it.
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("port"); // empty: refused
        QTest::addColumn<int>("number");
        QTest::newRow("name and number") << "ttyUSB0:12"
                                         << "ttyUSB0" << 12;
        QTest::newRow("path, no number") << "/dev/ttyS0"
                                         << "/dev/ttyS0" << 0;
        QTest::newRow("windows device path") << "\\\\.\\COM12:3"
                                             << "\\\\.\\COM12" << 3;
        QTest::newRow("network, no number") << "tcp://127.0.0.1:4001"
                                            << "tcp://127.0.0.1:4001" << 0;
        QTest::newRow("network and number") << "rfc2217://lab-gw:4001:25"
                                            << "rfc2217://lab-gw:4001" << 25;
        // The colons inside the brackets belong to the host, the next one to the network port, and
        // only the last introduces the number 7.
        QTest::newRow("ipv6 and number") << "tcp://[fe80::1]:4001:7"
                                         << "tcp://[fe80::1]:4001" << 7;
        // 65536 is one more than 16 bits can hold; it has to be refused, not wrapped round to 0,
        // which would look like a target without a number.
        QTest::newRow("number too large") << "ttyUSB0:65536"
                                          << "" << 0;
        QTest::newRow("number not whole") << "tcp://h:4001:x1"
                                          << "" << 0;
        QTest::newRow("no port") << ":5"
                                 << "" << 0;
        // The colon of the scheme must not pass for the one before a port number.
        QTest::newRow("network without its port") << "tcp://127.0.0.1"
                                                  << "" << 0;
    }
    void collectTargets()
    {
        QFETCH(QString, text);
        QFETCH(QString, port);
        QFETCH(int, number);
        QString error;
        const auto target = ParseCollectTarget(text, &error);
        QCOMPARE(target.has_value(), !port.isEmpty());
        // A refusal has to come with a reason. Returning here also keeps the lines below from
        // dereferencing an empty optional.
        if (!target) {
            QVERIFY(!error.isEmpty());
            return;
        }
        QCOMPARE(target->port, port);
        QCOMPARE(int(target->device), number);
    }

    void collectConfig()
    {
        // The sample mixes CR LF and LF line ends, indents a key, leaves out the blanks around one
        // equals sign and holds an empty line. The byte order mark must be skipped, or the first
        // line would not begin with # and would not count as a comment.
        QString error;
        // As Notepad saves it: a byte order mark, CR LF.
        const auto settings = ParseCollectConfig("\xEF\xBB\xBF# the lab's two lines\r\n"
                                                 "instrument = /dev/ttyUSB0:3\r\n"
                                                 "  instrument=tcp://10.0.0.5:4001:4\n"
                                                 "\n"
                                                 "min-interval = 30\n"
                                                 "server = postgresql://lab@db/milk\n",
                                                 &error);
        QVERIFY2(settings, qPrintable(error));
        // Repeating the instrument key adds a target each time, in file order, instead of
        // replacing the one before.
        QCOMPARE(settings->instruments, (QVector<CollectTarget>{{"/dev/ttyUSB0", 3}, {"tcp://10.0.0.5:4001", 4}}));
        QCOMPARE(settings->minIntervalS, std::optional<int>(30));
        // A key that is not in the file leaves its optional empty, so a caller can tell an unset
        // interval from a given one.
        QCOMPARE(settings->maxIntervalS, std::optional<int>());
        QCOMPARE(settings->server, QStringLiteral("postgresql://lab@db/milk"));
        // Each text has its fault on the second line: an interval of 0, a missing equals sign, and
        // a number beyond 16 bits. The last one starts with an empty line, which shows that empty
        // lines count in the reported line number.
        for (const QByteArray &bad :
             {QByteArray("instrument = ttyUSB0\nmax-interval = 0\n"),
              QByteArray("instrument = ttyUSB0\ninstrument ttyUSB1\n"), QByteArray("\ninstrument = ttyUSB0:99999\n")}) {
            QVERIFY(!ParseCollectConfig(bad, &error));
            QVERIFY2(error.startsWith(QStringLiteral("line 2: ")), qPrintable(error));
        }
    }

    void stopBeforeQueriesSendsNothing()
    {
#ifdef _WIN32
        QSKIP("Windows sends console events, not signals");
#endif
        const auto instrument = std::make_shared<sim::SimDevice>(sim::SimOptions());
        InterruptWatcher interrupts;
        QVERIFY(!InterruptWatcher::interrupted());
        // The spy has to be connected before the signals are raised, or the report could be
        // missed.
        QSignalSpy reported(&interrupts, &InterruptWatcher::interruptRequested);
        // raise() returns only after the handler has run, so the flag can be checked straight
        // afterwards without waiting.
        std::raise(SIGINT);
        std::raise(SIGINT); // a second Ctrl-C does not end the program
        QVERIFY(InterruptWatcher::interrupted());

        DeviceSession session(sim::kSimPortName, 0, &interrupts, sim::SimSerialPort::Factory(instrument));
        // A version of 0 is how queryVersion() reports failure; the reason is then in failure().
        QCOMPARE(session.queryVersion(), quint8(0));
        QVERIFY2(session.failure().contains("stopped by the user"), qPrintable(session.failure()));
        QVERIFY(!session.setClock());
        QVERIFY(session.queryClock().isNull());
        QVERIFY(!session.read(TransferKind::ReadOf(Page::Main), {0, 9}));
        QVERIFY2(session.failure().contains("stopped by the user"), qPrintable(session.failure()));
        // Counted at the instrument itself, so this proves that no request arrived, not merely
        // that the calls above returned failure.
        QCOMPARE(instrument->requestCount(), 0);
        // QTRY_COMPARE keeps the event loop running while it waits, so a report delivered through
        // that loop can still arrive. The two signals are expected to give one report.
        QTRY_COMPARE(reported.size(), 1);
    }

    // A write keeps what the instrument held as its backup. A read of the
    // range by this session is that backup, and no read is made for it; once
    // the session wrote there, the next write reads the range first again.
    void backupComesFromAFreshRead()
    {
        BackupBench b;
        QVERIFY(b.session.read(TransferKind::ReadOf(Page::ExtInd), kIndicatorRange));
        // Taken after the read, so that the difference below counts the requests of the write
        // alone.
        const int afterRead = b.instrument->requestCount();
        QVERIFY2(b.write(b.changed).ok(), qPrintable(b.session.failure()));
        // The version query, then every byte written and read back: nothing more.
        QCOMPARE(b.instrument->requestCount() - afterRead, 1 + 2 * kIndicatorSlotsLength);
        QCOMPARE(b.instrument->memory()[kIndicatorSlotsFirst], b.changed[kIndicatorSlotsFirst]);
        QCOMPARE(b.options.backups.list().size(), 1);
        QCOMPARE(b.newestBackup(), IndicatorsOf(b.held));

        // Written since: this time the range is read for the backup first.
        const int afterWrite = b.instrument->requestCount();
        QVERIFY(b.write(b.held).ok());
        // One share of kIndicatorSlotsLength more than the first write: the range is read for the
        // backup, then written, then read back, with one request a byte each time, plus the
        // version query.
        QCOMPARE(b.instrument->requestCount() - afterWrite, 1 + 3 * kIndicatorSlotsLength);
        QCOMPARE(b.options.backups.list().size(), 2);
        // A backup file begins at kIndicatorSlotsFirst, so its byte 0 is the slot the bench
        // changed. Finding the changed value there shows that the backup holds the first write's
        // result and not the session's older read.
        QCOMPARE(b.newestBackup().at(0), char(b.changed[kIndicatorSlotsFirst]));
        QCOMPARE(b.instrument->memory(), b.held);
    }

    // The instrument session's rule decides the backup: a read of the range
    // stays the backup through a write that never went out (stopped before
    // its first request), and no longer once a write reached the instrument,
    // even one that failed part way.
    void writeThatNeverWentOutLeavesTheBackup_data()
    {
        QTest::addColumn<bool>("wentOut");
        QTest::newRow("stopped before it went out") << false;
        QTest::newRow("failed part way") << true;
    }
    void writeThatNeverWentOutLeavesTheBackup()
    {
#ifdef _WIN32
        QSKIP("Windows sends console events, not signals");
#endif
        QFETCH(bool, wentOut);
        BackupBench b;
        QVERIFY(b.session.read(TransferKind::ReadOf(Page::ExtInd), kIndicatorRange));

        const int before = b.instrument->requestCount();
        if (wentOut) {
            sim::SimOptions mute = b.instrument->options();
            // stepCount() is a running total that already includes the read above, so the fault is
            // set relative to it: the instrument falls silent three steps from now, in the middle
            // of the write.
            mute.faults.muteAfterSteps = b.instrument->stepCount() + 3;
            b.instrument->setOptions(mute);
            const Outcome failed = b.write(b.changed);
            QVERIFY2(failed.error.contains("partly written"), qPrintable(failed.error));
            // More than one request means that something followed the version query, so the write
            // really reached the instrument.
            QVERIFY(b.instrument->requestCount() > before + 1);
            // Default options lift the fault again; otherwise the second write below would get no
            // answers either.
            b.instrument->setOptions(sim::SimOptions());
        } else {
            std::raise(SIGINT);
            // Calls the session directly, since WritePageFrom would involve the backup folder. The
            // request must fail before anything is sent, which the unchanged request count
            // confirms.
            QVERIFY(!b.session.write(TransferKind::WriteOf(Page::ExtInd), kIndicatorRange, "left behind"));
            QVERIFY2(b.session.failure().contains("stopped by the user"), qPrintable(b.session.failure()));
            QCOMPARE(b.instrument->requestCount(), before);
            // The flag stays set until it is cleared, and the write below would be stopped as
            // well.
            platform::ForgetStopRequests();
        }

        // The part that went out holds the changed byte: a backup taken from
        // the read before it would hold the old one.
        const MemoryImage instrumentHeld = b.instrument->memory();
        // Confirms the starting point of both cases before the second write: after the failed one
        // the first slot already holds the new byte, after the stopped one still the old.
        QCOMPARE(instrumentHeld[kIndicatorSlotsFirst],
                 wentOut ? b.changed[kIndicatorSlotsFirst] : b.held[kIndicatorSlotsFirst]);
        const int afterFirst = b.instrument->requestCount();
        const Outcome written = b.write(b.changed);
        QVERIFY2(written.ok(), qPrintable(written.error));
        // The version query, the backup's read where one is needed, every byte written and read back.
        QCOMPARE(b.instrument->requestCount() - afterFirst, 1 + (wentOut ? 3 : 2) * kIndicatorSlotsLength);
        // The write that failed part way had already stored its own backup, hence two. The stopped
        // one went through the session alone and stored none, so only the second write's backup
        // exists.
        QCOMPARE(b.options.backups.list().size(), wentOut ? 2 : 1);
        QCOMPARE(b.newestBackup(), IndicatorsOf(instrumentHeld));
        QCOMPARE(b.instrument->memory(), b.changed);
    }

    // SIGTERM and SIGHUP are stop requests as Ctrl-C is; none ends the
    // program, a second one neither.
    void everyStopRequestSetsTheFlag_data()
    {
        // SIGHUP is not defined on Windows, so the rows themselves are compiled out there. A skip
        // in the data function skips the test as a whole.
        QTest::addColumn<int>("signalNumber");
#ifdef _WIN32
        QSKIP("Windows sends console events, not signals");
#else
        QTest::newRow("SIGINT") << SIGINT;
        QTest::newRow("SIGTERM") << SIGTERM;
        QTest::newRow("SIGHUP") << SIGHUP;
#endif
    }
    void everyStopRequestSetsTheFlag()
    {
        QFETCH(int, signalNumber);
        InterruptWatcher interrupts;
        QVERIFY(!InterruptWatcher::interrupted());
        std::raise(signalNumber);
        QVERIFY(InterruptWatcher::interrupted());
        // A handler that was reset after its first signal would let this one end the test program,
        // so reaching the next line is itself part of the check.
        std::raise(signalNumber);
        QVERIFY(InterruptWatcher::interrupted());
    }

    // The instruments of a job: numbers on the line's port, or PORT:NUMBERS
    // split at the last colon, so that a network port keeps its own.
    void fleetDeviceLists_data()
    {
        // An empty port before the bar stands for the line's own port. Ranges are expanded in
        // order, so 1,3,5-7 gives five targets.
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("targets"); // "port|number", or one "error: ..." word
        QTest::newRow("numbers on the line") << QStringList{"1,3,5-7"} << QStringList{"|1", "|3", "|5", "|6", "|7"};
        QTest::newRow("behind a network port") << QStringList{"tcp://127.0.0.1:2000:11,12"}
                                               << QStringList{"tcp://127.0.0.1:2000|11", "tcp://127.0.0.1:2000|12"};
        // The same number on three different ports is no duplicate; a number may not repeat on one
        // port.
        QTest::newRow("several ports, one number on each") << QStringList{"/dev/pts/5:3", "\\\\.\\COM12:3", "3"}
                                                           << QStringList{"/dev/pts/5|3", "\\\\.\\COM12|3", "|3"};
        // Splitting at the last colon would take the network port's number for an instrument's and
        // leave an address without a port, so this is refused.
        QTest::newRow("network port without numbers")
            << QStringList{"tcp://127.0.0.1:2000"} << QStringList{"error: no network port"};
        QTest::newRow("no port before the colon") << QStringList{":3"} << QStringList{"error: names no port"};
        QTest::newRow("no numbers after it") << QStringList{"COM3:"} << QStringList{"error: --devices \"COM3:\""};
        // The range 1-3 already covers 2. The clash lies between two separate values, so it is
        // found only because options keeps the targets of earlier calls.
        QTest::newRow("one instrument twice")
            << QStringList{"COM3:1-3", "COM3:2"} << QStringList{"error: instrument 2 on \"COM3\" twice"};
    }
    void fleetDeviceLists()
    {
        QFETCH(QStringList, values);
        QFETCH(QStringList, targets);
        FleetOptions options;
        QString error;
        // Values are added to the same options one after another, as repeated --devices arguments
        // would be, and the first error ends the loop so that a later value cannot overwrite it.
        for (const QString &value : values) {
            error = AddFleetDevices(value, options);
            if (!error.isEmpty())
                break;
        }
        // The prefix only marks a refused row and is 7 characters long; what follows it must occur
        // in the message.
        if (targets.constFirst().startsWith("error: ")) {
            QVERIFY2(error.contains(targets.constFirst().mid(7)), qPrintable(error));
            return;
        }
        QVERIFY2(error.isEmpty(), qPrintable(error));
        QStringList found;
        for (const FleetTarget &target : options.targets)
            found << target.port + QLatin1Char('|') + QString::number(target.number);
        QCOMPARE(found, targets);
    }

    // --devices fits the instrument commands alone, and a list that names no
    // port needs the line's.
    void fleetCommandLines_data()
    {
        // The words history and scan can stand in place of a number list. In these rows history
        // parses without a port, while scan and bare numbers need --port, or --sim as the json row
        // has it.
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("error"); // empty: parses
        QTest::newRow("ports of their own")
            << QStringList{"--devices", "COM3:1", "--devices", "COM4:1", "info"} << QString();
        QTest::newRow("history's ports") << QStringList{"--devices", "history", "clock", "--set"} << QString();
        QTest::newRow("scan with its range")
            << QStringList{"--port", "COM3", "--devices", "scan", "--to", "9", "write", "receipt", "r.prn"}
            << QString();
        QTest::newRow("json and a table")
            << QStringList{"--sim", "--devices", "1-3", "--format", "json", "--table", "t.csv", "info"} << QString();
        QTest::newRow("bare numbers without a port")
            << QStringList{"--devices", "1,3", "info"} << QStringLiteral("needs --port NAME or --sim");
        QTest::newRow("scan without a port")
            << QStringList{"--devices", "scan", "info"} << QStringLiteral("asks the numbers on one port");
        QTest::newRow("with --device") << QStringList{"--port", "COM3", "--devices", "1", "--device", "2", "info"}
                                       << QStringLiteral("--device is not used");
        QTest::newRow("another command") << QStringList{"--port", "COM3", "--devices", "1", "snapshot", "s.bin"}
                                         << QStringLiteral("belongs to info, clock, write and restore");
        // With --sim a list may hold plain numbers, as in the json row above, but not ports of its
        // own.
        QTest::newRow("ports with --sim")
            << QStringList{"--sim", "--devices", "COM3:1", "info"} << QStringLiteral("not PORT:NUMBERS");
        QTest::newRow("another format") << QStringList{"--port", "COM3", "--devices", "1", "--format", "csv", "info"}
                                        << QStringLiteral("text or json");
        QTest::newRow("table without a job")
            << QStringList{"--port", "COM3", "--table", "t.csv", "info"} << QStringLiteral("--table belongs");
    }
    void fleetCommandLines()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, error);
        const ParsedCommandLine parsed = ParseCommandLine(QStringList{"tamers2ctl"} + arguments);
        if (error.isEmpty()) {
            QVERIFY2(parsed.status == ParsedCommandLine::Run, qPrintable(parsed.error));
            // Parsing without an error is not enough: the job also has to be recorded in the
            // invocation, or the command would run as if --devices had not been given.
            QVERIFY(parsed.invocation.fleet.requested());
            return;
        }
        QCOMPARE(parsed.status, ParsedCommandLine::UsageError);
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
    }
};

// Creates a QCoreApplication, so the tests have an event loop but need no display. The moc file is
// included below because a Q_OBJECT class defined in a source file needs its generated code in the
// same translation unit.
QTEST_GUILESS_MAIN(CliPartsTest)
#include "tst_cli_parts.moc"
