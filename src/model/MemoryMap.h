// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include "model/MemoryImage.h"

#include <optional>

namespace tamers2 {

// Where each setting lives in the memory image, and which ranges exist for
// each version code the instrument reports.

// Addresses below this are the low bank of the line protocol, the rest the high bank.
constexpr int kLowBankSize = 2048;

// Four external-indicator slots, one 16-bit little-endian word each.
constexpr int kIndicatorSlotsFirst = 180;
constexpr int kIndicatorSlotCount = 4;
constexpr int kIndicatorSlotsLength = 2 * kIndicatorSlotCount;

// Receipt template: copies byte, prologue, lines and epilogue.
constexpr int kReceiptFirst = 192;
constexpr int kReceiptLength = 1038;
constexpr int kReceiptLast = kReceiptFirst + kReceiptLength - 1; // 1229
constexpr int kReceiptCopiesAddress = kReceiptFirst;             // 192
constexpr int kReceiptPrologueFirst = 193;
constexpr int kReceiptLinesFirst = 201;
// The encoder clears two bytes beyond the template area as well.
constexpr int kReceiptClearFirst = 193;
constexpr int kReceiptClearLast = 1231;

// Program version text: five single-byte characters.
constexpr int kVersionTextFirst = 2040;
constexpr int kVersionTextLength = 5;
// Its second character; the digit '4' marks an instrument whose full image
// fills the whole memory and whose archive is decoded after a snapshot.
constexpr int kFullImageMarkerAddress = 2041;
constexpr quint8 kFullImageMarker = 0x34;

// Measurement archive: descriptor and records.
constexpr int kArchiveAddress = 15382;

// Snapshot files: at least the low bank, at most the whole image.
constexpr int kSnapshotMinLength = kLowBankSize;

// An inclusive range of instrument addresses.
struct AddressRange
{
    quint16 first = 0;
    quint16 last = 0;
    int length() const { return last - first + 1; }
    friend bool operator==(const AddressRange &a, const AddressRange &b)
    {
        return a.first == b.first && a.last == b.last;
    }
};

constexpr AddressRange kIndicatorRange{kIndicatorSlotsFirst, kIndicatorSlotsFirst + kIndicatorSlotsLength - 1};
constexpr AddressRange kReceiptRange{kReceiptFirst, kReceiptLast};
constexpr AddressRange kVersionTextRange{kVersionTextFirst, kVersionTextFirst + kVersionTextLength - 1};

// The version codes whose memory map this program knows: 1 to 6. An
// instrument with another code is asked for nothing beyond its version.
bool IsKnownVersionCode(quint8 versionCode);

// The range the take-snapshot command reads for a version code; none for 0
// and for 7 and above.
std::optional<AddressRange> SnapshotRange(quint8 versionCode);

// The range the measurements page reads for a version code; none below 3
// and for 7 and above.
std::optional<AddressRange> ArchiveRange(quint8 versionCode);

// How many bytes a snapshot file holds when `held` bytes from address 0 came
// from the instrument or from a snapshot file: exactly those. The full-image
// marker (byte 2041) asks for the same length wherever it agrees with what
// was read (the whole image with the marker, the low bank without); where it
// does not, following it would save bytes never read or drop bytes read.
int SnapshotFileLength(int held);

// True when a snapshot of `held` bytes carries an archive worth decoding:
// the full-image marker is set and every archive byte was read.
bool SnapshotHoldsArchive(const MemoryImage &image, int held);

} // namespace tamers2
