// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/core/ServerAddress.h"

namespace tamers2 {

// What answers at a server address, asked without logging in. libpq tells
// why a connection failed only in words of the user's language; this tells
// apart, by the server's own replies and the files libpq would read, why a
// connection that libpq could not make failed.
enum class ServerReach {
    Answers,                // a server answers there: the login itself failed
    Absent,                 // nothing takes the connection (down, restarting, no such host, no socket file)
    Silent,                 // something takes it and never answers (a server stopped or hung)
    NoTls,                  // a server answers but offers no TLS (asked only when the address requires TLS)
    CertificateNotForHost,  // verify-full: the server's certificate names another host
    RootCertificateMissing, // the certificate is to be verified and the CA certificate file is missing
    CertificateUntrusted,   // the CA certificate file does not vouch for the server's certificate
};

// Connects to the address's socket file or TCP port and asks, as libpq does
// first, whether the server takes TLS (the protocol's SSLRequest), each step
// waiting up to timeoutMs. Where the address has certificates verified
// (verify-ca, verify-full, or require with a CA certificate file present,
// as libpq does), it shakes hands over TLS against that file and the host's
// name; it never sends a login.
ServerReach ProbeServer(const ServerAddress &address, int timeoutMs);

} // namespace tamers2
