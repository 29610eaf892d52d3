// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QtGlobal>

#include "model/ChoiceList.h"
#include "model/EncodeResult.h"
#include "model/MemoryImage.h"

#include <array>

namespace tamers2 {

// The four external-indicator slots; slot i (0..3) is the word at 180 + 2 i
// and belongs to the list cmbExtInd(i + 1).

// Fills a list with the 12 entries of IndicatorParams, shows all 12 when it
// drops down, and selects entry 0.
void FillIndicatorList(ChoiceList &list);

// Selects the list's entry from slot `slot` of the image; no selection when
// the slot names no entry.
void ShowIndicatorSlot(const MemoryImage &image, int slot, ChoiceList &list);

// Writes the list's selection into slot `slot`. Refuses, leaving the slot as
// it was, a parameter that the version code does not know; the result then
// carries the message and the slot index in `row`.
EncodeResult StoreIndicatorSlot(MemoryImage &image, int slot, const ChoiceList &list, quint8 versionCode);

// Stores the four slots in order, stopping at the first refusal (slots stored
// before it keep their new values).
EncodeResult StoreIndicatorSlots(MemoryImage &image, const std::array<const ChoiceList *, 4> &lists,
                                 quint8 versionCode);

} // namespace tamers2
