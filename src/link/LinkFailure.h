// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "link/SerialPort.h"

namespace tamers2 {

// What went wrong in the last failed query or transfer of the link.
enum class LinkFailure {
    None,              // the last operation succeeded
    PortMissing,       // the port could not be opened: there is no such port
    PortBusy,          // the port could not be opened: another opener holds it
    PortDenied,        // the port could not be opened: this user may not use it
    PortNotOpened,     // the port could not be opened for another reason
    LineBroken,        // the port failed while open
    NoAnswer,          // the instrument answered nothing, or too little
    WrongDevice,       // a reply echoed another instrument number (see the echoed number)
    BadReply,          // a reply of this instrument held no version or no valid clock
    WrongWriteEcho,    // a write reply differed from the data sent
    VerifyMismatch,    // a written range read back holds other bytes (see the mismatch)
    Stopped,           // the operator stopped the transfer
    TransferRunning,   // a query was refused while a transfer ran
    HostNotFound,      // network port: its host is not known
    ConnectionRefused, // network port: the server refused the connection
    ServerSilent,      // network port: the server did not answer in time
    ServerClosed,      // network port: the server closed the connection during the exchange
    SettingsRefused,   // network port: the server refused the line settings
};

// The failure of a port that could not be opened.
LinkFailure OpenFailure(PortOpenFault fault);

// The failure of a port that failed while open.
LinkFailure LineFailure(PortLineFault fault);

// True for the kinds of a port that could not be opened.
bool IsPortOpenFailure(LinkFailure failure);

// True when a stand-alone query that failed so has been announced by an event
// of TEEP: OnErrorOpenPort for a port that did not open, OnNoAnswerDevice for
// a reply too short. Other failures of a query fire no event.
bool QueryFailureAnnounced(LinkFailure failure);

// The failure in a few English words, for traces and messages.
const char *LinkFailureName(LinkFailure failure);
// The kind LinkFailureName gives this name; None for any other text.
LinkFailure LinkFailureNamed(const QString &name);

} // namespace tamers2
