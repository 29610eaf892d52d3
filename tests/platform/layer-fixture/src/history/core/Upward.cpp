// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/Fine.h"
#include "history/sql/SqlHistoryStore.h"
