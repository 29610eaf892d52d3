// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/DeviceGates.h"
#include "model/FileFailure.h"
#include "model/MemoryImage.h"

#include <QByteArray>
#include <QString>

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
// Indicators), TooShort, or what reading the file met. The receipt and
// indicator pages only; other pages give ReadError.
FileFailure LoadPageFile(MemoryImage &image, Page page, const QString &fileName);

} // namespace tamers2
