// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "model/ImageComparison.h"

#include "cli/Outcome.h"
#include "cli/ToolCommands.h"

namespace tamers2::cli {

// The word that stands for the instrument on --port/--device in place of a file.
inline constexpr char kDeviceSideWord[] = "device";

// Exit statuses of diff, as diff and cmp have them.
constexpr int kExitAgree = 0;
constexpr int kExitDiffer = 1;
constexpr int kExitTrouble = 2; // a file that cannot be compared, an instrument that fails

// diff A B: compares two sides, each a snapshot (.bin), a receipt (.prn) or
// indicator (.ind) file, or the instrument. The instrument is asked for its
// version, its clock, and the ranges the other side holds as far as its
// version code reads them. Prints the differences as text, or as one JSON
// object with `json`; the outcome carries 0 when the sides agree, 1 when
// they differ (with no error line), 2 with the reason when they cannot be
// compared.
Outcome DiffSides(const QStringList &sides, bool json, const InstrumentLine &line, quint16 device);

// True when one of the sides is the instrument.
bool DiffNeedsInstrument(const QStringList &sides);

// The comparison as the JSON that diff --format json prints.
QJsonObject ComparisonToJson(const ImageComparison &comparison, const QString &first, const QString &second);

// The comparison as the lines diff prints.
QStringList ComparisonText(const ImageComparison &comparison, const QString &first, const QString &second);

} // namespace tamers2::cli
