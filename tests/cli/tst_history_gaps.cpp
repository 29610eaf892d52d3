// SPDX-License-Identifier: GPL-3.0-or-later
#include <QDateTime>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include "ToolRun.h"

#include <memory>

// `history sync` of the tool against the simulated instrument on a
// pseudo-terminal: the gap it finds when the ring wrapped between two reads,
// the instrument's health after a read and after failed ones, and how
// `history gaps` and `history instruments` show them.
//
// Each simulator is a new process with a new pseudo-terminal; the tool
// reaches them through one link in the test's folder, as an instrument
// stays on its port while the instrument measures.

namespace {

constexpr int kSlots = 50; // the demonstration archive's ring

class Simulator
{
public:
    explicit Simulator(const QStringList &options)
    {
        m_process.start(QStringLiteral(TAMERS2_SIM_TOOL), options);
        if (m_process.waitForStarted(5000) && m_process.waitForReadyRead(10000))
            m_port = QString::fromLocal8Bit(m_process.readLine()).trimmed();
    }
    ~Simulator()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    Simulator(const Simulator &) = delete;
    Simulator &operator=(const Simulator &) = delete;
    QString port() const { return m_port; }

private:
    QProcess m_process;
    QString m_port;
};

QStringList lines(const QByteArray &out) { return QString::fromUtf8(out).split('\n', Qt::SkipEmptyParts); }

} // namespace

class TestHistoryGaps : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_dir;
    QString path(const QString &name) const { return m_dir.filePath(name); }
    QString history() const { return path(QStringLiteral("h.sqlite")); }
    QString lab() const { return path(QStringLiteral("lab")); }

    // The instrument's port, the link, now leads to `simulator` (none: nowhere).
    bool plugIn(const Simulator *simulator)
    {
        QFile::remove(lab());
        return QFile::link(simulator ? simulator->port() : path(QStringLiteral("gone")), lab());
    }
    ToolRun tool(const QStringList &command, const QString &port = QString())
    {
        QStringList arguments{"--history", history()};
        if (!port.isEmpty())
            arguments << "--port" << port;
        return RunProgram(QStringLiteral(TAMERS2CTL_PATH), arguments + command);
    }
    QJsonObject onlyInstrument()
    {
        const ToolRun run = tool({"history", "instruments", "--format", "json"});
        const QJsonArray all = QJsonDocument::fromJson(run.out).array();
        return all.size() == 1 ? all.at(0).toObject() : QJsonObject();
    }

