// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "history/ServerAddress.h"

namespace tamers2 {

// What answers at a server address, asked without logging in. libpq tells
// why a connection failed only in words of the user's language; this tells a
// server that is not there from one that refused the login.
enum class ServerReach {
    Answers, // something accepts connections there
    Silent,  // nothing does (down, restarting, no such host, no socket file)
    NoTls,   // a server answers but offers no TLS (asked only when the address requires TLS)
};

// Connects to the address's socket file or TCP port and closes again; over
// TCP with a TLS mode from require on, asks whether the server offers TLS.
ServerReach ProbeServer(const ServerAddress &address, int timeoutMs);

} // namespace tamers2
