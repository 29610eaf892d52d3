// SPDX-License-Identifier: GPL-3.0-or-later
#include "HistoryTestFiles.h"

class TestServerAddress : public QObject
{
    Q_OBJECT

private slots:
    void serverAddresses_data();
    void serverAddresses();
};

// ---------------------------------------------------------------------------
// A server's address in libpq's URI form: what it names, and written back.

void TestServerAddress::serverAddresses_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("host");
    QTest::addColumn<int>("port");
    QTest::addColumn<QString>("database");
    QTest::addColumn<QString>("tls");
    QTest::addColumn<QString>("written"); // ServerAddressText, or the error's telling words

    QTest::newRow("host, port, database") << "postgresql://lab@db.plant.local:5433/milk"
                                          << "lab"
                                          << "db.plant.local" << 5433 << "milk"
                                          << "prefer"
                                          << "postgresql://lab@db.plant.local:5433/milk";
    QTest::newRow("socket folder") << "postgresql://lab@/milk?host=/run/postgresql"
                                   << "lab"
                                   << "/run/postgresql" << 5432 << "milk"
                                   << "prefer"
                                   << "postgresql://lab@/milk?host=/run/postgresql";
    QTest::newRow("socket folder, encoded, other port") << "postgres://lab@/milk?host=%2Ftmp%2Fpg%20a&port=6000"
                                                        << "lab"
                                                        << "/tmp/pg a" << 6000 << "milk"
                                                        << "prefer"
                                                        << "postgresql://lab@/milk?host=/tmp/pg%20a&port=6000";
    QTest::newRow("TLS required") << "postgresql://lab@10.0.0.5/milk?sslmode=verify-full"
                                  << "lab"
                                  << "10.0.0.5" << 5432 << "milk"
                                  << "verify-full"
                                  << "postgresql://lab@10.0.0.5/milk?sslmode=verify-full";
    QTest::newRow("IPv6") << "postgresql://lab@[::1]:5432/milk"
                          << "lab"
                          << "::1" << 5432 << "milk"
                          << "prefer"
                          << "postgresql://lab@[::1]/milk";
    QTest::newRow("Cyrillic user, encoded") << "postgresql://%D0%BB%D0%B0%D0%B1@host/milk"
                                            << "лаб"
                                            << "host" << 5432 << "milk"
                                            << "prefer"
                                            << "postgresql://%D0%BB%D0%B0%D0%B1@host/milk";
    QTest::newRow("everything by default") << "postgresql://"
                                           << ""
                                           << "" << 5432 << ""
                                           << "prefer"
                                           << "postgresql:///";
    // A refusal never shows the password, whatever it holds.
    QTest::newRow("password refused") << "postgresql://lab:S3cretPW@host/milk"
                                      << ""
                                      << "" << 0 << ""
                                      << ""
                                      << "\"postgresql://lab:***@host/milk\" is no server address: a password";
    QTest::newRow("password with a slash and an @") << "postgresql://lab:S3c/r@etPW@host:70000/milk"
                                                    << ""
                                                    << "" << 0 << ""
                                                    << ""
                                                    << "\"postgresql://lab:***@host:70000/milk\"";
    QTest::newRow("password parameter refused") << "postgresql://lab@host/milk?sslmode=require&password=S3cretPW"
                                                << ""
                                                << "" << 0 << ""
                                                << ""
                                                << "\"postgresql://lab@host/milk?sslmode=require&password=***\"";
    QTest::newRow("bad port") << "postgresql://lab@host:70000/milk"
                              << ""
                              << "" << 0 << ""
                              << ""
                              << "from 1 to 65535";
    QTest::newRow("bad sslmode") << "postgresql://lab@host/milk?sslmode=always"
                                 << ""
                                 << "" << 0 << ""
                                 << ""
                                 << "sslmode must be";
    QTest::newRow("two hosts") << "postgresql://lab@a,b/milk"
                               << ""
                               << "" << 0 << ""
                               << ""
                               << "one host";
    QTest::newRow("unknown parameter") << "postgresql://lab@host/milk?options=-c"
                                       << ""
                                       << "" << 0 << ""
                                       << ""
                                       << "unknown parameter";
    // Written back it would read as another address.
    QTest::newRow("host of no name") << "postgres://lab@/milk?host=Osql:/Fpg%20a"
                                     << ""
                                     << "" << 0 << ""
                                     << ""
                                     << "is no name, IP address or socket folder";
    QTest::newRow("a file name") << "/home/lab/history.sqlite"
                                 << ""
                                 << "" << 0 << ""
                                 << ""
                                 << "postgresql://";
}

void TestServerAddress::serverAddresses()
{
    QFETCH(QString, text);
    QFETCH(QString, written);
    QString error;
    const auto address = ParseServerAddress(text, &error);
    QFETCH(QString, tls);
    if (tls.isEmpty()) {
        QVERIFY(!address);
        QVERIFY2(error.contains(written), qPrintable(error));
        QVERIFY2(!error.contains(QStringLiteral("S3c")) && !error.contains(QStringLiteral("etPW")), qPrintable(error));
        QCOMPARE(AddressWithoutPassword(text).contains(QStringLiteral("S3c")), false);
        return;
    }
    QVERIFY2(address, qPrintable(error));
    QTEST(address->user, "user");
    QTEST(address->host, "host");
    QTEST(address->port, "port");
    QTEST(address->database, "database");
    QCOMPARE(ServerTlsName(address->tls), tls);
    QCOMPARE(ServerAddressText(*address), written);
    const auto again = ParseServerAddress(written, &error);
    QVERIFY(again && *again == *address);
    // The push state's key leaves out who logs in and how (where the
    // database is named: without it, libpq takes the user's name).
    ServerAddress other = *address;
    other.user = QStringLiteral("someone");
    other.tls = ServerTls::Require;
    QCOMPARE(ServerHistoryKey(other) == ServerHistoryKey(*address), !address->database.isEmpty());
}

QTEST_GUILESS_MAIN(TestServerAddress)
#include "tst_server_address.moc"
