// SPDX-License-Identifier: GPL-3.0-or-later
// What an RFC 2217 server sends, split into packets as the network may
// split it (the input's first byte sets the packet size): the decoder gives
// the same data and commands however the stream is split, holds no more
// than a subnegotiation's room, and the negotiation answers each option at
// most once per side.

#include "link/Telnet.h"

#include "FuzzSupport.h"

#include <vector>

using namespace tamers2;
using namespace tamers2::telnet;

namespace {

struct Decoded
{
    QByteArray data;
    std::vector<Command> commands;
};

Decoded Decode(const char *bytes, qint64 count, qint64 packet)
{
    Decoder decoder;
    Decoded out;
    for (qint64 at = 0; at < count; at += packet)
        decoder.feed(bytes + at, std::min(packet, count - at), &out.data, &out.commands);
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const qint64 packet = 1 + data[0] % 16;
    const auto *bytes = reinterpret_cast<const char *>(data + 1);
    const auto count = qint64(size - 1);

    const Decoded whole = Decode(bytes, count, std::max<qint64>(count, 1));
    const Decoded split = Decode(bytes, count, packet);
    FUZZ_CHECK(split.data == whole.data);
    FUZZ_CHECK(split.commands == whole.commands);
    FUZZ_CHECK(whole.data.size() <= count);

    Negotiation negotiation;
    negotiation.start();
    LineSettingsCheck settings;
    int refusals = 0; // answers about options the program does not want
    int previousDataBefore = 0;
    for (const Command &command : whole.commands) {
        FUZZ_CHECK(command.payload.size() < 64);
        FUZZ_CHECK(command.dataBefore >= previousDataBefore && command.dataBefore <= whole.data.size());
        previousDataBefore = command.dataBefore;
        const QByteArray answer = negotiation.answer(command);
        FUZZ_CHECK(answer.isEmpty() || answer.size() == 3);
        if (!answer.isEmpty() && command.option != kOptionBinary && command.option != kOptionComPort)
            ++refusals;
        settings.take(command);
        IsPurgeAnswer(command);
        Describe(command);
    }
    // Each unwanted option is refused once per side, however often it is offered.
    FUZZ_CHECK(refusals <= 2 * 256);

    // Data sent escaped comes back as it was, with no command in it.
    const QByteArray escaped = EscapeData(reinterpret_cast<const quint8 *>(bytes), count);
    const Decoded back = Decode(escaped.constData(), escaped.size(), packet);
    FUZZ_CHECK(back.data == QByteArray(bytes, int(count)) && back.commands.empty());
    return 0;
}
