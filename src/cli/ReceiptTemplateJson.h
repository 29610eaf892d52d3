// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QJsonObject>
#include <QString>

#include "model/Pages.h"

namespace tamers2::cli {

// Fills the receipt page from a template given as JSON: the "receipt" object
// that `decode` prints, or a whole `decode` output holding one. Missing
// counts stay 1; rows beyond the "rows" given stay empty. Returns false, with
// the reason in *error, for a key that is no key of the template, its rows or
// the decode output (the key named, quoted); a "receipt" that is no object;
// no "rows" array; a count outside 1..15, more than 49 rows, a value of the
// wrong type, a line text with control characters or characters code page 866
// lacks, or a parameter that is no entry of the receipt's parameter list.
bool ReceiptFromJson(const QJsonObject &json, ReceiptPage &page, QString *error);

} // namespace tamers2::cli
