// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/MemoryMap.h"

#include <algorithm>

namespace tamers2 {

// Answers, from the version code an instrument reports, which inclusive address ranges a snapshot
// and an archive read cover: codes 1 and 2 have a snapshot range but no archive, and codes outside
// 1 to 6 have neither.
bool IsKnownVersionCode(quint8 versionCode) { return versionCode >= 1 && versionCode <= 6; }

std::optional<AddressRange> SnapshotRange(quint8 versionCode)
{
    switch (versionCode) {
    case 1:
        return AddressRange{0, 0x7FF};
    case 2:
    case 3:
        return AddressRange{0, 0x3FFF};
    case 4:
    case 5:
    case 6:
        return AddressRange{0, kImageSize - 1};
    default:
        return std::nullopt;
    }
}

std::optional<AddressRange> ArchiveRange(quint8 versionCode)
{
    switch (versionCode) {
    case 3:
        return AddressRange{kArchiveAddress, 18394};
    case 4:
    case 5:
    case 6:
        return AddressRange{kArchiveAddress, 20800};
    default:
        return std::nullopt;
    }
}

int SnapshotFileLength(int held) { return std::clamp(held, 0, kImageSize); }

bool SnapshotHoldsArchive(const MemoryImage &image, int held)
{
    // Codes 4 to 6 share this range, ending at 20800, so held must be at least 20801 for the last
    // archive byte to count as read.
    const auto archive = ArchiveRange(4);
    return image[kFullImageMarkerAddress] == kFullImageMarker && archive && held > archive->last;
}

} // namespace tamers2
