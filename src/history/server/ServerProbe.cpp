// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/server/ServerProbe.h"

#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QtNetwork/qtnetworkglobal.h>
#if QT_CONFIG(ssl)
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#else
#include <QTcpSocket>
#endif

#include "history/server/PasswordFile.h"

#include <algorithm>

namespace tamers2 {

namespace {

// Where libpq looks for the socket when no host is given (Debian's build).
const QString kDefaultSocketFolder = QStringLiteral("/var/run/postgresql");

// The protocol's SSLRequest: its length, then the code 1234 5679; the server
// answers 'S' or 'N' in one byte.
const char kSslRequest[8] = {0, 0, 0, 8, 0x04, char(0xD2), 0x16, 0x2F};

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

// Whether libpq checks the server's certificate against the CA file:
// require does as verify-ca once that file is there.
bool verifiesCertificate(ServerTls tls)
{
    return tls == ServerTls::VerifyCa || tls == ServerTls::VerifyFull
           || (tls == ServerTls::Require && QFile::exists(RootCertificatePath()));
}

// The server's reply to the SSLRequest, 0 when none came in time.
template <typename Socket> char askTls(Socket &socket, int timeoutMs)
{
    socket.write(kSslRequest, sizeof kSslRequest);
    socket.waitForBytesWritten(timeoutMs);
    char reply = 0;
    if (!socket.waitForReadyRead(timeoutMs) || !socket.getChar(&reply))
        return 0;
    return reply;
}

#if QT_CONFIG(ssl)
using ProbeSocket = QSslSocket;

ServerReach verifyCertificate(QSslSocket &socket, const ServerAddress &address, int timeoutMs)
{
    if (!QFile::exists(RootCertificatePath()))
        return ServerReach::RootCertificateMissing;
    if (!QSslSocket::supportsSsl())
        return ServerReach::Answers; // no TLS here to tell more with
    QSslConfiguration config = socket.sslConfiguration();
    config.setCaCertificates(QSslCertificate::fromPath(RootCertificatePath()));
    config.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(config);
    socket.setPeerVerifyName(address.host);
    QList<QSslError> errors;
    QObject::connect(&socket, &QSslSocket::sslErrors, &socket,
                     [&errors](const QList<QSslError> &found) { errors = found; });
    socket.startClientEncryption();
    socket.waitForEncrypted(timeoutMs);
    socket.abort();
    const bool otherHost = std::any_of(errors.cbegin(), errors.cend(),
                                       [](const QSslError &e) { return e.error() == QSslError::HostNameMismatch; });
    const bool untrusted = std::any_of(errors.cbegin(), errors.cend(),
                                       [](const QSslError &e) { return e.error() != QSslError::HostNameMismatch; });
    if (untrusted)
        return ServerReach::CertificateUntrusted;
    if (otherHost && address.tls == ServerTls::VerifyFull)
        return ServerReach::CertificateNotForHost;
    return ServerReach::Answers;
}
#else
using ProbeSocket = QTcpSocket;

// A build without TLS in Qt Network tells only what needs no handshake.
ServerReach verifyCertificate(QTcpSocket &socket, const ServerAddress &, int)
{
    socket.abort();
    return QFile::exists(RootCertificatePath()) ? ServerReach::Answers : ServerReach::RootCertificateMissing;
}
#endif

} // namespace

ServerReach ProbeServer(const ServerAddress &address, int timeoutMs)
{
    if (address.onSocket()) {
        // No TLS on a socket file: libpq never asks for it there.
        const QString folder = address.host.isEmpty() ? kDefaultSocketFolder : address.host;
        QLocalSocket socket;
        socket.connectToServer(QDir(folder).filePath(QStringLiteral(".s.PGSQL.%1").arg(address.port)));
        if (!socket.waitForConnected(timeoutMs))
            return ServerReach::Absent;
        const char reply = askTls(socket, timeoutMs);
        socket.abort();
        return reply ? ServerReach::Answers : ServerReach::Silent;
    }
    ProbeSocket socket;
    socket.connectToHost(address.host, quint16(address.port));
    if (!socket.waitForConnected(timeoutMs))
        return ServerReach::Absent;
    const char reply = askTls(socket, timeoutMs);
    if (!reply) {
        socket.abort();
        return ServerReach::Silent;
    }
    if (reply != 'S') {
        socket.abort();
        return requiresTls(address.tls) ? ServerReach::NoTls : ServerReach::Answers;
    }
    if (!verifiesCertificate(address.tls)) {
        socket.abort();
        return ServerReach::Answers;
    }
    return verifyCertificate(socket, address, timeoutMs);
}

} // namespace tamers2
