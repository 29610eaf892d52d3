// SPDX-License-Identifier: GPL-3.0-or-later
// A history server's address as typed or kept in the settings: refused
// with a reason, or taken; a taken address written back reads as itself,
// and never carries a password.

#include "history/core/ServerAddress.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    QString error;
    const auto address = ParseServerAddress(text, &error);
    if (!address) {
        FUZZ_CHECK(!error.isEmpty());
        return 0;
    }
    FUZZ_CHECK(IsServerAddressText(text));
    const QString written = ServerAddressText(*address);
    QString again;
    const auto back = ParseServerAddress(written, &again);
    FUZZ_CHECK(back && *back == *address);
    FUZZ_CHECK(ServerAddressText(*back) == written);
    ServerHistoryKey(*address);
    return 0;
}
