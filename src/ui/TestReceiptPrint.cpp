// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/TestReceiptPrint.h"

#include <QPrintPreviewDialog>
#include <QPrinter>

#include "texts/Texts.h"

#include "print/ReceiptPages.h"

namespace tamers2 {

// Previews a test receipt and blocks in exec() until the dialog closes, so printer and dialog can
// live on the stack; the printer is declared first to outlive the dialog using it.
void PrintTestReceipt(QWidget *parent, const ReceiptPreview &preview, int width)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(Text(TextId::TestReceiptTitle));
    // The roll's page before the preview lays its pages out.
    printer.setPageLayout(TestReceiptPageLayout(preview, width));
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(Text(TextId::TestReceiptTitle));
    // Runs whenever the preview needs its pages, painting to the printer it hands over.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [preview, width](QPrinter *target) { PaintTestReceipt(*target, preview, width); });
    dialog.exec();
}

} // namespace tamers2
