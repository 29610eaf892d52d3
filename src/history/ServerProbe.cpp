// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/ServerProbe.h"

#include <QDir>
#include <QLocalSocket>
#include <QTcpSocket>

namespace tamers2 {

namespace {

// Where libpq looks for the socket when no host is given (Debian's build).
const QString kDefaultSocketFolder = QStringLiteral("/var/run/postgresql");

bool requiresTls(ServerTls tls)
{
    switch (tls) {
    case ServerTls::Disable:
    case ServerTls::Allow:
    case ServerTls::Prefer:
        return false;
    case ServerTls::Require:
    case ServerTls::VerifyCa:
    case ServerTls::VerifyFull:
        return true;
    }
    return false;
}

} // namespace

ServerReach ProbeServer(const ServerAddress &address, int timeoutMs)
{
    if (address.onSocket()) {
        const QString folder = address.host.isEmpty() ? kDefaultSocketFolder : address.host;
        QLocalSocket socket;
        socket.connectToServer(QDir(folder).filePath(QStringLiteral(".s.PGSQL.%1").arg(address.port)));
        const bool answers = socket.waitForConnected(timeoutMs);
        socket.abort();
        return answers ? ServerReach::Answers : ServerReach::Silent;
    }
    QTcpSocket socket;
    socket.connectToHost(address.host, quint16(address.port));
    if (!socket.waitForConnected(timeoutMs))
        return ServerReach::Silent;
    if (!requiresTls(address.tls)) {
        socket.abort();
        return ServerReach::Answers;
    }
    // The protocol's SSLRequest: its length, then the code 1234 5679; the
    // server answers 'S' or 'N' in one byte.
    const char request[8] = {0, 0, 0, 8, 0x04, char(0xD2), 0x16, 0x2F};
    socket.write(request, sizeof request);
    socket.waitForBytesWritten(timeoutMs);
    char reply = 0;
    const bool answered = socket.waitForReadyRead(timeoutMs) && socket.getChar(&reply);
    socket.abort();
    return answered && reply == 'N' ? ServerReach::NoTls : ServerReach::Answers;
}

} // namespace tamers2
