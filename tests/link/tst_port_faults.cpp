// SPDX-License-Identifier: GPL-3.0-or-later
#include <QTemporaryDir>
#include <QtTest>

#include "link/PortAccess.h"
#include "link/SerialPort.h"
#include "link/TEEP.h"

#include "EventLog.h"

#include <memory>

using namespace tamers2;

namespace {

// Where a port fails once it is open.
enum class FailAt { Nothing, Clear, Write, Read, ShortWrite };

struct Script
{
    FailAt failAt = FailAt::Nothing;
    // Read calls answered before the failure takes effect.
    int goodReads = 0;
    int opens = 0;
    int closes = 0;
};

// A port that opens and then fails as the script says; reads of a working
// port return read-reply bytes (data 0x00).
class ScriptedPort final : public SerialPort
{
public:
    explicit ScriptedPort(std::shared_ptr<Script> script)
        : m_script(std::move(script))
    {
    }

    bool open(const QString &) override
    {
        ++m_script->opens;
        return true;
    }
    void close() override { ++m_script->closes; }
    bool clear() override { return m_script->failAt != FailAt::Clear; }
    qint64 write(const quint8 *, qint64 count) override
    {
        if (m_script->failAt == FailAt::Write)
            return -1;
        return m_script->failAt == FailAt::ShortWrite ? count - 1 : count;
    }
    qint64 read(quint8 *buffer, qint64 count) override
    {
        if (m_script->failAt == FailAt::Read && m_reads++ >= m_script->goodReads)
            return -1;
        std::fill(buffer, buffer + count, quint8(0x80));
        return count;
    }
    QString errorText() const override { return QStringLiteral("cannot read from port ttyUSB7: device unplugged"); }

private:
    std::shared_ptr<Script> m_script;
    int m_reads = 0;
};

// A working port that notes every call, to see the order of the exchanges.
class RecordingPort final : public SerialPort
{
public:
    explicit RecordingPort(std::shared_ptr<QStringList> calls)
        : m_calls(std::move(calls))
    {
    }

    bool open(const QString &) override { return note("open"); }
    void close() override { note("close"); }
    bool clear() override { return note("clear"); }
    qint64 write(const quint8 *, qint64 count) override
    {
        note("write");
        return count;
    }
    qint64 read(quint8 *buffer, qint64 count) override
    {
        note("read");
        std::fill(buffer, buffer + count, quint8(0x80));
        return count;
    }
    QString errorText() const override { return {}; }

private:
    bool note(const char *call)
    {
        *m_calls += QLatin1String(call);
        return true;
    }
    std::shared_ptr<QStringList> m_calls;
};

} // namespace

Q_DECLARE_METATYPE(FailAt)

class PortFaultsTest : public QObject
{
    Q_OBJECT

private slots:
    void queryReturnsFailureOnPortError_data()
    {
        QTest::addColumn<FailAt>("failAt");
        QTest::newRow("clear") << FailAt::Clear;
        QTest::newRow("write") << FailAt::Write;
        QTest::newRow("read") << FailAt::Read;
    }
    void queryReturnsFailureOnPortError()
    {
        QFETCH(FailAt, failAt);
        auto script = std::make_shared<Script>();
        script->failAt = failAt;
        TEEP teep([script] { return std::make_unique<ScriptedPort>(script); });
        EventLog log(teep);

        QCOMPARE(teep.GetVersion(), quint8(0));
        QVERIFY(!teep.SetDeviceTime());
        QCOMPARE(teep.GetDeviceTime(), QDateTime());
        // Neither event: the port opened, and the instrument was never heard.
        QCOMPARE(log.events, QStringList{});
        QVERIFY(teep.LastError().contains("unplugged"));
        QCOMPARE(script->closes, script->opens);
    }

