// SPDX-License-Identifier: GPL-3.0-or-later
#include "link/Telnet.h"

#include <QStringList>

#include <algorithm>

namespace tamers2::telnet {

namespace {

// A subnegotiation longer than any the com port option has is cut here, so a
// server cannot make the port hold an endless one.
constexpr int kMaxSubnegotiation = 64;

// Speaks the telnet side of a serial line reached over the network, using the com port option to
// set up the remote port. Outgoing data is escaped and commands are framed as byte strings for the
// caller to send. Incoming bytes go through the decoder, which separates line data from commands.
// Those commands then feed the option negotiation, which yields the answer to send back, and the
// check that the server confirmed each line setting. The settings requested and the settings
// checked come from one shared table, so the two cannot drift apart.
struct Setting
{
    quint8 command;
    const char *name;
    QByteArray value;
};

// The order here is the order in which the settings are requested, and a row's index is also its
// place in answered_, so a new row needs a place there too.
const std::array<Setting, 5> &Settings()
{
    static const std::array<Setting, 5> settings{{
        {kSetBaudRate, "speed", QByteArray::fromHex("00002580")}, // 9600, most significant byte first
        {kSetDataSize, "data bits", QByteArray(1, char(8))},
        {kSetParity, "parity", QByteArray(1, char(kParityOdd))},
        {kSetStopSize, "stop bits", QByteArray(1, char(kOneStopBit))},
        {kSetControl, "flow control", QByteArray(1, char(kNoFlowControl))},
    }};
    return settings;
}

QString SettingValue(const QByteArray &value)
{
    // Four bytes are read as one number, most significant first: 00 00 25 80 gives 0x2580, shown
    // as 9600. One byte is shown in decimal and other lengths as hex.
    if (value.size() == 4) {
        const auto *b = reinterpret_cast<const uchar *>(value.constData());
        return QString::number((quint32(b[0]) << 24) | (quint32(b[1]) << 16) | (quint32(b[2]) << 8) | b[3]);
    }
    if (value.size() == 1)
        return QString::number(quint8(value[0]));
    return value.isEmpty() ? QStringLiteral("nothing") : QString::fromLatin1(value.toHex(' '));
}

QString OptionName(quint8 option)
{
    switch (option) {
    case kOptionBinary:
        return QStringLiteral("BINARY");
    case kOptionEcho:
        return QStringLiteral("ECHO");
    case kOptionSuppressGoAhead:
        return QStringLiteral("SUPPRESS-GO-AHEAD");
    case kOptionComPort:
        return QStringLiteral("COM-PORT-OPTION");
    default:
        return QString::number(option);
    }
}

} // namespace

// Doubles each IAC byte so that the receiver takes it as data and not as the start of a command:
// 01 FF 02 goes out as 01 FF FF 02.
QByteArray EscapeData(const quint8 *data, qint64 count)
{
    QByteArray out;
    out.reserve(int(count) + 2);
    for (qint64 i = 0; i < count; ++i) {
        out.append(char(data[i]));
        if (data[i] == kIac)
            out.append(char(kIac));
    }
    return out;
}

QByteArray OptionCommand(quint8 verb, quint8 option)
{
    const char bytes[] = {char(kIac), char(verb), char(option)};
    return QByteArray(bytes, 3);
}

// Only the value is escaped, since an IAC byte inside it would otherwise end the subnegotiation
// early. The framing IAC bytes must stay single.
QByteArray ComPortCommand(quint8 command, const QByteArray &value)
{
    QByteArray out;
    out.append(char(kIac)).append(char(kSb)).append(char(kOptionComPort)).append(char(command));
    out.append(EscapeData(reinterpret_cast<const quint8 *>(value.constData()), value.size()));
    out.append(char(kIac)).append(char(kSe));
    return out;
}

// State is kept between calls, so a command split over two reads is still recognised. Data and
// commands are appended to what the caller passes in, and each command records the size of data at
// that moment, which gives its place in the stream.
void Decoder::feed(const char *bytes, qint64 count, QByteArray *data, std::vector<Command> *commands)
{
    for (qint64 i = 0; i < count; ++i) {
        const quint8 byte = quint8(bytes[i]);
        switch (state_) {
        case State::Data:
            if (byte == kIac)
                state_ = State::Iac;
            else
                data->append(char(byte));
            break;
        case State::Iac:
            if (byte == kIac) {
                data->append(char(kIac));
                state_ = State::Data;
            } else if (byte == kWill || byte == kWont || byte == kDo || byte == kDont) {
                // The option byte may come only with the next call, so the verb is kept in a
                // member.
                verb_ = byte;
                state_ = State::Option;
            } else if (byte == kSb) {
                sub_.clear();
                state_ = State::Sub;
            } else {
                // NOP, GA, a stray SE and the like carry nothing for the line.
                commands->push_back({byte, 0, {}, int(data->size())});
                state_ = State::Data;
            }
            break;
        case State::Option:
            commands->push_back({verb_, byte, {}, int(data->size())});
            state_ = State::Data;
            break;
        case State::Sub:
            // Bytes beyond the limit are dropped, but the state stays in Sub so that the end
            // marker is still found and the excess does not spill into the data.
            if (byte == kIac)
                state_ = State::SubIac;
            else if (sub_.size() < kMaxSubnegotiation)
                sub_.append(char(byte));
            break;
        case State::SubIac:
            if (byte == kIac) {
                if (sub_.size() < kMaxSubnegotiation)
                    sub_.append(char(kIac));
                state_ = State::Sub;
                break;
            }
            // The first byte collected is the option and the rest the payload; an empty
            // subnegotiation is reported with option 0.
            commands->push_back({kSb, sub_.isEmpty() ? quint8(0) : quint8(sub_[0]), sub_.mid(1), int(data->size())});
            state_ = State::Data;
            if (byte != kSe) {
                // A command inside an unfinished subnegotiation ends it; the
                // command itself counts as such.
                state_ = State::Iac;
                // Steps back so that the loop sees this byte again in state Iac. In IAC SB x IAC
                // DO y, the cut-off subnegotiation is reported first and then DO y as a command of
                // its own.
                --i;
            }
            break;
        }
    }
}

// Binary is asked for in each direction separately, as telnet options are one-way. All three count
// as Asked, so the server's agreement is later taken as the reply and not answered again.
QByteArray Negotiation::start()
{
    binaryLocal_ = binaryRemote_ = comPort_ = Side::Asked;
    return OptionCommand(kWill, kOptionBinary) + OptionCommand(kDo, kOptionBinary)
           + OptionCommand(kWill, kOptionComPort);
}

QByteArray Negotiation::answer(const Command &command)
{
    const bool enable = command.verb == kDo || command.verb == kWill;
    // DO and DONT concern what this side does, WILL and WONT what the server does.
    const bool local = command.verb == kDo || command.verb == kDont;
    if (command.verb != kDo && command.verb != kDont && command.verb != kWill && command.verb != kWont)
        return {};
    Side *wanted = nullptr;
    if (command.option == kOptionBinary)
        wanted = local ? &binaryLocal_ : &binaryRemote_;
    else if (command.option == kOptionComPort && local)
        wanted = &comPort_;
    // Left here are options this side does not use, and the com port option when the server offers
    // to perform it itself.
    if (!wanted) {
        // Refused once per option and side; the server must not ask again.
        bool &refused = (local ? refusedLocal_ : refusedRemote_)[command.option];
        // WONT and DONT ask for nothing that is not already so, hence no answer.
        if (!enable || refused)
            return {};
        refused = true;
        return OptionCommand(local ? kWont : kDont, command.option);
    }
    const Side before = *wanted;
    if (enable) {
        *wanted = Side::On;
        // Answering an agreement to our own request, or a repeat of a state already on, could make
        // both ends acknowledge each other without end.
        if (before == Side::Asked || before == Side::On)
            return {};
        return OptionCommand(local ? kWill : kDo, command.option);
    }
    *wanted = Side::Refused;
    // Only a change from On is confirmed; a refusal of our request is itself the reply.
    return before == Side::On ? OptionCommand(local ? kWont : kDont, command.option) : QByteArray();
}

bool Negotiation::agreed() const
{
    return binaryLocal_ == Side::On && binaryRemote_ == Side::On && comPort_ == Side::On;
}

// Not the opposite of agreed(): while a request is still unanswered and none is refused, both are
// false.
bool Negotiation::refused() const
{
    return binaryLocal_ == Side::Refused || binaryRemote_ == Side::Refused || comPort_ == Side::Refused;
}

QByteArray LineSettingsRequest()
{
    QByteArray out;
    for (const Setting &setting : Settings())
        out += ComPortCommand(setting.command, setting.value);
    return out;
}

void LineSettingsCheck::take(const Command &command)
{
    if (command.verb != kSb || command.option != kOptionComPort || command.payload.isEmpty())
        return;
    const quint8 code = quint8(command.payload[0]);
    for (std::size_t i = 0; i < Settings().size(); ++i) {
        const Setting &setting = Settings()[i];
        // The server answers with the command's code raised by kServerAnswer, so a code without
        // that offset matches no row.
        if (code != setting.command + kServerAnswer)
            continue;
        answered_[i] = true;
        const QByteArray value = command.payload.mid(1);
        // The first difference is kept, even if a later answer for the same setting is right. A
        // server that chose 19200 gives "speed 19200 instead of 9600".
        if (value != setting.value && mismatch_.isEmpty())
            mismatch_ = QStringLiteral("%1 %2 instead of %3")
                            .arg(QLatin1String(setting.name), SettingValue(value), SettingValue(setting.value));
    }
}

bool LineSettingsCheck::complete() const
{
    // Each setting must have been answered; silence on one keeps this false without giving a
    // mismatch.
    return mismatch_.isEmpty() && std::all_of(answered_.cbegin(), answered_.cend(), [](bool a) { return a; });
}

QString LineSettingsCheck::mismatch() const { return mismatch_; }

// Looks at the answer's code alone; which buffers were purged is not compared.
bool IsPurgeAnswer(const Command &command)
{
    return command.verb == kSb && command.option == kOptionComPort && !command.payload.isEmpty()
           && quint8(command.payload[0]) == kPurgeData + kServerAnswer;
}

QString Describe(const Command &command)
{
    switch (command.verb) {
    case kWill:
        return QStringLiteral("WILL ") + OptionName(command.option);
    case kWont:
        return QStringLiteral("WONT ") + OptionName(command.option);
    case kDo:
        return QStringLiteral("DO ") + OptionName(command.option);
    case kDont:
        return QStringLiteral("DONT ") + OptionName(command.option);
    case kSb:
        // The payload is shown in hex; trimming removes the blank left behind when it is empty.
        return QStringLiteral("SB %1 %2")
            .arg(OptionName(command.option), QString::fromLatin1(command.payload.toHex(' ')))
            .trimmed();
    default:
        return QStringLiteral("IAC %1").arg(command.verb);
    }
}

} // namespace tamers2::telnet
