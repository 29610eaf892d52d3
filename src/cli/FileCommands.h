// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>

#include "cli/Outcome.h"

namespace tamers2::cli {

// The commands that work on files alone, without an instrument.

// Prints what the window shows for a snapshot file, as JSON on standard output.
Outcome DecodeSnapshot(const QString &imageFile);

// Writes the measurement table of a snapshot file as the tab-separated export.
Outcome ExportArchive(const QString &imageFile, const QString &textFile);

// Builds a receipt template file from a JSON template, encoded for a version code.
Outcome EncodeReceipt(const QString &templateFile, const QString &prnFile, quint8 versionCode);

// Prints the paper lines of the receipt a template file prints, then the
// copies line; values from the newest record of a snapshot's archive, or the
// example set when no snapshot is given. Fails, printing nothing, when either
// file cannot be loaded or the snapshot holds no measurement.
Outcome PreviewReceipt(const QString &prnFile, int paperWidth, const QString &valuesFile);

} // namespace tamers2::cli
