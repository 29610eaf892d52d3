// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QByteArray>
#include <QStringList>

#include "model/ChoiceList.h"
#include "model/DeviceGates.h"
#include "model/MemoryMap.h"
#include "model/Receipt.h"
#include "model/StringGrid.h"

#include <array>
#include <vector>

namespace tamers2 {

// What an editable page (receipt, indicators) holds: whether it came from
// somewhere (the instrument, a file, a snapshot) or from the operator's own
// edits, and whether it differs from what was last taken or kept. The page's
// controls are seen as a list of texts (its state), compared whole, so an
// edit undone by hand leaves the page unchanged.
class PageEdits
{
public:
    // The state of the page as a fresh window shows it: nothing held.
    void begin(const QStringList &state);
    // The page now shows what came from the instrument, a snapshot, or (with
    // its slice of the image as `fileBytes`) a file.
    void taken(const QStringList &state, const QByteArray &fileBytes = {});
    // What the page shows was saved to a file or written to the instrument:
    // no edit is lost any more.
    void kept(const QStringList &state);
    // After every change of the page's controls.
    void changed(const QStringList &state);

    bool dirty() const { return m_dirty; }
    // True when the page shows something somebody gave: write it only then.
    bool holdsSomething() const { return m_held || m_dirty; }
    // The bytes of the file the page shows unchanged; empty when it shows
    // no file or was changed since.
    QByteArray unchangedFileBytes() const { return m_dirty ? QByteArray() : m_fileBytes; }

private:
    QStringList m_baseline;
    QByteArray m_fileBytes;
    bool m_held = false;
    bool m_dirty = false;
};

// The receipt page's state: the text and parameter of rows 1..49 and the counts.
QStringList ReceiptPageState(const StringGrid &grid, const ReceiptCounts &counts);
// The indicator page's state: the entry chosen in each list.
QStringList IndicatorPageState(const std::array<const ChoiceList *, kIndicatorSlotCount> &lists);
// Such states back into the controls, as an undone edit brings them back:
// `state` is one the function above gave for the same page.
ReceiptCounts ShowReceiptPageState(StringGrid &grid, const QStringList &state);
void ShowIndicatorPageState(const std::array<ChoiceList *, kIndicatorSlotCount> &lists, const QStringList &state);

// What would replace what the editable pages show.
enum class PageReplacement {
    CloseWindow,  // every page goes
    ReadPage,     // the page shown, from the instrument
    LoadPageFile, // the page shown, from a file
    OpenSnapshot, // every page, from a snapshot file
    FullSnapshot, // every page, from the instrument
};

// Of the pages with unsaved edits (`dirty`, in the order the window asks
// about them) those whose edits `replacement` would throw away.
std::vector<Page> PagesLosingEdits(PageReplacement replacement, Page shown, const std::vector<Page> &dirty);

} // namespace tamers2
