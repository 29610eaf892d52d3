// SPDX-License-Identifier: GPL-3.0-or-later
// A network port's name as typed or remembered: the parser and the check
// made while typing agree, and every beginning of a name that is taken can
// be typed on.

#include "link/NetworkAddress.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString name = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    const auto address = ParseNetworkPort(name);
    const TypedAddress typed = CheckTypedAddress(name);
    FUZZ_CHECK(address.has_value() == (typed == TypedAddress::Acceptable));
    if (!address)
        return 0;
    FUZZ_CHECK(IsNetworkPortName(name));
    FUZZ_CHECK(address->port >= 1 && !address->host.isEmpty());
    for (qsizetype length = 0; length < name.size(); ++length)
        FUZZ_CHECK(CheckTypedAddress(name.left(length)) != TypedAddress::Invalid);
    return 0;
}
