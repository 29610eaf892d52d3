// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QVector>

#include "model/FileFailure.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/Receipt.h"

#include <optional>
#include <vector>

namespace tamers2 {

// Two memory images compared page by page, in the terms the pages show: the
// version text, the instrument clock, the receipt's rows and counts, the four
// indicators, the archive's descriptor and records, and for every other
// address the regions whose bytes differ. Each side holds only some ranges (a
// page file its page, a short snapshot the low bank, the instrument what was
// read from it); only what both hold is compared, and a page that one side
// lacks is named as such, which is no difference.

// One side of a comparison.
struct ComparedSide
{
    MemoryImage image{};
    // The address ranges whose bytes this side holds, in any order.
    std::vector<AddressRange> held;
    // An instrument's clock as read, and the computer's clock at that moment;
    // no clock for a file, or when the instrument's clock could not be read.
    std::optional<QDateTime> clock;
    QDateTime readAt;
};

// A snapshot file of `loaded` bytes holds addresses 0..loaded-1.
ComparedSide SnapshotSide(const MemoryImage &image, int loaded);

// Loads a file as a side: a snapshot (.bin) by the snapshot rule, a receipt
// (.prn) or indicator (.ind) file by its page's rule, holding only its page's
// range. False, with the reason in *failure, for any other name or a file
// the load refuses (WrongSuffix names "bin" for a name without a known suffix).
bool LoadComparedFile(const QString &fileName, ComparedSide &side, FileFailure *failure);

// Which sides hold a page.
enum class Presence {
    Both,
    FirstOnly,
    SecondOnly,
    Neither,
};

// The version text (2040..2044).
struct VersionTextComparison
{
    Presence presence = Presence::Neither;
    QString first, second;  // as the general page shows them; empty on a side that lacks it
    int differingBytes = 0; // of the five, also where the texts agree
    bool differs() const { return differingBytes != 0; }
};

// An instrument clock against the computer's: seconds the instrument is ahead
// (negative: behind); nothing for a side without a clock.
struct ClockComparison
{
    std::optional<qint64> firstOffset, secondOffset;
    // Offsets within this many seconds count as agreeing: the clock shows
    // whole seconds and is read some time after the computer's.
    static constexpr qint64 kToleranceSeconds = 2;
    bool differs() const;
};

// One receipt line that is not in both templates. Rows are grid rows (1..49);
// 0 where the line is not on that side.
struct ReceiptRowChange
{
    enum class Kind {
        Added,   // only in the second template
        Removed, // only in the first
        Changed, // in both at this place, with another text or parameter
    };
    Kind kind = Kind::Changed;
    int firstRow = 0, secondRow = 0;
    QString firstText, firstParam, secondText, secondParam;
};

// The receipt template (192..1229), as the receipt page shows it: its lines
// down to the end mark aligned by their longest common sequence, so that a
// line put in or taken out shows as one line added or removed, not as every
// later line changed; a removed and an added line at the same place pair up
// as one changed line.
struct ReceiptComparison
{
    Presence presence = Presence::Neither;
    QVector<ReceiptRowChange> rows; // in template order
    int firstLines = 0, secondLines = 0;
    ReceiptCounts firstCounts, secondCounts;
    int differingBytes = 0; // of the 1038, also where what the page shows agrees
    bool differs() const { return differingBytes != 0; }
};

// One indicator (1..4) that shows another parameter; a name is empty where a
// slot names no parameter.
struct IndicatorChange
{
    int indicator = 0;
    QString first, second;
};

// The four indicator slots (180..187).
struct IndicatorComparison
{
    Presence presence = Presence::Neither;
    QVector<IndicatorChange> changes;
    int differingBytes = 0;
    bool differs() const { return differingBytes != 0; }
};

// The archive's descriptor as compared: field codes, ring size, newest slot.
struct ArchiveLayout
{
    QByteArray fieldCodes;
    int recordCount = 0;
    int lastIndex = 0;
    friend bool operator==(const ArchiveLayout &a, const ArchiveLayout &b)
    {
        return a.fieldCodes == b.fieldCodes && a.recordCount == b.recordCount && a.lastIndex == b.lastIndex;
    }
};

// The measurement archive at 15382. A side holds it when it holds the
// descriptor; a held descriptor with the field count 0 or 255 is no archive.
// Records are compared slot by slot where the field codes agree, each slot
// only where both sides hold all its bytes.
struct ArchiveComparison
{
    Presence presence = Presence::Neither;
    std::optional<ArchiveLayout> first, second; // none: no archive there, or not held
    // Slots whose bytes differ, plus slots only one ring has; nothing when
    // the field codes differ and records cannot be set side by side.
    std::optional<int> differingRecords;
    int recordsNotCompared = 0; // slots one side holds only in part or not at all
    bool descriptorDiffers() const { return presence == Presence::Both && !(first == second); }
    bool differs() const { return descriptorDiffers() || differingRecords.value_or(0) != 0; }
};

// A region of the rest of memory where bytes differ: from its first to its
// last differing byte, with fewer than kMemoryRegionGap agreeing bytes
// between two differing ones inside it.
struct MemoryRegionDifference
{
    AddressRange range;
    int differingBytes = 0;
};
constexpr int kMemoryRegionGap = 16;

// Every address outside the pages above.
struct MemoryComparison
{
    QVector<MemoryRegionDifference> regions;
    int comparedBytes = 0;
    // Ranges of these addresses that only one side holds, not compared.
    QVector<AddressRange> firstOnly, secondOnly;
    bool differs() const { return !regions.isEmpty(); }
};

struct ImageComparison
{
    VersionTextComparison versionText;
    ClockComparison clock;
    ReceiptComparison receipt;
    IndicatorComparison indicators;
    ArchiveComparison archive;
    MemoryComparison memory;
    // False when the two sides hold no address and no clock in common:
    // nothing was compared.
    bool comparedAnything = false;
    bool agree() const;
};

ImageComparison CompareImages(const ComparedSide &first, const ComparedSide &second);

// The ranges both lists hold, merged and in address order.
std::vector<AddressRange> SharedRanges(const std::vector<AddressRange> &a, const std::vector<AddressRange> &b);

} // namespace tamers2
