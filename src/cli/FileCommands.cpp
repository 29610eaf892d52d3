// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/FileCommands.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonParseError>

#include "texts/Quoting.h"

#include "model/Archive.h"
#include "model/ImageFiles.h"
#include "model/MemoryMap.h"
#include "model/Pages.h"
#include "model/ReceiptPreview.h"

#include "cli/Console.h"
#include "cli/DeviceCommands.h"
#include "cli/ImageJson.h"
#include "cli/ReceiptTemplateJson.h"

namespace tamers2::cli {

namespace {

// A template JSON file is read up to this size and refused beyond it: the
// whole output of decode takes about 20 KiB.
constexpr qint64 kTemplateJsonLimit = 1024 * 1024;

// Turns LoadSnapshotFile's bool and FileFailure into the Outcome that the commands here return, so
// that each can pass a failed load straight on. The image may be used only once ok() holds.
Outcome loadSnapshot(const QString &imageFile, MemoryImage &image)
{
    FileFailure failure;
    if (!LoadSnapshotFile(image, imageFile, &failure))
        return FileFailed(failure);
    return Outcome::success();
}

// Reads a bounded part of the file, parses it and accepts only an object at the top level. The
// caller's json is assigned in the last step alone, so it keeps its former content on failure.
Outcome loadJson(const QString &fileName, QJsonObject &json)
{
    QByteArray bytes;
    FileFailure failure;
    // One byte past the limit tells a file at the limit from a larger one.
    if (!ReadFileStart(fileName, kTemplateJsonLimit + 1, bytes, &failure))
        return FileFailed(failure);
    // A file of exactly 1048576 bytes gets past this test; one of 1048577 bytes or more is refused
    // before the parser sees it.
    if (bytes.size() > kTemplateJsonLimit) {
        failure.kind = FileFailureKind::TooLong;
        failure.fileName = fileName;
        // The read stops just past the limit, so bytes.size() cannot give the true length; the
        // message takes it from the file system.
        failure.length = QFileInfo(fileName).size();
        failure.needed = kTemplateJsonLimit;
        return FileFailed(failure);
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Tested before isObject(), because a failed parse gives a null document, which would be
    // reported as the wrong kind of JSON and lose the byte offset.
    if (parseError.error != QJsonParseError::NoError)
        return Outcome::failed(QStringLiteral("%1 is no valid JSON: %2 at byte %3")
                                   .arg(fileName, parseError.errorString(), QString::number(parseError.offset)));
    // An array is valid JSON and gets this far, but object() would turn it into an empty object
    // without an error.
    if (!document.isObject())
        return Outcome::failed(QStringLiteral("%1 must hold a JSON object").arg(fileName));
    json = document.object();
    return Outcome::success();
}

} // namespace

Outcome DecodeSnapshot(const QString &imageFile)
{
    MemoryImage image{};
    const Outcome loaded = loadSnapshot(imageFile, image);
    if (!loaded.ok())
        return loaded;
    // The indented JSON ends in a newline of its own; trimmed() takes it off so that the output
    // does not end in an empty line.
    PrintLine(QString::fromUtf8(QJsonDocument(ImageToJson(image)).toJson(QJsonDocument::Indented)).trimmed());
    return Outcome::success();
}

Outcome ExportArchive(const QString &imageFile, const QString &textFile)
{
    MemoryImage image{};
    const Outcome loaded = loadSnapshot(imageFile, image);
    if (!loaded.ok())
        return loaded;
    TableGrid grid = NewArchiveGrid();
    // Tested before saving, so a snapshot without an archive leaves textFile untouched.
    if (!ShowMeasurements(grid, image, kArchiveAddress))
        return Outcome::failed(QStringLiteral("%1 holds no measurement archive").arg(imageFile));
    FileFailure failure;
    if (!SaveGridToText(grid, textFile, &failure))
        return FileFailed(failure);
    return Outcome::success();
}

// Goes from JSON to a receipt page, from the page to a memory image, and from the image to the
// file. prnFile is touched only in the last step, so a bad template or a refused encoding leaves
// it as it was.
Outcome EncodeReceipt(const QString &templateFile, const QString &prnFile, quint8 versionCode)
{
    QJsonObject json;
    const Outcome loaded = loadJson(templateFile, json);
    if (!loaded.ok())
        return loaded;
    ReceiptPage page;
    QString error;
    if (!ReceiptFromJson(json, page, &error))
        return Outcome::failed(QStringLiteral("%1: %2").arg(templateFile, error));

    // Starts zeroed, so a byte of the receipt range that the encoder does not set reaches the file
    // as 0.
    MemoryImage image{};
    const EncodeResult encoded = page.codec.StorePrintTemplate(image, page.grid, page.counts, versionCode);
    if (!encoded)
        return EncoderRefused(encoded, QStringLiteral("receipt row %1").arg(encoded.row), versionCode);
    FileFailure failure;
    // Only the receipt range of the image goes to the file, not the whole image.
    if (!SaveImagePart(image, prnFile, kReceiptFirst, kReceiptLength, &failure))
        return FileFailed(failure);
    return Outcome::success();
}

Outcome PreviewReceipt(const QString &prnFile, int paperWidth, const QString &valuesFile)
{
    MemoryImage image{};
    if (Outcome loaded = cli::LoadPageFile(image, Page::Print, prnFile); !loaded.ok())
        return loaded;
    ReceiptPage page;
    // Has to run before a values file is loaded: that load puts the snapshot into the same image,
    // and the receipt must already be in page by then.
    ShowReceipt(image, page);

    ReceiptValues values = ExampleReceiptValues();
    if (!valuesFile.isEmpty()) {
        if (Outcome loaded = loadSnapshot(valuesFile, image); !loaded.ok())
            return loaded;
        TableGrid archive = NewArchiveGrid();
        // A grid of fewer than two rows counts as holding no record: with rowCount() 1 the command
        // fails, with 2 it goes on.
        if (!ShowMeasurements(archive, image, kArchiveAddress) || archive.rowCount() < 2)
            return Outcome::failed(QStringLiteral("%1 holds no measurement").arg(valuesFile));
        values = ReceiptValuesFromArchive(archive);
    }

    const ReceiptPreview preview = BuildReceiptPreview(ReceiptRowsFromGrid(page.grid), page.counts, values, paperWidth);
    // A file whose lines no longer fit once stored again is one the tool
    // would refuse to write: its receipt is not what the preview could show.
    if (preview.firstRowNotFitting != 0)
        return Outcome::failed(QStringLiteral("%1: receipt row %2 no longer fits the template area once stored again")
                                   .arg(QuoteInput(prnFile))
                                   .arg(preview.firstRowNotFitting));
    // Printing starts only after the last check, so a failing command prints no part of the
    // receipt.
    for (const QString &line : preview.lines)
        PrintLine(line);
    PrintLine(preview.copiesLine);
    return Outcome::success();
}

} // namespace tamers2::cli
