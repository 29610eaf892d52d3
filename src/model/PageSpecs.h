// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>

#include "texts/Texts.h"

#include "model/EncodeResult.h"
#include "model/FileFailure.h"
#include "model/MemoryImage.h"
#include "model/MemoryMap.h"
#include "model/Page.h"
#include "model/TransferKind.h"

#include <array>
#include <optional>

namespace tamers2 {

// Everything the program knows about a page, one row per page: what its read
// and write move, its files, its texts. The gates, the file commands, the
// texts of a transfer and the tool's page commands all read these rows, so a
// new page is one more row here (and one class in the window).

// What a page's file commands work on: the slice of the image its files hold
// and their suffix, or (measurements) a text export of the grid.
struct PageFile
{
    AddressRange range; // empty for a text export
    const char *suffix; // without the dot
    bool imageSlice;    // false: the grid saved as text, never opened
    TextId filter;      // the description in the file dialogs
    // For an image slice: true when the bytes (the slice as a file holds it)
    // could have been written by the page's encoder; otherwise the file is
    // refused as NotWrittenByProgram with `content`.
    bool (*isWritten)(const QByteArray &bytes);
    FileContent content;
    // A second suffix the save offers (the history's .txt beside its .csv); null: none.
    const char *otherSuffix = nullptr;
    // The page's "Читать из файла" adds a file's records to what the page
    // keeps (the history imports snapshots) instead of opening an image slice.
    bool importsRecords = false;
};

// What a page's write moves and says.
struct PageWrite
{
    AddressRange range;
    TextId doneText;               // the status line after a write ("… записан в прибор № %1 (%2)")
    TextId partlyWrittenText;      // what a stopped or failed write leaves in the instrument
    const char *partlyWrittenNote; // the same for the tool, in English
    // Stores what the image holds back with a version code, as the window
    // does between showing a page and writing it.
    EncodeResult (*reencode)(MemoryImage &image, quint8 versionCode);
    const char *refusedAt; // the tool names the refused control: "receipt row %1"
    int refusedRowBase;    // added to EncodeResult::row for that name
    TextId question; // asked before a write ("Записать шаблон чека в прибор № %1 (%2)? …")
    TextId stopQuestion; // asked before a write that has begun is stopped
    TextId unsavedText;  // the page's edits are neither saved nor written ("Шаблон чека изменён …")
};

struct PageSpec
{
    Page page;
    const char *tabName;  // the tab's object name in the window
    const char *toolName; // the word the tool's read and write take; null: none
    TextId tabCaption;
    // The range the read button moves for a known version code (1..6);
    // none: the version message.
    std::optional<AddressRange> (*readRange)(quint8 versionCode);
    bool readsClock;     // the instrument clock is read first (codes 3..6)
    TextId readDoneText; // the status line after a read
    std::optional<PageWrite> write;
    std::optional<PageFile> file;

    bool writes() const { return write.has_value(); }
    bool opensFiles() const { return file && (file->imageSlice || file->importsRecords); }
};

// Every page, in the order of the tabs.
const std::array<PageSpec, 5> &PageSpecs();

const PageSpec &SpecOf(Page page);

// The page the tool's read and write name with `word`; none when no page is
// called so, or when `forWrite` and the page writes nothing.
std::optional<Page> PageForToolWord(const QString &word, bool forWrite);

// The file of a page; null for a page without files.
const PageFile *PageFileOf(Page page);

// What a write of this kind leaves in the instrument once it stopped or
// failed after sending bytes: the message that the page is now partly written
// and should be written again. Empty for reads and snapshots.
QString PartlyWrittenText(const TransferKind &kind);
QString PartlyWrittenNote(const TransferKind &kind);

// The status line's text after a transfer of this kind completed.
TextId TransferDoneText(const TransferKind &kind);

} // namespace tamers2
