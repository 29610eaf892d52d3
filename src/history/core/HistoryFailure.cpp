// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/HistoryFailure.h"

namespace tamers2 {

// Gives each history failure a fixed English phrase through one switch that names every
// enumerator. The phrases are string literals, so the pointer stays valid for the whole run and
// must not be freed. The switch has no default case, which lets a compiler that warns of unhandled
// enumerators point out a failure added to the enum without a phrase here.
const char *HistoryFailureName(HistoryFailure failure)
{
    switch (failure) {
    case HistoryFailure::None:
        return "none";
    case HistoryFailure::DriverMissing:
        return "database driver missing";
    case HistoryFailure::CannotCreate:
        return "cannot open or create";
    case HistoryFailure::Damaged:
        return "damaged";
    case HistoryFailure::Locked:
        return "locked";
    case HistoryFailure::DiskFull:
        return "disk full";
    case HistoryFailure::ReadOnly:
        return "read-only";
    case HistoryFailure::TooNew:
        return "written by a newer program";
    case HistoryFailure::NotHistory:
        return "not a history of this program";
    case HistoryFailure::Failed:
        return "database error";
    case HistoryFailure::Unreachable:
        return "server unreachable";
    case HistoryFailure::LoginRefused:
        return "login refused";
    case HistoryFailure::NotPermitted:
        return "not permitted";
    case HistoryFailure::TlsUnavailable:
        return "TLS unavailable";
    case HistoryFailure::NoAnswer:
        return "server does not answer";
    case HistoryFailure::CertificateNotForHost:
        return "certificate for another host";
    case HistoryFailure::RootCertificateMissing:
        return "no CA certificate file";
    case HistoryFailure::CertificateUntrusted:
        return "certificate not trusted";
    case HistoryFailure::PasswordFileIgnored:
        return "password file ignored";
    }
    // Only a value outside the enumerators gets here; it shares the words of Failed, so the result
    // is never null.
    return "database error";
}

} // namespace tamers2
