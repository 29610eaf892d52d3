// SPDX-License-Identifier: GPL-3.0-or-later
#include <QtTest>

#include "texts/ParamLists.h"
#include "texts/Texts.h"

#include "model/Indicators.h"
#include "model/MemoryMap.h"

using namespace tamers2;

namespace {

// Fills the whole image with one value, so anything a store changes stands out against 0xAA and a
// slot that was not set up reads as erased memory with 0xFF.
MemoryImage imageFilledWith(quint8 byte)
{
    MemoryImage image;
    image.fill(byte);
    return image;
}

// Writes the low byte first: 0x0150 becomes 50 01. The address is not checked, so address + 1 must
// still lie inside the image.
void putWord(MemoryImage &image, int address, int word)
{
    image[std::size_t(address)] = quint8(word & 0xFF);
    image[std::size_t(address + 1)] = quint8(word >> 8);
}

// Copies the slot area out as bytes, two to a slot, so that slot n starts at index 2 * n and can
// be compared with a hex string.
QByteArray slotBytes(const MemoryImage &image)
{
    return QByteArray(reinterpret_cast<const char *>(image.data()) + kIndicatorSlotsFirst, kIndicatorSlotsLength);
}

// The selection is set after filling because FillIndicatorList() itself selects the first entry.
// Passing -1 gives a list with nothing selected.
PlainChoiceList filledList(int selected)
{
    PlainChoiceList list;
    FillIndicatorList(list);
    list.setCurrentIndex(selected);
    return list;
}

} // namespace

// Pins how a list index becomes the two-byte word of a slot and back. Entry i is stored as 80 + 4
// * i, so entry 5 gives 100 (0x64), and no selection gives 76 (0x4C). Decoding accepts words
// between these steps as well. Storing also depends on the version code passed in: the first six
// entries go through with version 3, later ones are refused there. Each case works on an image of
// its own, so the order of the tests does not matter.
class IndicatorsTest : public QObject
{
    Q_OBJECT

private slots:
    void fillReplacesEntriesAndSelectsFirst()
    {
        PlainChoiceList list;
        // An entry from before the call must vanish; if filling only appended, the count would be
        // 13.
        list.addItem(QStringLiteral("stale"));
        FillIndicatorList(list);
        QCOMPARE(list.count(), 12);
        for (int i = 0; i < list.count(); ++i)
            QCOMPARE(list.itemText(i), IndicatorParams().at(i));
        // Index 6 is checked by name because it is the first entry that version 3 refuses in
        // store_data(); a shift in the list order would move that limit.
        QCOMPARE(list.itemText(6), Text(TextId::Lactose));
        QCOMPARE(list.currentIndex(), 0);
    }

    // Every word 0..200 in every slot, plus a few with the high byte set; the
    // other slots hold erased memory so a slot read at the wrong address shows.
    void decodeEverySlotValue()
    {
        QList<int> words;
        for (int w = 0; w <= 200; ++w)
            words << w;
        // The low bytes 0x50 and 0x7F alone would decode as entries 0 and 11, so these words fail
        // if the high byte is ignored. 0xFFFF is what an erased slot holds.
        words << 0x0150 << 0x017F << 0xFFFF;
        for (int slot = 0; slot < kIndicatorSlotCount; ++slot) {
            for (int w : words) {
                MemoryImage image = imageFilledWith(0xFF);
                putWord(image, kIndicatorSlotsFirst + 2 * slot, w);
                // The division drops the remainder: 84 to 87 give entry 1, and 127 gives 47 / 4 =
                // 11, the last entry. Words 77 to 83 all lie less than one step from 80 and give
                // entry 0. 76, which stands for no selection, and 128, which would be entry 12,
                // leave the list without a selection.
                int expected = -1;
                if (w >= 77 && w <= 83)
                    expected = 0;
                else if (w >= 84 && w <= 127)
                    expected = (w - 80) / 4;
                // Starts on entry 3, so a word without an entry must actively clear the selection,
                // not just leave it alone.
                PlainChoiceList list = filledList(3);
                ShowIndicatorSlot(image, slot, list);
                QVERIFY2(list.currentIndex() == expected,
                         qPrintable(QStringLiteral("slot %1 word %2 selected %3, expected %4")
                                        .arg(slot)
                                        .arg(w)
                                        .arg(list.currentIndex())
                                        .arg(expected)));
            }
        }
    }

