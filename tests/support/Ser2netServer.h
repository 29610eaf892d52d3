// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDeadlineTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// A port of 127.0.0.1 that nothing listens on just now.
inline quint16 FreePort()
{
    QTcpServer probe;
    // Port 0 makes the system pick an unused port, and serverPort() tells which. The probe closes
    // as the function returns, which leaves the port for ser2net to bind.
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// Debian puts ser2net into /usr/sbin, which a user's PATH may lack.
inline QString Ser2netProgram()
{
    // The normal PATH search goes first; the fixed folders are tried when it finds nothing. If
    // both fail the result is empty, which start() turns into its error.
    const QString found = QStandardPaths::findExecutable(QStringLiteral("ser2net"));
    return found.isEmpty() ? QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                                            {QStringLiteral("/usr/sbin"), QStringLiteral("/sbin")})
                           : found;
}

// ser2net with a raw TCP and an RFC 2217 accepter in front of one device, as
// README configures it, on free ports of 127.0.0.1. Stopped when destroyed.
class Ser2netServer
{
public:
    ~Ser2netServer() { stop(); }

    bool start(const QString &device, const QString &folder, QString *error)
    {
        const QString program = Ser2netProgram();
        if (program.isEmpty()) {
            *error = QStringLiteral("ser2net is not installed (scripts/install-deps installs it)");
            return false;
        }
        m_raw = FreePort();
        m_telnet = FreePort();
        const QString config = folder + QStringLiteral("/ser2net.yaml");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly)) {
            *error = file.errorString();
            return false;
        }
        // 9600o81 is 9600 baud, odd parity, 8 data bits, 1 stop bit; "local" has ser2net ignore
        // the modem control lines.
        const QString connector = QStringLiteral("serialdev,%1,9600o81,local").arg(device);
        // The marker's number, not its place in the text, decides what each arg() fills: %1 the
        // telnet port, %2 the raw port, then %3 the connector in both entries. The connector goes
        // in last, so a % in the device path is not taken for a marker.
        file.write(QStringLiteral("connection: &tamers2-rfc2217\n"
                                  "  accepter: telnet(rfc2217),tcp,127.0.0.1,%1\n"
                                  "  connector: %3\n"
                                  "  options:\n"
                                  "    chardelay: false\n"
                                  "connection: &tamers2-raw\n"
                                  "  accepter: tcp,127.0.0.1,%2\n"
                                  "  connector: %3\n"
                                  "  options:\n"
                                  "    chardelay: false\n")
                       .arg(m_telnet)
                       .arg(m_raw)
                       .arg(connector)
                       .toUtf8());
        // Closing flushes the buffered text, so ser2net finds the whole configuration when it
        // starts.
        file.close();
        // -n: stay in the foreground; -u: no UUCP lock files for the pseudo-terminal.
        m_process.setProcessChannelMode(QProcess::MergedChannels);
        m_process.start(program, {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-c"), config,
                                  QStringLiteral("-P"), folder + QStringLiteral("/ser2net.pid")});
        if (!m_process.waitForStarted(5000)) {
            *error = m_process.errorString();
            return false;
        }
        // Listening once a connection is taken on both ports.
        QDeadlineTimer deadline(10000);
        // Both ports share the one deadline: 10 seconds in all, not for each.
        for (quint16 port : {m_raw, m_telnet}) {
            for (;;) {
                QTcpSocket probe;
                probe.connectToHost(QHostAddress::LocalHost, port);
                if (probe.waitForConnected(200)) {
                    // Drops the probe at once, so that it does not occupy the accepter when the
                    // test makes its own connection.
                    probe.abort();
                    break;
                }
                // A ser2net that has ended, for instance over its configuration, is reported
                // without waiting out the deadline. The merged channels put its error output into
                // the message.
                if (deadline.hasExpired() || m_process.state() != QProcess::Running) {
                    *error =
                        QStringLiteral("ser2net does not listen: %1").arg(QString::fromLocal8Bit(m_process.readAll()));
                    return false;
                }
                QThread::msleep(50);
            }
        }
        return true;
    }
    void stop()
    {
        // Makes a second call harmless: the destructor also runs after stop(), kill() or a start()
        // that launched nothing.
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        // Five seconds to end by itself, then it is killed; the last wait keeps QProcess from
        // being destroyed while its process runs.
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    void kill()
    {
        // Ends ser2net without letting it shut down in order, and returns once it is gone.
        m_process.kill();
        m_process.waitForFinished();
    }
    QString raw() const { return QStringLiteral("tcp://127.0.0.1:%1").arg(m_raw); }
    QString rfc2217() const { return QStringLiteral("rfc2217://127.0.0.1:%1").arg(m_telnet); }

private:
    QProcess m_process;
    // Both ports are 0 until start() chooses them, so raw() and rfc2217() give usable addresses
    // after that.
    quint16 m_raw = 0;
    quint16 m_telnet = 0;
};
