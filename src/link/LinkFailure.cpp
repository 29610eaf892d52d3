// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LinkFailure.h"

namespace tamers2 {

// Turns failure kinds into fixed English names, port-open faults into failure kinds, and sorts the
// kinds into groups that callers can test. The functions keep no state, and the names are string
// literals, so the caller never frees them.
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
    }
    // Reached only by a value outside the enumerators, as each of them returns above.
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
    case PortOpenFault::Other:
        break;
    }
    // Faults without a case of their own, such as the network port's ConnectionRefused, end here
    // together with Other.
    return LinkFailure::PortNotOpened;
}

bool IsPortOpenFailure(LinkFailure failure)
{
    return failure == LinkFailure::PortMissing || failure == LinkFailure::PortBusy || failure == LinkFailure::PortDenied
           || failure == LinkFailure::PortNotOpened;
}

bool QueryFailureAnnounced(LinkFailure failure)
{
    // WrongDevice and BadReply, for instance, give false, so a caller has to report those itself.
    return IsPortOpenFailure(failure) || failure == LinkFailure::NoAnswer;
}

} // namespace tamers2