    void transferEndsOnceOnPortError_data()
    {
        QTest::addColumn<FailAt>("failAt");
        QTest::addColumn<int>("goodReads");
        QTest::addColumn<int>("progress");
        QTest::newRow("clear") << FailAt::Clear << 0 << 0;
        QTest::newRow("write") << FailAt::Write << 0 << 0;
        QTest::newRow("read after 4 bytes") << FailAt::Read << 4 << 4;
        QTest::newRow("short write") << FailAt::ShortWrite << 0 << 0;
    }
    void transferEndsOnceOnPortError()
    {
        QFETCH(FailAt, failAt);
        QFETCH(int, goodReads);
        auto script = std::make_shared<Script>();
        script->failAt = failAt;
        script->goodReads = goodReads;
        TEEP teep([script] { return std::make_unique<ScriptedPort>(script); });
        EventLog log(teep);
        teep.Memory.fill(0x33);

        teep.ReadMemory({0, 9});
        QVERIFY(log.waitForCompletion());
        QCOMPARE(log.events, QStringList({"start read", "complete error"}));
        QTEST(log.progressCount, "progress");
        QVERIFY(!teep.LastError().isEmpty());
        QVERIFY(std::all_of(teep.Memory.cbegin(), teep.Memory.cend(), [](quint8 b) { return b == 0x33; }));
        QCOMPARE(script->closes, script->opens);
    }

    // What waits in the input before a request belongs to no reply of it: the
    // input is cleared before every request, so a stray byte on the line
    // costs at most the step it hit.
    void inputClearedBeforeEveryRequest()
    {
        auto calls = std::make_shared<QStringList>();
        TEEP teep([calls] { return std::make_unique<RecordingPort>(calls); });
        EventLog log(teep);
        teep.ReadMemory({0, 2, 40, 41});
        QVERIFY(log.waitForCompletion());
        QCOMPARE(log.events, QStringList({"start read", "complete ok"}));
        QStringList expected{"open"};
        for (int step = 0; step < 5; ++step)
            expected << "clear"
                     << "write"
                     << "read";
        expected << "close";
        QCOMPARE(*calls, expected);

        calls->clear();
        teep.GetVersion(); // the reply echoes no number: refused, but the calls are made
        QCOMPARE(*calls, QStringList({"open", "clear", "write", "read", "close"}));
    }

    // Only a device file that exists but may not be read and written calls
    // for the group hint; a missing port is another fault.
    void accessDenied_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("permissions"); // -1: the name is not made in the scratch folder
        QTest::addColumn<bool>("denied");
        QTest::newRow("no name") << QString() << -1 << false;
        QTest::newRow("missing path") << "/dev/no-such-port-here" << -1 << false;
        QTest::newRow("missing name looked for in /dev") << "tamers2-no-such-port" << -1 << false;
        QTest::newRow("read and write") << "port" << int(QFile::ReadOwner | QFile::WriteOwner) << false;
        // Windows names have no device file; a group would not help there.
        QTest::newRow("COM name") << "COM3" << -1 << false;
        QTest::newRow("COM path") << "\\\\.\\COM12" << -1 << false;
#ifdef Q_OS_LINUX
        const bool groupDecides = true;
#else
        const bool groupDecides = false;
#endif
        QTest::newRow("read only") << "port" << int(QFile::ReadOwner) << groupDecides;
#ifndef Q_OS_WIN
        // Windows cannot take reading away from a file's owner.
        QTest::newRow("neither") << "port" << 0 << groupDecides;
#endif
    }
    void accessDenied()
    {
        QFETCH(QString, name);
        QFETCH(int, permissions);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        if (permissions >= 0) {
            name = dir.filePath(name);
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            QVERIFY(file.setPermissions(QFile::Permissions::fromInt(permissions)));
            const bool limited = !(permissions & QFile::WriteOwner);
            if (limited && file.open(QIODevice::ReadWrite))
                QSKIP("this user passes every permission check");
        }
        QTEST(PortAccessDenied(name), "denied");
    }
};

QTEST_GUILESS_MAIN(PortFaultsTest)
#include "tst_port_faults.moc"
