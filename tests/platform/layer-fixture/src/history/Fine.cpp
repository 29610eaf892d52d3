// SPDX-License-Identifier: GPL-3.0-or-later
#include "history/Fine.h"
#include "model/Archive.h"
#include "texts/Texts.h"
