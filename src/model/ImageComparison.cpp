// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/ImageComparison.h"

#include <QFileInfo>

#include "model/ArchiveRecords.h"
#include "model/ClockOffset.h"
#include "model/ImageFiles.h"
#include "model/PageFiles.h"
#include "model/PageSpecs.h"
#include "model/Pages.h"

#include <algorithm>
#include <bitset>
#include <memory>

namespace tamers2 {

namespace {

using AddressSet = std::bitset<kImageSize>;

// Builds the set of held addresses that the page checks and the byte comparison share.
// Overlapping, adjoining or unordered ranges merge by themselves, and a range that runs past the
// image is cut at its end. The set lives on the heap because it has one bit for each image
// address.
std::unique_ptr<AddressSet> setOf(const std::vector<AddressRange> &ranges)
{
    auto set = std::make_unique<AddressSet>();
    for (const AddressRange &range : ranges) {
        for (int address = range.first; address <= range.last && address < kImageSize; ++address)
            set->set(std::size_t(address));
    }
    return set;
}

// Tells whether every address from first to last, both included, is in the set. An empty span
// (first > last) counts as not held, and bounds outside the image are refused before the loop,
// since std::bitset::test throws on them.
bool holdsAll(const AddressSet &set, int first, int last)
{
    if (first < 0 || last >= kImageSize || first > last)
        return false;
    for (int address = first; address <= last; ++address) {
        if (!set.test(std::size_t(address)))
            return false;
    }
    return true;
}

bool holdsAll(const AddressSet &set, const AddressRange &range) { return holdsAll(set, range.first, range.last); }

Presence presenceOf(bool first, bool second)
{
    if (first && second)
        return Presence::Both;
    if (first)
        return Presence::FirstOnly;
    return second ? Presence::SecondOnly : Presence::Neither;
}

// Reads both images without asking what the sides hold, so callers must first have found that both
// hold the whole range.
int differingBytes(const MemoryImage &a, const MemoryImage &b, const AddressRange &range)
{
    int count = 0;
    for (int address = range.first; address <= range.last; ++address)
        count += a[std::size_t(address)] != b[std::size_t(address)];
    return count;
}

// Consecutive addresses of a set as ranges.
QVector<AddressRange> rangesOf(const AddressSet &set)
{
    QVector<AddressRange> ranges;
    for (int address = 0; address < kImageSize; ++address) {
        if (!set.test(std::size_t(address)))
            continue;
        // An address that adjoins the newest range extends it, any other starts a range of its
        // own: 3, 4, 5, 9 become 3..5 and 9..9. The emptiness test must come first, as last()
        // needs an element.
        if (!ranges.isEmpty() && ranges.last().last == address - 1)
            ranges.last().last = quint16(address);
        else
            ranges.append({quint16(address), quint16(address)});
    }
    return ranges;
}

// The row is left out of sameAs on purpose: a line pushed down by an insertion above it must still
// match its counterpart.
struct ReceiptLine
{
    int row = 0;
    QString text, param;
    bool sameAs(const ReceiptLine &other) const { return text == other.text && param == other.param; }
};

// The lines the receipt page shows down to its end mark.
QVector<ReceiptLine> receiptLines(const MemoryImage &image, ReceiptCounts &counts)
{
    ReceiptPage page;
    ShowReceipt(image, page);
    counts = page.counts;
    const int endRow = ReceiptEndRow(page.grid);
    // The end mark itself is not a line. With the mark in row 6, rows 1..5 are taken; with it in
    // row 1, none are; with no mark (0), every row of the grid is.
    const int lastRow = endRow == 0 ? ReceiptCodec::kRowCount : endRow - 1;
    QVector<ReceiptLine> lines;
    for (int row = 1; row <= lastRow; ++row)
        lines.append(
            {row, page.grid.cell(ReceiptCodec::kTextColumn, row), page.grid.cell(ReceiptCodec::kParamColumn, row)});
    return lines;
}

// Lines only one side has, between two lines both have: removed and added
// lines at the same place pair up, in order, as changed lines.
void flushUnmatched(QVector<ReceiptLine> &removed, QVector<ReceiptLine> &added, QVector<ReceiptRowChange> &changes)
{
    const qsizetype paired = std::min(removed.size(), added.size());
    // With two removed and three added lines, the first two pairs become Changed and the third
    // line Added. With three removed and one added, one Changed is followed by two Removed.
    for (qsizetype i = 0; i < std::max(removed.size(), added.size()); ++i) {
        ReceiptRowChange change;
        change.kind = i < paired
                          ? ReceiptRowChange::Kind::Changed
                          : (i < removed.size() ? ReceiptRowChange::Kind::Removed : ReceiptRowChange::Kind::Added);
        // A side that has run out of lines keeps the defaults: row 0 and empty texts.
        if (i < removed.size()) {
            change.firstRow = removed.at(i).row;
            change.firstText = removed.at(i).text;
            change.firstParam = removed.at(i).param;
        }
        if (i < added.size()) {
            change.secondRow = added.at(i).row;
            change.secondText = added.at(i).text;
            change.secondParam = added.at(i).param;
        }
        changes.append(change);
    }
    // alignLines collects the next gap in the same two lists, so they must leave here empty.
    removed.clear();
    added.clear();
}

// Fills a table of common sequence lengths, then walks both templates from the top, collecting
// one-sided lines until a common line or the end flushes them as one gap.
QVector<ReceiptRowChange> alignLines(const QVector<ReceiptLine> &a, const QVector<ReceiptLine> &b)
{
    // common[i][j]: the longest common sequence of a[i..] and b[j..]; at most 50 x 50.
    const qsizetype n = a.size(), m = b.size();
    // The extra row and column stay 0 and stand for an exhausted template, so neither the filling
    // nor the walk needs a special case at the end.
    std::vector<std::vector<int>> common(std::size_t(n + 1), std::vector<int>(std::size_t(m + 1), 0));
    // Runs backward because each cell needs the cells one further in a, in b and in both.
    for (qsizetype i = n - 1; i >= 0; --i) {
        for (qsizetype j = m - 1; j >= 0; --j)
            common[i][j] =
                a.at(i).sameAs(b.at(j)) ? common[i + 1][j + 1] + 1 : std::max(common[i + 1][j], common[i][j + 1]);
    }
    QVector<ReceiptRowChange> changes;
    QVector<ReceiptLine> removed, added;
    qsizetype i = 0, j = 0;
    // Each step skips the line whose loss keeps the longer common sequence. For A B C against A X
    // B C, after A the table gives 1 for skipping B and 2 for skipping X, so X is added and B and
    // C still match. On a tie the line of a goes first; a gap's order between the two lists does
    // not matter, since flushUnmatched pairs them.
    while (i < n || j < m) {
        if (i < n && j < m && a.at(i).sameAs(b.at(j))) {
            flushUnmatched(removed, added, changes);
            ++i;
            ++j;
        } else if (j == m || (i < n && common[i + 1][j] >= common[i][j + 1])) {
            removed.append(a.at(i++));
        } else {
            added.append(b.at(j++));
        }
    }
    // Differences after the last common line have no later match to flush them and would be lost
    // without this call.
    flushUnmatched(removed, added, changes);
    return changes;
}

ReceiptComparison compareReceipts(const MemoryImage &a, const MemoryImage &b)
{
    ReceiptComparison result;
    result.differingBytes = differingBytes(a, b, kReceiptRange);
    const QVector<ReceiptLine> first = receiptLines(a, result.firstCounts);
    const QVector<ReceiptLine> second = receiptLines(b, result.secondCounts);
    result.firstLines = int(first.size());
    result.secondLines = int(second.size());
    result.rows = alignLines(first, second);
    return result;
}

IndicatorComparison compareIndicators(const MemoryImage &a, const MemoryImage &b)
{
    IndicatorComparison result;
    result.differingBytes = differingBytes(a, b, kIndicatorRange);
    IndicatorLists first = NewIndicatorLists(), second = NewIndicatorLists();
    ShowIndicators(a, first);
    ShowIndicators(b, second);
    const auto name = [](const PlainChoiceList &list) { return list.itemText(list.currentIndex()); };
    for (int slot = 0; slot < kIndicatorSlotCount; ++slot) {
        // Compares the choices shown, not the bytes; differingBytes above is counted on its own
        // and is what decides differs().
        if (first.at(slot).currentIndex() != second.at(slot).currentIndex())
            result.changes.append({slot + 1, name(first.at(slot)), name(second.at(slot))});
    }
    return result;
}

// What a side holds of the archive: whether it holds its descriptor, and the
// layout that descriptor gives (none for no archive).
struct HeldArchive
{
    // Three states are possible: not held, held without a descriptor (no archive there), and held
    // with one. A descriptor is never kept when held is false.
    bool held = false;
    std::optional<ArchiveDescriptor> descriptor;
};

HeldArchive heldArchive(const MemoryImage &image, const AddressSet &set)
{
    HeldArchive archive;
    // Without this test a filler byte of an image that was only partly loaded would be taken for a
    // field count.
    if (!set.test(kArchiveAddress))
        return archive;
    const int fieldCount = image[kArchiveAddress];
    // These two counts settle the matter by themselves, so no byte after the first has to be held.
    if (fieldCount == 0 || fieldCount == 255) {
        archive.held = true;
        return archive;
    }
    archive.descriptor = ReadArchiveDescriptor(image, kArchiveAddress);
    // The length is known only once the descriptor has been read, so the check that the side
    // really holds its bytes comes afterwards. A length of 10 needs 15382..15391; if one of them
    // is missing, the descriptor is dropped again.
    archive.held =
        archive.descriptor && holdsAll(set, kArchiveAddress, kArchiveAddress + archive.descriptor->length() - 1);
    if (!archive.held)
        archive.descriptor.reset();
    return archive;
}

std::optional<ArchiveLayout> layoutOf(const std::optional<ArchiveDescriptor> &descriptor)
{
    if (!descriptor)
        return std::nullopt;
    return ArchiveLayout{descriptor->fieldCodes, descriptor->recordCount, descriptor->lastIndex};
}

// The addresses an archive takes: its descriptor and its ring, within the image.
void markArchive(const HeldArchive &archive, AddressSet &set)
{
    // The field count byte is marked even when there is no archive or it is not held, so it never
    // shows up in the rest of memory.
    set.set(kArchiveAddress);
    if (!archive.descriptor)
        return;
    // The slot address for recordCount is one past the last slot, so end is exclusive. It is cut
    // at the image size because a ring may claim more than fits and bitset::set throws beyond its
    // end.
    const int end = std::min(archive.descriptor->slotAddress(archive.descriptor->recordCount), kImageSize);
    for (int address = kArchiveAddress; address < end; ++address)
        set.set(std::size_t(address));
}

ArchiveComparison compareArchives(const MemoryImage &a, const AddressSet &heldA, const HeldArchive &archiveA,
                                  const MemoryImage &b, const AddressSet &heldB, const HeldArchive &archiveB)
{
    ArchiveComparison result;
    result.presence = presenceOf(archiveA.held, archiveB.held);
    result.first = layoutOf(archiveA.descriptor);
    result.second = layoutOf(archiveB.descriptor);
    if (result.presence != Presence::Both)
        return result;
    if (!archiveA.descriptor || !archiveB.descriptor) {
        // One archive against none: every record of the one is a difference.
        result.differingRecords = archiveA.descriptor   ? archiveA.descriptor->recordCount
                                  : archiveB.descriptor ? archiveB.descriptor->recordCount
                                                        : 0;
        return result;
    }
    const ArchiveDescriptor &da = *archiveA.descriptor;
    const ArchiveDescriptor &db = *archiveB.descriptor;
    // differingRecords stays empty here, unlike a 0, which says that no compared record differs.
    // The layouts already make the archive differ.
    if (da.fieldCodes != db.fieldCodes)
        return result;
    int differing = 0;
    for (int slot = 0; slot < std::max(da.recordCount, db.recordCount); ++slot) {
        // Rings of 100 and 120 records give 20 differing slots here, whatever those slots hold.
        if (slot >= da.recordCount || slot >= db.recordCount) {
            ++differing;
            continue;
        }
        // Same codes, same record size: the slot lies at the same address on both sides.
        const int first = da.slotAddress(slot), last = first + da.recordSize - 1;
        // An empty record has last = first - 1, which holdsAll refuses; without this skip it would
        // be counted as not compared.
        if (da.recordSize == 0)
            continue;
        if (!holdsAll(heldA, first, last) || !holdsAll(heldB, first, last)) {
            ++result.recordsNotCompared;
            continue;
        }
        // Adds one for the slot however many of its bytes differ.
        differing += !std::equal(a.begin() + first, a.begin() + last + 1, b.begin() + first);
    }
    result.differingRecords = differing;
    return result;
}

MemoryComparison compareMemory(const MemoryImage &a, const AddressSet &heldA, const MemoryImage &b,
                               const AddressSet &heldB, const AddressSet &named)
{
    MemoryComparison result;
    // Leaves out the addresses the pages answer for, so a difference in the receipt is not
    // reported a second time as a memory region.
    const AddressSet rest = ~named;
    const AddressSet shared = heldA & heldB & rest;
    result.comparedBytes = int(shared.count());
    result.firstOnly = rangesOf(heldA & ~heldB & rest);
    result.secondOnly = rangesOf(heldB & ~heldA & rest);
    // Starts far enough below 0 that even a difference at address 0 opens a region.
    int lastDiffering = -kMemoryRegionGap - 1;
    for (int address = 0; address < kImageSize; ++address) {
        if (!shared.test(std::size_t(address)) || a[std::size_t(address)] == b[std::size_t(address)])
            continue;
        // Agreeing bytes and bytes not compared between two differing ones count toward the gap alike.
        if (address - lastDiffering > kMemoryRegionGap || result.regions.isEmpty())
            result.regions.append({{quint16(address), quint16(address)}, 0});
        // The end moves only to differing bytes, so a region never trails off into agreeing ones.
        // After a difference at 100, one at 116 (15 bytes between) still joins the region, while
        // one at 117 opens a new one.
        result.regions.last().range.last = quint16(address);
        ++result.regions.last().differingBytes;
        lastDiffering = address;
    }
    return result;
}

// An offset needs both the instrument's clock and the moment of reading to be valid; otherwise the
// side counts as having no clock.
std::optional<qint64> clockOffset(const ComparedSide &side)
{
    if (!side.clock || !side.clock->isValid() || !side.readAt.isValid())
        return std::nullopt;
    return ClockOffsetS(*side.clock, side.readAt);
}

} // namespace

ComparedSide SnapshotSide(const MemoryImage &image, int loaded)
{
    ComparedSide side;
    side.image = image;
    // With nothing loaded the side holds no range at all; the subtraction would otherwise turn 0
    // into the highest 16-bit address. 1000 bytes give 0..999.
    if (loaded > 0)
        side.held.push_back({0, quint16(std::min(loaded, kImageSize) - 1)});
    return side;
}

// The side is replaced as a whole, and only after a successful load, so a refused file leaves the
// caller's side as it was. Callers should go by the return value: a snapshot that loads does not
// reset *failure.
bool LoadComparedFile(const QString &fileName, ComparedSide &side, FileFailure *failure)
{
    FileFailure local;
    FileFailure &reason = failure ? *failure : local;
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == QLatin1String(kSnapshotSuffix)) {
        MemoryImage image{};
        int loaded = 0;
        if (!LoadSnapshotFile(image, fileName, &reason, &loaded))
            return false;
        side = SnapshotSide(image, loaded);
        return true;
    }
    for (const PageSpec &spec : PageSpecs()) {
        // Skips pages that have no file of their own or whose file is not a slice of the image,
        // since those have no address range to compare.
        if (!spec.file || !spec.file->imageSlice || suffix != QLatin1String(spec.file->suffix))
            continue;
        ComparedSide loaded;
        reason = LoadPageFile(loaded.image, spec.page, fileName);
        if (reason.failed())
            return false;
        loaded.held = {spec.file->range};
        side = loaded;
        return true;
    }
    reason = SuffixFailure(fileName, QLatin1String(kSnapshotSuffix));
    return false;
}

