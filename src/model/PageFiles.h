#pragma once

#include "model/DeviceGates.h"
#include "model/MemoryImage.h"

#include <QByteArray>
#include <QString>

namespace tamers2 {

// Opening a receipt (.prn) or indicator (.ind) file, for the window and the
// command-line tool alike. Only bytes the program itself could have written
// are taken: a file that is not one of its own would otherwise be written into
// the instrument as garbage by the next write.

// Why a page file was refused.
enum class PageFileFault {
    None,
    WrongSuffix,  // the name does not end in the page's suffix
    Unreadable,   // missing, unreadable, or shorter than the page's slice
    NotReceipt,   // no template prologue the encoder writes (ESC t 17 ESC d n 0 1, n = 1..15)
    NotIndicators // a word that is no indicator setting the encoder writes
};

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
// is left exactly as it was and the result says why. The receipt and
// indicator pages only; other pages give Unreadable.
PageFileResult LoadPageFile(MemoryImage &image, Page page, const QString &fileName);

} // namespace tamers2
