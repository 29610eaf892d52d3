// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LinkFailure.h"

namespace tamers2 {

// Translates port faults into the link's failure kinds, sorts those kinds and gives each a fixed
// English name. The code keeps no state: a fault goes through OpenFailure or LineFailure, and the
// kind that comes out is what the two predicates and the naming function take. The names also
// serve as lookup keys, since LinkFailureNamed compares its text with them one by one, so two
// kinds must not share a name.
const char *LinkFailureName(LinkFailure failure)
{
    switch (failure) {
    case LinkFailure::None:
        return "none";
    case LinkFailure::PortMissing:
        return "port missing";
    case LinkFailure::PortBusy:
        return "port busy (held by another opener)";
    case LinkFailure::PortDenied:
        return "port refused (no permission)";
    case LinkFailure::PortNotOpened:
        return "port not opened";
    case LinkFailure::LineBroken:
        return "line broken";
    case LinkFailure::NoAnswer:
        return "no answer";
    case LinkFailure::WrongDevice:
        return "reply from another instrument number";
    case LinkFailure::BadReply:
        return "reply without a valid value";
    case LinkFailure::WrongWriteEcho:
        return "wrong write echo";
    case LinkFailure::VerifyMismatch:
        return "written bytes read back differently";
    case LinkFailure::Stopped:
        return "stopped by the operator";
    case LinkFailure::TransferRunning:
        return "a transfer is running";
    case LinkFailure::HostNotFound:
        return "host not found";
    case LinkFailure::ConnectionRefused:
        return "connection refused";
    case LinkFailure::ServerSilent:
        return "no answer from the server";
    case LinkFailure::ServerClosed:
        return "the server closed the connection";
    case LinkFailure::SettingsRefused:
        return "the server refused the line settings";
    }
    // Reached only by a value outside the enumerators, such as a bad cast from int.
    return "unknown";
}

LinkFailure OpenFailure(PortOpenFault fault)
{
    switch (fault) {
    case PortOpenFault::Missing:
        return LinkFailure::PortMissing;
    case PortOpenFault::Busy:
        return LinkFailure::PortBusy;
    case PortOpenFault::Denied:
        return LinkFailure::PortDenied;
    case PortOpenFault::HostNotFound:
        return LinkFailure::HostNotFound;
    // A connection closed during opening counts as refused; LinkFailure::ServerClosed is left to
    // LineFailure, for a port that was already open.
    case PortOpenFault::ConnectionRefused:
    case PortOpenFault::ServerClosed:
        return LinkFailure::ConnectionRefused;
    case PortOpenFault::ServerSilent:
        return LinkFailure::ServerSilent;
    case PortOpenFault::SettingsRefused:
        return LinkFailure::SettingsRefused;
    case PortOpenFault::Other:
        break;
    }
    return LinkFailure::PortNotOpened;
}

LinkFailure LineFailure(PortLineFault fault)
{
    switch (fault) {
    case PortLineFault::ServerClosed:
        return LinkFailure::ServerClosed;
    case PortLineFault::Broken:
        break;
    }
    return LinkFailure::LineBroken;
}

bool IsPortOpenFailure(LinkFailure failure)
{
    // Must list each kind OpenFailure can return, or QueryFailureAnnounced will misjudge a port
    // that did not open.
    return failure == LinkFailure::PortMissing || failure == LinkFailure::PortBusy || failure == LinkFailure::PortDenied
           || failure == LinkFailure::PortNotOpened || failure == LinkFailure::HostNotFound
           || failure == LinkFailure::ConnectionRefused || failure == LinkFailure::ServerSilent
           || failure == LinkFailure::SettingsRefused;
}

bool QueryFailureAnnounced(LinkFailure failure)
{
    return IsPortOpenFailure(failure) || failure == LinkFailure::NoAnswer;
}

LinkFailure LinkFailureNamed(const QString &name)
{
    // Relies on None being the first enumerator, SettingsRefused the last and the values running
    // without gaps. "no answer", for example, matches at 6; a kind added after SettingsRefused
    // would not be found.
    for (int kind = int(LinkFailure::None); kind <= int(LinkFailure::SettingsRefused); ++kind) {
        if (name == QLatin1String(LinkFailureName(LinkFailure(kind))))
            return LinkFailure(kind);
    }
    // The name "none" and an unknown text give the same result, so a caller cannot tell them
    // apart.
    return LinkFailure::None;
}

} // namespace tamers2
