// SPDX-License-Identifier: GPL-3.0-or-later
// The window and the lab's history server: the private PostgreSQL cluster
// that scripts/test-postgres starts (a ctest fixture, or ./test), its folder
// in TAMERS2_TEST_SERVER_STATE; without it every case fails. The server is
// set through the page's dialog, as an operator sets it.

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include "texts/Texts.h"

#include "history/server/HistoryFailureText.h"
#include "history/server/HistoryPush.h"
#include "history/server/PasswordFile.h"
#include "history/server/ServerHistoryWorker.h"

#include "ui/ElidedLabel.h"
#include "ui/HistoryServerDialog.h"
#include "ui/StatusLine.h"
#include "ui/StoredSettings.h"
#include "ui/pages/HistoryPage.h"

#include "ManyRecords.h"
#include "ScratchFolder.h"
#include "SimFormFixture.h"
#include "TestPostgres.h"

using namespace tamers2;

namespace {

// Statements run as the cluster's superuser; the first value of the last
// one's first row, invalid when there is none or the server failed.
QVariant adminQuery(const ServerAddress &at, const QStringList &statements)
{
    QVariant value;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("admin"));
        db.setHostName(at.host);
        db.setPort(at.port);
        db.setUserName(at.user);
        db.setDatabaseName(at.database);
        if (db.open()) {
            QSqlQuery query(db);
            for (const QString &statement : statements) {
                if (!query.exec(statement))
                    qWarning("%s: %s", qPrintable(statement), qPrintable(query.lastError().text()));
            }
            if (query.isSelect() && query.next())
                value = query.value(0);
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("admin"));
    return value;
}

// Records on the server, and those held twice.
qint64 serverRecords(const ServerAddress &at)
{
    return adminQuery(at, {QStringLiteral("SELECT COUNT(*) FROM record")}).toLongLong();
}
qint64 serverDuplicates(const ServerAddress &at)
{
    return adminQuery(at, {QStringLiteral("SELECT COUNT(*) - (SELECT COUNT(*) FROM (SELECT DISTINCT instrument_id, "
                                          "field_codes, bytes FROM record) AS d) FROM record")})
        .toLongLong();
}

// A TCP port that takes connections and never says a word: a server hung,
// or a host whose firewall swallows the replies. It counts the connections.
class SilentServer : public QTcpServer
{
public:
    SilentServer()
    {
        listen(QHostAddress::LocalHost);
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *client = nextPendingConnection()) {
                m_clients << client;
                if (m_released)
                    client->abort();
            }
        });
    }
    int connections() const { return int(m_clients.size()); }
    // The held connections closed, and every later one at once: a client
    // waiting on one sees it end.
    void release()
    {
        m_released = true;
        for (QTcpSocket *client : m_clients)
            client->abort();
    }

private:
    QList<QTcpSocket *> m_clients;
    bool m_released = false;
};

// The window on the simulated instrument (number 5), its own local history
// in a scratch file.
struct ServerFixture : SimFixture
{
    ScratchFolder folder;

    ServerFixture()
    {
        static_cast<HistoryPage &>(form->PageOf(Page::History))
            .setHistoryFile(folder.path(QStringLiteral("history.sqlite")));
    }

