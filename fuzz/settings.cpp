// SPDX-License-Identifier: GPL-3.0-or-later
// The window's settings file, whatever it holds: every value reads as
// remembered or not, and within its range when remembered; nothing in the
// text makes Qt build what it asks for (a serialised variant's counts).

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include "model/ReceiptPreview.h"

#include "ui/StoredSettings.h"

#include "FuzzSupport.h"

using namespace tamers2;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("tamers2.conf"));
    {
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            std::abort();
        out.write(reinterpret_cast<const char *>(data), qint64(size));
    }
    const StoredSettings settings(file);
    settings.port();
    for (const QString &name : settings.networkPorts())
        FUZZ_CHECK(!name.isEmpty());
    settings.deviceNumber();
    settings.windowGeometry();
    if (const auto page = settings.page(5))
        FUZZ_CHECK(*page >= 0 && *page < 5);
    settings.askEveryWrite();
    settings.verifyWrites();
    settings.mergeIntoHistory();
    if (const auto server = settings.historyServer())
        FUZZ_CHECK(server->port >= 1 && server->port <= 65535);
    if (const auto width = settings.paperWidth())
        FUZZ_CHECK(std::find(kPaperWidths.cbegin(), kPaperWidths.cend(), *width) != kPaperWidths.cend());
    for (const char *suffix : {"prn", "ind", "txt", "bin", "csv"})
        settings.lastFolder(QLatin1String(suffix));
    return 0;
}
