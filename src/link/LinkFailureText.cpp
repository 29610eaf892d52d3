// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/LinkFailureText.h"

#include "texts/Texts.h"

namespace tamers2 {

namespace {

// Builds the operator's text and the command line's sentence for a failed link operation. Both
// functions take the same failure kind and place, turn the numbers into strings and fill the
// placeholders of a template chosen by kind. A new failure kind needs a decision in both switches,
// and an empty result means there is nothing to add.
QString HexByte(quint8 value)
{
    // The prefix is joined after the upper-casing, so its x stays small; 10 gives "A", padded to
    // "0A", and so "0x0A".
    return QStringLiteral("0x") + QString::number(value, 16).toUpper().rightJustified(2, QLatin1Char('0'));
}

} // namespace

QString FailureDetail(LinkFailure failure, const FailurePlace &place)
{
    const QString port = place.port;
    const QString device = QString::number(place.device);
    switch (failure) {
    case LinkFailure::PortMissing:
        return Text(TextId::PortMissingDetail).arg(port);
    case LinkFailure::PortBusy:
        return Text(TextId::PortBusyDetail).arg(port);
    case LinkFailure::PortDenied:
        // Reported only where a device file tells so, which is where the group helps.
        return Text(TextId::PortDeniedDetail).arg(port) + QLatin1Char('\n') + Text(TextId::PortPermissionHint);
    case LinkFailure::PortNotOpened:
        return Text(TextId::PortNotOpenedDetail).arg(port);
    case LinkFailure::NoAnswer:
        // The arguments go in with one arg() call, which replaces the placeholders together; a
        // percent sign in a port name is therefore not taken for a placeholder, as it could be
        // with chained calls.
        return Text(TextId::NoAnswerDetail).arg(device, port);
    case LinkFailure::WrongDevice:
        // The order here is port, echoed number, asked number, while FailureSentence() passes the
        // echoed number first. The placeholders of each template must follow its own call.
        return Text(TextId::WrongDeviceDetail).arg(port, QString::number(place.echoedDevice), device);
    case LinkFailure::LineBroken:
        return Text(TextId::LineBrokenDetail).arg(port, device);
    case LinkFailure::BadReply:
        return Text(TextId::BadReplyDetail).arg(device, port);
    case LinkFailure::WrongWriteEcho:
        return Text(TextId::WrongWriteEchoDetail).arg(device, port);
    case LinkFailure::VerifyMismatch:
        // The template's %1 to %5 are address, instrument, port, found byte and expected byte, in
        // that order.
        return Text(TextId::VerifyMismatchDetail)
            .arg(QString::number(place.mismatch.address), device, port, HexByte(place.mismatch.found),
                 HexByte(place.mismatch.expected));
    case LinkFailure::None:
    // These two kinds give no detail here but do have a sentence in FailureSentence().
    case LinkFailure::Stopped:
    case LinkFailure::TransferRunning:
        break;
    }
    return {};
}

QString FailureSentence(LinkFailure failure, const FailurePlace &place)
{
    const QString port = place.port;
    const QString device = QString::number(place.device);
    switch (failure) {
    case LinkFailure::PortMissing:
        return QStringLiteral("port %1 does not exist").arg(port);
    case LinkFailure::PortBusy:
        return QStringLiteral("port %1 is busy: another program holds it").arg(port);
    case LinkFailure::PortDenied:
        return QStringLiteral("no permission to open port %1; add the user to the dialout group "
                              "(sudo usermod -aG dialout $USER) and log in again")
            .arg(port);
    case LinkFailure::PortNotOpened:
        return QStringLiteral("cannot open port %1").arg(port);
    case LinkFailure::NoAnswer:
        return QStringLiteral("instrument %1 on port %2 does not answer; check the cable, the port and the "
                              "instrument number")
            .arg(device, port);
    case LinkFailure::WrongDevice:
        return QStringLiteral("instrument %1 answered on port %2 instead of instrument %3")
            .arg(QString::number(place.echoedDevice), port, device);
    case LinkFailure::LineBroken:
        return QStringLiteral("the line on port %1 broke during the exchange with instrument %2").arg(port, device);
    case LinkFailure::BadReply:
        return QStringLiteral("instrument %1 on port %2 gave no valid value").arg(device, port);
    case LinkFailure::WrongWriteEcho:
        return QStringLiteral("instrument %1 on port %2 confirmed other bytes than were written").arg(device, port);
    case LinkFailure::VerifyMismatch:
        // With instrument 7 on COM3, address 300, found 10 and expected 255, this reads
        // "instrument 7 on port COM3 holds 0x0A at address 300 where 0xFF was written".
        return QStringLiteral("verification failed: instrument %1 on port %2 holds %3 at address %4 where %5 was "
                              "written")
            .arg(device, port, HexByte(place.mismatch.found), QString::number(place.mismatch.address),
                 HexByte(place.mismatch.expected));
    case LinkFailure::Stopped:
        return QStringLiteral("stopped by the user");
    case LinkFailure::TransferRunning:
        return QStringLiteral("a transfer is running");
    case LinkFailure::None:
        break;
    }
    return {};
}

} // namespace tamers2
