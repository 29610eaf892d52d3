// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "history/core/HistoryLocation.h"

namespace tamers2 {

// What went wrong with the measurement history. The instrument's read is
// never undone by one of these: it only means its records were not kept.
enum class HistoryFailure {
    None,
    DriverMissing, // the database driver is not installed
    CannotCreate,  // the file could not be opened or made (no such folder, folder not writable)
    Damaged,       // the file is no database or a damaged one; it is left as it is
    Locked,        // another program held the file for longer than the busy time-out
    DiskFull,      // the disk (or a size limit) left no room for the change
    ReadOnly,      // the file, or its folder, may only be read
    TooNew,        // the file was written by a newer program (a schema version above ours)
    NotHistory,    // the file is a database of another program; it is left as it is
    Failed,        // any other error of the database
    // A history server (PostgreSQL):
    Unreachable,    // nothing answers at the address, or the connection was lost (server down or restarting)
    LoginRefused,   // the server answered but refused the login: user, password, database or certificate
    NotPermitted,   // the login lacks a right the call needs (on the tables, or to create them)
    TlsUnavailable, // the address asks for TLS and the server offers none
    NoAnswer, // the server took the connection but did not answer within its time-out, or the push ran past its bound
    CertificateNotForHost,  // the server's certificate names another host than the address (verify-full)
    RootCertificateMissing, // the certificate is to be verified and there is no CA certificate file (root.crt)
    CertificateUntrusted,   // the CA certificate file does not vouch for the server's certificate
    PasswordFileIgnored,    // libpq ignores the password file: others may read it (its mode must be 0600)
};

// The failure in a few English words, for traces.
const char *HistoryFailureName(HistoryFailure failure);

} // namespace tamers2