private slots:
    void init() { QFile::remove(history()); }

    void syncSaysTheGap_data()
    {
        QTest::addColumn<int>("taken");
        QTest::addColumn<int>("atLeast"); // -1: no gap
        QTest::newRow("fewer than the ring: none lost") << kSlots - 1 << -1;
        QTest::newRow("more than the ring: 13 lost") << kSlots + 13 << 13;
    }
    void syncSaysTheGap()
    {
        QFETCH(int, taken);
        QFETCH(int, atLeast);
        {
            const Simulator first({"--demo"});
            QVERIFY(plugIn(&first));
            const ToolRun run = tool({"history", "sync"}, lab());
            QVERIFY2(run.exitCode == 0, run.err.constData());
            QCOMPARE(lines(run.out).size(), 2); // new records, bytes: no gap for an instrument new to it
        }
        const Simulator later({"--demo", "--measure", QString::number(taken)});
        QVERIFY(plugIn(&later));
        const ToolRun run = tool({"history", "sync"}, lab());
        QVERIFY2(run.exitCode == 0, run.err.constData());
        const QStringList said = lines(run.out);
        QCOMPARE(said.first(), QStringLiteral("new records: %1").arg(std::min(taken, kSlots)));

        // Every measurement the ring still held is in the history once.
        const QStringList listed = lines(tool({"history", "list"}).out);
        QCOMPARE(listed.size(), kSlots + std::min(taken, kSlots));
        QCOMPARE(QSet<QString>(listed.cbegin(), listed.cend()).size(), listed.size());

        const QStringList gaps = lines(tool({"history", "gaps"}).out);
        if (atLeast < 0) {
            QCOMPARE(said.size(), 2);
            QVERIFY(gaps.isEmpty());
            return;
        }
        QCOMPARE(said.size(), 3);
        const QString name = QStringLiteral("Прибор № 0 (%1)").arg(lab());
        // Between the newest record of the first read and the oldest of this one.
        const QString after = listed.at(kSlots - 1).section('\t', 2, 2);
        const QString before = listed.at(kSlots).section('\t', 2, 2);
        QCOMPARE(said.at(2), QStringLiteral("measurements may have been lost: %1 (instrument 0) between %2 and %3, "
                                            "at least %4 records")
                                 .arg(name, after, before)
                                 .arg(atLeast));
        const QString gapLine = QStringList{name, "0", after, before, QString::number(atLeast)}.join('\t');
        QCOMPARE(gaps, QStringList(gapLine));
        QVERIFY(atLeast <= taken - kSlots);
        // Chosen by instrument and period as records are.
        QCOMPARE(lines(tool({"history", "gaps", "--device", "0", "--from", before.left(10)}).out), gaps);
        QVERIFY(lines(tool({"history", "gaps", "--device", "3"}).out).isEmpty());
        QVERIFY(lines(tool({"history", "gaps", "--to", "2000-01-01"}).out).isEmpty());
    }

    // After a read: when, the clock's offset, the rates; after a read of a
    // port with nothing behind it and of a mute instrument: the failure and
    // its kind, the last read kept. A port the history never read keeps nothing.
    void healthAfterReadsAndFailures()
    {
        const QString clock = QDateTime::currentDateTime().addSecs(3600).toString("yyyy-MM-dd HH:mm:ss");
        QElapsedTimer between;
        {
            const Simulator instrument({"--demo", "--clock", clock});
            QVERIFY(plugIn(&instrument));
            QCOMPARE(tool({"history", "sync"}, lab()).exitCode, 0);
            between.start();
        }
        QTest::qWait(2500);
        QJsonObject health;
        {
            const Simulator instrument({"--demo", "--measure", "5", "--clock", clock});
            QVERIFY(plugIn(&instrument));
            QCOMPARE(tool({"history", "sync"}, lab()).exitCode, 0);
            const double elapsed = between.elapsed() / 1000.0;
            health = onlyInstrument();
            QVERIFY2(!health.isEmpty(), "one instrument in the history");
            // Whole seconds on both sides of the 2.5 s or more between the reads.
            const double perHour = health["per_hour"].toDouble();
            QVERIFY2(perHour >= 5 * 3600 / (elapsed + 1) && perHour <= 5 * 3600 / (elapsed - 1.5),
                     qPrintable(QString::number(perHour)));
        }
        QCOMPARE(health["records"].toInt(), kSlots + 5);
        QVERIFY(health["last_failure"].isNull() && health["last_failure_at"].isNull());
        QVERIFY(std::abs(health["clock_offset_s"].toInt() - 3600) <= 10);
        QVERIFY(health["per_day"].toDouble() > 0);
        const QString lastRead = health["last_read"].toString();
        QVERIFY(QDateTime::fromString(lastRead, Qt::ISODate).isValid());

        // The TAB-separated list says the same.
        const QStringList listed = lines(tool({"history", "instruments"}).out);
        QCOMPARE(listed.size(), 1);
        const QStringList fields = listed.first().split('\t');
        QCOMPARE(fields.size(), 10);
        QCOMPARE(fields.mid(0, 5),
                 (QStringList{health["name"].toString(), "0", lab(), QString::number(kSlots + 5), lastRead}));
        QCOMPARE(fields.at(7), QString::number(health["clock_offset_s"].toInt()));

        struct Failed
        {
            const char *option; // nullptr: nothing behind the port
            const char *kind;
        };
        for (const Failed &failed : {Failed{nullptr, "port missing"}, Failed{"--mute", "no answer"}}) {
            std::unique_ptr<Simulator> mute;
            if (failed.option)
                mute = std::make_unique<Simulator>(QStringList{"--demo", failed.option});
            QVERIFY(plugIn(mute.get()));
            const ToolRun run = tool({"history", "sync"}, lab());
            QCOMPARE(run.exitCode, 1);
            QVERIFY(run.out.isEmpty());
            const QJsonObject after = onlyInstrument();
            QCOMPARE(after["last_failure"].toString(), QString::fromLatin1(failed.kind));
            QVERIFY(QDateTime::fromString(after["last_failure_at"].toString(), Qt::ISODate).isValid());
            QCOMPARE(after["last_read"].toString(), lastRead);
            QCOMPARE(after["records"].toInt(), kSlots + 5);
        }
        QCOMPARE(tool({"history", "sync"}, path(QStringLiteral("never"))).exitCode, 1);
        QCOMPARE(lines(tool({"history", "instruments"}).out).size(), 1);
    }

    void usage_data()
    {
        QTest::addColumn<QStringList>("command");
        QTest::newRow("instruments as csv") << QStringList{"history", "instruments", "--format", "csv"};
        QTest::newRow("gaps with a format") << QStringList{"history", "gaps", "--format", "json"};
        QTest::newRow("instruments with a period") << QStringList{"history", "instruments", "--from", "2024-01-01"};
        QTest::newRow("gaps with a file") << QStringList{"history", "gaps", "out.txt"};
    }
    void usage()
    {
        QFETCH(QStringList, command);
        const ToolRun run = tool(command);
        QCOMPARE(run.exitCode, 2);
        QVERIFY(run.oneErrorLine());
    }
};

QTEST_GUILESS_MAIN(TestHistoryGaps)
#include "tst_history_gaps.moc"
