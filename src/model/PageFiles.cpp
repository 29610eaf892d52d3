// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/PageFiles.h"

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/ImageFiles.h"
#include "model/Pages.h"
#include "model/Receipt.h"
#include "model/ReceiptBytes.h"

#include <array>

namespace tamers2 {

namespace {

// The receipt prologue as the encoder writes it, at file offsets 1..8; the
// count n at offset 6 is any of the blank-lines-at-start values.
constexpr int kPrologueOffset = kReceiptPrologueFirst - kReceiptFirst;
// The 0x00 at index 5 only holds the place of the count and is never compared; the other seven
// bytes must match exactly.
constexpr std::array<quint8, 8> kPrologue{receipt_bytes::kESC, 0x74, 0x11, receipt_bytes::kESC, 0x64, 0x00, 0x00, 0x01};
constexpr int kPrologueCountIndex = 5;

// Indicator words: 76 for no selection, 80 + 4k for entry k.
constexpr int kNoIndicatorWord = 76;
// Entry 3, for example, is stored as 80 + 4 * 3 = 92.
constexpr int kIndicatorBase = 80;
constexpr int kIndicatorStep = 4;

FileFailure Refused(FileFailureKind kind, const QString &fileName)
{
    FileFailure failure;
    failure.kind = kind;
    failure.fileName = fileName;
    return failure;
}

} // namespace

// Recognises a receipt by its prologue: seven fixed bytes plus a count that may vary. A slice too
// short to hold the whole prologue is refused before a byte is read.
bool IsWrittenReceipt(const QByteArray &bytes)
{
    if (bytes.size() < kPrologueOffset + int(kPrologue.size()))
        return false;
    for (int i = 0; i < int(kPrologue.size()); ++i) {
        const quint8 byte = quint8(bytes.at(kPrologueOffset + i));
        if (i == kPrologueCountIndex) {
            // The count is held to the range the page can show, so 1 and 15 pass while 0 and 16
            // are refused.
            if (byte < kReceiptCountMin || byte > kReceiptCountMax)
                return false;
        } else if (byte != kPrologue[std::size_t(i)]) {
            return false;
        }
    }
    return true;
}

bool IsWrittenIndicators(const QByteArray &bytes)
{
    if (bytes.size() < kIndicatorSlotsLength)
        return false;
    const int entries = int(IndicatorParams().size());
    for (int slot = 0; slot < kIndicatorSlotCount; ++slot) {
        // Each slot is two bytes, low byte first: 0x54 0x00 gives 84, which is entry 1. The casts
        // keep bytes of 0x80 and above from turning negative where char is signed.
        const int word = quint8(bytes.at(2 * slot)) + 256 * quint8(bytes.at(2 * slot + 1));
        // The upper bound follows the length of the parameter list, and the remainder test drops
        // values between entries, such as 82. The word for no selection lies below the base, so it
        // is tested apart.
        const bool entry = word >= kIndicatorBase && word < kIndicatorBase + kIndicatorStep * entries
                           && (word - kIndicatorBase) % kIndicatorStep == 0;
        if (word != kNoIndicatorWord && !entry)
            return false;
    }
    return true;
}

FileFailure LoadPageFile(MemoryImage &image, Page page, const QString &fileName)
{
    const PageFile *file = PageFileOf(page);
    if (!file || !file->imageSlice) {
        FileFailure failure = Refused(FileFailureKind::ReadError, fileName);
        failure.systemReason = QStringLiteral("this page opens no file");
        return failure;
    }
    FileFailure failure = SuffixFailure(fileName, QLatin1String(file->suffix));
    if (failure.failed())
        return failure;
    // Loaded into a copy first: a file refused below must leave the image whole.
    MemoryImage loaded = image;
    if (!LoadImagePart(loaded, fileName, file->range.first, file->range.length(), &failure))
        return failure;
    // The slice starts at the page's own first address, so the offsets isWritten uses count from
    // the start of the slice, not of the image.
    const QByteArray slice(reinterpret_cast<const char *>(loaded.data()) + file->range.first, file->range.length());
    if (!file->isWritten(slice)) {
        failure = Refused(FileFailureKind::NotWrittenByProgram, fileName);
        failure.content = file->content;
        return failure;
    }
    // Only the page's range is copied back, and only after every check has passed; the rest of the
    // caller's image is not touched.
    std::copy(slice.cbegin(), slice.cend(), image.begin() + file->range.first);
    return {};
}

PageSaveResult SavePageFile(MemoryImage &image, Page page, const QString &fileName, const PageStore &store)
{
    PageSaveResult result;
    const PageFile *file = PageFileOf(page);
    if (!file || !file->imageSlice) {
        result.failure = Refused(FileFailureKind::WriteError, fileName);
        result.failure.writing = true;
        result.failure.systemReason = QStringLiteral("this page keeps no image slice in a file");
        return result;
    }
    // A template too long for the instrument is refused, so no file holds a
    // silently cut template.
    result.stored = store(image, kVersionRefusingNothing);
    // After a refusal the file is not touched and failure stays unset, so saved() is false through
    // stored alone. The image has been through store by now, and a failed file write does not roll
    // it back.
    if (result.stored)
        SaveImagePart(image, fileName, file->range.first, file->range.length(), &result.failure);
    return result;
}

} // namespace tamers2
