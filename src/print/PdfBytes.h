// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QString>

#include <functional>

class QPagedPaintDevice;

namespace tamers2 {

// The pages `paint` lays out (it returns how many, 0 on failure) as a PDF
// file's bytes, 300 dpi, titled `title`; empty when nothing was painted.
QByteArray PdfBytes(const QString &title, const std::function<int(QPagedPaintDevice &device)> &paint);

} // namespace tamers2
