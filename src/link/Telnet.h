// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>
#include <optional>
#include <vector>

// The Telnet byte layer of an RFC 2217 port, apart from any socket: escaping
// what is sent, splitting what is received into data and commands, answering
// option negotiation, and the com port option's requests and answers.
namespace tamers2::telnet {

constexpr quint8 kIac = 255;
constexpr quint8 kDont = 254;
constexpr quint8 kDo = 253;
constexpr quint8 kWont = 252;
constexpr quint8 kWill = 251;
constexpr quint8 kSb = 250;
constexpr quint8 kSe = 240;

constexpr quint8 kOptionBinary = 0;
constexpr quint8 kOptionEcho = 1;
constexpr quint8 kOptionSuppressGoAhead = 3;
constexpr quint8 kOptionComPort = 44;

// Com port option commands sent by the client; the server answers each with
// the same code plus 100.
constexpr quint8 kSetBaudRate = 1;
constexpr quint8 kSetDataSize = 2;
constexpr quint8 kSetParity = 3;
constexpr quint8 kSetStopSize = 4;
constexpr quint8 kSetControl = 5;
constexpr quint8 kPurgeData = 12;
constexpr quint8 kServerAnswer = 100;

constexpr quint8 kParityOdd = 2;
constexpr quint8 kOneStopBit = 1;
constexpr quint8 kNoFlowControl = 1;
constexpr quint8 kPurgeBoth = 3;

// Data bytes as they go on the wire: every 0xFF doubled.
QByteArray EscapeData(const quint8 *data, qint64 count);

// IAC verb option.
QByteArray OptionCommand(quint8 verb, quint8 option);

// IAC SB COM-PORT-OPTION command value IAC SE, with 0xFF in the value doubled.
QByteArray ComPortCommand(quint8 command, const QByteArray &value);

// A Telnet command found in the received stream.
struct Command
{
    quint8 verb = 0;    // kWill, kWont, kDo, kDont, kSb; or another command byte (no option)
    quint8 option = 0;  // the option of a negotiation or of a subnegotiation
    QByteArray payload; // of a subnegotiation, after the option, with 0xFF undoubled
    int dataBefore = 0; // how many data bytes *data held when the command ended (see Decoder)
    bool operator==(const Command &other) const
    {
        return verb == other.verb && option == other.option && payload == other.payload
               && dataBefore == other.dataBefore;
    }
};

// Splits a received byte stream into data bytes and commands. Keeps its place
// between calls, so a command or a doubled 0xFF split across packets comes
// out whole.
class Decoder
{
public:
    // Appends the data bytes among `bytes` to *data and the complete commands to *commands.
    void feed(const char *bytes, qint64 count, QByteArray *data, std::vector<Command> *commands);

private:
    enum class State { Data, Iac, Option, Sub, SubIac };
    State state_ = State::Data;
    quint8 verb_ = 0;
    QByteArray sub_;
};

// The options the program wants: binary both ways, and the com port option
// from the client's side. Every other option is refused.
class Negotiation
{
public:
    // What the client sends on connecting: WILL BINARY, DO BINARY, WILL COM-PORT-OPTION.
    QByteArray start();
    // The reply to a negotiation command of the server; empty when none is due
    // (an answer to our own request, or a refusal already given).
    QByteArray answer(const Command &command);
    // True once the server has agreed to binary both ways and to the com port option.
    bool agreed() const;
    // True once the server has refused binary either way or the com port option.
    bool refused() const;

private:
    enum class Side { Off, Asked, On, Refused };
    Side &side(quint8 verb, quint8 option);
    Side binaryLocal_ = Side::Off;          // we send binary
    Side binaryRemote_ = Side::Off;         // the server sends binary
    Side comPort_ = Side::Off;              // we speak the com port option
    std::array<bool, 256> refusedLocal_{};  // options we said WONT to
    std::array<bool, 256> refusedRemote_{}; // options we said DONT to
};

// The line settings the program asks of the server: 9600 bit/s, 8 data bits,
// odd parity, 1 stop bit, no flow control.
QByteArray LineSettingsRequest();

// Follows the server's answers to LineSettingsRequest().
class LineSettingsCheck
{
public:
    // Takes a subnegotiation of the com port option; others are ignored, as
    // are answers to commands not asked.
    void take(const Command &command);
    // True once all five settings have been answered as asked.
    bool complete() const;
    // What the server answered otherwise than asked, in English, such as
    // "parity 1 instead of 2"; empty while nothing differs.
    QString mismatch() const;

private:
    std::array<bool, 5> answered_{};
    QString mismatch_;
};

// True when the command is the server's answer to a purge.
bool IsPurgeAnswer(const Command &command);

// A command in a few words for the trace, such as "DO BINARY" or "SB COM-PORT-OPTION 101 00 00 25 80".
QString Describe(const Command &command);

} // namespace tamers2::telnet
