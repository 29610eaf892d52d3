#pragma once

#include "Outcome.h"

#include <QString>

namespace tamers2::cli {

// The commands that work on files alone, without an instrument.

// Prints what the window shows for a snapshot file, as JSON on standard output.
Outcome DecodeSnapshot(const QString &imageFile);

// Writes the measurement table of a snapshot file as the tab-separated export.
Outcome ExportArchive(const QString &imageFile, const QString &textFile);

// Builds a receipt template file from a JSON template, encoded for a version code.
Outcome EncodeReceipt(const QString &templateFile, const QString &prnFile, quint8 versionCode);

} // namespace tamers2::cli
