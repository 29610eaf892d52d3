// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/core/HistoryFailure.h"
#include "history/core/HistoryLocation.h"

namespace tamers2 {

// Beside the server's address because a location is worded by whether it
// names a server (IsServerAddressText); the failure itself is a value of the
// history's core.

// What happened and what to do, naming the file or the server address (a
// postgresql:// location is worded as a server; the certificate and password
// kinds also name the CA certificate file or the password file libpq reads on
// this system): in Russian for the window, and in English for the tool. Empty
// for None.
QString HistoryFailureDetail(HistoryFailure failure, const HistoryLocation &location);
QString HistoryFailureSentence(HistoryFailure failure, const HistoryLocation &location);

} // namespace tamers2
