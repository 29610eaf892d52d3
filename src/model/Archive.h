// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QList>
#include <QString>

#include "model/FileFailure.h"
#include "model/MeasuredValue.h"
#include "model/MemoryImage.h"
#include "model/StringGrid.h"

namespace tamers2 {

// Decodes the measurement archive whose descriptor begins at image address
// `address` into the grid: titles, row numbers and one row per record in ring
// order. Returns false, with only the data cells cleared, when there is no
// archive (field count 0 or 255) or when the descriptor itself runs past the
// image. Never reads outside the image: cells of fields that would lie beyond
// it stay empty, as do dates without a month 01..12 and times without an hour
// 00..23 in packed BCD (erased records).
bool ShowMeasurements(StringGrid &grid, const MemoryImage &image, int address);

// The given grid rows (0 the titles), every column of each, cells separated
// by TAB and every line ended by `lineEnd`: the measurement table as the
// export file and a copy of chosen rows carry it.
QString GridRowsText(const StringGrid &grid, const QList<int> &rows, const QString &lineEnd);

// True when no cell outside the title row and the number column holds text:
// a save of such a table writes only its titles.
bool GridHasNoRecords(const StringGrid &grid);

// Writes every row and column of the grid (GridRowsText) as Windows-1251
// text, every line ended by CR LF. Returns false, leaving an
// existing file whole, when the file could not be written.

bool SaveGridToText(const StringGrid &grid, const QString &fileName, FileFailure *failure = nullptr);

} // namespace tamers2