    HistoryPage &page() const { return static_cast<HistoryPage &>(form->PageOf(Page::History)); }
    // Time-outs short enough for a test to wait them out, and a quick retry.
    void quickServer() const
    {
        SqlHistoryStore::Options options;
        options.connectTimeoutS = 2;
        options.answerTimeoutMs = 2000;
        page().findChild<ServerHistoryWorker *>()->setOptions(options);
        page().setRetryInterval(500);
    }
    // "Сервер…" on the page, `drive` doing what the operator does in the dialog.
    void inServerDialog(const std::function<void(HistoryServerDialog *)> &drive) const
    {
        auto *answer = new QTimer;
        answer->start(10);
        QObject::connect(answer, &QTimer::timeout, [answer, drive] {
            HistoryServerDialog *dialog = nullptr;
            for (QWidget *widget : QApplication::topLevelWidgets()) {
                if (widget->isVisible() && qobject_cast<HistoryServerDialog *>(widget))
                    dialog = static_cast<HistoryServerDialog *>(widget);
            }
            if (!dialog)
                return;
            answer->stop();
            answer->deleteLater();
            // Whatever fails in `drive`, the dialog does not stay open.
            const auto close = qScopeGuard([dialog] {
                if (dialog->isVisible())
                    dialog->reject();
            });
            drive(dialog);
        });
        showPage("TabHistory");
        button("btnHistoryServer")->click();
    }
    // The address typed into the dialog's fields.
    static void typeAddress(HistoryServerDialog *dialog, const ServerAddress &address)
    {
        dialog->findChild<QLineEdit *>(QStringLiteral("editHistoryServerHost"))->setText(address.host);
        dialog->findChild<QSpinBox *>(QStringLiteral("spinHistoryServerPort"))->setValue(address.port);
        dialog->findChild<QLineEdit *>(QStringLiteral("editHistoryServerDatabase"))->setText(address.database);
        dialog->findChild<QLineEdit *>(QStringLiteral("editHistoryServerUser"))->setText(address.user);
        QVERIFY(dialog->typed() == address);
    }
    // "Сервер…" on the page, the fields filled and saved; nothing: "Без сервера".
    void chooseServer(const std::optional<ServerAddress> &address) const
    {
        inServerDialog([address](HistoryServerDialog *dialog) {
            if (!address) {
                dialog->findChild<QPushButton *>(QStringLiteral("btnHistoryServerClear"))->click();
                return;
            }
            typeAddress(dialog, *address);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
    }
    // "Читать из прибора" on the page, to its end.
    void read() const
    {
        showPage("TabHistory");
        button("btnRead")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!form->EEP1.Busy() && button("btnRead")->text() == Text(TextId::ReadFromDevice)
                                     && !control<QProgressBar>("Gauge1")->isVisible(),
                                 kTransferTimeoutMs);
    }
    // The records waiting to be pushed, as the page says; -1 while not known.
    int waiting() const
    {
        const QRegularExpressionMatch match = QRegularExpression(QStringLiteral("ждут отправки (\\d+)"))
                                                  .match(control<ElidedLabel>("lblHistoryServer")->fullText());
        return match.hasMatch() ? match.captured(1).toInt() : -1;
    }
    QString note() const
    {
        auto *note = control<QLabel>("lblHistoryServerNote");
        return note->isVisible() ? note->text() : QString();
    }
    int shownRows() const { return control<QTableView>("GridHistory")->model()->rowCount(); }
    int instruments() const { return control<QComboBox>("cmbHistoryInstrument")->count() - 1; }
    QStringList statusLog() const { return form->findChild<StatusLine *>()->log(); }
};

constexpr int kPushTimeoutMs = 30000;

} // namespace

class TstHistoryServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        m_cluster = TestClusterAddress();
        QVERIFY2(m_cluster, "no history server: TAMERS2_TEST_SERVER_STATE must name the folder where "
                            "scripts/test-postgres started one (ctest starts it through the fixture postgres_start)");
        QVERIFY2(QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL")), "Qt's QPSQL driver is missing");
    }
    void cleanup()
    {
        TestServerFreeze(false);
        // A case that failed with the server stopped leaves it running for the next.
        if (!adminQuery(*m_cluster, {QStringLiteral("SELECT 1")}).isValid())
            TestServerControl("resume");
    }

    // Store and forward from the window: a read is pushed at once; with the
    // server down the read still succeeds, its records wait and the page
    // says why; the server back, the next read pushes the rest, none twice.
    void pushesEveryReadAndWhatWaitedOnceTheServerIsBack()
    {
        const ServerAddress server = freshDatabase("window_push");
        ServerFixture f;
        f.chooseServer(server);
        QTRY_COMPARE_WITH_TIMEOUT(f.waiting(), 0, kPushTimeoutMs);
        f.read();
        // The read's line, then the push's own.
        QVERIFY2(f.statusLog().join('\n').contains(Text(TextId::HistoryNewRecords).arg(50)),
                 qPrintable(f.statusLog().join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(serverRecords(server), qint64(50), kPushTimeoutMs);
        const QString pushed = Text(TextId::HistoryServerPushed).arg(ServerAddressText(server), "50", "50");
        QTRY_VERIFY2_WITH_TIMEOUT(f.status() == pushed, qPrintable(f.status()), kPushTimeoutMs);
        QVERIFY(f.statusLog().last().endsWith(pushed));
        QTRY_COMPARE_WITH_TIMEOUT(f.shownRows(), 50, kPushTimeoutMs);
        QCOMPARE(f.waiting(), 0);
        QCOMPARE(f.note(), QString());

        QVERIFY(TestServerControl("pause"));
        f.device->takeMeasurements(3);
        f.read();
        QVERIFY2(f.statusLog().join('\n').contains(Text(TextId::HistoryNewRecords).arg(3)),
                 qPrintable(f.statusLog().join('\n')));
        QTRY_COMPARE_WITH_TIMEOUT(f.waiting(), 3, kPushTimeoutMs);
        const QString unreachable = HistoryFailureDetail(HistoryFailure::Unreachable, HistoryLocation::Server(server));
        QVERIFY2(f.statusLog().join('\n').contains(Text(TextId::HistoryServerNotPushed) + QStringLiteral(": ")
                                                   + unreachable),
                 qPrintable(f.status()));
        // The page falls back to this computer's history, the 3 included,
        // and says the one failure once.
        QTRY_COMPARE_WITH_TIMEOUT(f.note(),
                                  Text(TextId::HistoryServerNotPushedShownLocal) + QStringLiteral(": ") + unreachable,
                                  kPushTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.shownRows(), 53, kPushTimeoutMs);

        // Back: "Отправить сейчас" sends what waited, without a read.
        QVERIFY(TestServerControl("resume"));
        f.button("btnHistoryPushNow")->click();
        QTRY_COMPARE_WITH_TIMEOUT(f.waiting(), 0, kPushTimeoutMs);
        QCOMPARE(serverRecords(server), qint64(53));
        f.device->takeMeasurements(1);
        f.read();
        QTRY_COMPARE_WITH_TIMEOUT(serverRecords(server), qint64(54), kPushTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.waiting(), 0, kPushTimeoutMs);
        QCOMPARE(serverDuplicates(server), qint64(0));
        QTRY_COMPARE_WITH_TIMEOUT(f.note(), QString(), kPushTimeoutMs);
        QTRY_COMPARE_WITH_TIMEOUT(f.shownRows(), 54, kPushTimeoutMs);
    }

    // The page set to a server shows the lab's instruments: one pushed from
    // another PC's history (as the tool pushes), one read by this window.
    // "Без сервера" brings back this computer's history alone.
    void showsTheInstrumentsOfTheLab()
    {
        const ServerAddress server = freshDatabase("window_lab");
        ScratchFolder other;
        {
            HistoryFailure failure = HistoryFailure::None;
            auto desk2 = SqlHistoryStore::OpenSqlite(other.path(QStringLiteral("desk2.sqlite")), &failure);
            QVERIFY(desk2);
            const InstrumentSeen seen{7, QStringLiteral("ttyUSB1"), QStringLiteral("M4.21"), QStringLiteral("desk-2")};
            QVERIFY(
                desk2
                    ->merge(seen, ManyRecords(20, QDateTime(QDate(2024, 3, 1), QTime(8, 0), Qt::UTC), 30), std::nullopt)
                    .ok());
            const PushResult pushed = PushToServer(*desk2, server);
            QVERIFY2(pushed.ok(), qPrintable(HistoryFailureSentence(pushed.failure, pushed.failedAt)));
        }
        ServerFixture f;
        const int narrowest = f.form->minimumSizeHint().width();
        f.chooseServer(server);
        QTRY_COMPARE_WITH_TIMEOUT(f.shownRows(), 20, kPushTimeoutMs);
        f.read();
        QTRY_COMPARE_WITH_TIMEOUT(f.shownRows(), 70, kPushTimeoutMs);
        QCOMPARE(f.instruments(), 2);
        // The server's long address, the span of the records and the
        // instruments' names are cut to the room there is: the window
        // stays as narrow as it was.
        QCoreApplication::processEvents();
        QVERIFY2(f.form->minimumSizeHint().width() <= narrowest,
                 qPrintable(QStringLiteral("%1 > %2").arg(f.form->minimumSizeHint().width()).arg(narrowest)));
        QVERIFY(f.control<ElidedLabel>("lblHistoryServer")->fullText().contains(server.host));
        // The instrument filter lists the server's instruments.
        auto *instrument = f.control<QComboBox>("cmbHistoryInstrument");
        const int desk2 = instrument->findText(QStringLiteral("ttyUSB1"), Qt::MatchContains);
        QVERIFY2(desk2 > 0, qPrintable(instrument->itemText(1) + QLatin1Char('/') + instrument->itemText(2)));
        instrument->setCurrentIndex(desk2);
        emit instrument->activated(desk2);
        QTRY_COMPARE_WITH_TIMEOUT(f.shownRows(), 20, kPushTimeoutMs);

        f.chooseServer(std::nullopt);
        QTRY_COMPARE_WITH_TIMEOUT(f.shownRows(), 50, kPushTimeoutMs);
        QCOMPARE(f.instruments(), 1);
        QVERIFY(!f.control<QLabel>("lblHistoryServer")->isVisible());
    }

    // A server that takes the connection and never answers holds a push
    // for the whole connect time-out: the window stays live meanwhile, and
    // closing it waits only briefly.
    void aSilentServerNeitherFreezesNorHoldsTheClose()
    {
        SilentServer silent;
        ServerAddress address;
        address.host = QStringLiteral("127.0.0.1");
        address.port = silent.serverPort();
        address.database = QStringLiteral("milk");
        address.user = QStringLiteral("lab");
        auto f = std::make_unique<ServerFixture>();
        f->chooseServer(address);
        QTRY_VERIFY(silent.connections() > 0);
        // The instrument is read while the push hangs.
        f->showPage("TabLastMeas");
        f->button("btnRead")->click();
        QVERIFY(f->waitIdle());
        QCOMPARE(f->gridLastMeas()->rowCount(), 50);
        QCOMPARE(f->waiting(), -1);

        QElapsedTimer closing;
        closing.start();
        f.reset();
        QVERIFY2(closing.elapsed() < ServerHistoryWorker::kCloseWaitMs + 3000,
                 qPrintable(QString::number(closing.elapsed())));
        // The connection let go, the push left behind ends on its own.
        const int seen = silent.connections();
        silent.release();
        QTRY_VERIFY_WITH_TIMEOUT(silent.connections() > seen, 15000);
        QTest::qWait(1000);
    }

    // The server stopped (SIGSTOP) in the middle of the window's push: the
    // window stays live (an instrument read runs meanwhile), the page says
    // the server does not answer, and what waits is pushed again on the
    // page's timer once the server runs, with nothing lost or doubled. A
    // failed push that left nothing waiting is not said as records not
    // pushed.
    void aStoppedServerIsSaidAndRetried()
    {
        const ServerAddress server = freshDatabase("window_stopped");
        const QString key = ServerHistoryKey(server);
        constexpr int kRecords = 40050;
        ServerFixture f;
        const QString file = f.folder.path(QStringLiteral("history.sqlite"));
        {
            HistoryFailure failure = HistoryFailure::None;
            auto local = SqlHistoryStore::OpenSqlite(file, &failure);
            QVERIFY(local);
            const InstrumentSeen seen{9, QStringLiteral("ttyUSB2"), QStringLiteral("M4.21"), QStringLiteral("desk")};
            QVERIFY(local
                        ->merge(seen, ManyRecords(kRecords, QDateTime(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC), 2),
                                std::nullopt)
                        .ok());
        }
        f.quickServer();
        HistoryFailure failure = HistoryFailure::None;
        auto watcher = SqlHistoryStore::OpenSqlite(file, &failure);
        QVERIFY(watcher);
        f.chooseServer(server);
        QTRY_VERIFY_WITH_TIMEOUT(*watcher->outbox().pendingCount(key) <= kRecords - 1000, 60000);
        QVERIFY(TestServerFreeze(true));
        const auto thaw = qScopeGuard([] { TestServerFreeze(false); });

        f.showPage("TabLastMeas");
        f.button("btnRead")->click();
        QVERIFY(f.waitIdle());
        QCOMPARE(f.gridLastMeas()->rowCount(), 50);
        const QString silent = HistoryFailureDetail(HistoryFailure::NoAnswer, HistoryLocation::Server(server));
        f.showPage("TabHistory");
        QTRY_VERIFY2_WITH_TIMEOUT(f.note().contains(silent), qPrintable(f.statusLog().join('\n')), kPushTimeoutMs);
        QVERIFY2(f.waiting() > 0, qPrintable(f.control<ElidedLabel>("lblHistoryServer")->fullText()));
        QVERIFY(f.statusLog().join('\n').contains(silent));

        // Running again: the timer pushes the rest, nobody clicks.
        QVERIFY(TestServerFreeze(false));
        QTRY_COMPARE_WITH_TIMEOUT(f.waiting(), 0, 60000);
        QTRY_COMPARE_WITH_TIMEOUT(f.note(), QString(), kPushTimeoutMs);
        QCOMPARE(serverRecords(server), qint64(kRecords + 50));
        QCOMPARE(serverDuplicates(server), qint64(0));

        // Stopped with nothing waiting: no "not pushed" beside "ждут отправки 0".
        QVERIFY(TestServerFreeze(true));
        f.button("btnHistoryPushNow")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!f.page().pushing(), kPushTimeoutMs);
        QCOMPARE(f.waiting(), 0);
        QVERIFY2(!f.note().contains(Text(TextId::HistoryServerNotPushed)), qPrintable(f.note()));
    }

    // "Сервер…" as an operator uses it: the check says why the login failed
    // (a password file libpq ignores, with the chmod to run) with the fields
    // staying where they are; the password typed is written into the
    // password file (mode 0600, the file's other lines kept), the check then
    // succeeds, and the server is saved in the settings when the dialog is
    // accepted, before the window closes.
    void theDialogSaysWhyAndWritesThePassword()
    {
        const ServerAddress created = freshDatabase("window_dialog");
        adminQuery(created, {QStringLiteral("DROP ROLE IF EXISTS desk"),
                             QStringLiteral("CREATE ROLE desk LOGIN PASSWORD 'desk secret'"),
                             QStringLiteral("GRANT ALL ON SCHEMA public TO desk")});
        ServerAddress address = created;
        address.user = QStringLiteral("desk");
        ScratchFolder files;
        const QString passwords = files.path(QStringLiteral("pgpass"));
        {
            QFile file(passwords);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("elsewhere:5432:milk:lab:other secret\n");
        }
        QVERIFY(QFile::setPermissions(passwords,
                                      QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::ReadOther));
        qputenv("PGPASSFILE", QFile::encodeName(passwords));
        const auto unset = qScopeGuard([] { qunsetenv("PGPASSFILE"); });
        StoredSettings settings(files.path(QStringLiteral("tamers2.conf")));

        ServerFixture f;
        f.quickServer();
        f.page().keepSettingsIn(&settings);
        const QString where = ServerAddressText(address);
        f.inServerDialog([&](HistoryServerDialog *dialog) {
            ServerFixture::typeAddress(dialog, address);
            auto *result = dialog->findChild<QLabel *>(QStringLiteral("lblHistoryServerCheck"));
            auto *host = dialog->findChild<QLineEdit *>(QStringLiteral("editHistoryServerHost"));
            QCoreApplication::processEvents();
            const QRect hostAt = host->geometry();
            dialog->findChild<QPushButton *>(QStringLiteral("btnHistoryServerCheck"))->click();
            const QString ignored =
                HistoryFailureDetail(HistoryFailure::PasswordFileIgnored, HistoryLocation::Server(address));
            QVERIFY(ignored.contains(QStringLiteral("chmod 600 ") + passwords));
            QTRY_COMPARE_WITH_TIMEOUT(result->text(), ignored, kPushTimeoutMs);
            QCoreApplication::processEvents();
            QCOMPARE(host->geometry(), hostAt);

            dialog->findChild<QLineEdit *>(QStringLiteral("editHistoryServerPassword"))
                ->setText(QStringLiteral("desk secret"));
            dialog->findChild<QPushButton *>(QStringLiteral("btnHistoryServerWritePassword"))->click();
            QCOMPARE(result->text(), Text(TextId::HistoryServerPasswordWritten).arg(where, passwords));
            QVERIFY(dialog->findChild<QLineEdit *>(QStringLiteral("editHistoryServerPassword"))->text().isEmpty());
            dialog->findChild<QPushButton *>(QStringLiteral("btnHistoryServerCheck"))->click();
            QTRY_COMPARE_WITH_TIMEOUT(result->text(), Text(TextId::HistoryServerCheckOk).arg(where), kPushTimeoutMs);
            QCOMPARE(host->geometry(), hostAt);
            dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click();
        });
        QVERIFY(!QTest::currentTestFailed());
        QCOMPARE(QFile::permissions(passwords) & ~(QFile::ReadUser | QFile::WriteUser),
                 QFile::ReadOwner | QFile::WriteOwner);
        QFile file(passwords);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        QVERIFY2(text.startsWith("elsewhere:5432:milk:lab:other secret\n") && text.count('\n') == 2, text.constData());
        QCOMPARE(StoredSettings(files.path(QStringLiteral("tamers2.conf"))).historyServer(), address);
        QTRY_COMPARE_WITH_TIMEOUT(f.waiting(), 0, kPushTimeoutMs);
    }

private:
    ServerAddress freshDatabase(const char *name)
    {
        adminQuery(*m_cluster, {QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(QLatin1String(name)),
                                QStringLiteral("CREATE DATABASE %1").arg(QLatin1String(name))});
        ServerAddress address = *m_cluster;
        address.database = QLatin1String(name);
        return address;
    }

    std::optional<ServerAddress> m_cluster;
};

QTEST_MAIN(TstHistoryServer)
#include "tst_history_server.moc"
