// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/sql/Fine.h"
#include "history/core/HistoryStore.h"
#include "history/server/HistoryPush.h"
