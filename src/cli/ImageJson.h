// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>

#include "model/MemoryImage.h"

namespace tamers2::cli {

// What the window shows for a memory image, as one JSON object:
//   version_text  the program version text (Windows-1251, up to the first zero byte)
//   receipt       {blank_start, blank_end, copies, rows: [{text, param}] x 49}
//   indicators    [position or null] x 4
//   archive       null, or {titles: [...], rows: [[...], ...]} with columns 0..N
QJsonObject ImageToJson(const MemoryImage &image);

} // namespace tamers2::cli
