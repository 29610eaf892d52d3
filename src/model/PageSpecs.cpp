// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PageSpecs.h"

#include "model/PageFiles.h"
#include "model/Pages.h"

namespace tamers2 {

namespace {

// Holds one table row per page and answers questions about pages from it. A row ties a page to its
// read range function, its optional write with the encoder to run, and its optional file with the
// check for opening it. Lookups go through SpecOf, which matches the page field rather than the
// position. The functions for transfers pick their text from the row of the transfer's page,
// except for snapshots, which are handled before the row is consulted.
std::optional<AddressRange> VersionTextRange(quint8) { return kVersionTextRange; }

// The receipt and the indicators exist from version code 3 on.
constexpr quint8 kPageSettingsVersion = 3;

// Tests only the lower bound, so code 7 would also get a range; the caller must have established
// that the code is known.
std::optional<AddressRange> ReceiptReadRange(quint8 versionCode)
{
    return versionCode >= kPageSettingsVersion ? std::optional<AddressRange>(kReceiptRange) : std::nullopt;
}

std::optional<AddressRange> IndicatorReadRange(quint8 versionCode)
{
    return versionCode >= kPageSettingsVersion ? std::optional<AddressRange>(kIndicatorRange) : std::nullopt;
}

// Rows are filled by position, so a field added to PageSpec, PageWrite or PageFile must be matched
// here in the same order. The number after "receipt row %1" or "indicator %1" is refusedRowBase: 0
// leaves the refused row as it is, 1 turns row 0 into indicator 1. An empty AddressRange{} still
// reports length 1, so test imageSlice, not the range, to tell a text export.
const std::array<PageSpec, 5> kPageSpecs{{
    {Page::Main, "TabMain", nullptr, TextId::TabMainCaption, &VersionTextRange, true, TextId::VersionReadStatus,
     std::nullopt, std::nullopt},
    {Page::Print, "TabPrint", "receipt", TextId::TabPrintCaption, &ReceiptReadRange, false, TextId::ReceiptReadStatus,
     PageWrite{kReceiptRange, TextId::ReceiptWrittenStatus, TextId::PartlyWrittenReceipt,
               "the instrument now holds a partly written receipt template; write it again", &ReencodeReceipt,
               "receipt row %1", 0, TextId::WriteReceiptQuestion, TextId::StopReceiptWriteQuestion,
               TextId::ReceiptChanged},
     PageFile{kReceiptRange, "prn", true, TextId::PrintFilesFilter, &IsWrittenReceipt, FileContent::Receipt}},
    {Page::ExtInd, "TabExtInd", "indicators", TextId::TabExtIndCaption, &IndicatorReadRange, false,
     TextId::IndicatorsReadStatus,
     PageWrite{kIndicatorRange, TextId::IndicatorsWrittenStatus, TextId::PartlyWrittenIndicators,
               "the instrument now holds partly written external indicator settings; write them again",
               &ReencodeIndicators, "indicator %1", 1, TextId::WriteIndicatorsQuestion,
               TextId::StopIndicatorsWriteQuestion, TextId::IndicatorsChanged},
     PageFile{kIndicatorRange, "ind", true, TextId::IndicatorFilesFilter, &IsWrittenIndicators,
              FileContent::Indicators}},
    {Page::LastMeas, "TabLastMeas", "archive", TextId::TabLastMeasCaption, &ArchiveRange, false,
     TextId::ArchiveReadStatus, std::nullopt,
     PageFile{AddressRange{}, "txt", false, TextId::TextFilesFilter, nullptr, FileContent::Bytes}},
    // The history's read is the incremental one over the archive range: the
    // descriptor and the slots the history lacks.
    {Page::History, "TabHistory", nullptr, TextId::TabHistoryCaption, &ArchiveRange, false, TextId::HistorySyncStatus,
     std::nullopt,
     PageFile{AddressRange{}, "csv", false, TextId::HistoryFilesFilter, nullptr, FileContent::Bytes, "txt", true}},
}};

} // namespace

const std::array<PageSpec, 5> &PageSpecs() { return kPageSpecs; }

const PageSpec &SpecOf(Page page)
{
    for (const PageSpec &spec : kPageSpecs) {
        if (spec.page == page)
            return spec;
    }
    // Every enumerator has its row; reaching here is a page left out of the table.
    Q_UNREACHABLE();
}

// The match is case-sensitive. "archive" finds LastMeas for a read but nothing for a write,
// because that row has no PageWrite.
std::optional<Page> PageForToolWord(const QString &word, bool forWrite)
{
    for (const PageSpec &spec : kPageSpecs) {
        if (spec.toolName && word == QLatin1String(spec.toolName) && (!forWrite || spec.writes()))
            return spec.page;
    }
    return std::nullopt;
}

const PageFile *PageFileOf(Page page)
{
    const PageSpec &spec = SpecOf(page);
    // The pointer leads into the constant table, so it stays valid for the whole run and must not
    // be deleted.
    return spec.file ? &*spec.file : nullptr;
}

QString PartlyWrittenText(const TransferKind &kind)
{
    // The last test keeps the dereference below from reaching into an empty optional.
    if (kind.snapshot || !kind.isWrite() || !SpecOf(kind.page).write)
        return {};
    return Text(SpecOf(kind.page).write->partlyWrittenText);
}

QString PartlyWrittenNote(const TransferKind &kind)
{
    if (kind.snapshot || !kind.isWrite() || !SpecOf(kind.page).write)
        return {};
    return QLatin1String(SpecOf(kind.page).write->partlyWrittenNote);
}

// A write on a page whose row has no PageWrite falls through to the read text.
TextId TransferDoneText(const TransferKind &kind)
{
    if (kind.snapshot)
        return TextId::SnapshotReadStatus;
    const PageSpec &spec = SpecOf(kind.page);
    if (kind.isWrite() && spec.write)
        return spec.write->doneText;
    return spec.readDoneText;
}

} // namespace tamers2
