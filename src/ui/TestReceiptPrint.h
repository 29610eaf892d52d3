// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "model/ReceiptPreview.h"

class QWidget;

namespace tamers2 {

// "Печать пробного чека…" of the receipt page: the receipt's preview as a
// test receipt at its paper width (ReceiptPages), shown in Qt's print
// preview, from which any printer, or a PDF file, takes it.
void PrintTestReceipt(QWidget *parent, const ReceiptPreview &preview, int width);

} // namespace tamers2
