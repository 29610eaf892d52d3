// SPDX-License-Identifier: GPL-3.0-or-later
// The collector with the lab's history server on a real PostgreSQL cluster
// (scripts/test-postgres): down for a whole run, then started.

#include <QSqlDatabase>
#include <QtTest>

#include "history/core/ServerAddress.h"

#include "CollectRun.h"
#include "TestPostgres.h"

using namespace tamers2;

class CollectServerTest : public QObject
{
    Q_OBJECT

private slots:
    // Every record is kept locally while the server is down, its failure
    // said once; a run after the server is back sends every one of them, once.
    void serverDownThenStarted()
    {
        const auto cluster = TestClusterAddress();
        QVERIFY2(cluster, "no history server: ctest starts one through the fixture postgres_start");
        ServerAddress address = *cluster;
        address.database = QStringLiteral("collected");
        {
            const ToolRun made = RunProgram(QStringLiteral("psql"),
                                            {QStringLiteral("-d"), ServerAddressText(*cluster), QStringLiteral("-c"),
                                             QStringLiteral("DROP DATABASE IF EXISTS collected WITH (FORCE)"),
                                             QStringLiteral("-c"), QStringLiteral("CREATE DATABASE collected")});
            QVERIFY2(made.exitCode == 0, made.err.constData());
        }
        const QString server = ServerAddressText(address);
        QTemporaryDir dir;
        const QString history = dir.filePath(QStringLiteral("desk.sqlite"));
        const auto instrument = StartInstrument(11);
        const QStringList arguments{QStringLiteral("--history"),        history,
                                    QStringLiteral("--server"),         server,
                                    QStringLiteral("--server-timeout"), QStringLiteral("3"),
                                    QStringLiteral("--instrument"),     instrument->portName() + QStringLiteral(":11"),
                                    QStringLiteral("--min-interval"),   QStringLiteral("1"),
                                    QStringLiteral("--max-interval"),   QStringLiteral("2")};

        QVERIFY(TestServerControl("pause"));
        int taken = 0;
        const ToolRun down = RunCollect(arguments + QStringList{QStringLiteral("--for"), QStringLiteral("10")}, [&] {
            if (taken < 6) {
                instrument->device()->takeMeasurements(1);
                ++taken;
            }
        });
        QVERIFY(TestServerControl("resume"));
        QVERIFY2(down.exitCode == 0, down.err.constData());
        QVERIFY2(LinesWith(down.out, "not pushed") == 1, down.out.constData());
        QCOMPARE(RecordsOf(history, 11), kDemoRing + taken);

        // Nothing new to read: what waits goes all the same.
        const ToolRun up = RunCollect(arguments + QStringList{QStringLiteral("--for"), QStringLiteral("3")});
        QVERIFY2(up.exitCode == 0, up.err.constData());
        QVERIFY2(up.out.contains("pushed: " + QByteArray::number(kDemoRing + taken) + " records, "
                                 + QByteArray::number(kDemoRing + taken) + " new on the server"),
                 up.out.constData());
        QCOMPARE(RecordsOf(server, 11), kDemoRing + taken);
    }

    void cleanup()
    {
        // A case that failed with the server stopped leaves it running for the next.
        TestServerControl("resume");
    }
};

QTEST_GUILESS_MAIN(CollectServerTest)
#include "tst_collect_server.moc"
