// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Fine.h"
#include "link/TEEP.h"
#include "history/core/HistoryRows.h"