// Judges each clock against the computer's, not one against the other: +2 and -2 seconds agree, 3
// on either side differs. A missing offset is no difference.
bool ClockComparison::differs() const
{
    const auto off = [](const std::optional<qint64> &offset) {
        return offset && (*offset > kToleranceSeconds || *offset < -kToleranceSeconds);
    };
    return off(firstOffset) || off(secondOffset);
}

// Also true when nothing could be compared, since the parts then keep their defaults; read it
// together with comparedAnything.
bool ImageComparison::agree() const
{
    return !versionText.differs() && !clock.differs() && !receipt.differs() && !indicators.differs()
           && !archive.differs() && !memory.differs();
}

std::vector<AddressRange> SharedRanges(const std::vector<AddressRange> &a, const std::vector<AddressRange> &b)
{
    const QVector<AddressRange> shared = rangesOf(*setOf(a) & *setOf(b));
    return {shared.begin(), shared.end()};
}

ImageComparison CompareImages(const ComparedSide &first, const ComparedSide &second)
{
    ImageComparison result;
    const auto heldA = setOf(first.held);
    const auto heldB = setOf(second.held);
    const MemoryImage &a = first.image;
    const MemoryImage &b = second.image;

    // A page counts as held only with its full range; one missing byte makes it absent on that
    // side.
    const bool versionInA = holdsAll(*heldA, kVersionTextRange);
    const bool versionInB = holdsAll(*heldB, kVersionTextRange);
    result.versionText.presence = presenceOf(versionInA, versionInB);
    // A side that holds the text alone still shows it, beside the other's "not held".
    if (versionInA)
        result.versionText.first = VersionText(a);
    if (versionInB)
        result.versionText.second = VersionText(b);
    if (result.versionText.presence == Presence::Both)
        result.versionText.differingBytes = differingBytes(a, b, kVersionTextRange);

    result.clock.firstOffset = clockOffset(first);
    result.clock.secondOffset = clockOffset(second);

    const Presence receipt = presenceOf(holdsAll(*heldA, kReceiptRange), holdsAll(*heldB, kReceiptRange));
    if (receipt == Presence::Both)
        result.receipt = compareReceipts(a, b);
    // Set after the comparison, because compareReceipts returns a fresh result whose presence is
    // still Neither and the assignment would overwrite an earlier value. The indicators below
    // follow the same order.
    result.receipt.presence = receipt;

    const Presence indicators = presenceOf(holdsAll(*heldA, kIndicatorRange), holdsAll(*heldB, kIndicatorRange));
    if (indicators == Presence::Both)
        result.indicators = compareIndicators(a, b);
    result.indicators.presence = indicators;

    const HeldArchive archiveA = heldArchive(a, *heldA);
    const HeldArchive archiveB = heldArchive(b, *heldB);
    result.archive = compareArchives(a, *heldA, archiveA, b, *heldB, archiveB);

    // The pages above are compared in their own terms; everything else byte by byte.
    AddressSet named;
    // Marked whether or not the sides hold them, so a page held only in part is not compared as
    // plain memory either.
    for (const AddressRange &range : {kVersionTextRange, kReceiptRange, kIndicatorRange}) {
        for (int address = range.first; address <= range.last; ++address)
            named.set(std::size_t(address));
    }
    // Both layouts are marked: where the rings differ in size, the longer one decides what is kept
    // out of the byte comparison.
    markArchive(archiveA, named);
    markArchive(archiveB, named);
    result.memory = compareMemory(a, *heldA, b, *heldB, named);

    // One address held by both sides is enough, and so is a clock on either side, as it is
    // compared with the computer's clock rather than with the other side.
    result.comparedAnything = (*heldA & *heldB).any() || result.clock.firstOffset || result.clock.secondOffset;
    return result;
}

} // namespace tamers2
