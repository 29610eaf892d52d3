// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include "model/EncodeResult.h"
#include "model/FileFailure.h"
#include "model/MemoryImage.h"
#include "model/PageSpecs.h"

#include <functional>

namespace tamers2 {

// Opening a receipt (.prn) or indicator (.ind) file, for the window and the
// command-line tool alike. Only bytes the program itself could have written
// are taken: a file that is not one of its own would otherwise be written into
// the instrument as garbage by the next write.

// True when `bytes` (the page's slice as a file holds it) could have been
// written by the encoder of the receipt or indicator page.
bool IsWrittenReceipt(const QByteArray &bytes);
bool IsWrittenIndicators(const QByteArray &bytes);

// Loads the page's file into its slice of the image; a failure of kind None
// on success. On any failure the image is left exactly as it was and the
// result says why: WrongSuffix, NotWrittenByProgram (content Receipt or
// Indicators), TooShort, or what reading the file met. Pages whose files
// are image slices only; other pages give ReadError.
FileFailure LoadPageFile(MemoryImage &image, Page page, const QString &fileName);

// Saving a page whose file is an image slice: the page as shown is stored
// into the image with the version code that refuses nothing (a file receives
// what the page shows), then the slice is saved. `store` puts the page as
// shown into the image with a version code: the window's page from its
// controls, the tool re-encodes what the image holds.
struct PageSaveResult
{
    EncodeResult stored; // a refusal: nothing was saved
    FileFailure failure; // the file could not be written
    bool saved() const { return stored && !failure.failed(); }
};
using PageStore = std::function<EncodeResult(MemoryImage &image, quint8 versionCode)>;
PageSaveResult SavePageFile(MemoryImage &image, Page page, const QString &fileName, const PageStore &store);

} // namespace tamers2
