// SPDX-License-Identifier: GPL-3.0-or-later
#include "print/PdfBytes.h"

#include <QBuffer>
#include <QPdfWriter>

namespace tamers2 {

// Runs the paint function on a PDF writer over a memory buffer; the inner scope destroys the
// writer, finishing the file, before the bytes are read.
QByteArray PdfBytes(const QString &title, const std::function<int(QPagedPaintDevice &device)> &paint)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setResolution(300);
        writer.setCreator(QStringLiteral("tamers2"));
        writer.setTitle(title);
        if (paint(writer) == 0)
            return {};
    }
    return buffer.data();
}

} // namespace tamers2
