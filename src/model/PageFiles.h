// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/EncodeResult.h"
#include "model/MemoryImage.h"
#include "model/PageSpecs.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tamers2 {

// Opening a receipt (.prn) or indicator (.ind) file, for the window and the
// command-line tool alike. Only bytes the program itself could have written
// are taken: a file that is not one of its own would otherwise be written into
// the instrument as garbage by the next write.

struct PageFileResult
{
    PageFileFault fault = PageFileFault::None;
    QString error;        // English: what failed and where, the file named
    QString operatorText; // Russian, for the window's box and the tool's line

    explicit operator bool() const { return fault == PageFileFault::None; }
};

// True when `bytes` (the page's slice as a file holds it) could have been
// written by the encoder of the receipt or indicator page.
bool IsWrittenReceipt(const QByteArray &bytes);
bool IsWrittenIndicators(const QByteArray &bytes);

// Loads the page's file into its slice of the image. On any fault the image
// is left exactly as it was and the result says why. Pages whose files are
// image slices only; other pages give Unreadable.
PageFileResult LoadPageFile(MemoryImage &image, Page page, const QString &fileName);

// Saving a page whose file is an image slice: the page as shown is stored
// into the image with the version code that refuses nothing (a file receives
// what the page shows), then the slice is saved. `store` puts the page as
// shown into the image with a version code: the window's page from its
// controls, the tool re-encodes what the image holds.
struct PageSaveResult
{
    EncodeResult stored; // a refusal: nothing was saved
    bool saved = false;
    QString error; // English, when the file could not be written
};
using PageStore = std::function<EncodeResult(MemoryImage &image, quint8 versionCode)>;
PageSaveResult SavePageFile(MemoryImage &image, Page page, const QString &fileName, const PageStore &store);

} // namespace tamers2
