// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/core/Fine.h"
#include "model/Archive.h"
#include "texts/Texts.h"