    void store_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<int>("selected");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes"); // slot 2 afterwards; it held AA AA

        // The columns are version, selected index, accepted or not, and the bytes of slot 2. A
        // refused row expects AA AA, since a refusal must leave the slot as it was.
        QTest::newRow("no selection") << 3 << -1 << true << QByteArray::fromHex("4c00");
        QTest::newRow("first entry") << 3 << 0 << true << QByteArray::fromHex("5000");
        QTest::newRow("last old entry") << 3 << 5 << true << QByteArray::fromHex("6400");
        QTest::newRow("lactose refused by 3") << 3 << 6 << false << QByteArray::fromHex("aaaa");
        QTest::newRow("output signal refused by 3") << 3 << 11 << false << QByteArray::fromHex("aaaa");
        QTest::newRow("refused by 0") << 0 << 7 << false << QByteArray::fromHex("aaaa");
        QTest::newRow("lactose by 4") << 4 << 6 << true << QByteArray::fromHex("6800");
        QTest::newRow("output signal by 6") << 6 << 11 << true << QByteArray::fromHex("7c00");
        // Version 255 takes the last entry too, index 11: 80 + 44 = 124 = 0x7C.
        QTest::newRow("file save") << 255 << 11 << true << QByteArray::fromHex("7c00");
    }
    void store()
    {
        QFETCH(int, version);
        QFETCH(int, selected);
        QFETCH(bool, ok);
        QFETCH(QByteArray, bytes);

        const int slot = 2;
        MemoryImage image = imageFilledWith(0xAA);
        const PlainChoiceList list = filledList(selected);
        const EncodeResult result = StoreIndicatorSlot(image, slot, list, quint8(version));

        QCOMPARE(result.ok, ok);
        QCOMPARE(slotBytes(image).mid(2 * slot, 2), bytes);
        // With slot 2 cut out, the other three slots must still hold their six filler bytes.
        QCOMPARE(slotBytes(image).remove(2 * slot, 2), QByteArray(6, char(0xAA)));
        if (ok) {
            // The list starts on entry 0, so reading back has to move the selection, down to -1 in
            // the case without one.
            PlainChoiceList back = filledList(0);
            ShowIndicatorSlot(image, slot, back);
            QCOMPARE(back.currentIndex(), selected);
        } else {
            QCOMPARE(result.message, ParamMissingMessage(list.itemText(selected)));
            QCOMPARE(result.row, slot);
        }
    }

    void storeAllStopsAtFirstRefusal_data()
    {
        QTest::addColumn<int>("version");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QByteArray>("bytes");

        // Fat is entry 1 (0x54), lactose 6 (0x68), SOMO 2 (0x58) and density 3 (0x5C). Version 3
        // refuses lactose in slot 1: slot 0 is already written by then and stays so, while slots 2
        // and 3 are not reached although their entries would be accepted.
        QTest::newRow("version 3") << 3 << false << QByteArray::fromHex("5400aaaaaaaaaaaa");
        QTest::newRow("version 4") << 4 << true << QByteArray::fromHex("5400680058005c00");
    }
    void storeAllStopsAtFirstRefusal()
    {
        QFETCH(int, version);
        QFETCH(bool, ok);

        MemoryImage image = imageFilledWith(0xAA);
        const PlainChoiceList fat = filledList(1), lactose = filledList(6), somo = filledList(2),
                              density = filledList(3);
        const EncodeResult result = StoreIndicatorSlots(image, {&fat, &lactose, &somo, &density}, quint8(version));
        QCOMPARE(result.ok, ok);
        QTEST(slotBytes(image), "bytes");
        if (!ok) {
            // The name is spelled out here, not taken from the list, so the wording shown to the
            // user is pinned too. The row is the slot index, counted from 0.
            QCOMPARE(result.message, ParamMissingMessage(QStringLiteral("Лактоза")));
            QCOMPARE(result.row, 1);
        }
        // The bytes on either side of the slot area must survive a store of all four slots.
        QCOMPARE(image[kIndicatorSlotsFirst - 1], quint8(0xAA));
        QCOMPARE(image[kIndicatorSlotsFirst + kIndicatorSlotsLength], quint8(0xAA));
    }
};

QTEST_GUILESS_MAIN(IndicatorsTest)
#include "tst_indicators.moc"
