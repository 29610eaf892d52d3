// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QVariantList>

#include "history/core/HistoryStore.h"

namespace tamers2 {

// The filter's conditions on the record `r` of instrument `i`, each
// " AND ...", with their values appended to `values` in order: every
// statement that chooses records by a filter reads them by the same rules.
QString HistoryFilterConditions(const HistoryFilter &filter, QVariantList &values);

} // namespace tamers2
