// SPDX-License-Identifier: GPL-3.0-or-later
#include "model/Indicators.h"

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/MemoryMap.h"

namespace tamers2 {

namespace {

// Slot value = kSlotBase + kSlotStep * position in IndicatorParams.
constexpr int kSlotBase = 80;
constexpr int kSlotStep = 4;

// Instruments below this version code lack the entries after kLastOldEntry.
constexpr quint8 kNewParamsVersion = 4;
constexpr int kLastOldEntry = 5; // "Доб.вода"

// Image address of a slot's low byte; at() below turns a bad slot index into
// an exception instead of a stray read or write.
int slotAddress(int slot) { return kIndicatorSlotsFirst + 2 * slot; }

} // namespace

void FillIndicatorList(ChoiceList &list)
{
    list.clear();
    for (const QString &entry : IndicatorParams())
        list.addItem(entry);
    list.setCurrentIndex(0);
}

void ShowIndicatorSlot(const MemoryImage &image, int slot, ChoiceList &list)
{
    const std::size_t address = std::size_t(slotAddress(slot));
    const int word = image.at(address) + 256 * image.at(address + 1);
    const int entry = (word - kSlotBase) / kSlotStep; // truncates toward zero: 77..83 give 0
    list.setCurrentIndex(entry >= 0 && entry < IndicatorParams().size() ? entry : -1);
}

EncodeResult StoreIndicatorSlot(MemoryImage &image, int slot, const ChoiceList &list, quint8 versionCode)
{
    const std::size_t address = std::size_t(slotAddress(slot));
    const int selected = list.currentIndex();
    EncodeResult result;
    if (versionCode < kNewParamsVersion && selected > kLastOldEntry) {
        result.ok = false;
        result.message = ParamMissingMessage(list.itemText(selected));
        result.english = ParamMissingEnglish(list.itemText(selected));
        result.row = slot;
        return result;
    }
    // No selection counts as -1 and so stores 76, which reads back as none.
    const quint16 word = quint16(kSlotBase + kSlotStep * selected);
    image.at(address) = quint8(word & 0xFF);
    image.at(address + 1) = quint8(word >> 8);
    return result;
}

EncodeResult StoreIndicatorSlots(MemoryImage &image, const std::array<const ChoiceList *, 4> &lists, quint8 versionCode)
{
    for (int slot = 0; slot < kIndicatorSlotCount; ++slot) {
        const EncodeResult result = StoreIndicatorSlot(image, slot, *lists.at(std::size_t(slot)), versionCode);
        if (!result)
            return result;
    }
    return {};
}

} // namespace tamers2
